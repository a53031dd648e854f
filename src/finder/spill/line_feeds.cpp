#include "finder/spill/line_feeds.h"

#include "commands/status_texts.h"
#include "finder/spill/line_splitter.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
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

LineFeed linesOfSource(ByteSource& source, RecordEnd recordEnd) {
    return [&source, recordEnd](PartitionSet& partitions, std::uint64_t longestLine) -> FeedEnd {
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
        LineSplitter splitter(recordEnd, longestLine);
        std::vector<std::string_view> lines;
        std::uint64_t offset = 0;
        std::uint64_t lineNumber = 0;
        for (bool atEnd = false; !atEnd;) {
            const char* bytes = buffer.get();
            const ReadOutcome outcome =
                ahead ? ahead->next(bytes) : source.readAt(offset, {buffer.get(), readBytes});
            if (outcome.failed() && splitter.lineTooLong()) {
                FeedEnd end;  // what was read already does not fit: that is the news
                end.lineTooLong = true;
                return end;
            }
            if (outcome.failed()) {
                return {.inputError = outcome.error};
            }
            offset += outcome.bytesRead;
            atEnd = outcome.bytesRead == 0;
            if (atEnd && !source.isStream() && offset < source.expectedSize()) {
                // Cut short by another program: what was read is neither the old text nor the new.
                return {.inputError = std::nullopt, .changed = true};
            }
            lines.clear();
            if (atEnd) {
                splitter.finish(lines);
            } else {
                splitter.feed({bytes, outcome.bytesRead}, lines);
            }
            if (splitter.utf32()) {
                return {.inputError = std::string(status::kUtf32NotRead)};
            }
            if (splitter.lineTooLong()) {
                // A file is read on to the end of that line, so that its length can be said;
                // a stream may never end it.
                if (!source.isStream() && !splitter.tooLongLineBytes() && !atEnd) {
                    continue;
                }
                FeedEnd end;
                end.lineTooLong = true;
                end.tooLongLineBytes = splitter.tooLongLineBytes();
                return end;
            }
            if (!partitions.addLines(lineNumber, lines)) {
                return {};  // the partitions say why
            }
            lineNumber += lines.size();
        }
        FeedEnd end;
        end.decodedFromUtf16 = splitter.decodedFromUtf16();
        return end;
    };
}

LineFeed linesOfText(const LoadedText& text) {
    // Its lines are in memory already, however long.
    return [&text](PartitionSet& partitions, std::uint64_t /*longestLine*/) -> FeedEnd {
        // The lines follow each other in the text: they are handed over many at a time.
        constexpr std::size_t kLinesAtOnce = std::size_t{1} << 15;
        std::vector<std::string_view> lines;
        for (std::size_t first = 0; first < text.lineCount(); first += kLinesAtOnce) {
            lines.clear();
            const std::size_t end = std::min(text.lineCount(), first + kLinesAtOnce);
            for (std::size_t line = first; line < end; ++line) {
                lines.push_back(text.line(line));
            }
            if (!partitions.addLines(first, lines)) {
                break;
            }
        }
        FeedEnd end;
        end.decodedFromUtf16 = text.decodedFromUtf16();
        return end;
    };
}

}  // namespace lintwin
