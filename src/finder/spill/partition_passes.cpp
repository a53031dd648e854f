/*
 * Finds the repeated lines of one partition, read back from its scratch file, and prints them into
 * a sink. groupInMemory() loads the partition whole and scans it, while groupByPasses() holds only
 * the distinct keys and reads the records again for each batch of groups, trading time for memory.
 * Both answer TooLarge only before the sink has been given anything, so the caller can then try
 * another way without printing a group twice. After Failed, the sink may hold part of a group.
 */
#include "finder/spill/partition_passes.h"

#include "finder/case_folder.h"
#include "finder/duplicate_scan.h"
#include "finder/loaded_text_builder.h"
#include "finder/memory_need.h"
#include "finder/process_memory.h"
#include "finder/slice_budget.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <vector>

namespace lintwin {

namespace {

constexpr std::size_t kPieceBytes = 1 << 16;

// Prints into a sink a piece at a time.
class PieceWriter {
public:
    // One writer serves all groups in turn, so its piece has to be flushed before each sink.end(),
    // or the rest of one group would be counted to the next.
    explicit PieceWriter(GroupSink& sink) : m_sink(sink) {}

    std::string& piece() { return m_piece; }
    // True also when there was nothing to write yet. A piece can pass kPieceBytes by the length of
    // its last entry.
    bool maybeFlush() { return m_piece.size() < kPieceBytes || flush(); }
    bool flush() {
        const bool written = m_sink.add(m_piece);
        m_piece.clear();
        return written;
    }

private:
    GroupSink& m_sink;
    std::string m_piece;
};

// A reader's next() gives nothing both at the end and on failure, so each reading loop has to be
// followed by this check, or a failed read would pass for a shorter partition.
bool readFailed(const LineRecordReader& reader, std::string& error) {
    if (reader.error().empty()) {
        return false;
    }
    error = reader.error();
    return true;
}

}  // namespace

std::uint64_t partitionNeed(std::uint64_t textBytes, std::uint64_t lines,
                            const Comparison& comparison) {
    // The scan's, each line's number beside it, and the results.
    return memory_need::scannedText(
               textBytes, lines,
               comparison.exact() ? memory_need::HeldKeys::None : memory_need::HeldKeys::Copies) +
           8 * lines + memory_need::results(lines, 0);
}

// The allowance is 8 bytes a line on top of the partition's own need, so 1,000 lines add 8,000
// bytes.
std::uint64_t dealtPartitionNeed(std::uint64_t textBytes, std::uint64_t lines) {
    // Lines never spread quite evenly over the partitions.
    return partitionNeed(textBytes, lines, Comparison{}) + 8 * lines;
}

GroupingOutcome groupInMemory(const Partition& partition, const SpillSettings& settings,
                              const GroupFormat& format, GroupSink& sink, std::string& error) {
    // Checked before anything is read, from the counts kept with the partition.
    if (partitionNeed(partition.textBytes, partition.lines, settings.comparison) >
        settings.memory) {
        return GroupingOutcome::TooLarge;
    }
    LoadedTextBuilder builder(settings.recordEnd);
    builder.reserve(partition.textBytes + partition.lines, partition.lines);
    std::vector<std::uint64_t> lineNumbers;
    // The number is known, so the vector is sized once. Growing it step by step would hold old and
    // new storage together, which partitionNeed() does not count.
    lineNumbers.reserve(partition.lines);
    LineRecordReader reader(*partition.records, settings.bufferBytes);
    while (const std::optional<LineRecordReader::Record> record = reader.next()) {
        builder.addLine(record->text);
        lineNumbers.push_back(record->line);
    }
    if (readFailed(reader, error)) {
        return GroupingOutcome::Failed;
    }
    const LoadedText text = builder.take();
    LoadedText keys;
    if (!settings.comparison.exact()) {
        // Keys that fold longer than their lines may not fit beside them: a smaller part may.
        const std::uint64_t beside =
            partitionNeed(partition.textBytes, partition.lines, Comparison{});
        try {
            // The keys may use what the budget leaves beside the text: with 100 MB in all and 70
            // MB beside, 30 MB. The comparison with `beside` keeps the unsigned difference from
            // wrapping when nothing is left.
            keys = comparisonKeys(text, settings.comparison, processMemoryAvailable,
                                  settings.memory > beside ? settings.memory - beside : 0,
                                  settings.scanWorkers);
        } catch (const NotEnoughMemory&) {
            return GroupingOutcome::TooLarge;
        } catch (const std::bad_alloc&) {
            return GroupingOutcome::TooLarge;  // as under an address-space limit
        }
    }
    // Only the scan looks at the keys. Printing below takes its texts from `text`, so folded lines
    // still appear as they stand.
    ScanStart started =
        DuplicateScan::start(settings.comparison.exact() ? text : keys, settings.scanWorkers);
    if (started.refused()) {
        return GroupingOutcome::TooLarge;
    }
    runToEnd(*started.scan);
    if (started.scan->shortage()) {
        return GroupingOutcome::TooLarge;  // what memory ran out for is partial: a smaller part
    }
    const ScanResults results = started.scan->takeResults();

    PieceWriter writer(sink);
    for (std::size_t group = 0; group < results.groupCount(); ++group) {
        const std::size_t begin = results.groupStarts[group];
        // The last group has no following start and ends with the entries. Starts of 0 and 3 with
        // 5 entries make groups of 3 and 2 lines.
        const std::size_t end = group + 1 < results.groupCount() ? results.groupStarts[group + 1]
                                                                 : results.entryCount();
        const std::uint64_t first = results.entryLines[begin];
        if (!sink.begin(lineNumbers[first])) {
            return GroupingOutcome::Failed;
        }
        if (settings.countGroups) {
            format.appendGroup(writer.piece(), end - begin, lineNumbers[first], text.line(first));
        } else {
            for (std::size_t entry = begin; entry < end; ++entry) {
                const std::uint64_t line = results.entryLines[entry];
                format.appendEntry(writer.piece(), lineNumbers[line], text.line(line),
                                   {entry - begin, end - begin});
                // A long group leaves in pieces, so the memory for printing does not grow with its
                // number of entries.
                if (!writer.maybeFlush()) {
                    return GroupingOutcome::Failed;
                }
            }
        }
        if (!writer.flush() || !sink.end(end - begin)) {
            return GroupingOutcome::Failed;
        }
    }
    return GroupingOutcome::Grouped;
}

namespace {

// What is held for each distinct key, including keys that turn out to occur once. SIZE_MAX as the
// slot means that the current pass does not print the key.
struct KeyCount {
    std::uint64_t firstLine = 0;
    std::uint64_t count = 0;
    std::string firstText;        // when lines are folded; else the key is the text
    std::size_t slot = SIZE_MAX;  // in the pass that prints it
};

using KeyCounts = std::unordered_map<std::string, KeyCount>;

// What printing a group's entries takes, as far as can be told before its lines are read.
std::uint64_t printedGuess(const KeyCounts::value_type& group) {
    const std::size_t length =
        group.second.firstText.empty() ? group.first.size() : group.second.firstText.size();
    // Ten lines whose first text has 76 bytes are guessed at 10 * (76 + 24) = 1000 bytes. Lines
    // with equal folded keys may differ in length, so this is no upper bound.
    return group.second.count * (length + 24);
}

// Makes the key by which lines are compared. The returned reference is to a string that the next
// call overwrites, so a key that is to be kept must be copied.
class KeyMaker {
public:
    explicit KeyMaker(Comparison comparison) : m_comparison(comparison) {}

    const std::string& operator()(std::string_view text) {
        m_key.clear();
        if (m_comparison.exact()) {
            m_key = text;
        } else {
            appendComparisonKey(text, m_comparison, m_scratch, m_key);
        }
        return m_key;
    }

private:
    Comparison m_comparison;
    KeyScratch m_scratch;
    std::string m_key;
};

}  // namespace

GroupingOutcome groupByPasses(const Partition& partition, const SpillSettings& settings,
                              const GroupFormat& format, GroupSink& sink, std::string& error) {
    KeyCounts counts;
    KeyMaker keyOf(settings.comparison);
    std::uint64_t held = 0;
    {
        LineRecordReader reader(*partition.records, settings.bufferBytes);
        while (const std::optional<LineRecordReader::Record> record = reader.next()) {
            // The key is copied into the map only when it is new, so a repeated line costs no
            // further memory.
            const auto [place, added] = counts.try_emplace(keyOf(record->text));
            KeyCount& count = place->second;
            if (added) {
                count.firstLine = record->line;
                if (!settings.comparison.exact()) {
                    count.firstText = record->text;
                }
                // In an exact comparison a new 40-byte line adds 40 + 0 + 96 = 136. The sum grows
                // with distinct lines only: one line repeated a million times is counted once.
                held += place->first.size() + count.firstText.size() + 96;
                if (held > settings.memory) {
                    return GroupingOutcome::TooLarge;
                }
            }
            ++count.count;
        }
        if (readFailed(reader, error)) {
            return GroupingOutcome::Failed;
        }
    }
    // Points at elements of the map, so nothing may be erased from it from here on. The passes set
    // each group's slot through these pointers.
    std::vector<KeyCounts::value_type*> groups;
    for (KeyCounts::value_type& entry : counts) {
        if (entry.second.count > 1) {
            groups.push_back(&entry);
        }
    }
    // The map has no order of its own, and the sink expects groups by first line.
    std::sort(groups.begin(), groups.end(), [](const auto* left, const auto* right) {
        return left->second.firstLine < right->second.firstLine;
    });
    const auto firstText = [](const KeyCounts::value_type& group) -> std::string_view {
        return group.second.firstText.empty() ? std::string_view(group.first)
                                              : std::string_view(group.second.firstText);
    };

    PieceWriter writer(sink);
    // Counts and first texts are known already, so this case needs no second reading of the
    // records.
    if (settings.countGroups) {
        for (const KeyCounts::value_type* group : groups) {
            if (!sink.begin(group->second.firstLine)) {
                return GroupingOutcome::Failed;
            }
            format.appendGroup(writer.piece(), group->second.count, group->second.firstLine,
                               firstText(*group));
            if (!writer.flush() || !sink.end(group->second.count)) {
                return GroupingOutcome::Failed;
            }
        }
        return GroupingOutcome::Grouped;
    }
    // Groups in the order of their first lines, as many at a time as their entries fit; a
    // group too large for that alone goes straight through in its own pass.
    const std::uint64_t passBytes = std::max<std::uint64_t>(settings.memory - held, 1) / 2;
    for (std::size_t first = 0; first < groups.size();) {
        // The first group is taken whatever its size, so every pass moves on. With passBytes at
        // 1000 and guesses of 400, 500 and 300, one pass takes the first two groups and the next
        // takes the third.
        std::size_t last = first + 1;
        std::uint64_t guess = printedGuess(*groups[first]);
        while (last < groups.size() && guess + printedGuess(*groups[last]) <= passBytes) {
            guess += printedGuess(*groups[last]);
            ++last;
        }
        const bool straight = last == first + 1 && guess > passBytes;
        std::vector<std::string> printed(straight ? 0 : last - first);
        std::vector<std::uint64_t> entriesPrinted(last - first, 0);
        for (std::size_t i = first; i < last; ++i) {
            groups[i]->second.slot = i - first;
        }
        // A straight group's entries go out during the reading, so its block has to be opened
        // before it.
        if (straight && !sink.begin(groups[first]->second.firstLine)) {
            return GroupingOutcome::Failed;
        }
        LineRecordReader reader(*partition.records, settings.bufferBytes);
        while (const std::optional<LineRecordReader::Record> record = reader.next()) {
            const auto found = counts.find(keyOf(record->text));
            // Lines that occur once are in the map too, but never get a slot, and groups of other
            // passes have none at this time.
            if (found == counts.end() || found->second.slot == SIZE_MAX) {
                continue;
            }
            const std::size_t slot = found->second.slot;
            // The old count is the entry's 0-based index. It follows the line order because
            // records come back in the order written.
            const GroupPosition position{entriesPrinted[slot]++, found->second.count};
            if (straight) {
                format.appendEntry(writer.piece(), record->line, record->text, position);
                if (!writer.maybeFlush()) {
                    return GroupingOutcome::Failed;
                }
            } else {
                // Entries of different groups are interleaved in the file, while the sink takes
                // one group at a time, so each group collects its own text until the reading is
                // over.
                format.appendEntry(printed[slot], record->line, record->text, position);
            }
        }
        if (readFailed(reader, error)) {
            return GroupingOutcome::Failed;
        }
        if (straight) {
            if (!writer.flush() || !sink.end(groups[first]->second.count)) {
                return GroupingOutcome::Failed;
            }
        }
        for (std::size_t i = first; i < last; ++i) {
            KeyCount& group = groups[i]->second;
            // Cleared for straight groups as well, or the next pass would take their lines for its
            // own and use a stale slot.
            group.slot = SIZE_MAX;
            if (!straight && (!sink.begin(group.firstLine) || !sink.add(printed[i - first]) ||
                              !sink.end(group.count))) {
                return GroupingOutcome::Failed;
            }
        }
        first = last;
    }
    return GroupingOutcome::Grouped;
}

}  // namespace lintwin
