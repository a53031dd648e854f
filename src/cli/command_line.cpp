#include "cli/command_line.h"

#include "cli/comparison_options.h"
#include "cli/entry_line_format.h"
#include "cli/entry_lines.h"
#include "cli/entry_writer.h"
#include "cli/first_line_format.h"
#include "cli/memory_budget.h"
#include "cli/printed_groups.h"
#include "cli/well_formed_output.h"
#include "commands/status_texts.h"
#include "commands/terminal_messages.h"
#include "finder/adjacent_runs.h"
#include "finder/comparison_keys.h"
#include "finder/copy_without_repeats.h"
#include "finder/duplicate_scan.h"
#include "finder/group_first_lines.h"
#include "finder/loaded_text.h"
#include "finder/memory_need.h"
#include "finder/removal_rule.h"
#include "finder/search/repeat_search.h"
#include "finder/spill/scratch_space.h"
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
    "  -f, --skip-fields N  compare lines after their first N fields; a field is\n"
    "                  a run of blanks (spaces and tabs), then of other characters\n"
    "  -s, --skip-chars N  compare lines after N more characters (after -f)\n"
    "  -w, --check-chars N  compare at most N characters (after -f and -s)\n"
    "  -k, --key LIST  compare only the fields LIST names, split at the separator:\n"
    "                  numbers, ranges 2-4, 3- and -2, and last for each line's\n"
    "                  last field, separated by commas; not with -f, -s or -w\n"
    "  -t, --field-separator SEP  split fields for -k at SEP, one character\n"
    "                  (default: tab); needs -k\n"
    "  --without-repeats  print FILE without the later occurrences of its repeated\n"
    "                  lines, each taken out with its terminator; all else stays\n"
    "                  byte for byte, and a UTF-16 FILE stays UTF-16; with a key\n"
    "                  or --ignore options the first line of each group stays; the\n"
    "                  count and exit status are the listing's; FILE must fit in\n"
    "                  the memory budget; not with --count or -d. One of each\n"
    "                  repeated line stays: to leave out every line that occurs\n"
    "                  more than once, give --only-once\n"
    "  --unique        the same as --without-repeats\n"
    "  --keep-last     print FILE as --without-repeats does, but keeping each\n"
    "                  repeated line's last occurrence instead of its first\n"
    "  --only-once     print FILE with every occurrence of each repeated line taken\n"
    "                  out: only the lines that occur once stay\n"
    "  --adjacent      only equal lines next to each other are repeats: each run of\n"
    "                  2 or more is a group, listed in file order (with --count or\n"
    "                  -d too) in one pass, in the same memory for any size of FILE;\n"
    "                  with a copy option, each run is what it takes lines out of\n"
    "  -d, --repeated  print one entry per group, its first line; with --count the\n"
    "                  count listing\n"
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
    "The key a line is compared by is made in this order: the fields -f skips, then\n"
    "the characters -s skips, then at most -w characters; or, with -k, the fields a\n"
    "line has among those LIST names, each once and in the line's order, joined by\n"
    "the separator (fields a line lacks give nothing). Then --ignore-case folds the\n"
    "key, and --ignore-space leaves out the blanks at the start and end of the key\n"
    "so made. A character is one UTF-8 sequence; each byte that is not UTF-8 counts\n"
    "as one. A line whose key is empty is never listed. For example, -f 1 lists\n"
    "'1 apple' and '3 apple' as repeats, and -t , -k 2 lists 'a,x' and 'c,x'.\n"
    "\n"
    "These options change the comparison only: every occurrence is printed as it\n"
    "stands in FILE, and --count prints the group's first line.\n"
    "\n"
    "A text that does not fit in the memory budget is worked through in temporary\n"
    "files that take about its size plus 16 bytes a line; the output is the same.\n"
    "They are unlinked as soon as they are made, so none is left behind.\n"
    "\n"
    "Exit status: 0 if duplicates were found, 1 if none, 2 on wrong usage; when FILE\n"
    "is missing, unreadable, neither a regular file nor a pipe, or changed while it\n"
    "was read; when the temporary files fail, the longest lines do not fit in the\n"
    "budget, or a copy's FILE does not; when a part of the run does not fit in the\n"
    "memory left; or when the output cannot be written; then no count is printed.\n";

struct Options {
    bool countGroups = false;
    bool firstOfGroups = false;             // --repeated: a group's first line alone
    bool adjacent = false;                  // only runs of equal consecutive lines
    std::optional<RemovalRule::Kept> copy;  // the text without repeats, by this rule
    std::string copyOption;                 // the rule as it was given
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

std::string tooLargeForBudget(std::uint64_t budget) {
    return "Larger than the memory budget of " + status::memorySize(budget);
}

// Ends a run that found no repeated lines to print, with the message that says why.
int searchFailed(const SearchFailure& failure, std::string_view path, const ScratchSpace& space,
                 OutputStream& err, std::string_view copyOption = {}) {
    if (std::holds_alternative<ChangedWhileRead>(failure)) {
        return changedWhileRead(path, err);
    }
    if (const ScratchFailed* scratch = std::get_if<ScratchFailed>(&failure)) {
        err.write(std::string(kProgram) + ": temporary files in " + quotedName(space.where()) +
                  ": " + scratch->reason + "\n");
        return kTrouble;
    }
    std::string problem;
    if (const LoadFailed* load = std::get_if<LoadFailed>(&failure)) {
        problem = status::loadProblem(load->failure, load->systemReason, load->shortage);
    } else if (const ReadFailed* read = std::get_if<ReadFailed>(&failure)) {
        problem = read->reason;
    } else if (const LinesDoNotFit* lines = std::get_if<LinesDoNotFit>(&failure)) {
        problem = tooLargeForBudget(lines->budget) +
                  (lines->lineBytes && lines->leastBudget
                       ? ": a line of " + status::memorySize(*lines->lineBytes) +
                             " does not fit; give at least " +
                             status::memorySize(*lines->leastBudget) + " with -S"
                       : ": its longest lines do not fit; give more with -S");
    } else if (const TooLargeToCopy* copy = std::get_if<TooLargeToCopy>(&failure)) {
        problem = tooLargeForBudget(copy->budget) + ", which " + std::string(copyOption) + " needs";
    } else if (const ScanRefused* refused = std::get_if<ScanRefused>(&failure)) {
        problem = status::scanRefused(ScanStart{nullptr, refused->refusal, refused->shortage});
    } else if (const MemoryRanOut* memory = std::get_if<MemoryRanOut>(&failure)) {
        problem = status::notEnoughMemory(memory->shortage);
        if (memory->systemError) {
            problem += " (" + *memory->systemError + ")";
        }
    } else if (const UnexpectedFailure* unexpected = std::get_if<UnexpectedFailure>(&failure)) {
        problem = unexpected->what;
    }
    err.write(fileProblem(path, problem));
    return kTrouble;
}

// Prints the repeated lines of a text held in memory: each entry, each group's count line or
// first line, or the text without its repeats.
int listHeld(HeldRepeats& found, const Options& options, std::string_view path, Activity& activity,
             OutputStream& out, OutputStream& err) {
    activity.now = MemoryUse::WriteDuplicates;
    const LoadedText& text = found.text;
    WellFormedOutput wellFormed(out);
    OutputStream& listing = text.decodedFromUtf16() ? wellFormed : out;
    if (options.copy) {
        const CopyWithoutRepeats copy(text, found.results, {*options.copy, options.adjacent});
        copy.writeTo([&](std::string_view piece) { return out.write(piece); });
        return endListing(&text, copy.repeatedLineCount(), path, out, err);
    }
    const std::uint64_t entries = found.results.entryCount();
    if (options.countGroups) {
        writeGroupCounts(text, found.results, listing);
    } else {
        if (options.firstOfGroups) {
            keepGroupFirstLines(found.results);
        }
        writeEntries(text, found.results,
                     options.comparison.exact() ? GroupText::Shared : GroupText::PerLine, listing,
                     WorkerPool::defaultWorkerCount());
    }
    return endListing(&text, entries, path, out, err);
}

// Lists the runs of equal consecutive lines in one pass over the source, held or not.
int reportRuns(const ByteSource& source, const std::string& path, const Options& options,
               std::uint64_t budget, const ScratchSpace& space, OutputStream& out,
               OutputStream& err) {
    const EntryLineFormat counted;
    const FirstLineFormat firstLines;
    const bool wholeRuns = options.countGroups || options.firstOfGroups;
    PrintedGroups printed(out);
    const AdjacentRunsOutcome listed = listAdjacentRuns(
        source, options.recordEnd, options.comparison, runsLongestLine(budget),
        wholeRuns ? RunPrinting::WholeRun : RunPrinting::EveryLine,
        options.firstOfGroups && !options.countGroups ? static_cast<const GroupFormat&>(firstLines)
                                                      : counted,
        printed);
    const SourceLinesEnd& end = listed.end;
    if (end.inputError) {
        return searchFailed(ReadFailed{*end.inputError}, path, space, err);
    }
    if (end.utf32) {
        return searchFailed(
            LoadFailed{.failure = TextLoader::Failure::Utf32, .systemReason = {}, .shortage = {}},
            path, space, err);
    }
    if (end.changed) {
        return changedWhileRead(path, err);
    }
    if (end.lineTooLong) {
        const std::optional<std::uint64_t>& bytes = end.tooLongLineBytes;
        return searchFailed(
            LinesDoNotFit{budget, bytes,
                          bytes ? std::optional(runsBudgetForLine(*bytes)) : std::nullopt},
            path, space, err);
    }
    return endListing(nullptr, listed.entries, path, out, err);
}

int report(std::unique_ptr<ByteSource> source, const std::string& path, const Options& options,
           const MemoryProbe& memoryAvailable, Activity& activity, ScratchSpace& space,
           OutputStream& out, OutputStream& err) {
    RepeatSearchOptions search;
    search.comparison = options.comparison;
    search.recordEnd = options.recordEnd;
    search.countGroups = options.countGroups || options.firstOfGroups;
    search.forCopy = options.copy.has_value();
    // No more than the system lets the process have, however much is asked for: what does
    // not fit is worked through in scratch files rather than taken and then killed for.
    search.budget = defaultMemoryBudget(memoryAvailable);
    if (options.memory) {
        search.budget = std::min(*options.memory, memoryAvailable().value_or(*options.memory));
    }
    if (options.adjacent && !options.copy) {
        return reportRuns(*source, path, options, *search.budget, space, out, err);
    }
    const EntryLineFormat counted;
    const FirstLineFormat firstLines;
    const GroupFormat& format = options.firstOfGroups && !options.countGroups
                                    ? static_cast<const GroupFormat&>(firstLines)
                                    : counted;
    PrintedGroups printed(out);
    RepeatSearchOutcome found =
        searchRepeats(std::move(source), search, memoryAvailable, space, format, printed);
    if (const SearchFailure* failure = std::get_if<SearchFailure>(&found)) {
        return searchFailed(*failure, path, space, err, options.copyOption);
    }
    if (const SpilledRepeats* spilled = std::get_if<SpilledRepeats>(&found)) {
        return endListing(nullptr, spilled->entries, path, out, err);
    }
    return listHeld(std::get<HeldRepeats>(found), options, path, activity, out, err);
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

// A copy rule given: the first, or the same again (--unique names --without-repeats).
std::optional<std::string> takeCopyRule(Options& options, RemovalRule::Kept kept,
                                        std::string_view argument) {
    if (options.copy && *options.copy != kept) {
        return options.copyOption + " and " + std::string(argument) + " cannot be used together";
    }
    if (!options.copy) {
        options.copyOption = std::string(argument);
    }
    options.copy = kept;
    return std::nullopt;
}

int runWithArguments(std::span<const std::string_view> arguments, const FileAccess& files,
                     OutputStream& out, OutputStream& err, const MemoryProbe& memoryAvailable,
                     ScratchSpace* scratch) {
    std::optional<std::string> path;
    Options options;
    ComparisonOptions comparison;
    // The comparison options with a value, by short and long name.
    using Reader =
        std::optional<std::string> (ComparisonOptions::*)(std::string_view, std::string_view);
    const auto readCount = [&](std::size_t& index, std::string_view shortName,
                               std::string_view longName, Reader reader) {
        const std::string_view value = optionValue(arguments, index, shortName, longName);
        return (comparison.*reader)(shortName, value);
    };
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
        } else if (!optionsEnded && (argument == "--without-repeats" || argument == "--unique")) {
            if (const auto problem = takeCopyRule(options, RemovalRule::Kept::First, argument)) {
                return usageError(err, *problem);
            }
        } else if (!optionsEnded && argument == "--keep-last") {
            if (const auto problem = takeCopyRule(options, RemovalRule::Kept::Last, argument)) {
                return usageError(err, *problem);
            }
        } else if (!optionsEnded && argument == "--only-once") {
            if (const auto problem = takeCopyRule(options, RemovalRule::Kept::None, argument)) {
                return usageError(err, *problem);
            }
        } else if (!optionsEnded && argument == "--adjacent") {
            options.adjacent = true;
        } else if (!optionsEnded && (argument == "-d" || argument == "--repeated")) {
            options.firstOfGroups = true;
        } else if (!optionsEnded && argument == "--ignore-case") {
            comparison.ignoreCase();
        } else if (!optionsEnded && argument == "--ignore-space") {
            comparison.ignoreSpace();
        } else if (!optionsEnded && argument == "-0") {
            options.recordEnd = RecordEnd::Nul;
        } else if (!optionsEnded && takesValue(argument, "-f", "--skip-fields")) {
            if (const auto problem =
                    readCount(index, "-f", "--skip-fields", &ComparisonOptions::skipFields)) {
                return usageError(err, *problem);
            }
        } else if (!optionsEnded && takesValue(argument, "-s", "--skip-chars")) {
            if (const auto problem =
                    readCount(index, "-s", "--skip-chars", &ComparisonOptions::skipChars)) {
                return usageError(err, *problem);
            }
        } else if (!optionsEnded && takesValue(argument, "-w", "--check-chars")) {
            if (const auto problem =
                    readCount(index, "-w", "--check-chars", &ComparisonOptions::checkChars)) {
                return usageError(err, *problem);
            }
        } else if (!optionsEnded && takesValue(argument, "-k", "--key")) {
            const std::string_view value = optionValue(arguments, index, "-k", "--key");
            if (value.empty()) {
                return usageError(err, "-k needs a LIST of fields");
            }
            if (const auto problem = comparison.keyFields(value)) {
                return usageError(err, *problem);
            }
        } else if (!optionsEnded && takesValue(argument, "-t", "--field-separator")) {
            if (const auto problem = comparison.fieldSeparator(
                    optionValue(arguments, index, "-t", "--field-separator"))) {
                return usageError(err, *problem);
            }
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
    if (options.copy && (options.countGroups || options.firstOfGroups)) {
        return usageError(err, std::string(options.countGroups ? "--count" : "--repeated") +
                                   " and " + options.copyOption + " cannot be used together");
    }
    if (const auto problem = comparison.problem()) {
        return usageError(err, *problem);
    }
    options.comparison = comparison.comparison();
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
