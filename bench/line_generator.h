#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lintwin::bench {

enum class LineEnding { Lf, CrLf, Cr };

enum class LineMix {
    Mixed,         // a share of the lines in groups of equal lines, the rest unique
    AllUnique,     // no two lines equal
    AllIdentical,  // every line the same
    // No two lines equal, every line 16 bytes, and all of them alike under the unkeyed hash
    // the scan once used: the case that made its grouping quadratic.
    FormerHashCollisions,
    Drawn,  // every byte drawn from a small alphabet: short lines repeat by chance
};

// What a generated text looks like. The same settings always give the same bytes.
struct LineSettings {
    std::uint64_t lineCount = 1'000'000;
    LineMix mix = LineMix::Mixed;
    double duplicateShare = 0.3;  // of all lines, those in groups of two or more
    std::uint64_t minGroupSize = 2;
    std::uint64_t maxGroupSize = 5;
    std::size_t minLength = 30;  // bytes of printable ASCII, terminator not counted
    std::size_t maxLength = 50;
    std::size_t symbolCount = 64;  // in Drawn mode, how many printable characters are drawn from
    LineEnding ending = LineEnding::Lf;
    std::uint64_t seed = 1;
};

// What was generated, for the record.
struct LineCounts {
    std::uint64_t lines = 0;
    std::uint64_t duplicateLines = 0;  // lines that have an equal line elsewhere
    std::uint64_t groups = 0;          // distinct texts that occur more than once
    std::uint64_t bytes = 0;
};

// Empty when the settings can be met, otherwise why not.
std::string checkSettings(const LineSettings& settings);

// Hands the text to `sink` in blocks of about a few megabytes. The settings must pass
// checkSettings().
LineCounts generateLines(const LineSettings& settings,
                         const std::function<void(std::string_view)>& sink);

// The whole text in memory.
std::string generateText(const LineSettings& settings);

}  // namespace lintwin::bench
