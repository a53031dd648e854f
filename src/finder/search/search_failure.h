#pragma once

#include "finder/duplicate_scan.h"
#include "finder/memory_need.h"
#include "finder/text_loader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace lintwin {

// Why a search for repeated lines ended without them, each with the figures a message needs.

// The text could not be loaded.
struct LoadFailed {
    TextLoader::Failure failure = TextLoader::Failure::Unreadable;
    std::string systemReason;                // when the failure is Unreadable
    std::optional<MemoryShortage> shortage;  // when the failure is NoMemory, if known
};

// Reading a text too large for memory failed, for this reason.
struct ReadFailed {
    std::string reason;
};

// The file changed while it was read, or was cut short.
struct ChangedWhileRead {};

// A line too long to be grouped in `budget`; `leastBudget` is what would group it, both known
// when its length is.
struct LinesDoNotFit {
    std::uint64_t budget = 0;
    std::optional<std::uint64_t> lineBytes;
    std::optional<std::uint64_t> leastBudget;
};

// A copy without repeats needs the whole text held, and it did not fit in `budget`.
struct TooLargeToCopy {
    std::uint64_t budget = 0;
};

// A scratch file could not be made, written or read.
struct ScratchFailed {
    std::string reason;
};

// The caller's listing took no more groups, as its output failed: that failure says why.
struct ListingStopped {};

// The scan in memory could not begin, and there was no budget to spill within.
struct ScanRefused {
    ScanRefusal refusal = ScanRefusal::TooLittleMemory;
    std::optional<MemoryShortage> shortage;
};

// A part of the run did not fit in the memory left; `systemError` when a thread could not be
// started for it.
struct MemoryRanOut {
    MemoryShortage shortage;
    std::optional<std::string> systemError;
};

// Anything else the run threw, as it put it.
struct UnexpectedFailure {
    std::string what;
};

using SearchFailure =
    std::variant<LoadFailed, ReadFailed, ChangedWhileRead, LinesDoNotFit, TooLargeToCopy,
                 ScratchFailed, ListingStopped, ScanRefused, MemoryRanOut, UnexpectedFailure>;

}  // namespace lintwin
