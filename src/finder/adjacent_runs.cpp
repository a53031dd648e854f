#include "finder/adjacent_runs.h"

#include "finder/run_keys.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>

namespace lintwin {

namespace {

// A line's copies, keys and folding buffers together; and what the reading takes besides.
constexpr std::uint64_t kCopiesPerLine = 8;
constexpr std::uint64_t kReadingBytes = std::uint64_t{4} << 20;
// Printed entries are gathered to about this size before the listing takes them.
constexpr std::size_t kEntriesBytes = std::size_t{64} << 10;

// The source as read, keeping its first bytes: whether its lines were decoded from UTF-16 must
// be known before the first of them is printed, while the reading tells it only at its end.
class WatchedStart final : public ByteSource {
public:
    explicit WatchedStart(const ByteSource& source) : m_source(source) {}

    ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const override {
        const ReadOutcome outcome = m_source.readAt(offset, buffer);
        if (!outcome.failed() && offset <= m_head.size() && m_head.size() < kHeadBytes) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            const std::size_t from = m_head.size() - static_cast<std::size_t>(offset);
            const std::size_t taken =
                std::min(kHeadBytes - m_head.size(),
                         outcome.bytesRead > from ? outcome.bytesRead - from : std::size_t{0});
            m_head.append(buffer.data() + from, taken);
        }
        return outcome;
    }
    std::uint64_t expectedSize() const override { return m_source.expectedSize(); }
    bool isStream() const override { return m_source.isStream(); }
    bool changedSinceOpened() const override { return m_source.changedSinceOpened(); }

    // Once a line has been read: its start tells a UTF-32 mark from a UTF-16 one already.
    bool decodedFromUtf16() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_head.starts_with("\xFF\xFE") || m_head.starts_with("\xFE\xFF");
    }

private:
    static constexpr std::size_t kHeadBytes = 4;

    const ByteSource& m_source;
    mutable std::mutex m_mutex;
    mutable std::string m_head;
};

class RunLister {
public:
    RunLister(const Comparison& comparison, RunPrinting printing, const GroupFormat& format,
              GroupListing& listing)
        : m_keys(comparison), m_printing(printing), m_format(format), m_listing(listing) {}

    bool take(std::uint64_t firstLine, std::span<const std::string_view> lines) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!takeLine(firstLine + i, lines[i])) {
                return false;
            }
        }
        if (!flushEntries()) {
            return false;
        }
        // The views end with this call: what the next lines are compared with is kept.
        if (lines.empty()) {
            return true;
        }
        if (m_keys.keysInLines()) {
            m_previousCopy.assign(m_previousKey);
            m_previousKey = m_previousCopy;
        }
        m_runFirstCopy.assign(m_runFirstText);
        m_runFirstText = m_runFirstCopy;
        return true;
    }

    bool finish() { return endRun(); }
    std::uint64_t entries() const { return m_entries; }

private:
    bool takeLine(std::uint64_t number, std::string_view line) {
        const std::string_view key = m_keys.of(line);
        if (continuesRun(m_previousKey, key)) {
            if (!addToRun(number, line)) {
                return false;
            }
        } else {
            if (!endRun()) {
                return false;
            }
            m_runFirstLine = number;
            m_runFirstText = line;
        }
        m_previousKey = key;
        return true;
    }

    bool addToRun(std::uint64_t number, std::string_view line) {
        ++m_runSize;
        if (m_printing == RunPrinting::WholeRun) {
            return true;
        }
        if (m_runSize == 2) {
            if (!m_listing.begin(m_runFirstLine)) {
                return false;
            }
            m_format.appendEntry(m_printed, m_runFirstLine, m_runFirstText, {0, 2});
        }
        m_format.appendEntry(m_printed, number, line, {m_runSize - 1, m_runSize});
        return m_printed.size() < kEntriesBytes || flushEntries();
    }

    // Entries of a run go to the listing a few kilobytes at a time, and all of them before
    // the run ends or the lines read so far are let go.
    bool flushEntries() {
        if (m_printed.empty()) {
            return true;
        }
        const bool added = m_listing.add(m_printed);
        m_printed.clear();
        return added;
    }

    bool endRun() {
        const std::uint64_t size = m_runSize;
        m_runSize = 1;
        if (size < 2) {
            return true;
        }
        if (!flushEntries()) {
            return false;
        }
        m_entries += size;
        if (m_printing == RunPrinting::WholeRun) {
            if (!m_listing.begin(m_runFirstLine)) {
                return false;
            }
            m_format.appendGroup(m_printed, size, m_runFirstLine, m_runFirstText);
            if (!flushEntries()) {
                return false;
            }
        }
        return m_listing.end(size);
    }

    RunKeys m_keys;
    const RunPrinting m_printing;
    const GroupFormat& m_format;
    GroupListing& m_listing;
    // The key of the line before, empty before the first line.
    std::string_view m_previousKey;
    std::string m_previousCopy;
    std::uint64_t m_runFirstLine = 0;
    std::string_view m_runFirstText;
    std::string m_runFirstCopy;
    std::uint64_t m_runSize = 1;
    std::uint64_t m_entries = 0;
    std::string m_printed;
};

}  // namespace

AdjacentRunsOutcome listAdjacentRuns(const ByteSource& source, RecordEnd recordEnd,
                                     const Comparison& comparison, std::uint64_t longestLine,
                                     RunPrinting printing, const GroupFormat& format,
                                     GroupListing& listing) {
    WatchedStart watched(source);
    RunLister runs(comparison, printing, format, listing);
    bool started = false;
    const auto start = [&] {
        started = true;
        return listing.start(watched.decodedFromUtf16());
    };
    AdjacentRunsOutcome outcome;
    outcome.end = readSourceLines(
        watched, recordEnd, longestLine,
        [&](std::uint64_t firstLine, std::span<const std::string_view> lines) {
            return (started || lines.empty() || start()) && runs.take(firstLine, lines);
        });
    if (outcome.end.inputError || outcome.end.changed || outcome.end.utf32 ||
        outcome.end.lineTooLong) {
        return outcome;
    }
    if (!outcome.end.takerStopped && (started || start()) && runs.finish()) {
        listing.finish();
    }
    outcome.entries = runs.entries();
    outcome.end.changed = source.changedSinceOpened();
    return outcome;
}

std::uint64_t runsLongestLine(std::uint64_t budget) {
    return std::max<std::uint64_t>(budget, kReadingBytes * 2) / kCopiesPerLine -
           kReadingBytes / kCopiesPerLine;
}

std::uint64_t runsBudgetForLine(std::uint64_t lineBytes) {
    return lineBytes * kCopiesPerLine + kReadingBytes;
}

}  // namespace lintwin
