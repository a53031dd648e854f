/*
 * Runs a TextLoader to its end over a single in-memory file, and copies the lines of a LoadedText
 * into strings that a test can compare.
 */
#pragma once

#include "finder/loaded_text.h"
#include "finder/slice_budget.h"
#include "finder/text_loader.h"

#include "support/in_memory_files.h"

#include <string>
#include <string_view>
#include <vector>

namespace lintwin::testing {

// `inPlace`: the loader takes the file's bytes in place instead of copying them.
inline LoadedText loadText(const std::string& bytes, std::size_t bytesPerRead = 1 << 20,
                           RecordEnd recordEnd = RecordEnd::LineBreak, bool inPlace = false) {
    InMemoryFiles files;
    InMemoryFile& file = files.add("f", bytes);
    // Both settings are made before the file is opened, so they hold from the loader's first read.
    file.bytesPerRead = bytesPerRead;
    file.mappable = inPlace;
    LoadedText text;
    TextLoader loader(files.open("f").source, text, systemMemoryAvailable, recordEnd);
    loader.mapFile();
    runToEnd(loader);
    return text;
}

inline std::vector<std::string> linesOf(const LoadedText& text) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < text.lineCount(); ++i) {
        // Makes a string of its own for each line, so the result stays usable after `text` is
        // gone.
        lines.emplace_back(text.line(i));
    }
    return lines;
}

}  // namespace lintwin::testing
