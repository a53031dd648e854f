#include "memory_need.h"

namespace lintwin {

namespace memory_need {

std::uint64_t loadedText(std::uint64_t textBytes, std::uint64_t lineCount) {
    return textBytes + kLineTableBytesPerLine * (lineCount + 1);
}

std::uint64_t scanTables(std::uint64_t lineCount, std::uint64_t partitions, std::uint64_t blocks,
                         std::uint64_t workers) {
    // A grouping table for each thread is sized for an even share of lines.
    const std::uint64_t perPartition = partitions == 0 ? lineCount : lineCount / partitions + 1;
    return 8 * blocks * (partitions + 1) + workers * groupingTables(perPartition);
}

std::uint64_t partitionedLines(std::uint64_t nonEmptyLines) {
    return kScanBytesPerLine * nonEmptyLines;
}

std::uint64_t groupingTables(std::uint64_t lineCount) {
    // A hash table at most three slots a line; for each line a group number, a first line,
    // a size, a place, and two more while lines that share a hash are sorted.
    return 8 * (3 * lineCount + 16) + 8 * 6 * lineCount;
}

std::uint64_t results(std::uint64_t entryCount, std::uint64_t groupCount) {
    return 8 * entryCount + 8 * groupCount;
}

}  // namespace memory_need

namespace {

constexpr std::uint64_t kMegabyte = 1 << 20;

}  // namespace

std::uint64_t MemoryShortage::neededMegabytes() const {
    return needed / kMegabyte + (needed % kMegabyte != 0 ? 1 : 0);
}

std::uint64_t MemoryShortage::availableMegabytes() const {
    return available / kMegabyte;
}

NotEnoughMemory::NotEnoughMemory(MemoryShortage shortage)
    : std::length_error("lintwin::NotEnoughMemory"), m_shortage(shortage) {}

std::optional<MemoryShortage> findShortage(MemoryUse use, std::uint64_t needed,
                                           const MemoryProbe& memoryAvailable, std::uint64_t held) {
    const std::optional<std::uint64_t> available = memoryAvailable();
    if (!available || needed <= *available) {
        return std::nullopt;
    }
    return MemoryShortage{use, needed + held, *available + held};
}

void requireMemory(MemoryUse use, std::uint64_t needed, const MemoryProbe& memoryAvailable,
                   std::uint64_t held) {
    if (std::optional<MemoryShortage> shortage = findShortage(use, needed, memoryAvailable, held)) {
        throw NotEnoughMemory(*shortage);
    }
}

}  // namespace lintwin
