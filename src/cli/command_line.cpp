#include "cli/command_line.h"

#include "cli/command_line_options.h"
#include "cli/comparison_options.h"
#include "cli/entry_line_format.h"
#include "cli/entry_lines.h"
#include "cli/entry_writer.h"
#include "cli/first_line_format.h"
#include "cli/help_text.h"
#include "cli/memory_budget.h"
#include "cli/option_reader.h"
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

struct Options {
    bool countGroups = false;
    bool firstOfGroups = false;             // --repeated: a group's first line alone
    bool adjacent = false;                  // only runs of equal consecutive lines
    std::optional<RemovalRule::Kept> copy;  // the text without repeats, by this rule
    std::string copyOption;                 // the rule, by its name
    Comparison comparison;
    RecordEnd recordEnd = RecordEnd::LineBreak;
    std::optional<std::uint64_t> memory;  // the most to take, when given
    std::string temporaryDirectory;       // for lines that do not fit, when given
    bool summary = true;                  // the count on standard error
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

// Ends a run once its entries are written: with the count when asked for, unless the text it
// read in place changed meanwhile or the output failed. A file cut short also fails the writes of
// bytes taken straight from it: the cut is the news.
int endListing(const LoadedText* heldText, std::uint64_t entries, bool summary,
               std::string_view path, OutputStream& out, OutputStream& err) {
    if (heldText != nullptr && !heldText->intact()) {
        return changedWhileRead(path, err);
    }
    if (out.failure()) {
        return writeTrouble(*out.failure(), err);
    }
    if (summary) {
        err.write(status::scanEnding(entries, false) + "\n");
    }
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
        return endListing(&text, copy.repeatedLineCount(), options.summary, path, out, err);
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
    return endListing(&text, entries, options.summary, path, out, err);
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
    return endListing(nullptr, listed.entries, options.summary, path, out, err);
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
        return endListing(nullptr, spilled->entries, options.summary, path, out, err);
    }
    return listHeld(std::get<HeldRepeats>(found), options, path, activity, out, err);
}

// A copy rule given: the first, or the same again (--unique is --without-repeats).
std::optional<std::string> takeCopyRule(Options& options, RemovalRule::Kept kept,
                                        const OptionSpec& option) {
    const std::string name = option.canonicalName();
    if (options.copy && *options.copy != kept) {
        return options.copyOption + " and " + name + " cannot be used together";
    }
    if (!options.copy) {
        options.copyOption = name;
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
    OptionReader reader(arguments, commandLineOptions());
    while (const std::optional<GivenArgument> given = reader.next()) {
        const std::string_view value = given->value;
        if (given->problem) {
            return usageError(err, *given->problem);
        } else if (given->isFile()) {
            if (path) {
                return usageError(err, "only one FILE can be given");
            }
            path = std::string(value);
        } else if (given->is("--help")) {
            return answer(helpText(commandLineOptions()), out, err);
        } else if (given->is("--version")) {
            return answer(versionLine(), out, err);
        } else if (given->is("--count")) {
            options.countGroups = true;
        } else if (given->is("--without-repeats") || given->is("--unique")) {
            if (const auto problem =
                    takeCopyRule(options, RemovalRule::Kept::First, *given->option)) {
                return usageError(err, *problem);
            }
        } else if (given->is("--keep-last")) {
            if (const auto problem =
                    takeCopyRule(options, RemovalRule::Kept::Last, *given->option)) {
                return usageError(err, *problem);
            }
        } else if (given->is("--only-once")) {
            if (const auto problem =
                    takeCopyRule(options, RemovalRule::Kept::None, *given->option)) {
                return usageError(err, *problem);
            }
        } else if (given->is("--adjacent")) {
            options.adjacent = true;
        } else if (given->is("--repeated")) {
            options.firstOfGroups = true;
        } else if (given->is("--ignore-case")) {
            comparison.ignoreCase();
        } else if (given->is("--ignore-space")) {
            comparison.ignoreSpace();
        } else if (given->is("-0")) {
            options.recordEnd = RecordEnd::Nul;
        } else if (given->is("--no-summary")) {
            options.summary = false;
        } else if (given->is("--skip-fields")) {
            if (const auto problem = comparison.skipFields("-f", value)) {
                return usageError(err, *problem);
            }
        } else if (given->is("--skip-chars")) {
            if (const auto problem = comparison.skipChars("-s", value)) {
                return usageError(err, *problem);
            }
        } else if (given->is("--check-chars")) {
            if (const auto problem = comparison.checkChars("-w", value)) {
                return usageError(err, *problem);
            }
        } else if (given->is("--key")) {
            if (value.empty()) {
                return usageError(err, "-k needs a LIST of fields");
            }
            if (const auto problem = comparison.keyFields(value)) {
                return usageError(err, *problem);
            }
        } else if (given->is("--field-separator")) {
            if (const auto problem = comparison.fieldSeparator(value)) {
                return usageError(err, *problem);
            }
        } else if (given->is("--memory")) {
            if (value.empty()) {
                return usageError(err, "-S needs a SIZE");
            }
            options.memory = parseMemorySize(value);
            if (!options.memory) {
                return usageError(err, "invalid memory size " + quotedName(value));
            }
        } else if (given->is("--temporary-directory")) {
            if (value.empty()) {
                return usageError(err, "-T needs a directory");
            }
            options.temporaryDirectory = std::string(value);
        } else {
            // A row of the option table that no branch takes is no option yet.
            return usageError(err, "unknown option " + given->option->canonicalName());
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
