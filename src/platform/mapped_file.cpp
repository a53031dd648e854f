#include "platform/mapped_file.h"

#include "platform/kernel_made_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <mutex>
#include <new>

namespace lintwin {

namespace {

// A mapped file's pages, watched for faults: reading a page past a file's end raises SIGBUS.
struct GuardedRange {
    std::atomic<std::uintptr_t> begin = 0;  // 0 while the slot is free
    std::atomic<std::uintptr_t> end = 0;
    std::atomic<bool> cut = false;
};

// More files than this mapped at once are read as before.
constexpr std::size_t kMostGuarded = 64;
std::array<GuardedRange, kMostGuarded> g_guarded;
std::mutex g_guardLock;
struct sigaction g_previousAction {};
std::uintptr_t g_pageSize = 4096;

// Only calls that are safe in a signal handler, and no locks.
void onBusError(int /*signal*/, siginfo_t* info, void* /*context*/) {
    const int savedErrno = errno;
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (GuardedRange& range : g_guarded) {
        const std::uintptr_t begin = range.begin.load(std::memory_order_acquire);
        const std::uintptr_t end = range.end.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= end) {
            continue;
        }
        // The file was cut short: from the page that faulted on, zeros stand in for it, and
        // the read that faulted is tried again on them.
        const std::uintptr_t page = address & ~(g_pageSize - 1);
        const long replaced = ::syscall(SYS_mmap, page, end - page, PROT_READ,
                                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (replaced != -1) {
            range.cut.store(true, std::memory_order_release);
            errno = savedErrno;
            return;
        }
        break;
    }
    // Not a fault of a mapped file: what would have happened without this handler happens.
    ::sigaction(SIGBUS, &g_previousAction, nullptr);
    if (info->si_code <= 0) {
        ::raise(SIGBUS);  // sent by a process: returning would not raise it again
    }
    errno = savedErrno;
}

bool installHandler() {
    g_pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &g_previousAction) == 0;
}

GuardedRange* guard(std::uintptr_t begin, std::uintptr_t end) {
    static const bool installed = installHandler();
    if (!installed) {
        return nullptr;
    }
    const std::lock_guard lock(g_guardLock);
    for (GuardedRange& range : g_guarded) {
        if (range.begin.load(std::memory_order_relaxed) == 0) {
            range.cut.store(false, std::memory_order_relaxed);
            range.end.store(end, std::memory_order_relaxed);
            range.begin.store(begin, std::memory_order_release);
            return &range;
        }
    }
    return nullptr;
}

void unguard(GuardedRange& range) {
    const std::lock_guard lock(g_guardLock);
    range.begin.store(0, std::memory_order_release);
    range.end.store(0, std::memory_order_release);
}

bool sameTime(const timespec& left, const timespec& right) {
    return left.tv_sec == right.tv_sec && left.tv_nsec == right.tv_nsec;
}

class PosixMappedBytes final : public MappedBytes {
public:
    PosixMappedBytes(char* region, std::size_t regionBytes, const char* data, std::uint64_t size,
                     GuardedRange& range, int fd, const struct stat& mapped)
        : m_region(region),
          m_regionBytes(regionBytes),
          m_data(data),
          m_size(size),
          m_range(range),
          m_fd(fd),
          m_mapped(mapped) {}
    ~PosixMappedBytes() override {
        unguard(m_range);
        ::munmap(m_region, m_regionBytes);
        ::close(m_fd);
    }
    PosixMappedBytes(const PosixMappedBytes&) = delete;
    PosixMappedBytes& operator=(const PosixMappedBytes&) = delete;

    const char* data() const override { return m_data; }
    std::uint64_t size() const override { return m_size; }

    bool changed() const override {
        if (m_range.cut.load(std::memory_order_acquire)) {
            return true;
        }
        struct stat now {};
        return ::fstat(m_fd, &now) != 0 || now.st_size != m_mapped.st_size ||
               !sameTime(now.st_mtim, m_mapped.st_mtim);
    }

private:
    char* m_region;
    std::size_t m_regionBytes;
    const char* m_data;
    std::uint64_t m_size;
    GuardedRange& m_range;
    int m_fd;
    struct stat m_mapped;
};

// Zeros at an address that lies as far from a huge page's start as `fileOffset` does, so
// that the file's huge pages can be mapped whole; null when there is no room.
void* reserveAligned(std::size_t bytes, std::uint64_t fileOffset) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const std::size_t reserved = bytes + kHugePage;
    void* const raw =
        ::mmap(nullptr, reserved, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned =
        start + ((static_cast<std::uintptr_t>(fileOffset) - start) & (kHugePage - 1));
    if (aligned > start) {
        ::munmap(raw, aligned - start);
    }
    const std::uintptr_t end = start + reserved;
    if (aligned + bytes < end) {
        ::munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    }
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

std::unique_ptr<MappedBytes> mapOpenFile(int fd, std::uint64_t offset, std::uint64_t size) {
    struct stat info {};
    if (size == 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) != offset + size || isKernelMadeFile(fd)) {
        return nullptr;
    }
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const std::uint64_t fileStart = offset / page * page;
    const std::uint64_t lead = offset - fileStart;
    const std::uint64_t fileBytes = (lead + size + page - 1) / page * page;
    const std::uint64_t regionBytes = fileBytes + page;
    if (regionBytes > PTRDIFF_MAX) {
        return nullptr;
    }
    // Zeros first, then the file over all but their last page, so that a zero follows the
    // text even when it ends on a page's end.
    void* const region = reserveAligned(static_cast<std::size_t>(regionBytes), fileStart);
    if (region == nullptr) {
        return nullptr;
    }
    const int ownFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // Whatever fails from here on leaves nothing behind.
    const auto undo = [&] {
        if (ownFd >= 0) {
            ::close(ownFd);
        }
        ::munmap(region, static_cast<std::size_t>(regionBytes));
        return std::unique_ptr<MappedBytes>();
    };
    if (ownFd < 0 ||
        ::mmap(region, static_cast<std::size_t>(fileBytes), PROT_READ, MAP_PRIVATE | MAP_FIXED, fd,
               static_cast<off_t>(fileStart)) == MAP_FAILED) {
        return undo();
    }
    char* const bytes = static_cast<char*>(region);
    // Where the system holds the file in huge pages, they are mapped as such: the scan's
    // reads all over the text then miss the address cache far less often.
    ::madvise(bytes, static_cast<std::size_t>(fileBytes), MADV_HUGEPAGE);
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes);
    GuardedRange* const range = guard(begin, begin + fileBytes);
    if (range == nullptr) {
        return undo();
    }
    try {
        return std::make_unique<PosixMappedBytes>(bytes, static_cast<std::size_t>(regionBytes),
                                                  bytes + lead, size, *range, ownFd, info);
    } catch (const std::bad_alloc&) {
        unguard(*range);
        return undo();
    }
}

}  // namespace lintwin
