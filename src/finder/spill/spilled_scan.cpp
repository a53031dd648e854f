/*
 * Groups the equal lines of a text by way of scratch files instead of holding it whole in memory.
 * The lines are dealt out into partitions by the hash of their keys, so equal lines meet; each
 * partition is then grouped by itself into a file of its own, and those files are merged into the
 * listing. A partition too large for its share of the memory is tried again with all of it, then
 * dealt out a second time, and as a last resort grouped in passes. The step that fails notes the
 * reason in the SpillOutcome, and the steps after it are not run.
 */
#include "finder/spill/spilled_scan.h"

#include "finder/spill/group_blocks.h"
#include "finder/spill/partition_passes.h"
#include "finder/worker_pool.h"

#include <algorithm>
#include <mutex>
#include <variant>
#include <vector>

namespace lintwin {

namespace {

// Several partitions are grouped at once, each with a share of the memory and threads.
constexpr std::size_t kPartitionsAtOnce = 4;

// Hands groups on and counts their entries.
class CountedGroups final : public GroupSink {
public:
    explicit CountedGroups(GroupSink& sink) : m_sink(sink) {}

    bool begin(std::uint64_t firstLine) override { return m_sink.begin(firstLine); }
    bool add(std::string_view printed) override { return m_sink.add(printed); }
    // Adds the group before handing it on, so one whose end the sink refuses is counted too. The
    // total is read only after a merge that succeeded.
    bool end(std::uint64_t entries) override {
        m_entries += entries;
        return m_sink.end(entries);
    }
    std::uint64_t entries() const { return m_entries; }

private:
    GroupSink& m_sink;
    std::uint64_t m_entries = 0;
};

class SpilledScan {
public:
    SpilledScan(const SpillSettings& settings, const GroupFormat& format, ScratchSpace& space)
        : m_settings(settings), m_format(format), m_space(space) {}

    // The partitions' groups, each partition's in a file of its own, grouped `atOnce` at a
    // time; false on failure, which `outcome` then names.
    bool groupAll(std::vector<Partition> partitions, bool mayDealAgain, std::size_t atOnce,
                  std::vector<std::unique_ptr<ScratchFile>>& grouped, SpillOutcome& outcome) {
        std::vector<std::unique_ptr<ScratchFile>> files;
        for (std::size_t i = 0; i < partitions.size(); ++i) {
            files.push_back(create(outcome));
            if (files.back() == nullptr) {
                return false;
            }
        }
        SpillSettings shared = m_settings;
        // Divided by `atOnce` even when there are fewer partitions than that. With `atOnce` 4, 8
        // scan threads give each partition 2, while 3 would give 0 and are raised to 1.
        shared.memory = m_settings.memory / atOnce;
        shared.scanWorkers = std::max<std::size_t>(m_settings.scanWorkers / atOnce, 1);
        // One slot for each partition, so the workers store their results without a lock.
        std::vector<SpillOutcome> outcomes(partitions.size());
        std::vector<GroupingOutcome> groupings(partitions.size(), GroupingOutcome::Failed);
        std::vector<std::unique_ptr<GroupBlockWriter>> writers;
        for (std::unique_ptr<ScratchFile>& file : files) {
            writers.push_back(
                std::make_unique<GroupBlockWriter>(std::move(file), shared.bufferBytes));
        }
        WorkerPool pool(std::min(atOnce, std::max<std::size_t>(partitions.size(), 1)));
        pool.run(0, partitions.size(), [&](std::size_t i, std::size_t) {
            std::string error;
            groupings[i] = groupInMemory(partitions[i], shared, m_format, *writers[i], error);
            if (!error.empty()) {
                outcomes[i].scratchError = error;
            }
            if (groupings[i] == GroupingOutcome::Grouped) {
                partitions[i].records.reset();  // its disk space is free again
            }
        });
        for (std::size_t i = 0; i < partitions.size(); ++i) {
            // A partition too large for its share gets all of the memory, alone, before
            // it is dealt out again.
            bool done = groupings[i] == GroupingOutcome::Grouped;
            // The retry writes to the same writer as the first attempt, so an attempt that ends in
            // TooLarge must have left no groups there.
            if (groupings[i] == GroupingOutcome::TooLarge) {
                done = group(partitions[i], mayDealAgain, m_settings, *writers[i], outcomes[i]);
                partitions[i].records.reset();
            }
            done = done && writers[i]->flush();
            // When writing is what failed, the reason is with the writer and replaces any noted
            // before. A merge into this writer that stopped without giving a reason gets it here.
            if (!done && !writers[i]->error().empty()) {
                outcomes[i].scratchError = writers[i]->error();
            }
            if (!done) {
                // Partitions are looked at in their order, so the failure reported is that of the
                // first one in the list, not the first to happen.
                outcome = outcomes[i];
                return false;
            }
            grouped.push_back(writers[i]->takeFile());
        }
        return true;
    }

    bool merge(std::vector<std::unique_ptr<ScratchFile>> grouped, GroupSink& sink,
               SpillOutcome& outcome) {
        // Nothing returned means success, a text is a scratch file's failure, and an empty text
        // means the sink stopped, which the caller has to tell from the missing scratchError.
        if (std::optional<std::string> failure =
                mergeGroupBlocks(std::move(grouped), m_settings.bufferBytes, sink)) {
            if (!failure->empty()) {
                outcome.scratchError = failure;
            }
            return false;
        }
        return true;
    }

private:
    std::unique_ptr<ScratchFile> create(SpillOutcome& outcome) {
        const std::lock_guard<std::mutex> lock(m_spaceMutex);
        auto made = m_space.create();
        if (std::string* failure = std::get_if<std::string>(&made)) {
            outcome.scratchError = *failure;
            return nullptr;
        }
        return std::move(std::get<std::unique_ptr<ScratchFile>>(made));
    }

    // Dealing out again parts different keys but never equal ones, so it cannot shrink a partition
    // filled by one repeated text. That is left to the passes, which are reached only when no
    // further dealing is allowed; if they too find it too large, the budget is reported as too
    // small.
    bool group(const Partition& partition, bool mayDealAgain, const SpillSettings& settings,
               GroupSink& sink, SpillOutcome& outcome) {
        std::string error;
        GroupingOutcome grouping = groupInMemory(partition, settings, m_format, sink, error);
        if (grouping == GroupingOutcome::TooLarge && mayDealAgain) {
            return dealAgain(partition, settings, sink, outcome);
        }
        if (grouping == GroupingOutcome::TooLarge) {
            grouping = groupByPasses(partition, settings, m_format, sink, error);
        }
        if (grouping == GroupingOutcome::TooLarge) {
            outcome.budgetTooSmall = true;
        }
        if (!error.empty()) {
            outcome.scratchError = error;
        }
        return grouping == GroupingOutcome::Grouped;
    }

    // Deals a partition's lines out once more under a new key, groups those one at a time
    // with the memory this partition had, and merges them.
    bool dealAgain(const Partition& partition, const SpillSettings& settings, GroupSink& sink,
                   SpillOutcome& outcome) {
        const std::uint64_t need = dealtPartitionNeed(partition.textBytes, partition.lines);
        // Aims at parts that need at most half of the memory, as they will not come out even. A
        // need of 240 MiB with 100 MiB of memory gives 240 / 50 + 1 = 5 parts of about 48 MiB. At
        // least 2 are made, or nothing would be split, and at most 64.
        const auto count = static_cast<std::size_t>(std::clamp<std::uint64_t>(
            need / std::max<std::uint64_t>(settings.memory / 2, 1) + 1, 2, 64));
        // The set draws a random hash key of its own, and the split depends on it. Under the old
        // key, partition 3 of 16 holds hashes from 0.1875 to 0.25 of the range, which times 5 is
        // 0.94 to 1.25: all its lines would fall in parts 0 and 1.
        PartitionSet parts(count, settings.bufferBytes, settings.comparison, settings.scanWorkers);
        std::vector<std::unique_ptr<ScratchFile>> files;
        for (std::size_t i = 0; i < count; ++i) {
            files.push_back(create(outcome));
            if (files.back() == nullptr) {
                return false;
            }
        }
        parts.open(std::move(files));
        LineRecordReader reader(*partition.records, settings.bufferBytes);
        while (const std::optional<LineRecordReader::Record> record = reader.next()) {
            if (!parts.add(record->line, record->text)) {
                outcome.scratchError = parts.error();
                return false;
            }
        }
        // A read error ends the loop just as the last record does. Unchecked, a partition cut
        // short would be grouped as if it were whole.
        if (!reader.error().empty()) {
            outcome.scratchError = reader.error();
            return false;
        }
        std::vector<Partition> dealt = parts.finish();
        if (parts.error()) {
            outcome.scratchError = parts.error();
            return false;
        }
        SpilledScan inner(settings, m_format, m_space, m_spaceMutex);
        std::vector<std::unique_ptr<ScratchFile>> grouped;
        // Passing false keeps this to one further dealing, so the recursion ends. One at a time,
        // each part gets the full memory and all scan threads.
        return inner.groupAll(std::move(dealt), false, 1, grouped, outcome) &&
               inner.merge(std::move(grouped), sink, outcome);
    }

    // For the scan inside dealAgain, which makes files in the same space and so must take the
    // outer scan's lock, not its own.
    SpilledScan(const SpillSettings& settings, const GroupFormat& format, ScratchSpace& space,
                std::mutex& spaceMutex)
        : m_settings(settings), m_format(format), m_space(space), m_spaceMutex(spaceMutex) {}

    const SpillSettings& m_settings;
    const GroupFormat& m_format;
    ScratchSpace& m_space;
    std::mutex m_ownMutex;
    // Bound to the scan's own mutex unless the private constructor passes another.
    std::mutex& m_spaceMutex = m_ownMutex;
};

}  // namespace

SpillOutcome spilledScan(const LineFeed& feed, std::size_t partitionCount,
                         const SpillSettings& settings, ScratchSpace& space,
                         const GroupFormat& format, GroupListing& listing) {
    SpillOutcome outcome;
    std::vector<Partition> partitions;
    bool decodedFromUtf16 = false;
    {
        // The block ends the set before grouping starts, so its buffers, held lines and threads do
        // not add to the memory that grouping takes.
        PartitionSet dealt(partitionCount, settings.bufferBytes, settings.comparison,
                           settings.scanWorkers);
        if (std::optional<std::string> failure = dealt.open(space)) {
            outcome.scratchError = failure;
            return outcome;
        }
        const FeedEnd fed = feed(dealt, settings.longestLine);
        // Trouble with the input comes first: if a scratch file failed as well, only the input's
        // is reported. A line that is too long counts as too small a budget, with its size given.
        if (fed.inputError || fed.utf32 || fed.changed || fed.lineTooLong) {
            outcome.inputError = fed.inputError;
            outcome.utf32 = fed.utf32;
            outcome.inputChanged = fed.changed;
            outcome.budgetTooSmall = fed.lineTooLong;
            outcome.tooLongLineBytes = fed.tooLongLineBytes;
            return outcome;
        }
        if (dealt.error()) {
            outcome.scratchError = dealt.error();
            return outcome;
        }
        decodedFromUtf16 = fed.decodedFromUtf16;
        partitions = dealt.finish();
        // Asked again because a failed write in the last waves shows only once finish() has waited
        // for them. It then returns no partitions, which would otherwise pass for a text without
        // lines.
        if (dealt.error()) {
            outcome.scratchError = dealt.error();
            return outcome;
        }
    }
    SpilledScan scan(settings, format, space);
    std::vector<std::unique_ptr<ScratchFile>> grouped;
    if (!scan.groupAll(std::move(partitions), true, kPartitionsAtOnce, grouped, outcome)) {
        return outcome;
    }
    CountedGroups counted(listing);
    // Started only after every partition is grouped, so a failure before this leaves the listing
    // untouched.
    if (!listing.start(decodedFromUtf16)) {
        outcome.listingStopped = true;
        return outcome;
    }
    if (!scan.merge(std::move(grouped), counted, outcome)) {
        // Merging fails for want of a scratch file or for the listing, which says nothing.
        outcome.listingStopped = !outcome.scratchError;
        return outcome;
    }
    outcome.listingStopped = !listing.finish();
    outcome.entries = counted.entries();
    return outcome;
}

}  // namespace lintwin
