/*
 * Turns counts of lines, bytes, partitions and threads into byte estimates, and compares a need
 * with the memory a probe reports. The estimates are plain arithmetic and allocate nothing, so
 * callers can run them before committing to work. requireMemory() is the throwing form of
 * findShortage().
 */
#include "finder/memory_need.h"

#include <algorithm>
#include <bit>

namespace lintwin {

namespace memory_need {

namespace {

constexpr std::uint64_t kKeyViewBytes = 16;

// A key's place in its line, or a copied key's view.
std::uint64_t keyBytesPerLine(HeldKeys keys) {
    constexpr std::uint64_t kSpanBytes = 8;
    return keys == HeldKeys::Spans ? kSpanBytes : keys == HeldKeys::Copies ? kKeyViewBytes : 0;
}

}  // namespace

std::uint64_t scanBytesPerLine(HeldKeys keys) {
    constexpr std::uint64_t kEntryBytes = 8;
    // Without keys a line costs 8 + 16 + 8 = 32 bytes; spans make it 40 and copies 48.
    return kHashBytesPerLine + kScanBytesPerLine + kEntryBytes + keyBytesPerLine(keys);
}

std::uint64_t scanBytesPerByte(HeldKeys keys) {
    return keys == HeldKeys::Copies ? 1 : 0;
}

std::uint64_t copiedKeys(std::uint64_t textBytes, std::uint64_t lineCount) {
    return textBytes + kKeyViewBytes * lineCount;
}

std::uint64_t loadedText(std::uint64_t textBytes, std::uint64_t lineCount) {
    // The extra entry marks where the last line ends: 100 bytes in 3 lines need 100 + 8 * 4 = 132.
    return textBytes + kLineTableBytesPerLine * (lineCount + 1);
}

std::uint64_t scannedText(std::uint64_t textBytes, std::uint64_t lineCount, HeldKeys keys) {
    const std::uint64_t held =
        keyBytesPerLine(keys) * lineCount + scanBytesPerByte(keys) * textBytes;
    // Unlike scanBytesPerLine(), this sum leaves out the 8-byte entry for a listed line, which
    // results() counts.
    return loadedText(textBytes, lineCount) + lineHashes(lineCount) + partitionedLines(lineCount) +
           held;
}

std::uint64_t scanTables(std::uint64_t lineCount, std::uint64_t partitions, std::uint64_t blocks,
                         std::uint64_t workers) {
    // A grouping table for each thread is sized for an even share of lines.
    const std::uint64_t perPartition = partitions == 0 ? lineCount : lineCount / partitions + 1;
    // With 1000 lines in 4 partitions, each thread's table is sized for 251 lines, and each block
    // has 5 counts of 8 bytes.
    return 8 * blocks * (partitions + 1) + workers * groupingTables(perPartition);
}

std::uint64_t lineHashes(std::uint64_t lineCount) {
    return kHashBytesPerLine * lineCount;
}

std::uint64_t partitionedLines(std::uint64_t nonEmptyLines) {
    return kScanBytesPerLine * nonEmptyLines;
}

namespace {

constexpr std::uint64_t kMinSlots = 16;
constexpr std::uint64_t kSlotBytes = 8;
constexpr std::uint64_t kTextBytes = 4 * 8;
constexpr std::uint64_t kPlaceBytes = 8;

}  // namespace

std::uint64_t firstGroupingSlots(std::uint64_t lineCount) {
    const std::uint64_t lines = std::min(lineCount, kFirstGroupingTableLines);
    // Half as many slots again as lines, rounded up to a power of two: 100 lines give 150, then
    // 256. From 32,768 lines on the result stays at 65,536.
    return std::bit_ceil(std::max(kMinSlots, lines + lines / 2));
}

std::uint64_t groupingTables(std::uint64_t lineCount) {
    const std::uint64_t usual = std::min(lineCount, kFirstGroupingTableLines);
    // For 1000 lines this is 16,384 for slots, 32,000 for texts, 16,384 for the batch and 8,000
    // for places, 72,768 in all. Past kPlacedListLines the last term drops to 0, so a larger
    // partition can need less here.
    return kSlotBytes * firstGroupingSlots(lineCount) + kTextBytes * usual +
           kPlaceBytes * kComparedBatchLines +
           (lineCount > kPlacedListLines ? 0 : kPlaceBytes * lineCount);
}

std::uint64_t groupingGrowth(std::uint64_t slots) {
    // The new table, and room for as many texts as fill two thirds of it.
    return kSlotBytes * slots + kTextBytes * (slots / 3 * 2 + 1);
}

std::uint64_t sortedSharedLines(std::uint64_t lineCount) {
    // The lines, and the sort's second copy of them.
    return 2 * 8 * lineCount;
}

std::uint64_t listingPlaces(std::uint64_t runs, std::uint64_t ranges) {
    return 16 * runs * (ranges + 1);
}

std::uint64_t listingRangeTables(std::uint64_t lineCount, std::uint64_t ranges,
                                 std::uint64_t workers) {
    // The last range takes what the even shares leave.
    const std::uint64_t lines = lineCount - lineCount / ranges * (ranges - 1);
    // Besides 8 bytes a line, each started group of 64 lines takes another 8, so 65 lines add 16.
    return workers * (8 * lines + 8 * ((lines + 63) / 64));
}

std::uint64_t results(std::uint64_t entryCount, std::uint64_t groupCount) {
    return 8 * entryCount + 8 * groupCount;
}

std::uint64_t clipboardText(std::uint64_t utf8Bytes, std::uint64_t utf16Units,
                            std::uint64_t conversionBytes) {
    // A UTF-16 unit is two bytes, so 100 ASCII characters need 100 + 200 unless conversion took
    // more.
    return utf8Bytes + std::max(2 * utf16Units, conversionBytes);
}

}  // namespace memory_need

namespace {

constexpr std::uint64_t kMegabyte = 1 << 20;

}  // namespace

std::uint64_t MemoryShortage::neededMegabytes() const {
    // Testing the remainder rounds up without an addition that could wrap near the top of the
    // range.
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
    // An unknown amount of free memory counts as enough, so work goes on where the probe has no
    // answer.
    if (!available || needed <= *available) {
        return std::nullopt;
    }
    // Adding `held` to both figures keeps their difference: 100 needed with 60 free and 40 held is
    // reported as 140 against 100.
    return MemoryShortage{use, needed + held, *available + held};
}

void requireMemory(MemoryUse use, std::uint64_t needed, const MemoryProbe& memoryAvailable,
                   std::uint64_t held) {
    if (std::optional<MemoryShortage> shortage = findShortage(use, needed, memoryAvailable, held)) {
        throw NotEnoughMemory(*shortage);
    }
}

}  // namespace lintwin
