#pragma once

#include "finder/duplicate_scan.h"
#include "finder/memory_need.h"
#include "finder/text_loader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Every text of the window's status line, and the texts both programs give for the engine's
// outcomes. A text that names a file shows its path as shownName() does, so a name that
// quotedName() has already quoted for a terminal comes out as it went in.
namespace lintwin::status {

inline constexpr std::string_view kLoading = "Loading...";
inline constexpr std::string_view kFileLoaded = "File Loaded";
inline constexpr std::string_view kFileLoadedIncomplete = "File Loaded (Incomplete)";
inline constexpr std::string_view kSaving = "Saving...";
inline constexpr std::string_view kSaveStopped = "Copy Not Saved (Stopped)";
inline constexpr std::string_view kNoMemoryForScan = "Not enough memory to scan the file";
inline constexpr std::string_view kCopyingEntries = "Copying Entries...";
inline constexpr std::string_view kEntriesNotCopied = "Entries Not Copied (Stopped)";
inline constexpr std::string_view kEntriesNotSaved = "Entries Not Saved (Stopped)";
// Why a file that starts with a UTF-32 byte order mark is not read.
inline constexpr std::string_view kUtf32NotRead =
    "The file is UTF-32, which is not read; save it as UTF-8 or UTF-16";

// "Not enough memory to scan the file: it needs about 300 MB and 120 MB are free", or only
// the first half when there are no figures.
std::string notEnoughMemory(const MemoryShortage& shortage);

// Why a load failed, as the loader's outcome tells it; empty when it did not fail.
std::string loadProblem(const TextLoader& loader);
// The same from the parts of that outcome, once the loader is gone.
std::string loadProblem(TextLoader::Failure failure, std::string_view systemReason,
                        const std::optional<MemoryShortage>& shortage);

// "Processing S/N": S steps done of a scan over N lines.
std::string processing(std::uint64_t stepsDone, std::uint64_t lineCount);

// The scan's last word: how many entries it found, and whether it was stopped.
std::string scanEnding(std::uint64_t entryCount, bool interrupted);

// Why a scan could not begin, with the figures when memory was short.
std::string scanRefused(const ScanStart& start);

// A copy without repeats saved at `path`, with how many lines it left out.
std::string copySaved(std::uint64_t removedLines, std::string_view path);

// How many entries Copy All Entries put on the clipboard.
std::string entriesCopied(std::uint64_t entryCount);

// How many entries Save Entries As wrote to `path`.
std::string entriesSaved(std::uint64_t entryCount, std::string_view path);

// A copy without repeats, or the entries, that could not be saved at `path`.
std::string cannotSave(std::string_view path, std::string_view reason);

// A load that failed after the file was chosen.
std::string cannotRead(std::string_view path, std::string_view reason);

// A load that ended before the size the file had when it was opened.
std::string changedWhileRead(std::string_view path);

// A size of memory as a person reads it: whole megabytes, or kilobytes below one megabyte.
std::string memorySize(std::uint64_t bytes);

// A file the window cannot hold: what it would need, and the tool for such files.
std::string tooLargeForWindow(std::string_view path, const MemoryShortage& shortage);

}  // namespace lintwin::status
