/*
 * Weighs the whole estimated footprint of a load against free memory, and against a holding limit
 * where one is set, before the text grows into it. Each check that passes moves the byte and line
 * marks that checkDue() compares with, so the loader alternates between growing and checking. A
 * holding limit also shortens the distance between checks, which keeps the possible overshoot
 * small compared with the limit.
 */
#include "finder/load_memory.h"

#include <algorithm>

namespace lintwin {

namespace {

constexpr std::uint64_t kCheckEveryBytes = std::uint64_t{64} << 20;
constexpr std::uint64_t kCheckEveryLines = std::uint64_t{4} << 20;

}  // namespace

void LoadMemory::limitHolding(std::uint64_t maxBytes, std::uint64_t laterBytesPerLine,
                              std::uint64_t laterBytesPerByte) {
    m_holdingLimit = maxBytes;
    m_heldLaterBytesPerLine = laterBytesPerLine;
    m_heldLaterBytesPerByte = laterBytesPerByte;
}

// The limit comes first, so a text failing both tests throws HoldingLimitReached. Either throw
// leaves the marks for the next check where they were.
void LoadMemory::check(const Held& held, const Whole& whole) {
    const std::uint64_t heldBytes =
        held.textBytes + held.lines * memory_need::kLineTableBytesPerLine + held.fileBytes;
    const std::uint64_t wholeBytes = memory_need::loadedText(whole.textBytes, whole.tableLines) +
                                     whole.fileBytesBesides + whole.alsoHeld +
                                     whole.tableLines * m_laterBytesPerLine;
    if (m_holdingLimit) {
        // Lines may come faster than the guess: the table may grow by a check's worth first.
        const std::uint64_t lines = std::max(whole.tableLines, held.lines + checkEveryLines());
        const std::uint64_t account = memory_need::loadedText(whole.textBytes, lines) +
                                      whole.fileBytesBesides + whole.alsoHeld +
                                      lines * m_heldLaterBytesPerLine +
                                      whole.textBytes * m_heldLaterBytesPerByte;
        if (account > *m_holdingLimit) {
            throw HoldingLimitReached{};
        }
    }
    // Held bytes are already gone from free memory, so only the rest is asked for; an estimate
    // below what is held asks for 0 instead of wrapping.
    requireMemory(MemoryUse::LoadFile, wholeBytes > heldBytes ? wholeBytes - heldBytes : 0,
                  m_memoryAvailable, heldBytes);
    m_nextCheckBytes = held.textBytes + checkEveryBytes();
    m_nextCheckLines = held.lines + checkEveryLines();
}

std::uint64_t LoadMemory::checkEveryBytes() const {
    constexpr std::uint64_t kLeastCheckBytes = std::uint64_t{64} << 10;
    // A limit of 256 MiB gives a check every 16 MiB; the 64 KiB floor holds below 1 MiB.
    return m_holdingLimit ? std::clamp(*m_holdingLimit / 16, kLeastCheckBytes, kCheckEveryBytes)
                          : kCheckEveryBytes;
}

std::uint64_t LoadMemory::checkEveryLines() const {
    // A line may be its terminator alone, so no more lines than bytes come between checks.
    const std::uint64_t lineBytes = memory_need::kLineTableBytesPerLine + m_heldLaterBytesPerLine;
    return m_holdingLimit
               ? std::clamp<std::uint64_t>(*m_holdingLimit / 16 / lineBytes, 1024, kCheckEveryLines)
               : kCheckEveryLines;
}

std::uint64_t LoadMemory::mostAtOnce() const {
    // A read of n bytes can end n lines, so the smaller distance bounds both.
    return m_holdingLimit ? std::min(checkEveryBytes(), checkEveryLines()) : UINT64_MAX;
}

std::uint64_t LoadMemory::projectedLineCount(std::uint64_t seenLines, std::uint64_t seenLineBytes,
                                             std::uint64_t textBytes, std::uint64_t fileBytesRead,
                                             std::uint64_t expectedFileBytes) {
    // Too few lines give no usable average, and zero bytes would give none at all.
    if (seenLines < 64 || seenLineBytes == 0) {
        return seenLines + 1;
    }
    const double bytesPerLine = static_cast<double>(seenLineBytes) / static_cast<double>(seenLines);
    // Scaling by text held per file byte read allows for decoding that changes the size. With 1000
    // lines in 40,000 bytes and a 100,000,000-byte file held as read, the result is 2,500,000
    // lines.
    const double wholeText = static_cast<double>(textBytes) *
                             static_cast<double>(expectedFileBytes) /
                             static_cast<double>(std::max<std::uint64_t>(fileBytesRead, 1));
    const double estimate = wholeText / std::max(bytesPerLine, 1.0);
    // The cap keeps the double within the integer's range, outside which the cast is undefined.
    return std::max<std::uint64_t>(seenLines + 1,
                                   static_cast<std::uint64_t>(std::min(estimate, 1e15)));
}

}  // namespace lintwin
