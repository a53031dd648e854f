/*
 * Proposes paths to save to by putting a mark before the extension of the file's name, with the
 * folder left as it is.
 */
#include "commands/copy_name.h"

namespace lintwin {

namespace {

std::string markedPath(std::string_view path, std::string_view mark) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    // This may find a dot in a folder's name: in "a.b/notes" it lies before the name, so the mark
    // goes at the end.
    const std::size_t dot = path.rfind('.');
    // A dot that starts the name (".profile") begins no extension.
    const std::size_t cut = dot != std::string_view::npos && dot > nameStart ? dot : path.size();
    std::string proposed(path.substr(0, cut));
    proposed += mark;
    proposed += path.substr(cut);
    return proposed;
}

}  // namespace

std::string copyWithoutRepeatsPath(std::string_view path) {
    return markedPath(path, " (no repeats)");
}

std::string entriesPath(std::string_view path) {
    return markedPath(path, " (entries)");
}

}  // namespace lintwin
