/*
 * Words the outcomes of loading, scanning, copying and saving as text, from values handed in;
 * nothing here keeps state. Paths go through shownName() on their way into a sentence, so an odd
 * file name cannot break the line. Load and scan failures for want of memory meet in
 * notEnoughMemory(), which gives figures when it has them. The functions that take a reason expect
 * it already worded, as loadProblem() words one.
 */
#include "commands/status_texts.h"

#include "commands/terminal_messages.h"

namespace lintwin::status {

namespace {

std::string_view memoryUseName(MemoryUse use) {
    switch (use) {
        case MemoryUse::LoadFile:
            return "load the file";
        case MemoryUse::ScanFile:
            return "scan the file";
        case MemoryUse::ListDuplicates:
            return "list the duplicates";
        case MemoryUse::PrepareComparison:
            return "prepare the lines for comparison";
        case MemoryUse::WriteDuplicates:
            return "write the duplicates";
        case MemoryUse::CopyEntries:
            return "copy the entries";
    }
    // Completes the sentence for a value that none of the cases above names, so the function
    // returns text whatever it is given.
    return "go on";
}

// "Cannot read PATH: REASON" and its kin.
std::string pathProblem(std::string_view what, std::string_view path, std::string_view reason) {
    std::string text(what);
    // Only the path is made fit to show; the reason after it is added exactly as the caller gave
    // it.
    text += shownName(path);
    text += ": ";
    text += reason;
    return text;
}

}  // namespace

std::string notEnoughMemory(const MemoryShortage& shortage) {
    std::string text = "Not enough memory to ";
    text += memoryUseName(shortage.use);
    if (shortage.needed == 0) {
        return text;  // ran out without a figure to give
    }
    text += ": it needs about " + std::to_string(shortage.neededMegabytes()) + " MB and " +
            std::to_string(shortage.availableMegabytes()) + " MB are free";
    return text;
}

// Takes the loader's outcome apart and leaves the wording to the overload below, so both ways of
// asking give the same text.
std::string loadProblem(const TextLoader& loader) {
    return loadProblem(loader.failure(), loader.systemReason(), loader.shortage());
}

std::string loadProblem(TextLoader::Failure failure, std::string_view systemReason,
                        const std::optional<MemoryShortage>& shortage) {
    switch (failure) {
        case TextLoader::Failure::None:
            break;
        case TextLoader::Failure::Unreadable:
            return std::string(systemReason);
        case TextLoader::Failure::Changed:
            return "The file changed while it was read";
        case TextLoader::Failure::NoMemory:
            // The shortage may be empty even for this failure. The stand-by value still names the
            // use, so the text says what the memory was for.
            return notEnoughMemory(shortage.value_or(MemoryShortage{MemoryUse::LoadFile}));
        case TextLoader::Failure::Utf32:
            return std::string(kUtf32NotRead);
    }
    // An empty text means that nothing failed, so a caller can test for it.
    return {};
}

std::string processing(std::uint64_t stepsDone, std::uint64_t lineCount) {
    return "Processing " + std::to_string(stepsDone) + "/" + std::to_string(lineCount);
}

std::string scanEnding(std::uint64_t entryCount, bool interrupted) {
    // "Interuppted" is the program's own spelling, kept for anyone matching on it.
    std::string text = entryCount > 0 ? std::to_string(entryCount) + " Duplicates Found"
                                      : std::string("No Duplicates Found");
    // The ending is added whatever the count is: a scan stopped before it found anything gives
    // both halves, "No Duplicates Found" and then the note.
    if (interrupted) {
        text += " (Scan Interuppted)";
    }
    return text;
}

std::string scanRefused(const ScanStart& start) {
    switch (start.refusal) {
        case ScanRefusal::TooManyLines:
            return "The file has too many lines to scan";
        case ScanRefusal::TooLittleMemory:
            // Leaves the switch because the text depends on whether the refusal came with a
            // shortage. The optional is read below only when it holds one; otherwise the fixed
            // text stands in.
            break;
    }
    return start.shortage ? notEnoughMemory(*start.shortage) : std::string(kNoMemoryForScan);
}

std::string copySaved(std::uint64_t removedLines, std::string_view path) {
    // Zero and one have wordings of their own; from two on the number goes before the plural. Zero
    // is still a success: the copy was saved, with nothing left out.
    std::string text = removedLines == 0 ? std::string("No Repeated Lines Removed")
                       : removedLines == 1
                           ? std::string("1 Repeated Line Removed")
                           : std::to_string(removedLines) + " Repeated Lines Removed";
    text += ", Copy Saved as ";
    text += shownName(path);
    return text;
}

std::string entriesCopied(std::uint64_t entryCount) {
    // Every group has two entries at least.
    return std::to_string(entryCount) + " Entries Copied";
}

std::string entriesSaved(std::uint64_t entryCount, std::string_view path) {
    std::string text = std::to_string(entryCount) + " Entries Saved as ";
    text += shownName(path);
    return text;
}

std::string cannotSave(std::string_view path, std::string_view reason) {
    return pathProblem("Cannot save ", path, reason);
}

std::string cannotRead(std::string_view path, std::string_view reason) {
    return pathProblem("Cannot read ", path, reason);
}

std::string memorySize(std::uint64_t bytes) {
    constexpr std::uint64_t kKilobyte = 1 << 10;
    constexpr std::uint64_t kMegabyte = 1 << 20;
    // Division drops the remainder, so sizes round down: 1048575 bytes give "1023 KB", 1048576
    // give "1 MB", and anything below 1024 bytes gives "0 KB".
    return bytes >= kMegabyte ? std::to_string(bytes / kMegabyte) + " MB"
                              : std::to_string(bytes / kKilobyte) + " KB";
}

std::string changedWhileRead(std::string_view path) {
    std::string text = shownName(path);
    text += " changed while it was read";
    return text;
}

// Both figures are stated without the test for zero that notEnoughMemory() makes, so the shortage
// passed in must have been measured.
std::string tooLargeForWindow(std::string_view path, const MemoryShortage& shortage) {
    std::string text = shownName(path);
    text += " is too large for this window: it needs about ";
    text += std::to_string(shortage.neededMegabytes());
    text += " MB of memory and ";
    text += std::to_string(shortage.availableMegabytes());
    text += " MB are free; lintwin-zaru-cli lists the duplicates of files this large";
    return text;
}

}  // namespace lintwin::status
