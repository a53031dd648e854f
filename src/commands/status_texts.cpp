#include "status_texts.h"

namespace lintwin::status {

std::string processing(std::uint64_t stepsDone, std::uint64_t lineCount) {
    return "Processing " + std::to_string(stepsDone) + "/" + std::to_string(lineCount);
}

std::string scanEnding(std::uint64_t entryCount, bool interrupted) {
    // "Interuppted" is the program's own spelling, kept for anyone matching on it.
    std::string text = entryCount > 0 ? std::to_string(entryCount) + " Duplicates Found"
                                      : std::string("No Duplicates Found");
    if (interrupted) {
        text += " (Scan Interuppted)";
    }
    return text;
}

std::string_view scanRefused(ScanRefusal refusal) {
    switch (refusal) {
        case ScanRefusal::TooManyLines:
            return "The file has too many lines to scan";
        case ScanRefusal::TooLittleMemory:
            break;
    }
    return kNoMemoryForScan;
}

std::string copySaved(std::uint64_t removedLines, std::string_view path) {
    std::string text = removedLines == 0 ? std::string("No Repeated Lines Removed")
                       : removedLines == 1
                           ? std::string("1 Repeated Line Removed")
                           : std::to_string(removedLines) + " Repeated Lines Removed";
    text += ", Copy Saved as ";
    text += path;
    return text;
}

std::string cannotSave(std::string_view path, std::string_view reason) {
    std::string text = "Cannot save ";
    text += path;
    text += ": ";
    text += reason;
    return text;
}

std::string cannotRead(std::string_view path, std::string_view reason) {
    std::string text = "Cannot read ";
    text += path;
    text += ": ";
    text += reason;
    return text;
}

}  // namespace lintwin::status
