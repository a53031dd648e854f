/*
 * Splits a memory budget, in whole bytes, into line limits, partition counts and buffer sizes, and
 * estimates what scanning a held text needs.
 */
#include "finder/search/search_budget.h"

#include "finder/memory_need.h"
#include "finder/scan_keys.h"
#include "finder/spill/partition_passes.h"

#include <algorithm>

namespace lintwin {

std::uint64_t longestGroupedLine(std::uint64_t budget) {
    // Dividing first keeps the product from overflowing: 64 MiB gives 24 MiB.
    return budget / 4 * 3 / 2;
}

std::uint64_t budgetForLine(std::uint64_t lineBytes) {
    constexpr std::uint64_t kMegabyte = 1 << 20;
    // Rounded up, then up again to a whole megabyte: 24 MiB gives 64 MiB back.
    const std::uint64_t budget = (lineBytes * 8 + 2) / 3;
    return (budget + kMegabyte - 1) / kMegabyte * kMegabyte;
}

std::uint64_t heldScanNeed(const LoadedText& text, const Comparison& comparison) {
    return memory_need::scannedText(text.byteCount(), text.lineCount(), heldKeysFor(comparison)) +
           text.fileBytesBesides();
}

std::size_t spillPartitionsFor(std::uint64_t bytes, std::uint64_t budget) {
    // Guessing 32 bytes a line: a few are grouped at once, each in a share of three quarters
    // of the budget.
    const std::uint64_t need = dealtPartitionNeed(bytes, bytes / 32);
    // With a budget of 1200 MiB a share is 100 MiB, so a need of 950 MiB gives 10 partitions. The
    // inner max avoids dividing by zero when the budget is under 12 bytes.
    return static_cast<std::size_t>(
        std::clamp<std::uint64_t>(need / std::max<std::uint64_t>(budget / 12, 1) + 1, 2, 256));
}

SpillSettings spillShares(std::uint64_t budget, std::uint64_t memory, std::size_t partitionCount,
                          std::size_t workers) {
    SpillSettings settings;
    settings.memory = memory / 4 * 3;
    settings.longestLine = longestGroupedLine(budget);
    settings.scanWorkers = workers;
    // All buffers together aim at a sixteenth of the memory: 1 GiB over 256 partitions gives 256
    // KiB each.
    settings.bufferBytes = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(memory / 16 / partitionCount, 4 << 10, 1 << 20));
    return settings;
}

}  // namespace lintwin
