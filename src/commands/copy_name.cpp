#include "commands/copy_name.h"

namespace lintwin {

std::string copyWithoutRepeatsPath(std::string_view path) {
    constexpr std::string_view kMark = " (no repeats)";
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // A dot that starts the name (".profile") begins no extension.
    const std::size_t cut = dot != std::string_view::npos && dot > nameStart ? dot : path.size();
    std::string proposed(path.substr(0, cut));
    proposed += kMark;
    proposed += path.substr(cut);
    return proposed;
}

}  // namespace lintwin
