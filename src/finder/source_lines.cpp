#include "finder/source_lines.h"

#include "finder/lines_in_pieces.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace lintwin {

namespace {

// A read of short lines hands out a view of each: a small budget reads less at a time.
constexpr std::size_t kLeastReadBytes = std::size_t{64} << 10;
constexpr std::size_t kMostReadBytes = std::size_t{1} << 20;

std::size_t readBytesFor(std::uint64_t longestLine) {
    return static_cast<std::size_t>(
        std::clamp<std::uint64_t>(longestLine / 48, kLeastReadBytes, kMostReadBytes));
}

// Reads a file in order on a thread of its own, one read ahead of the bytes being split.
// Only for files: a read of a stream may wait for ever, and the thread is waited for.
class ReadAhead {
public:
    ReadAhead(const ByteSource& source, std::size_t readBytes)
        : m_source(source), m_readBytes(readBytes) {
        for (Slot& slot : m_slots) {
            slot.bytes = std::make_unique_for_overwrite<char[]>(m_readBytes);
        }
        m_thread = std::thread([this] { read(); });
    }
    ~ReadAhead() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next read, whose bytes stay valid until the next call: none at the end.
    ReadOutcome next(const char*& bytes) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_handedOut) {
            m_slots[1 - m_next].full = false;  // the read handed out before is done with
            m_changed.notify_all();
        }
        m_changed.wait(lock, [this] { return m_slots[m_next].full; });
        m_handedOut = true;
        bytes = m_slots[m_next].bytes.get();
        const ReadOutcome outcome = m_slots[m_next].outcome;
        m_next = 1 - m_next;
        return outcome;
    }

private:
    struct Slot {
        std::unique_ptr<char[]> bytes;
        ReadOutcome outcome;
        bool full = false;
    };

    void read() {
        std::uint64_t offset = 0;
        for (std::size_t slot = 0;; slot = 1 - slot) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] { return m_closing || !m_slots[slot].full; });
                if (m_closing) {
                    return;
                }
            }
            const ReadOutcome outcome =
                m_source.readAt(offset, {m_slots[slot].bytes.get(), m_readBytes});
            offset += outcome.bytesRead;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_slots[slot].outcome = outcome;
                m_slots[slot].full = true;
            }
            m_changed.notify_all();
            if (outcome.failed() || outcome.bytesRead == 0) {
                return;
            }
        }
    }

    const ByteSource& m_source;
    std::size_t m_readBytes;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::array<Slot, 2> m_slots;
    std::size_t m_next = 0;
    bool m_handedOut = false;
    bool m_closing = false;
    std::thread m_thread;  // last: it starts once all else is there
};

}  // namespace

SourceLinesEnd readSourceLines(ByteSource& source, RecordEnd recordEnd, std::uint64_t longestLine,
                               const TakeLines& take) {
    const std::size_t readBytes = readBytesFor(longestLine);
    std::unique_ptr<char[]> buffer;
    std::optional<ReadAhead> ahead;
    if (!source.isStream()) {
        try {
            ahead.emplace(source, readBytes);  // reading takes as long as splitting and dealing
        } catch (const std::system_error&) {
            // No thread to be had, as under a tight address-space limit: read in turn.
        }
    }
    if (!ahead) {
        buffer = std::make_unique_for_overwrite<char[]>(readBytes);
    }
    LinesInPieces splitter(recordEnd, static_cast<std::size_t>(std::min<std::uint64_t>(
                                          longestLine, std::numeric_limits<std::size_t>::max())));
    std::vector<std::string_view> lines;
    std::uint64_t offset = 0;
    std::uint64_t lineNumber = 0;
    for (bool atEnd = false; !atEnd;) {
        const char* bytes = buffer.get();
        const ReadOutcome outcome =
            ahead ? ahead->next(bytes) : source.readAt(offset, {buffer.get(), readBytes});
        if (outcome.failed() && splitter.lineTooLong()) {
            return {.lineTooLong = true};  // what was read already does not fit: that is the news
        }
        if (outcome.failed()) {
            return {.inputError = outcome.error};
        }
        offset += outcome.bytesRead;
        atEnd = outcome.bytesRead == 0;
        if (atEnd && !source.isStream() && offset < source.expectedSize()) {
            // Cut short by another program: what was read is neither the old text nor the new.
            return {.changed = true};
        }
        lines.clear();
        if (atEnd) {
            splitter.finish(lines);
        } else {
            splitter.feed({bytes, outcome.bytesRead}, lines);
        }
        if (splitter.utf32()) {
            return {.utf32 = true};
        }
        if (splitter.lineTooLong()) {
            // A file is read on to the end of that line, so that its length can be said;
            // a stream may never end it.
            if (!source.isStream() && !splitter.tooLongLineBytes() && !atEnd) {
                continue;
            }
            return {.lineTooLong = true, .tooLongLineBytes = splitter.tooLongLineBytes()};
        }
        if (!take(lineNumber, lines)) {
            return {.takerStopped = true};
        }
        lineNumber += lines.size();
    }
    return {.decodedFromUtf16 = splitter.decodedFromUtf16()};
}

}  // namespace lintwin
