#include "platform/posix_file_access.h"

#include "platform/kernel_made_file.h"
#include "platform/mapped_file.h"
#include "platform/positional_read.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

namespace lintwin {

namespace {

std::string reasonFor(int error) {
    return std::generic_category().message(error);
}

// Sole owner of a descriptor. A negative value means none, so the result of a failed open can be
// wrapped at once and tested through get().
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // Leaves -1 behind, so that the destructor of the moved-from object does not close a
    // descriptor the new one now owns.
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&&) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

class PosixByteSource final : public ByteSource {
public:
    // `base` is where the text starts in the file: standard input may be handed over part read.
    PosixByteSource(FileDescriptor fd, const struct stat& opened, std::uint64_t size,
                    std::uint64_t base)
        : m_fd(std::move(fd)), m_opened(opened), m_size(size), m_base(base) {}

    ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const override {
        // Offsets count from m_base: with a base of 100, offset 0 reads byte 100 of the file.
        return readAtOffset(m_fd.get(), m_base + offset, buffer);
    }

    // The size taken at opening; it does not follow a file that grows or shrinks later.
    std::uint64_t expectedSize() const override { return m_size; }

    std::unique_ptr<MappedBytes> map() const override {
        return mapOpenFile(m_fd.get(), m_base, m_size);
    }

    bool changedSinceOpened() const override {
        struct stat now {};
        return ::fstat(m_fd.get(), &now) != 0 || now.st_size != m_opened.st_size ||
               now.st_mtim.tv_sec != m_opened.st_mtim.tv_sec ||
               now.st_mtim.tv_nsec != m_opened.st_mtim.tv_nsec;
    }

private:
    FileDescriptor m_fd;
    struct stat m_opened;
    std::uint64_t m_size;
    std::uint64_t m_base;
};

// Whether a read of a stream that has nothing to give yet waits for more or fails: a window
// must never wait.
enum class Waiting { Allowed, Never };

// A pipe, FIFO, device or file the kernel makes, read in order. A descriptor left
// non-blocking by whoever made it is waited on, where waiting is allowed.
class PosixStreamSource final : public ByteSource {
public:
    PosixStreamSource(FileDescriptor fd, Waiting waiting)
        : m_fd(std::move(fd)), m_waiting(waiting) {
        // Fewer, larger reads; the system may refuse, and then the pipe stays as it is.
        ::fcntl(m_fd.get(), F_SETPIPE_SZ, 1 << 20);
    }

    ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const override {
        if (offset != m_position) {
            return {0, "A stream can only be read in order"};
        }
        for (;;) {
            const ssize_t got = ::read(m_fd.get(), buffer.data(), buffer.size());
            if (got >= 0) {
                m_position += static_cast<std::uint64_t>(got);
                return {static_cast<std::size_t>(got), {}};
            }
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && m_waiting == Waiting::Allowed) {
                pollfd ready{m_fd.get(), POLLIN, 0};
                ::poll(&ready, 1, -1);
            } else if (errno != EINTR) {
                return {0, reasonFor(errno)};
            }
        }
    }

    // The length of a stream is not known ahead; isStream() tells this 0 from that of an empty
    // file.
    std::uint64_t expectedSize() const override { return 0; }
    bool isStream() const override { return true; }

private:
    FileDescriptor m_fd;
    Waiting m_waiting;
    mutable std::uint64_t m_position = 0;
};

OpenOutcome streamOf(FileDescriptor fd, Waiting waiting) {
    return {std::make_unique<PosixStreamSource>(std::move(fd), waiting), {}};
}

OpenOutcome sizedFile(FileDescriptor fd, const struct stat& info, std::uint64_t base) {
    const auto size = static_cast<std::uint64_t>(info.st_size);
    return {
        std::make_unique<PosixByteSource>(std::move(fd), info, size - std::min(base, size), base),
        {}};
}

OpenOutcome openedDescriptor(FileDescriptor fd) {
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return {nullptr, reasonFor(errno)};
    }
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || S_ISCHR(info.st_mode)) {
        return streamOf(std::move(fd), Waiting::Allowed);
    }
    if (!S_ISREG(info.st_mode)) {
        return {nullptr, "Not a regular file"};
    }
    if (isKernelMadeFile(fd.get())) {
        return streamOf(std::move(fd), Waiting::Allowed);  // read on from where it stands
    }
    const off_t position = ::lseek(fd.get(), 0, SEEK_CUR);
    return sizedFile(std::move(fd), info, static_cast<std::uint64_t>(std::max<off_t>(position, 0)));
}

// A regular file, and where waiting is allowed a character device too: a terminal, say, may
// keep its reader waiting for ever.
OpenOutcome openNamed(const std::string& path, Waiting waiting) {
    const auto takes = [waiting](mode_t mode) {
        return S_ISREG(mode) || (S_ISCHR(mode) && waiting == Waiting::Allowed);
    };
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && !takes(named.st_mode)) {
        return {nullptr, "Not a regular file"};  // sockets would otherwise fail oddly
    }
    // Non-blocking, so that a name swapped for a pipe after the check cannot hang the open.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        return {nullptr, reasonFor(errno)};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return {nullptr, reasonFor(errno)};
    }
    if (!takes(info.st_mode)) {
        return {nullptr, "Not a regular file"};
    }
    const bool kernelMade = S_ISREG(info.st_mode) && isKernelMadeFile(fd.get());
    if (kernelMade && waiting == Waiting::Never) {
        // Left non-blocking: one that has nothing to give yet fails rather than wait.
        return streamOf(std::move(fd), Waiting::Never);
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    if (kernelMade || S_ISCHR(info.st_mode)) {
        return streamOf(std::move(fd), Waiting::Allowed);
    }
    return sizedFile(std::move(fd), info, 0);
}

}  // namespace

// stat() follows symbolic links, so a link to a regular file counts. A path that cannot be
// examined gives false.
bool PosixFileAccess::isOrdinaryFile(const std::string& path) const {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

OpenOutcome PosixFileAccess::open(const std::string& path) const {
    return openNamed(path, Waiting::Never);
}

OpenOutcome PosixFileAccess::openStream(const std::string& path) const {
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !S_ISFIFO(named.st_mode)) {
        return openNamed(path, Waiting::Allowed);
    }
    // Waits for a writer, as a reader of a FIFO must.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        return {nullptr, reasonFor(errno)};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISFIFO(info.st_mode)) {
        return {nullptr, "Not a regular file"};
    }
    return streamOf(std::move(fd), Waiting::Allowed);
}

OpenOutcome PosixFileAccess::openStandardInput() const {
    // The source closes its descriptor, so it gets a duplicate and descriptor 0 stays open. A
    // duplicate shares the file position, which lets openedDescriptor() see how much was read
    // before.
    FileDescriptor fd(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
    if (fd.get() < 0) {
        return {nullptr, reasonFor(errno)};
    }
    return openedDescriptor(std::move(fd));
}

}  // namespace lintwin
