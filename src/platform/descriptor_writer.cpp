#include "platform/descriptor_writer.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace lintwin {

namespace {

WriteFailure failureOf(int error) {
    return {.readerGone = error == EPIPE, .reason = std::strerror(error)};
}

// Waits until a non-blocking descriptor takes bytes again; 0, or the error that stops it.
int awaitRoom(int fd) {
    pollfd room{.fd = fd, .events = POLLOUT, .revents = 0};
    while (::poll(&room, 1, -1) < 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    // A hang-up or error shows in the next write's own error.
    return (room.revents & POLLNVAL) != 0 ? EBADF : 0;
}

}  // namespace

std::optional<WriteFailure> writeFully(int fd, std::string_view bytes, const WriteCall& call) {
    while (!bytes.empty()) {
        const ssize_t written = call(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written == 0) {
            return failureOf(EIO);  // no progress and no reason: do not spin
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (const int error = awaitRoom(fd); error != 0) {
                return failureOf(error);
            }
        } else if (errno != EINTR) {
            return failureOf(errno);
        }
    }
    return std::nullopt;
}

std::optional<WriteFailure> writeFully(int fd, std::string_view bytes) {
    return writeFully(fd, bytes, ::write);
}

}  // namespace lintwin
