#pragma once

#include "finder/bulk_memory.h"
#include "finder/byte_source.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace lintwin {

// A stream read on a thread of its own into memory reserved once, while the loader takes
// what has arrived. The thread owns the source until it is done. Memory is faulted in ahead
// of it on the loader's side, since the reading thread is the one that sets the pace.
class StreamFill {
public:
    // The memory for a stream of at most `limit` bytes, and one more, which tells a stream
    // that goes on from one that ends there. It is only reserved: it is taken as the stream
    // fills it. Where the system will not reserve that much, less is, and that is the limit.
    struct Reserved {
        BulkBytes bytes;
        std::uint64_t size = 0;
    };
    static Reserved reserve(std::uint64_t limit);

    // Starts reading `source` into `target`, which holds `capacity` bytes.
    StreamFill(std::unique_ptr<ByteSource> source, char* target, std::uint64_t capacity);
    // Let go once finished() or through leaveRunning().
    ~StreamFill();
    StreamFill(const StreamFill&) = delete;
    StreamFill& operator=(const StreamFill&) = delete;

    std::uint64_t capacity() const { return m_capacity; }

    // How far the stream has filled, once it holds more than `taken` bytes or is done.
    struct Progress {
        std::uint64_t filled = 0;
        bool done = false;
    };
    Progress waitForMore(std::uint64_t taken);

    // Faults in a step of memory ahead of `filled`.
    void faultInAhead(std::uint64_t filled);
    // For `parts` workers that each fault in a share ahead of `filled`, up to two read units
    // of `unitBytes` each, so as to draw ahead of the reading thread: the whole range is
    // counted as faulted in, and faultInShare() then takes each worker's share of it.
    struct FaultShares {
        std::uint64_t from = 0;
        std::uint64_t to = 0;
        std::uint64_t share = 0;
    };
    FaultShares shareFaultsAhead(std::uint64_t filled, std::size_t parts, std::uint64_t unitBytes);
    void faultInShare(const FaultShares& shares, std::size_t part) const;

    // Once it is done and all it read has been taken: waits for the thread. The failure's
    // reason, if any; else whether the stream ended, rather than going beyond the capacity.
    struct End {
        std::string error;
        bool ended = false;
    };
    End join();

    // Stops the thread after the read under way, which a stream may make wait, and waits
    // for it: its failure, how far it filled, and the source's unread rest.
    struct Stopped {
        std::string error;
        std::uint64_t filled = 0;
        std::unique_ptr<ByteSource> rest;
    };
    Stopped stop();

    // True once the thread is done and has been waited for.
    bool finished();
    // A thread still waiting on the stream is left to end on its own, with `memory`, the
    // memory it writes to, since a stream may keep it waiting for ever.
    void leaveRunning(BulkBytes memory);

private:
    struct Shared;

    std::shared_ptr<Shared> m_shared;
    char* m_target;
    std::uint64_t m_capacity;
    std::uint64_t m_faultedTo = 0;
    std::thread m_thread;
};

}  // namespace lintwin
