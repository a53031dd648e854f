#include "comparison_keys.h"

#include "case_folder.h"
#include "loaded_text_builder.h"

#include <string>
#include <string_view>

namespace lintwin {

namespace {

std::string_view withoutOuterBlanks(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

}  // namespace

LoadedText comparisonKeys(const LoadedText& text, Comparison comparison) {
    LoadedTextBuilder keys(text.recordEnd());
    keys.reserve(text.byteCount() + text.lineCount(), text.lineCount());
    CaseFolder folder;
    std::string folded;
    for (std::size_t i = 0; i < text.lineCount(); ++i) {
        std::string_view key = text.line(i);
        if (comparison.ignoreSpace) {
            key = withoutOuterBlanks(key);
        }
        if (comparison.ignoreCase) {
            folded.clear();
            folder.appendFolded(key, folded);
            key = folded;
        }
        keys.addLine(key);
    }
    return keys.take();
}

}  // namespace lintwin
