#include "posix_file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <system_error>
#include <utility>

namespace lintwin {

namespace {

std::string reasonFor(int error) {
    return std::generic_category().message(error);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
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
    PosixByteSource(FileDescriptor fd, std::uint64_t size) : m_fd(std::move(fd)), m_size(size) {}

    ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const override {
        for (;;) {
            const ssize_t got =
                ::pread(m_fd.get(), buffer.data(), buffer.size(), static_cast<off_t>(offset));
            if (got >= 0) {
                return {static_cast<std::size_t>(got), {}};
            }
            if (errno != EINTR) {
                return {0, reasonFor(errno)};
            }
        }
    }

    std::uint64_t expectedSize() const override { return m_size; }

private:
    FileDescriptor m_fd;
    std::uint64_t m_size;
};

}  // namespace

bool PosixFileAccess::isOrdinaryFile(const std::string& path) const {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

OpenOutcome PosixFileAccess::open(const std::string& path) const {
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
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
    if (!S_ISREG(info.st_mode)) {
        return {nullptr, "Not a regular file"};
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    return {std::make_unique<PosixByteSource>(std::move(fd), size), {}};
}

}  // namespace lintwin
