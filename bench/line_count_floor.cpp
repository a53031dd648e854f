// Counts the LF bytes of a file with read() and memchr: what reading the file alone costs,
// the floor that any tool looking at every line stands on.
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kBlockSize = 1 << 20;
// A block that starts off a cache line makes the kernel's copy out of the page cache several
// times slower on some machines (malloc's large blocks start 16 bytes past a page).
constexpr std::size_t kBlockAlignment = 4096;

struct FreeBlock {
    void operator()(char* block) const { std::free(block); }
};

// Returns the count, or -1 with errno set.
long long countLineFeeds(int fd) {
    const std::unique_ptr<char, FreeBlock> block(
        static_cast<char*>(std::aligned_alloc(kBlockAlignment, kBlockSize)));
    if (!block) {
        errno = ENOMEM;
        return -1;
    }
    long long count = 0;
    for (;;) {
        const ssize_t got = ::read(fd, block.get(), kBlockSize);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got < 0 ? -1 : count;
        }
        const char* at = block.get();
        const char* const end = at + got;
        while ((at = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr) {
            ++count;
            ++at;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: line-count-floor FILE\n", stderr);
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "line-count-floor: %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    const long long count = countLineFeeds(fd);
    const int readError = errno;
    ::close(fd);
    if (count < 0) {
        std::fprintf(stderr, "line-count-floor: %s: %s\n", argv[1], std::strerror(readError));
        return 2;
    }
    std::printf("%lld\n", count);
    return 0;
}
