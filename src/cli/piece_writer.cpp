#include "cli/piece_writer.h"

#include "finder/memory_need.h"
#include "finder/worker_pool.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace lintwin {

namespace {

// Below this many pieces the threads cost more than they save.
constexpr std::size_t kPiecesForThreads = 4;

// Pieces formatted ahead of the writer, a ring of them: a piece is taken for formatting
// only once the piece that held its place before has been written. Each side wakes only a
// thread that waits for what it did: a written piece makes room for one formatter, and a
// formatted piece matters to the writer only when it is the one the writer waits for.
class PieceRing {
public:
    PieceRing(std::size_t places, std::size_t pieceCount, PieceMemory* memory)
        : m_places(places), m_pieceCount(pieceCount) {
        for (Place& place : m_places) {
            place.buffer.countIn(memory);
        }
    }

    // The next piece to format, or false once there is none or the run is ending.
    bool take(std::size_t& piece) {
        std::unique_lock lock(m_mutex);
        const auto canTake = [&] {
            return m_ending || m_next >= m_pieceCount || m_next < m_written + m_places.size();
        };
        while (!canTake()) {
            ++m_formattersWaiting;
            m_roomMade.wait(lock);
            --m_formattersWaiting;
        }
        if (m_ending || m_next >= m_pieceCount) {
            return false;
        }
        piece = m_next++;
        return true;
    }
    PieceBuffer& place(std::size_t piece) { return m_places[piece % m_places.size()].buffer; }

    void formatted(std::size_t piece) {
        bool awaited;
        {
            const std::lock_guard lock(m_mutex);
            m_places[piece % m_places.size()].ready = piece + 1;
            awaited = m_awaited == piece + 1;
        }
        if (awaited) {
            m_pieceReady.notify_one();
        }
    }

    // Waits for piece `piece`; false when the run ended first.
    bool awaitFormatted(std::size_t piece) {
        std::unique_lock lock(m_mutex);
        m_awaited = piece + 1;
        m_pieceReady.wait(lock, [&] {
            return m_failure || m_places[piece % m_places.size()].ready == piece + 1;
        });
        m_awaited = 0;
        return !m_failure;
    }

    void written() {
        bool waiting;
        {
            const std::lock_guard lock(m_mutex);
            ++m_written;
            waiting = m_formattersWaiting > 0;
        }
        if (waiting) {
            m_roomMade.notify_one();
        }
    }

    // Stops the formatters; a failure of theirs is kept for the writer.
    void end(std::exception_ptr failure = nullptr) {
        {
            const std::lock_guard lock(m_mutex);
            m_ending = true;
            if (failure && !m_failure) {
                m_failure = failure;
            }
        }
        m_roomMade.notify_all();
        m_pieceReady.notify_all();
    }
    std::exception_ptr failure() {
        const std::lock_guard lock(m_mutex);
        return m_failure;
    }
    std::size_t writtenCount() {
        const std::lock_guard lock(m_mutex);
        return m_written;
    }

private:
    // A cache line each: one formatter's place is not written beside another's.
    struct alignas(64) Place {
        PieceBuffer buffer;
        std::size_t ready = 0;  // the piece it holds, plus one; 0 while none
    };

    std::mutex m_mutex;
    std::condition_variable m_roomMade;
    std::condition_variable m_pieceReady;
    std::vector<Place> m_places;
    const std::size_t m_pieceCount;
    std::size_t m_next = 0;
    std::size_t m_written = 0;
    std::size_t m_formattersWaiting = 0;
    std::size_t m_awaited = 0;  // the piece the writer waits for, plus one; 0 while none
    bool m_ending = false;
    std::exception_ptr m_failure;
};

void writeInTurn(const PieceSource& formatter, OutputStream& out, PieceMemory* memory,
                 std::size_t from) {
    PieceBuffer buffer;
    buffer.countIn(memory);
    for (std::size_t piece = from; piece < formatter.pieceCount(); ++piece) {
        formatter.format(piece, buffer);
        if (!out.write(buffer.bytes())) {
            return;
        }
    }
}

// The calling thread formats with the pool while a thread of its own writes, in order.
// Returns where the rest is to be written from, one piece after another: the end, once all
// is written or the output failed; the first piece not written when one did not fit in
// memory beside the others; 0 when there is no thread to write with.
std::size_t writeOverlapped(const PieceSource& formatter, OutputStream& out, std::size_t workers,
                            PieceMemory* memory) {
    WorkerPool pool(workers);
    PieceRing ring(2 * pool.workerCount(), formatter.pieceCount(), memory);
    std::thread writer;
    try {
        writer = std::thread([&] {
            for (std::size_t piece = 0; piece < formatter.pieceCount(); ++piece) {
                if (!ring.awaitFormatted(piece) || !out.write(ring.place(piece).bytes())) {
                    break;
                }
                ring.written();
            }
            ring.end();
        });
    } catch (const std::system_error&) {
        return 0;
    }
    try {
        pool.run(0, pool.workerCount(), [&](std::size_t, std::size_t) {
            std::size_t piece;
            while (ring.take(piece)) {
                try {
                    formatter.format(piece, ring.place(piece));
                } catch (...) {
                    ring.end(std::current_exception());
                    return;
                }
                ring.formatted(piece);
            }
        });
    } catch (...) {
        ring.end(std::current_exception());
    }
    writer.join();
    if (const std::exception_ptr failure = ring.failure()) {
        try {
            std::rethrow_exception(failure);
        } catch (const NotEnoughMemory&) {
            return ring.writtenCount();
        }
    }
    return formatter.pieceCount();
}

}  // namespace

void writePieces(const PieceSource& source, OutputStream& out, std::size_t workers,
                 PieceMemory* memory) {
    if (memory != nullptr) {
        // Two places of the ring a worker, each holding a piece.
        const std::uint64_t piece =
            std::max<std::uint64_t>(source.pieceBytes(), PieceMemory::pieceBytes(memory)) +
            kPieceSlack;
        workers = static_cast<std::size_t>(
            std::min<std::uint64_t>(workers, memory->room() / (2 * piece)));
    }
    std::size_t written = 0;
    if (workers > 1 && source.pieceCount() >= kPiecesForThreads) {
        written = writeOverlapped(source, out, workers, memory);
    }
    if (written < source.pieceCount() && !out.failure()) {
        writeInTurn(source, out, memory, written);
    }
}

}  // namespace lintwin
