/*
 * Finds groups of lines through scratch files when they are too many to group at once. Lines are
 * dealt into partitions, each partition is grouped into a file of its own, and those files are
 * merged into the output. A partition that does not fit in memory is dealt out once more, and its
 * parts are grouped and merged the same way. Failures travel as false or null returns, while the
 * reason is left in the shared SpillOutcome.
 */
#include "spilled_scan.h"

#include "group_blocks.h"
#include "partition_grouping.h"

#include <algorithm>
#include <variant>
#include <vector>

namespace lintwin {

namespace {

// Holds references only, so the settings, the scratch space and the outcome must outlive it.
class SpilledScan {
public:
    SpilledScan(const SpillSettings& settings, ScratchSpace& space, SpillOutcome& outcome)
        : m_settings(settings), m_space(space), m_outcome(outcome) {}

    // The partitions' groups, each partition's in a file of its own; false on failure.
    bool groupAll(std::vector<Partition> partitions, bool mayDealAgain,
                  std::vector<std::unique_ptr<ScratchFile>>& grouped) {
        for (Partition& partition : partitions) {
            std::unique_ptr<ScratchFile> file = create();
            if (file == nullptr) {
                return false;
            }
            GroupBlockWriter writer(std::move(file), m_settings.bufferBytes);
            if (!group(partition, mayDealAgain, writer) || !writer.flush()) {
                // group() may have recorded a reason of its own already, so an empty writer error
                // must not replace it.
                if (!writer.error().empty()) {
                    m_outcome.scratchError = writer.error();
                }
                return false;
            }
            partition.records.reset();  // its disk space is free again
            grouped.push_back(writer.takeFile());
        }
        return true;
    }

    std::unique_ptr<ScratchFile> create() {
        auto made = m_space.create();
        if (std::string* failure = std::get_if<std::string>(&made)) {
            m_outcome.scratchError = *failure;
            return nullptr;
        }
        return std::move(std::get<std::unique_ptr<ScratchFile>>(made));
    }

    // With 100,000,000 bytes of memory, 10,000,000 lines and 400,000,000 bytes of text, the need
    // is 960,000,000; divided by 50,000,000 that is 19, plus 1 makes 20 partitions.
    std::size_t partitionsFor(std::uint64_t lines, std::uint64_t textBytes) const {
        // Aim at half of the memory for each, as lines never spread quite evenly.
        const std::uint64_t need = textBytes + 56 * lines;
        // The inner max avoids a division by zero for a tiny budget; the lower bound of 2 makes
        // sure that the lines are really split.
        return static_cast<std::size_t>(std::clamp<std::uint64_t>(
            need / std::max<std::uint64_t>(m_settings.memory / 2, 1) + 1, 2, 256));
    }

private:
    // Tries the cheapest way first: in memory, then by dealing again if that is still allowed,
    // otherwise by passes over the partition. Only when the passes report TooLarge too is the
    // budget called too small.
    bool group(const Partition& partition, bool mayDealAgain, GroupSink& sink) {
        std::string error;
        GroupingOutcome outcome = groupInMemory(partition, m_settings, sink, error);
        if (outcome == GroupingOutcome::TooLarge && mayDealAgain) {
            return dealAgain(partition, sink);
        }
        if (outcome == GroupingOutcome::TooLarge) {
            outcome = groupByPasses(partition, m_settings, sink, error);
        }
        if (outcome == GroupingOutcome::TooLarge) {
            m_outcome.budgetTooSmall = true;
        }
        if (!error.empty()) {
            m_outcome.scratchError = error;
        }
        return outcome == GroupingOutcome::Grouped;
    }

    // Deals a partition's lines out once more under a new key, groups those and merges them.
    bool dealAgain(const Partition& partition, GroupSink& sink) {
        // This set draws its own random hash key, so lines that met by chance the first time now
        // spread, while equal ones still meet. The partition's own file stays until group()
        // returns, so both copies take up disk space meanwhile.
        PartitionSet parts(partitionsFor(partition.lines, partition.textBytes),
                           m_settings.bufferBytes, m_settings.comparison);
        if (const std::optional<std::string> failure = parts.open(m_space)) {
            m_outcome.scratchError = failure;
            return false;
        }
        LineRecordReader reader(*partition.records, m_settings.bufferBytes);
        while (const std::optional<LineRecordReader::Record> record = reader.next()) {
            if (!parts.add(record->line, record->text)) {
                m_outcome.scratchError = parts.error();
                return false;
            }
        }
        // The loop also ends when reading fails, so without this check a partition read in part
        // would pass for a whole one.
        if (!reader.error().empty()) {
            m_outcome.scratchError = reader.error();
            return false;
        }
        std::vector<Partition> dealt = parts.finish();
        if (parts.error()) {
            m_outcome.scratchError = parts.error();
            return false;
        }
        std::vector<std::unique_ptr<ScratchFile>> grouped;
        // Passing false limits the dealing to this second round: lines with equal keys cannot be
        // separated by any hash key, and dealing them again could go on for ever.
        if (!groupAll(std::move(dealt), false, grouped)) {
            return false;
        }
        // Merging into the caller's sink leaves one file for this partition, as for those that
        // fitted at once.
        return merge(std::move(grouped), sink);
    }

public:
    bool merge(std::vector<std::unique_ptr<ScratchFile>> grouped, GroupSink& sink) {
        if (std::optional<std::string> failure =
                mergeGroupBlocks(std::move(grouped), m_settings.bufferBytes, sink)) {
            // An empty text is a failure without a scratch reason, so scratchError is left as it
            // was.
            if (!failure->empty()) {
                m_outcome.scratchError = failure;
            }
            return false;
        }
        return true;
    }

private:
    const SpillSettings& m_settings;
    ScratchSpace& m_space;
    SpillOutcome& m_outcome;
};

}  // namespace

SpillOutcome spilledScan(const LineFeed& feed, std::size_t partitionCount,
                         const SpillSettings& settings, ScratchSpace& space, OutputStream& out) {
    SpillOutcome outcome;
    std::vector<Partition> partitions;
    {
        // The set lives in a block of its own, so that its writers are gone before grouping starts
        // to use the memory.
        PartitionSet dealt(partitionCount, settings.bufferBytes, settings.comparison);
        if (std::optional<std::string> failure = dealt.open(space)) {
            outcome.scratchError = failure;
            return outcome;
        }
        outcome.inputError = feed(dealt);
        if (outcome.inputError) {
            return outcome;
        }
        // A failed write shows only in the set's own error, so it is asked for before finish() and
        // again after, as flushing the rest can fail too.
        if (dealt.error()) {
            outcome.scratchError = dealt.error();
            return outcome;
        }
        partitions = dealt.finish();
        if (dealt.error()) {
            outcome.scratchError = dealt.error();
            return outcome;
        }
    }
    SpilledScan scan(settings, space, outcome);
    std::vector<std::unique_ptr<ScratchFile>> grouped;
    if (!scan.groupAll(std::move(partitions), true, grouped)) {
        return outcome;
    }
    PrintedGroups printed(out);
    scan.merge(std::move(grouped), printed);
    outcome.entries = printed.entries();
    return outcome;
}

}  // namespace lintwin
