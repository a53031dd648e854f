#include "cli/command_line.h"

#include "cli/entry_lines.h"
#include "cli/entry_writer.h"
#include "cli/memory_budget.h"
#include "cli/well_formed_output.h"
#include "commands/status_texts.h"
#include "commands/terminal_messages.h"
#include "finder/comparison_keys.h"
#include "finder/copy_without_repeats.h"
#include "finder/duplicate_scan.h"
#include "finder/loaded_text.h"
#include "finder/memory_need.h"
#include "finder/process_memory.h"
#include "finder/result_entry.h"
#include "finder/spill/line_feeds.h"
#include "finder/spill/partition_passes.h"
#include "finder/spill/scratch_space.h"
#include "finder/spill/spilled_scan.h"
#include "finder/stream_head.h"
#include "finder/text_loader.h"
#include "finder/worker_pool.h"
#include "platform/temporary_files.h"
#include "program_version.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

namespace lintwin {

namespace {

constexpr std::string_view kProgram = "lintwin-zaru-cli";

constexpr std::string_view kUsage =
    "Usage: lintwin-zaru-cli [OPTION]... [FILE]\n"
    "List every line of FILE that occurs more than once. With no FILE, or when FILE\n"
    "is -, read standard input. FILE is a regular file, or a FIFO (as <(cmd) gives),\n"
    "a character device or a file of /proc or /sys, which are read to their end;\n"
    "directories, sockets and block devices are refused.\n"
    "-- ends the options, so that a FILE after it may start with -. A value may be\n"
    "glued on to its option, as in -S512M or --memory=512M.\n"
    "\n"
    "Each occurrence is printed as [line number], a tab and the line. Lines are\n"
    "grouped, groups in the order of their first lines, each group in ascending line\n"
    "order. Empty lines are never listed. The count of occurrences goes to standard\n"
    "error. A line ends at LF, CR or CR LF; a UTF-8 byte order mark at the start is\n"
    "not part of the first line. A file that starts with a UTF-16 byte order mark is\n"
    "read as UTF-16 and its lines are printed as UTF-8, with U+FFFD for what does\n"
    "not decode; one that starts with a UTF-32 mark is not read; any other file is\n"
    "compared and printed byte for byte.\n"
    "\n"
    "  --count         print one line per group instead of every occurrence: the\n"
    "                  group's number of lines, a tab, its first line number, a tab\n"
    "                  and the line; the count on standard error still counts\n"
    "                  occurrences\n"
    "  --ignore-case   compare lines with Unicode case folding (\xC3\x89 matches \xC3\xA9,\n"
    "                  \xC3\x9F matches SS); bytes that are not UTF-8 compare as they are\n"
    "  --ignore-space  compare lines without leading and trailing blanks and tabs;\n"
    "                  a line of blanks then counts as empty\n"
    "  --unique        print FILE without the later occurrences of its repeated\n"
    "                  lines, each taken out with its terminator; all else stays\n"
    "                  byte for byte, and a UTF-16 FILE stays UTF-16; with the\n"
    "                  --ignore options the first line of each group stays; the\n"
    "                  count and exit status are the listing's; FILE must fit in\n"
    "                  the memory budget; not with --count\n"
    "  -0              read records that end at NUL instead of lines; CR and LF are\n"
    "                  then ordinary bytes; each printed entry still ends with LF\n"
    "  -S, --memory SIZE  take at most SIZE of memory: a whole number with K, M, G\n"
    "                  or T (powers of 1024), b for bytes, or no suffix for K; the\n"
    "                  default is what the system lets the process have (the\n"
    "                  smaller of available memory, the room under the control\n"
    "                  group's limit and ulimit -v) less an eighth, at least 64 MB\n"
    "  -T, --temporary-directory DIR  put the temporary files in DIR (default:\n"
    "                  $TMPDIR, else /tmp)\n"
    "  -h, --help      show this help and exit\n"
    "  -V, --version   show the version and exit\n"
    "\n"
    "The --ignore options change the comparison only: every occurrence is printed as\n"
    "it stands in FILE, and --count prints the group's first line.\n"
    "\n"
    "A text that does not fit in the memory budget is worked through in temporary\n"
    "files that take about its size plus 16 bytes a line; the output is the same.\n"
    "They are unlinked as soon as they are made, so none is left behind.\n"
    "\n"
    "Exit status: 0 if duplicates were found, 1 if none, 2 on wrong usage; when FILE\n"
    "is missing, unreadable, neither a regular file nor a pipe, or changed while it\n"
    "was read; when the temporary files fail, the longest lines do not fit in the\n"
    "budget, or --unique's FILE does not; when a part of the run does not fit in the\n"
    "memory left; or when the output cannot be written; then no count is printed.\n";

struct Options {
    bool countGroups = false;
    bool unique = false;
    Comparison comparison;
    RecordEnd recordEnd = RecordEnd::LineBreak;
    std::optional<std::uint64_t> memory;  // the most to take, when given
    std::string temporaryDirectory;       // for lines that do not fit, when given
};

constexpr std::string_view kSynopsis = "[OPTION]... [FILE]";
constexpr std::string_view kStandardInput = "standard input";

// What the run is doing, so that memory running out can be told by what it stopped.
struct Activity {
    MemoryUse now = MemoryUse::LoadFile;
};

std::string fileProblem(std::string_view path, std::string_view reason) {
    std::string message(kProgram);
    message += ": ";
    message += path == kStandardInput ? path : quotedName(path);
    message += ": ";
    message += reason;
    message += '\n';
    return message;
}

int changedWhileRead(std::string_view path, OutputStream& err) {
    err.write(std::string(kProgram) + ": " + status::changedWhileRead(quotedName(path)) + "\n");
    return kTrouble;
}

// Ends a run whose output failed: a reader that went away is no news, anything else is said.
int writeTrouble(const WriteFailure& failure, OutputStream& err) {
    if (!failure.readerGone) {
        err.write(std::string(kProgram) + ": write error: " + failure.reason + "\n");
    }
    return kTrouble;
}

// Ends a run once its entries are written: with the count, unless the text it read in place
// changed meanwhile or the output failed. A file cut short also fails the writes of bytes
// taken straight from it: the cut is the news.
int endListing(const LoadedText* heldText, std::uint64_t entries, std::string_view path,
               OutputStream& out, OutputStream& err) {
    if (heldText != nullptr && !heldText->intact()) {
        return changedWhileRead(path, err);
    }
    if (out.failure()) {
        return writeTrouble(*out.failure(), err);
    }
    err.write(status::scanEnding(entries, false) + "\n");
    return entries > 0 ? kDuplicatesFound : kNoDuplicates;
}

// Writes an answer that is the whole run's output.
int answer(std::string_view text, OutputStream& out, OutputStream& err) {
    return out.write(text) ? kDuplicatesFound : writeTrouble(*out.failure(), err);
}

int usageError(OutputStream& err, std::string_view problem) {
    err.write(wrongUsage(kProgram, kSynopsis, problem));
    return kTrouble;
}

// One line per group: its size, its first line's number and that line.
void writeGroupCounts(const LoadedText& text, const ScanResults& results, OutputStream& out) {
    constexpr std::size_t kPieceBytes = 1 << 20;
    std::string piece;
    for (std::size_t group = 0; group < results.groupCount(); ++group) {
        const std::size_t begin = results.groupStarts[group];
        const std::size_t end = group + 1 < results.groupCount() ? results.groupStarts[group + 1]
                                                                 : results.entryCount();
        const std::uint64_t firstLine = results.entryLines[begin];
        appendGroupCountLine(piece, end - begin, firstLine, text.line(firstLine));
        if (piece.size() >= kPieceBytes) {
            if (!out.write(piece)) {
                return;
            }
            piece.clear();
        }
    }
    out.write(piece);
}

// Why a scan could not begin or go on, and whether memory was what it lacked.
struct ScanFailure {
    std::string message;
    bool memoryShort = false;
};

// The results, or why the scan could not begin or go on.
std::variant<ScanResults, ScanFailure> scanAll(const LoadedText& text,
                                               const MemoryProbe& memoryAvailable) {
    ScanStart started =
        DuplicateScan::start(text, WorkerPool::defaultWorkerCount(), memoryAvailable);
    if (started.refused()) {
        return ScanFailure{status::scanRefused(started),
                           started.refusal == ScanRefusal::TooLittleMemory};
    }
    runToEnd(*started.scan);
    if (started.scan->shortage()) {
        return ScanFailure{status::notEnoughMemory(*started.scan->shortage()), true};
    }
    return started.scan->takeResults();
}

// The scan of a text's comparison keys, made within `memoryAvailable`.
std::variant<ScanResults, ScanFailure> scanKeys(const LoadedText& text,
                                                const Comparison& comparison,
                                                const MemoryProbe& memoryAvailable) {
    std::optional<LoadedText> keys;
    try {
        // Beside the keys, their scan needs its tables for each line.
        const std::uint64_t scan = text.lineCount() * memory_need::scanBytesPerLine(false);
        const std::uint64_t free = memoryAvailable().value_or(UINT64_MAX);
        keys = comparisonKeys(text, comparison, memoryAvailable, free > scan ? free - scan : 0);
    } catch (const NotEnoughMemory& error) {
        return ScanFailure{status::notEnoughMemory(error.shortage()), true};
    } catch (const std::bad_alloc&) {
        // As under an address-space limit, which no probe foresees.
        return ScanFailure{status::notEnoughMemory(MemoryShortage{MemoryUse::PrepareComparison}),
                           true};
    }
    return scanAll(*keys, memoryAvailable);
}

std::uint64_t inMemoryNeed(const LoadedText& text, const Comparison& comparison) {
    return memory_need::scannedText(text.byteCount(), text.lineCount(), !comparison.exact()) +
           text.fileBytesBesides();
}

std::string tooLargeForBudget(std::uint64_t budget) {
    return "Larger than the memory budget of " + status::memorySize(budget);
}

// The budget in which a line of `lineBytes` can be grouped, in whole megabytes: the inverse of
// longestLine() below.
std::uint64_t budgetForLine(std::uint64_t lineBytes) {
    constexpr std::uint64_t kMegabyte = 1 << 20;
    const std::uint64_t budget = (lineBytes * 8 + 2) / 3;
    return (budget + kMegabyte - 1) / kMegabyte * kMegabyte;
}

// Ends a run whose lines do not fit, with the budget one of them needs when its length is known.
int longestLinesDoNotFit(std::string_view path, std::uint64_t budget, OutputStream& err,
                         std::optional<std::uint64_t> lineBytes = std::nullopt) {
    const std::string why = lineBytes
                                ? ": a line of " + status::memorySize(*lineBytes) +
                                      " does not fit; give at least " +
                                      status::memorySize(budgetForLine(*lineBytes)) + " with -S"
                                : ": its longest lines do not fit; give more with -S";
    err.write(fileProblem(path, tooLargeForBudget(budget) + why));
    return kTrouble;
}

// Lines are grouped in three quarters of the budget, and a line may be held twice there:
// while it grows as it is read, and again as a key of its own.
std::uint64_t longestLine(std::uint64_t budget) {
    return budget / 4 * 3 / 2;
}

// Lines larger than memory are worked through in scratch files, and printed as a scan in
// memory prints them, in `memory` bytes of the budget. `heldText` is the text they come
// from, when it is held, and `reread` the file they are read again from, when they are.
int reportSpilled(const LineFeed& feed, std::size_t partitionCount, const std::string& path,
                  const Options& options, std::uint64_t budget, std::uint64_t memory,
                  ScratchSpace& space, OutputStream& out, OutputStream& err,
                  const LoadedText* heldText = nullptr, const ByteSource* reread = nullptr) {
    if (options.unique) {
        err.write(fileProblem(path, tooLargeForBudget(budget) + ", which --unique needs"));
        return kTrouble;
    }
    SpillSettings settings;
    settings.comparison = options.comparison;
    settings.recordEnd = options.recordEnd;
    settings.countGroups = options.countGroups;
    settings.memory = memory / 4 * 3;
    settings.longestLine = longestLine(budget);
    settings.scanWorkers = WorkerPool::defaultWorkerCount();
    settings.bufferBytes = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(memory / 16 / partitionCount, 4 << 10, 1 << 20));
    const SpillOutcome outcome = spilledScan(feed, partitionCount, settings, space, out);
    if (outcome.inputError) {
        err.write(fileProblem(path, *outcome.inputError));
        return kTrouble;
    }
    if (outcome.inputChanged) {
        return changedWhileRead(path, err);
    }
    if (outcome.scratchError) {
        err.write(std::string(kProgram) + ": temporary files in " + quotedName(space.where()) +
                  ": " + *outcome.scratchError + "\n");
        return kTrouble;
    }
    if (outcome.budgetTooSmall) {
        return longestLinesDoNotFit(path, budget, err, outcome.tooLongLineBytes);
    }
    if (reread != nullptr && reread->changedSinceOpened()) {
        return changedWhileRead(path, err);
    }
    return endListing(heldText, outcome.entries, path, out, err);
}

// How many scratch files to deal a text of about `bytes` out to, guessing 32 bytes a line:
// a few are grouped at once, each in a share of three quarters of the budget.
std::size_t partitionsForBytes(std::uint64_t bytes, std::uint64_t budget) {
    const std::uint64_t need = dealtPartitionNeed(bytes, bytes / 32);
    return static_cast<std::size_t>(
        std::clamp<std::uint64_t>(need / std::max<std::uint64_t>(budget / 12, 1) + 1, 2, 256));
}

int report(std::unique_ptr<ByteSource> source, const std::string& path, const Options& options,
           const MemoryProbe& memoryAvailable, Activity& activity, ScratchSpace& space,
           OutputStream& out, OutputStream& err) {
    // No more than the system lets the process have, however much is asked for: what does
    // not fit is worked through in scratch files rather than taken and then killed for.
    std::optional<std::uint64_t> budget = defaultMemoryBudget(memoryAvailable);
    if (options.memory) {
        budget = std::min(*options.memory, memoryAvailable().value_or(*options.memory));
    }
    const bool exact = options.comparison.exact();
    const std::uint64_t fileSize = source->isStream() ? 0 : source->expectedSize();
    LoadedText text;
    TextLoader loader(std::move(source), text, memoryAvailable, options.recordEnd);
    if (budget) {
        // A text whose lines and their scan would not fit is worked through in scratch
        // files; a stream's bytes are held up to a quarter of the budget, for it to be read
        // again beside what dealing its lines out takes, and a line of it too long to be
        // grouped is given up as soon as it is.
        loader.limitStream(*budget / 4, longestLine(*budget));
        loader.limitHolding(*budget, memory_need::scanBytesPerLine(!exact),
                            memory_need::scanBytesPerByte(!exact));
    }
    if (!options.unique) {
        loader.dropFileBytes();  // only a copy of the file needs them
    }
    // Reading the file in place spares copying it; the text is checked before and after it
    // is listed, since another program may change the file meanwhile.
    loader.mapFile();
    runToEnd(loader);
    if (loader.state() == TextLoader::State::BeyondLimit) {
        TextLoader::StreamHeadBytes head = loader.takeStreamHead();
        if (head.bytes == nullptr && !head.rest->isStream()) {
            // Read again from its start: a change made meanwhile is told by its size or time.
            return reportSpilled(linesOfSource(*head.rest, options.recordEnd),
                                 partitionsForBytes(fileSize, *budget), path, options, *budget,
                                 *budget, space, out, err, nullptr, head.rest.get());
        }
        // The size is not known: a partition that turns out too large is dealt out again.
        constexpr std::size_t kStreamPartitions = 256;
        StreamHead streamHead(std::move(head));
        return reportSpilled(linesOfSource(streamHead, options.recordEnd), kStreamPartitions, path,
                             options, *budget, *budget, space, out, err);
    }
    if (loader.state() == TextLoader::State::LineBeyondLimit) {
        return longestLinesDoNotFit(path, *budget, err);
    }
    if (loader.failure() == TextLoader::Failure::Changed) {
        return changedWhileRead(path, err);
    }
    if (loader.state() == TextLoader::State::Failed) {
        err.write(fileProblem(path, status::loadProblem(loader)));
        return kTrouble;
    }
    // What the rest of the run may take: the budget less the text held, all it has come to
    // hold since counted as it goes.
    const std::uint64_t held = memory_need::loadedText(text.byteCount(), text.lineCount());
    const std::uint64_t left = budget && *budget > held ? *budget - held : 0;
    const MemoryProbe runMemory = budget ? budgetedMemory(left, memoryAvailable) : memoryAvailable;
    const auto spillHeld = [&] {
        return reportSpilled(linesOfText(text), partitionsForBytes(text.byteCount(), left), path,
                             options, *budget, left, space, out, err, &text);
    };
    if (budget && inMemoryNeed(text, options.comparison) > *budget) {
        return spillHeld();
    }
    // Folded lines are scanned as keys of their own; the results then name the file's lines.
    std::variant<ScanResults, ScanFailure> scanned;
    if (exact) {
        activity.now = MemoryUse::ScanFile;
        scanned = scanAll(text, runMemory);
    } else {
        activity.now = MemoryUse::PrepareComparison;
        scanned = scanKeys(text, options.comparison, runMemory);
    }
    if (const ScanFailure* failure = std::get_if<ScanFailure>(&scanned)) {
        // What does not fit beside the text in memory is worked through in scratch files.
        if (failure->memoryShort && budget) {
            return spillHeld();
        }
        err.write(fileProblem(path, failure->message));
        return kTrouble;
    }
    if (!text.intact()) {
        return changedWhileRead(path, err);
    }
    activity.now = MemoryUse::WriteDuplicates;
    const ScanResults& results = std::get<ScanResults>(scanned);
    WellFormedOutput wellFormed(out);
    OutputStream& listing = text.decodedFromUtf16() ? wellFormed : out;
    if (options.unique) {
        CopyWithoutRepeats(text, results).writeTo([&](std::string_view piece) {
            return out.write(piece);
        });
    } else if (options.countGroups) {
        writeGroupCounts(text, results, listing);
    } else {
        writeEntries(text, results, exact ? GroupText::Shared : GroupText::PerLine, listing,
                     WorkerPool::defaultWorkerCount());
    }
    return endListing(&text, results.entryCount(), path, out, err);
}

// The value of an option that takes one: glued on (-S8M, --memory=8M) or the next argument.
std::string_view optionValue(std::span<const std::string_view> arguments, std::size_t& index,
                             std::string_view shortName, std::string_view longName) {
    const std::string_view argument = arguments[index];
    if (argument.starts_with(longName) && argument.size() > longName.size()) {
        return argument.substr(longName.size() + 1);  // after the '='
    }
    if (!argument.starts_with(longName) && argument.size() > shortName.size()) {
        return argument.substr(shortName.size());
    }
    return index + 1 < arguments.size() ? arguments[++index] : std::string_view();
}

bool takesValue(std::string_view argument, std::string_view shortName, std::string_view longName) {
    return (argument.starts_with(shortName) && !argument.starts_with("--")) ||
           (argument.starts_with(longName) &&
            (argument.size() == longName.size() || argument[longName.size()] == '='));
}

int runWithArguments(std::span<const std::string_view> arguments, const FileAccess& files,
                     OutputStream& out, OutputStream& err, const MemoryProbe& memoryAvailable,
                     ScratchSpace* scratch) {
    std::optional<std::string> path;
    Options options;
    bool optionsEnded = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "-h" || argument == "--help")) {
            return answer(kUsage, out, err);
        } else if (!optionsEnded && (argument == "-V" || argument == "--version")) {
            return answer(std::string("Lintwin Zaru ") + kProgramVersion + "\n", out, err);
        } else if (!optionsEnded && argument == "--count") {
            options.countGroups = true;
        } else if (!optionsEnded && argument == "--unique") {
            options.unique = true;
        } else if (!optionsEnded && argument == "--ignore-case") {
            options.comparison.ignoreCase = true;
        } else if (!optionsEnded && argument == "--ignore-space") {
            options.comparison.ignoreSpace = true;
        } else if (!optionsEnded && argument == "-0") {
            options.recordEnd = RecordEnd::Nul;
        } else if (!optionsEnded && takesValue(argument, "-S", "--memory")) {
            const std::string_view value = optionValue(arguments, index, "-S", "--memory");
            if (value.empty()) {
                return usageError(err, "-S needs a SIZE");
            }
            options.memory = parseMemorySize(value);
            if (!options.memory) {
                return usageError(err, "invalid memory size " + quotedName(value));
            }
        } else if (!optionsEnded && takesValue(argument, "-T", "--temporary-directory")) {
            const std::string_view value =
                optionValue(arguments, index, "-T", "--temporary-directory");
            if (value.empty()) {
                return usageError(err, "-T needs a directory");
            }
            options.temporaryDirectory = std::string(value);
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            return usageError(err, "unknown option " + quotedName(argument));
        } else if (path) {
            return usageError(err, "only one FILE can be given");
        } else {
            path = std::string(argument);
        }
    }
    if (options.countGroups && options.unique) {
        return usageError(err, "--count and --unique cannot be used together");
    }
    const bool standardInput = !path || *path == "-";
    const std::string name = standardInput ? std::string(kStandardInput) : *path;
    Activity activity;
    try {
        OpenOutcome opened = standardInput ? files.openStandardInput() : files.openStream(*path);
        if (opened.failed()) {
            err.write(fileProblem(name, opened.error));
            return kTrouble;
        }
        const std::unique_ptr<ScratchSpace> folder =
            scratch == nullptr ? temporaryFiles(options.temporaryDirectory) : nullptr;
        return report(std::move(opened.source), name, options, memoryAvailable, activity,
                      scratch == nullptr ? *folder : *scratch, out, err);
    } catch (const NotEnoughMemory& error) {
        err.write(fileProblem(name, status::notEnoughMemory(error.shortage())));
    } catch (const std::bad_alloc&) {
        err.write(fileProblem(name, status::notEnoughMemory(MemoryShortage{activity.now})));
    } catch (const std::system_error& error) {
        // A thread that cannot be started under an address-space limit lacks memory too.
        err.write(fileProblem(name, status::notEnoughMemory(MemoryShortage{activity.now}) + " (" +
                                        error.code().message() + ")"));
    } catch (const std::exception& error) {
        err.write(fileProblem(name, error.what()));
    }
    return kTrouble;
}

}  // namespace

int runCommandLine(std::span<const std::string_view> arguments, const FileAccess& files,
                   OutputStream& out, OutputStream& err, const MemoryProbe& memoryAvailable,
                   ScratchSpace* scratch) {
    const int status = runWithArguments(arguments, files, out, err, memoryAvailable, scratch);
    // A count or message that could not be written leaves the run unreported.
    return err.failure() ? kTrouble : status;
}

}  // namespace lintwin
