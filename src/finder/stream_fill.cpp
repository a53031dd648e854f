#include "finder/stream_fill.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <new>
#include <utility>

namespace lintwin {

namespace {

// A stream is read in large pieces: a pipe hands over what it holds, up to the piece's size.
constexpr std::size_t kStreamReadBytes = std::size_t{4} << 20;
// Memory is faulted in this far ahead of the reading thread, a step at a time.
constexpr std::uint64_t kFaultAheadBytes = std::uint64_t{64} << 20;
constexpr std::uint64_t kFaultStepBytes = std::uint64_t{8} << 20;
// Set in the progress once the thread is done.
constexpr std::uint64_t kFillDone = std::uint64_t{1} << 63;

}  // namespace

// What the loader and the thread share. The thread writes bytes to `target` and publishes
// how far it got.
struct StreamFill::Shared {
    std::unique_ptr<ByteSource> source;
    char* target = nullptr;
    std::uint64_t capacity = 0;
    std::atomic<std::uint64_t> progress = 0;  // bytes read, and kFillDone once done
    // Set when the loader lets go: the thread reads no further than the read it waits on.
    std::atomic<bool> abandoned = false;
    // Written by the thread before it is done.
    std::string error;
    bool ended = false;
    BulkBytes keptForThread;

    void read() {
        std::uint64_t filled = 0;
        try {
            while (filled < capacity && !abandoned.load(std::memory_order_relaxed)) {
                const std::size_t wanted = static_cast<std::size_t>(
                    std::min<std::uint64_t>(kStreamReadBytes, capacity - filled));
                const ReadOutcome outcome = source->readAt(filled, {target + filled, wanted});
                if (outcome.failed()) {
                    error = outcome.error;
                    break;
                }
                if (outcome.bytesRead == 0) {
                    ended = true;
                    break;
                }
                filled += outcome.bytesRead;
                progress.store(filled, std::memory_order_release);
                progress.notify_one();
            }
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        progress.store(filled | kFillDone, std::memory_order_release);
        progress.notify_one();
    }
};

StreamFill::Reserved StreamFill::reserve(std::uint64_t limit) {
    constexpr std::uint64_t kLeastReserved = std::uint64_t{64} << 20;
    std::uint64_t reserved = std::min<std::uint64_t>(limit, PTRDIFF_MAX - 1) + 1;
    for (;;) {
        try {
            return {allocateBulkBytes(static_cast<std::size_t>(reserved)), reserved};
        } catch (const std::bad_alloc&) {
            if (reserved <= kLeastReserved) {
                throw;
            }
            reserved /= 2;
        }
    }
}

StreamFill::StreamFill(std::unique_ptr<ByteSource> source, char* target, std::uint64_t capacity)
    : m_shared(std::make_shared<Shared>()), m_target(target), m_capacity(capacity) {
    m_shared->source = std::move(source);
    m_shared->target = target;
    m_shared->capacity = capacity;
    m_thread = std::thread([shared = m_shared] { shared->read(); });
}

StreamFill::~StreamFill() {
    if (m_thread.joinable()) {
        m_thread.join();  // only a finished thread is left here
    }
}

StreamFill::Progress StreamFill::waitForMore(std::uint64_t taken) {
    for (;;) {
        const std::uint64_t progress = m_shared->progress.load(std::memory_order_acquire);
        const Progress now{progress & ~kFillDone, (progress & kFillDone) != 0};
        if (now.filled > taken || now.done) {
            return now;
        }
        faultInAhead(now.filled);
        if (m_shared->progress.load(std::memory_order_acquire) == progress) {
            m_shared->progress.wait(progress, std::memory_order_acquire);
        }
    }
}

void StreamFill::faultInAhead(std::uint64_t filled) {
    const std::uint64_t until = std::min(m_capacity, filled + kFaultAheadBytes);
    const std::uint64_t from = std::max(m_faultedTo, filled);
    if (from < until) {
        const std::uint64_t step = std::min(until - from, kFaultStepBytes);
        faultInForWriting(m_target + from, static_cast<std::size_t>(step));
        m_faultedTo = from + step;
    }
}

StreamFill::FaultShares StreamFill::shareFaultsAhead(std::uint64_t filled, std::size_t parts,
                                                     std::uint64_t unitBytes) {
    FaultShares shares;
    shares.from = std::max(m_faultedTo, filled);
    shares.to =
        std::min({m_capacity, filled + kFaultAheadBytes, shares.from + 2 * parts * unitBytes});
    shares.share = shares.to > shares.from ? (shares.to - shares.from + parts - 1) / parts : 0;
    m_faultedTo = std::max(m_faultedTo, shares.to);
    return shares;
}

void StreamFill::faultInShare(const FaultShares& shares, std::size_t part) const {
    const std::uint64_t from = shares.from + part * shares.share;
    if (from < shares.to) {
        faultInForWriting(m_target + from,
                          static_cast<std::size_t>(std::min(shares.share, shares.to - from)));
    }
}

StreamFill::End StreamFill::join() {
    m_thread.join();
    return {m_shared->error, m_shared->ended};
}

StreamFill::Stopped StreamFill::stop() {
    m_shared->abandoned.store(true, std::memory_order_relaxed);
    if (m_thread.joinable()) {
        m_thread.join();
    }
    return {m_shared->error, m_shared->progress.load(std::memory_order_acquire) & ~kFillDone,
            std::move(m_shared->source)};
}

bool StreamFill::finished() {
    if (m_thread.joinable() &&
        (m_shared->progress.load(std::memory_order_acquire) & kFillDone) != 0) {
        m_thread.join();
    }
    return !m_thread.joinable();
}

void StreamFill::leaveRunning(BulkBytes memory) {
    m_shared->keptForThread = std::move(memory);
    m_shared->abandoned.store(true, std::memory_order_relaxed);
    m_thread.detach();
}

}  // namespace lintwin
