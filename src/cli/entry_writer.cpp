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

// Writes the entries of one group, all of one line's text. A text of up to 64 bytes is
// copied in one move of a fixed size, with no call and no branch on its length; the size is
// chosen once for the group. The move reads on past the line, in the text itself, which
// `textEnd` ends; only a line too near that end is first copied to a padded place of its own.
class GroupWriter {
public:
    static constexpr std::size_t kPadded = 64;

    GroupWriter(std::string_view line, const char* textEnd) : m_line(line) {
        const std::size_t move = moveSize(line.size());
        if (move == 0) {
            return;
        }
        m_moved = line.data();
        if (static_cast<std::size_t>(textEnd - line.data()) < move) {
            std::memset(m_padded, 0, kPadded);
            std::memcpy(m_padded, line.data(), line.size());
            m_moved = m_padded;
        }
    }

    // The most bytes one entry may write, the move's overrun included.
    std::size_t entryRoom() const {
        return kEntryFrame + std::max(m_line.size(), moveSize(m_line.size()));
    }

    // Entries for the 0-based line numbers in [first, last); returns where they end.
    char* write(char* out, const std::uint64_t* first, const std::uint64_t* last) const {
        switch (moveSize(m_line.size())) {
            case 16:
                return writeMoved<16>(out, first, last);
            case 32:
                return writeMoved<32>(out, first, last);
            case 64:
                return writeMoved<64>(out, first, last);
            default:
                for (; first != last; ++first) {
                    out = writeResultEntryHead(out, *first + 1);
                    std::memcpy(out, m_line.data(), m_line.size());
                    out += m_line.size();
                    *out++ = '\n';
                }
                return out;
        }
    }

private:
    static std::size_t moveSize(std::size_t size) {
        return size <= 16 ? 16 : size <= 32 ? 32 : size <= kPadded ? 64 : 0;
    }

    template <std::size_t kMove>
    char* writeMoved(char* out, const std::uint64_t* first, const std::uint64_t* last) const {
        for (; first != last; ++first) {
            out = writeResultEntryHead(out, *first + 1);
            std::memcpy(out, m_moved, kMove);
            out += m_line.size();
            *out++ = '\n';
        }
        return out;
    }

    std::string_view m_line;
    const char* m_moved = nullptr;
    char m_padded[kPadded];
};

// Cuts the entries into pieces of about kPieceBytes and formats one piece at a time.
class EntryFormatter {
public:
    EntryFormatter(const LoadedText& text, const ScanResults& results, GroupText groupText)
        : m_text(text), m_results(results), m_groupText(groupText) {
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
    // Every line of a group has the group's text: only the first line of each is looked up.
    void formatShared(std::size_t begin, std::size_t end, PieceBuffer& buffer) const {
        const auto& starts = m_results.groupStarts;
        const auto& lines = m_results.entryLines;
        const std::size_t groupCount = m_results.groupCount();
        const std::string_view held = m_text.bytes(0, m_text.byteCount());
        const char* const textEnd = held.data() + held.size();
        std::size_t group = static_cast<std::size_t>(
            std::upper_bound(starts.begin(), starts.end(), begin) - starts.begin() - 1);
        std::size_t entry = begin;
        while (entry < end) {
            if (group + kStartsAhead < groupCount) {
                m_text.prefetchLineStart(lines[starts[group + kStartsAhead]]);
            }
            if (group + kBytesAhead < groupCount) {
                m_text.prefetchLineBytes(lines[starts[group + kBytesAhead]]);
            }
            const std::size_t groupEnd =
                std::min(end, group + 1 < groupCount ? starts[group + 1] : lines.size());
            const GroupWriter writer(m_text.line(lines[starts[group]]), textEnd);
            char* const out = buffer.reserve((groupEnd - entry) * writer.entryRoom());
            buffer.commit(writer.write(out, lines.data() + entry, lines.data() + groupEnd));
            entry = groupEnd;
            ++group;
        }
    }

    void formatPerLine(std::size_t begin, std::size_t end, PieceBuffer& buffer) const {
        const auto& lines = m_results.entryLines;
        for (std::size_t entry = begin; entry < end; ++entry) {
            if (entry + kStartsAhead < end) {
                m_text.prefetchLineStart(lines[entry + kStartsAhead]);
            }
            if (entry + kBytesAhead < end) {
                m_text.prefetchLineBytes(lines[entry + kBytesAhead]);
            }
            const std::string_view line = m_text.line(lines[entry]);
            char* out =
                writeResultEntry(buffer.reserve(line.size() + kEntryFrame), lines[entry] + 1, line);
            *out++ = '\n';
            buffer.commit(out);
        }
    }

    const LoadedText& m_text;
    const ScanResults& m_results;
    const GroupText m_groupText;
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
                  OutputStream& out, std::size_t workers) {
    const EntryFormatter formatter(text, results, groupText);
    if (workers <= 1 || formatter.pieceCount() < kPiecesForThreads) {
        writeInTurn(formatter, out);
        return;
    }
    if (!writeOverlapped(formatter, out, workers)) {
        writeInTurn(formatter, out);
    }
}

}  // namespace lintwin
