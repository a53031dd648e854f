#pragma once

#include "finder/system_memory.h"

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace lintwin {

// What each part of a run holds, in bytes, so that its need can be checked before it is
// allocated: the kernel grants more than memory holds and ends the program later instead.
namespace memory_need {

// Where each line starts, one offset a line.
inline constexpr std::uint64_t kLineTableBytesPerLine = 8;
// The scan's tables while it partitions and groups: a line and its hash for every line.
inline constexpr std::uint64_t kScanBytesPerLine = 16;
// Every line's hash, kept from counting to partitioning where memory allows, so that no
// line is hashed twice.
inline constexpr std::uint64_t kHashBytesPerLine = 8;

// How a scan holds the keys its lines are compared by: none, where each lies in its line, or
// copies about as long as the text, with a view of each.
enum class HeldKeys { None, Spans, Copies };

// What a scan in memory needs beyond the text it scans and its line table, for each line:
// the lines' hashes, the partitioned lines and an entry a line at most, and its keys.
std::uint64_t scanBytesPerLine(HeldKeys keys);
// And for each byte of the text.
std::uint64_t scanBytesPerByte(HeldKeys keys);
// Comparison keys copied from the lines of a text of `textBytes` bytes: about as many bytes,
// and a view of each.
std::uint64_t copiedKeys(std::uint64_t textBytes, std::uint64_t lineCount);
// A text of `textBytes` bytes held with its line table.
std::uint64_t loadedText(std::uint64_t textBytes, std::uint64_t lineCount);
// A text held and scanned: the text with its line table, the scan's lines and their hashes,
// and its keys.
std::uint64_t scannedText(std::uint64_t textBytes, std::uint64_t lineCount, HeldKeys keys);
// The scan's tables before it partitions `lineCount` lines: a count per block of lines and
// partition, and a grouping table for each of `workers` threads.
std::uint64_t scanTables(std::uint64_t lineCount, std::uint64_t partitions, std::uint64_t blocks,
                         std::uint64_t workers);
// Every line's hash, kept from counting to partitioning.
std::uint64_t lineHashes(std::uint64_t lineCount);
// The lines the scan partitions, with their hashes: its empty lines are not among them.
std::uint64_t partitionedLines(std::uint64_t nonEmptyLines);
// A partition of more lines than this is mostly one text or a few repeated many times: equal
// lines share a partition, while lines of different texts spread over all of them.
inline constexpr std::uint64_t kFirstGroupingTableLines = std::uint64_t{1} << 15;
// A partition of up to this many lines is placed through a list of its own, which is faster
// than moving its lines in place; a larger one would need a list of megabytes a thread.
inline constexpr std::uint64_t kPlacedListLines = std::uint64_t{1} << 18;
// Later lines of groups are numbered this many at a time before their texts are compared.
inline constexpr std::uint64_t kComparedBatchLines = 2048;

// The slots a partition of `lineCount` lines is grouped in at first: a table for all of its
// lines when it is of a usual size, one that grows with the texts found when it is larger.
std::uint64_t firstGroupingSlots(std::uint64_t lineCount);
// Grouping one partition of `lineCount` lines before its table grows or lines that share a
// hash are sorted: the table; per text its first line, hash, size and place; a batch of
// lines to compare; and where each line goes, for a partition of up to kPlacedListLines.
std::uint64_t groupingTables(std::uint64_t lineCount);
// A grouping table growing to `slots` slots, with room for the texts it may then hold.
std::uint64_t groupingGrowth(std::uint64_t slots);
// Sorting `lineCount` lines of texts that share a hash.
std::uint64_t sortedSharedLines(std::uint64_t lineCount);
// Where each of `runs` runs of groups stands at each of `ranges` + 1 range starts.
std::uint64_t listingPlaces(std::uint64_t runs, std::uint64_t ranges);
// What each of `workers` threads lists a range of `lineCount` / `ranges` lines through.
std::uint64_t listingRangeTables(std::uint64_t lineCount, std::uint64_t ranges,
                                 std::uint64_t workers);
// The results: one entry a listed line, one start a group.
std::uint64_t results(std::uint64_t entryCount, std::uint64_t groupCount);
// A text of `utf8Bytes` bytes of UTF-8 put on the clipboard: the text itself, which a program
// that pastes it as UTF-8 is handed as it is, and beside it the larger of the UTF-16 copy of
// its `utf16Units` units that a reader of characters makes and `conversionBytes`, the most
// that converting one of its lines took while the text was written.
std::uint64_t clipboardText(std::uint64_t utf8Bytes, std::uint64_t utf16Units,
                            std::uint64_t conversionBytes);

}  // namespace memory_need

// The part of a run that memory was short for.
enum class MemoryUse {
    LoadFile,
    ScanFile,
    ListDuplicates,
    PrepareComparison,
    WriteDuplicates,
    CopyEntries,
};

// A part of a run that would not fit in the memory left, with the figures a person needs.
struct MemoryShortage {
    MemoryUse use = MemoryUse::LoadFile;
    std::uint64_t needed = 0;  // 0 when memory ran out without an estimate
    std::uint64_t available = 0;

    // The figures as a person reads them: the need rounded up, what is free rounded down.
    std::uint64_t neededMegabytes() const;
    std::uint64_t availableMegabytes() const;
};

// Thrown by the engine's long work when a part would not fit; shortage() says which.
class NotEnoughMemory : public std::length_error {
public:
    explicit NotEnoughMemory(MemoryShortage shortage);
    const MemoryShortage& shortage() const { return m_shortage; }

private:
    MemoryShortage m_shortage;
};

// A shortage when `needed` more bytes exceed what `memoryAvailable` reports; nothing when
// they fit or the system cannot tell. `held` is memory of this part that is already in
// use: it is reported as part of both figures, so that they describe the whole part.
std::optional<MemoryShortage> findShortage(MemoryUse use, std::uint64_t needed,
                                           const MemoryProbe& memoryAvailable,
                                           std::uint64_t held = 0);

// Throws NotEnoughMemory for a shortage findShortage would report.
void requireMemory(MemoryUse use, std::uint64_t needed, const MemoryProbe& memoryAvailable,
                   std::uint64_t held = 0);

}  // namespace lintwin
