#pragma once

#include "finder/loaded_text.h"

#include <cstdint>
#include <string_view>

namespace lintwin {

// Makes a LoadedText from lines given one by one, such as the lines of one partition of a
// spilled text, so that the scan can run on them as on a file.
class LoadedTextBuilder {
public:
    // Lines must not hold the terminator: LF for RecordEnd::LineBreak (nor CR), NUL for Nul.
    explicit LoadedTextBuilder(RecordEnd recordEnd);

    // Makes room for this much more, so that the text grows once.
    void reserve(std::uint64_t bytes, std::size_t lines);
    void addLine(std::string_view line);
    // A line given in parts: each part is added to the line begun, endLine() ends it.
    void appendToLine(std::string_view part);
    void endLine();
    // Takes the lines added, leaving the builder empty.
    LoadedText take();

private:
    void grow(std::uint64_t bytes);
    std::uint64_t grownCapacity(std::uint64_t bytes) const;

    LoadedText m_text;
};

}  // namespace lintwin
