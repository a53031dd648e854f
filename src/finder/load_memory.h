#pragma once

#include "finder/memory_need.h"
#include "finder/system_memory.h"

#include <cstdint>
#include <optional>

namespace lintwin {

// A load's memory account: the text, its line table, the file's bytes held besides it and
// what the work after the load needs for each line, checked against the memory left before
// any of it is made, and against a holding limit where one is set. Other programs take memory
// too, and lines may be shorter further on, so the account is checked again as the text grows.
class LoadMemory {
public:
    // Thrown by check() when the text would be beyond the holding limit.
    struct HoldingLimitReached {};

    // What is held now: the text's bytes, its line table's entries, the file's own bytes.
    struct Held {
        std::uint64_t textBytes = 0;
        std::uint64_t lines = 0;
        std::uint64_t fileBytes = 0;
    };
    // What the text will take once loaded, as far as it can be told now.
    struct Whole {
        std::uint64_t textBytes = 0;
        std::uint64_t tableLines = 0;
        std::uint64_t fileBytesBesides = 0;
        std::uint64_t alsoHeld = 0;  // while something is copied to its new place, say
    };

    LoadMemory(MemoryProbe memoryAvailable, std::uint64_t laterBytesPerLine)
        : m_memoryAvailable(std::move(memoryAvailable)), m_laterBytesPerLine(laterBytesPerLine) {}

    // See TextLoader::limitHolding().
    void limitHolding(std::uint64_t maxBytes, std::uint64_t laterBytesPerLine,
                      std::uint64_t laterBytesPerByte);

    // Throws NotEnoughMemory when `whole` does not fit beside what is held, or
    // HoldingLimitReached; else sets when the next check is due.
    void check(const Held& held, const Whole& whole);
    // True once the text has grown by a check's worth of bytes or lines since the last.
    bool checkDue(const Held& held) const {
        return held.textBytes >= m_nextCheckBytes || held.lines >= m_nextCheckLines;
    }

    // How often the account is checked, in bytes and lines.
    std::uint64_t checkEveryBytes() const;
    std::uint64_t checkEveryLines() const;
    // The most bytes taken in one read under a holding limit: each of them may end a line.
    std::uint64_t mostAtOnce() const;

    // The lines a text will have, from the `seenLines` that took `seenLineBytes` so far: as
    // many more as they make of the text still to come, `textBytes` of it held now from
    // `fileBytesRead` of the file's `expectedFileBytes`. At least one more than seen.
    static std::uint64_t projectedLineCount(std::uint64_t seenLines, std::uint64_t seenLineBytes,
                                            std::uint64_t textBytes, std::uint64_t fileBytesRead,
                                            std::uint64_t expectedFileBytes);

private:
    MemoryProbe m_memoryAvailable;
    std::uint64_t m_laterBytesPerLine;
    std::optional<std::uint64_t> m_holdingLimit;
    std::uint64_t m_heldLaterBytesPerLine = 0;
    std::uint64_t m_heldLaterBytesPerByte = 0;
    std::uint64_t m_nextCheckBytes = 0;
    std::uint64_t m_nextCheckLines = 0;
};

}  // namespace lintwin
