/*
 * Turns a path or standard input into a byte source, either one that reads at any offset and can
 * be mapped, or one that is read strictly in order. The kind of file is settled with fstat() on
 * the open descriptor, since a name may lead elsewhere by then. The descriptor is then moved into
 * the source, which closes it when destroyed. Failures come back as a null source with a reason.
 */
#include "posix_file_access.h"

#include "mapped_file.h"
#include "positional_read.h"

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
    PosixByteSource(FileDescriptor fd, std::uint64_t size, std::uint64_t base = 0)
        : m_fd(std::move(fd)), m_size(size), m_base(base) {}

    ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const override {
        // Offsets count from m_base: with a base of 100, offset 0 reads byte 100 of the file.
        return readAtOffset(m_fd.get(), m_base + offset, buffer);
    }

    // The size taken at opening; it does not follow a file that grows or shrinks later.
    std::uint64_t expectedSize() const override { return m_size; }

    std::unique_ptr<MappedBytes> map() const override {
        return mapOpenFile(m_fd.get(), m_base, m_size);
    }

private:
    FileDescriptor m_fd;
    std::uint64_t m_size;
    std::uint64_t m_base;
};

// A pipe or FIFO, read in order. A descriptor left non-blocking by whoever made it is waited on.
class PosixStreamSource final : public ByteSource {
public:
    explicit PosixStreamSource(FileDescriptor fd) : m_fd(std::move(fd)) {
        // Fewer, larger reads; the system may refuse, and then the pipe stays as it is.
        ::fcntl(m_fd.get(), F_SETPIPE_SZ, 1 << 20);
    }

    ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const override {
        // read() takes no offset, so m_position counts the bytes handed out: after reads of 4096
        // and 100 bytes, only offset 4196 is accepted.
        if (offset != m_position) {
            return {0, "A stream can only be read in order"};
        }
        for (;;) {
            const ssize_t got = ::read(m_fd.get(), buffer.data(), buffer.size());
            if (got >= 0) {
                m_position += static_cast<std::uint64_t>(got);
                return {static_cast<std::size_t>(got), {}};
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // The timeout of -1 waits without limit. The result of poll() is not needed, as
                // the next read() reports data, end of stream or an error.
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
    mutable std::uint64_t m_position = 0;
};

OpenOutcome openedDescriptor(FileDescriptor fd) {
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return {nullptr, reasonFor(errno)};
    }
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || S_ISCHR(info.st_mode)) {
        return {std::make_unique<PosixStreamSource>(std::move(fd)), {}};
    }
    if (!S_ISREG(info.st_mode)) {
        return {nullptr, "Not a regular file"};
    }
    // At position 100 in a file of 250 bytes, the source gets base 100 and size 150. A failed
    // lseek() gives -1, taken as 0, and a position past the end gives size 0 where a plain
    // unsigned subtraction would wrap round.
    const off_t position = ::lseek(fd.get(), 0, SEEK_CUR);
    const auto base = static_cast<std::uint64_t>(std::max<off_t>(position, 0));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    return {std::make_unique<PosixByteSource>(std::move(fd), size - std::min(base, size), base),
            {}};
}

}  // namespace

// stat() follows symbolic links, so a link to a regular file counts. A path that cannot be
// examined gives false.
bool PosixFileAccess::isOrdinaryFile(const std::string& path) const {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

OpenOutcome PosixFileAccess::open(const std::string& path) const {
    struct stat named {};
    // A failing stat() is passed over here, so that open() below supplies the reason.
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
    // Once the file is open the flag has done its work. A failed F_GETFL gives -1, which must not
    // be masked and written back as flags.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    return {std::make_unique<PosixByteSource>(std::move(fd), size), {}};
}

OpenOutcome PosixFileAccess::openStream(const std::string& path) const {
    struct stat named {};
    // Anything but a FIFO, a path that stat() fails on included, goes through open() with its own
    // checks and reasons.
    if (::stat(path.c_str(), &named) != 0 || !S_ISFIFO(named.st_mode)) {
        return open(path);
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
    return {std::make_unique<PosixStreamSource>(std::move(fd)), {}};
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
