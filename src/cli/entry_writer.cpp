#include "cli/entry_writer.h"

#include "finder/result_entry.h"
#include "finder/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace lintwin {

namespace {

constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
// With its LF.
constexpr std::size_t kEntryFrame = kResultEntryFrame + 1;
// Below this many pieces the threads cost more than they save.
constexpr std::size_t kPiecesForThreads = 4;
// Lines looked up this many entries or groups before they are formatted.
constexpr std::size_t kStartsAhead = 16;
constexpr std::size_t kBytesAhead = 8;

// The formatted bytes of one run of entries; grows only for entries longer than foreseen.
// Entries are written through a cursor of the caller's and the size is set once per run, so
// that formatters of neighbouring buffers never write to one cache line.
class PieceBuffer {
public:
    void clear() { m_size = 0; }
    std::string_view bytes() const { return {m_bytes.get(), m_size}; }

    // Where the next `more` bytes go; they count once given to commit().
    char* reserve(std::size_t more) {
        if (m_capacity - m_size < more) {
            grow(more);
        }
        return m_bytes.get() + m_size;
    }
    void commit(const char* end) { m_size = static_cast<std::size_t>(end - m_bytes.get()); }

private:
    void grow(std::size_t more) {
        const std::size_t wanted = std::max({m_size + more, 2 * m_capacity, kPieceBytes + 4096});
        auto grown = std::make_unique_for_overwrite<char[]>(wanted);
        if (m_size > 0) {
            std::memcpy(grown.get(), m_bytes.get(), m_size);
        }
        m_bytes = std::move(grown);
        m_capacity = wanted;
    }

    std::unique_ptr<char[]> m_bytes;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
};

// Formats the entries of a held scan a piece at a time, any piece on any thread.
class EntryFormatter {
public:
    EntryFormatter(const LoadedText& text, const ScanResults& results, GroupText groupText,
                   const ListingFormat& format)
        : m_text(text), m_results(results), m_groupText(groupText), m_format(format) {
        // Sized by bytes: a piece of long lines holds few entries, one of short lines many.
        const std::uint64_t lineBytes =
            text.lineCount() == 0 ? 0 : text.linesEnd() / text.lineCount();
        m_entriesPerPiece = std::clamp<std::size_t>(
            kPieceBytes / static_cast<std::size_t>(lineBytes + kEntryFrame), 16, 1 << 16);
        m_pieceCount = (results.entryCount() + m_entriesPerPiece - 1) / m_entriesPerPiece;
    }

    std::size_t pieceCount() const { return m_pieceCount; }

    void format(std::size_t piece, PieceBuffer& buffer) const {
        buffer.clear();
        const std::size_t begin = piece * m_entriesPerPiece;
        const std::size_t end = std::min(begin + m_entriesPerPiece, m_results.entryCount());
        if (m_groupText == GroupText::Shared) {
            formatShared(begin, end, buffer);
        } else {
            formatPerLine(begin, end, buffer);
        }
    }

private:
    std::size_t groupOf(std::size_t entry) const {
        const auto& starts = m_results.groupStarts;
        return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), entry) -
                                        starts.begin() - 1);
    }
    std::size_t groupEnd(std::size_t group) const {
        return group + 1 < m_results.groupCount() ? m_results.groupStarts[group + 1]
                                                  : m_results.entryCount();
    }

    void put(const GroupPart& part, PieceBuffer& buffer) const {
        char* const out = buffer.reserve(m_format.room(part));
        buffer.commit(m_format.write(out, part));
    }

    // Every line of a group has the group's text: only the first line of each is looked up.
    void formatShared(std::size_t begin, std::size_t end, PieceBuffer& buffer) const {
        const auto& starts = m_results.groupStarts;
        const auto& lines = m_results.entryLines;
        const std::size_t groupCount = m_results.groupCount();
        const std::string_view held = m_text.bytes(0, m_text.byteCount());
        const char* const textEnd = held.data() + held.size();
        std::size_t group = groupOf(begin);
        std::size_t entry = begin;
        while (entry < end) {
            if (group + kStartsAhead < groupCount) {
                m_text.prefetchLineStart(lines[starts[group + kStartsAhead]]);
            }
            if (group + kBytesAhead < groupCount) {
                m_text.prefetchLineBytes(lines[starts[group + kBytesAhead]]);
            }
            const std::size_t wholeEnd = groupEnd(group);
            const std::size_t partEnd = std::min(end, wholeEnd);
            put({m_text.line(lines[starts[group]]),
                 lines.data() + entry,
                 lines.data() + partEnd,
                 {entry - starts[group], wholeEnd - starts[group]},
                 textEnd},
                buffer);
            entry = partEnd;
            ++group;
        }
    }

    void formatPerLine(std::size_t begin, std::size_t end, PieceBuffer& buffer) const {
        const auto& starts = m_results.groupStarts;
        const auto& lines = m_results.entryLines;
        const std::string_view held = m_text.bytes(0, m_text.byteCount());
        const char* const textEnd = held.data() + held.size();
        std::size_t group = groupOf(begin);
        std::size_t wholeEnd = groupEnd(group);
        for (std::size_t entry = begin; entry < end; ++entry) {
            if (entry + kStartsAhead < end) {
                m_text.prefetchLineStart(lines[entry + kStartsAhead]);
            }
            if (entry + kBytesAhead < end) {
                m_text.prefetchLineBytes(lines[entry + kBytesAhead]);
            }
            if (entry == wholeEnd) {
                wholeEnd = groupEnd(++group);
            }
            put({m_text.line(lines[entry]),
                 lines.data() + entry,
                 lines.data() + entry + 1,
                 {entry - starts[group], wholeEnd - starts[group]},
                 textEnd},
                buffer);
        }
    }

    const LoadedText& m_text;
    const ScanResults& m_results;
    const GroupText m_groupText;
    const ListingFormat& m_format;
    std::size_t m_entriesPerPiece;
    std::size_t m_pieceCount;
};

// Pieces formatted ahead of the writer, a ring of them: a piece is taken for formatting
// only once the piece that held its place before has been written. Each side wakes only a
// thread that waits for what it did: a written piece makes room for one formatter, and a
// formatted piece matters to the writer only when it is the one the writer waits for.
class PieceRing {
public:
    explicit PieceRing(std::size_t places, std::size_t pieceCount)
        : m_places(places), m_pieceCount(pieceCount) {}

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

void writeInTurn(const EntryFormatter& formatter, OutputStream& out) {
    PieceBuffer buffer;
    for (std::size_t piece = 0; piece < formatter.pieceCount(); ++piece) {
        formatter.format(piece, buffer);
        if (!out.write(buffer.bytes())) {
            return;
        }
    }
}

// The calling thread formats with the pool while a thread of its own writes, in order.
// False, with nothing written, when there is no thread to write with.
bool writeOverlapped(const EntryFormatter& formatter, OutputStream& out, std::size_t workers) {
    WorkerPool pool(workers);
    PieceRing ring(2 * pool.workerCount(), formatter.pieceCount());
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
        return false;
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
        std::rethrow_exception(failure);
    }
    return true;
}

}  // namespace

void writeEntries(const LoadedText& text, const ScanResults& results, GroupText groupText,
                  const ListingFormat& format, OutputStream& out, std::size_t workers) {
    if (!format.header().empty() && !out.write(format.header())) {
        return;
    }
    const EntryFormatter formatter(text, results, groupText, format);
    if (workers <= 1 || formatter.pieceCount() < kPiecesForThreads) {
        writeInTurn(formatter, out);
        return;
    }
    if (!writeOverlapped(formatter, out, workers)) {
        writeInTurn(formatter, out);
    }
}

void writeGroupCounts(const LoadedText& text, const ScanResults& results,
                      const ListingFormat& format, OutputStream& out) {
    constexpr std::size_t kCountsPiece = 1 << 20;
    std::string piece(format.header());
    for (std::size_t group = 0; group < results.groupCount(); ++group) {
        const std::size_t begin = results.groupStarts[group];
        const std::size_t end = group + 1 < results.groupCount() ? results.groupStarts[group + 1]
                                                                 : results.entryCount();
        const std::uint64_t firstLine = results.entryLines[begin];
        format.appendGroup(piece, end - begin, firstLine, text.line(firstLine));
        if (piece.size() >= kCountsPiece) {
            if (!out.write(piece)) {
                return;
            }
            piece.clear();
        }
    }
    out.write(piece);
}

}  // namespace lintwin
