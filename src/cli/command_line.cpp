#include "cli/command_line.h"

#include "cli/command_line_options.h"
#include "cli/comparison_options.h"
#include "cli/copy_writer.h"
#include "cli/entry_writer.h"
#include "cli/file_entries.h"
#include "cli/first_line_format.h"
#include "cli/help_text.h"
#include "cli/listing_formats.h"
#include "cli/memory_budget.h"
#include "cli/option_reader.h"
#include "cli/piece_memory.h"
#include "cli/printed_groups.h"
#include "cli/run_writer.h"
#include "cli/terminal_progress.h"
#include "cli/well_formed_output.h"
#include "commands/status_texts.h"
#include "commands/terminal_messages.h"
#include "finder/adjacent_runs.h"
#include "finder/comparison_keys.h"
#include "finder/copy_without_repeats.h"
#include "finder/duplicate_scan.h"
#include "finder/group_first_lines.h"
#include "finder/held_runs.h"
#include "finder/joined_source.h"
#include "finder/loaded_text.h"
#include "finder/memory_need.h"
#include "finder/removal_rule.h"
#include "finder/search/first_repeat.h"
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
#include <vector>

namespace lintwin {

namespace {

constexpr std::string_view kProgram = "lintwin-zaru-cli";

struct Options {
    bool countGroups = false;
    bool firstOfGroups = false;             // --repeated: a group's first line alone
    bool adjacent = false;                  // only runs of equal consecutive lines
    std::optional<RemovalRule::Kept> copy;  // the text without repeats, by this rule
    std::string copyOption;                 // the rule, by its name
    bool quiet = false;                     // only the exit status tells
    Comparison comparison;
    RecordEnd recordEnd = RecordEnd::LineBreak;
    ListingStyle style = ListingStyle::Plain;
    std::string listedFile;               // FILE as a listing names it
    std::optional<std::uint64_t> memory;  // the most to take, when given
    std::string temporaryDirectory;       // for lines that do not fit, when given
    bool summary = true;                  // the count on standard error
};

constexpr std::string_view kSynopsis = "[OPTION]... [FILE]...";
constexpr std::string_view kStandardInput = "standard input";

// What the run is doing, so that memory running out can be told by what it stopped.
struct Activity {
    // Changed by report() as it goes from phase to phase and read in the handler for
    // std::bad_alloc, after report() has been unwound; so it has to live in the caller.
    MemoryUse now = MemoryUse::LoadFile;
};

std::string fileProblem(std::string_view path, std::string_view reason) {
    std::string message(kProgram);
    message += ": ";
    if (!path.empty()) {  // a run of several files may fail in none of them
        message += path == kStandardInput ? path : quotedName(path);
        message += ": ";
    }
    message += reason;
    message += '\n';
    return message;
}

int changedWhileRead(std::string_view path, OutputStream& err) {
    err.write(std::string(kProgram) + ": " + status::changedWhileRead(quotedName(path)) + "\n");
    return kTrouble;
}

// A file of several that their reading refused, said as for a file of its own.
int fileRefused(JoinedFiles::Refusal refusal, std::string_view path, OutputStream& err) {
    switch (refusal) {
        case JoinedFiles::Refusal::Changed:
            return changedWhileRead(path, err);
        case JoinedFiles::Refusal::Utf16:
            err.write(fileProblem(path,
                                  "Starts with a UTF-16 byte order mark; a UTF-16 file is "
                                  "searched only on its own"));
            break;
        case JoinedFiles::Refusal::Utf32:
            err.write(
                fileProblem(path, "Starts with a UTF-32 byte order mark; UTF-32 is not read"));
            break;
    }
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
int listHeld(HeldRepeats& found, const Options& options, const ListingFormat& format,
             std::optional<std::uint64_t> budget, std::string_view path, Activity& activity,
             OutputStream& out, OutputStream& err) {
    activity.now = MemoryUse::WriteDuplicates;
    const LoadedText& text = found.text;
    // The pieces being written take what the budget leaves beside the text and its results.
    std::optional<PieceMemory> pieces;
    if (budget) {
        const std::uint64_t held =
            memory_need::loadedText(text.byteCount(), text.lineCount()) + text.fileBytesBesides() +
            memory_need::results(found.results.entryCount(), found.results.groupCount());
        pieces.emplace(*budget - std::min(*budget, held));
    }
    PieceMemory* const memory = pieces ? &*pieces : nullptr;
    WellFormedOutput wellFormed(out);
    OutputStream& listing = text.decodedFromUtf16() ? wellFormed : out;
    if (options.copy) {
        const CopyWithoutRepeats copy(text, found.results, {*options.copy, options.adjacent});
        writeCopy(copy, text, out, WorkerPool::defaultWorkerCount(), memory);
        return endListing(&text, copy.repeatedLineCount(), options.summary, path, out, err);
    }
    const std::uint64_t entries = found.results.entryCount();
    if (options.countGroups && format.countsGroups()) {
        writeGroupCounts(text, found.results, format, listing, WorkerPool::defaultWorkerCount(),
                         memory);
    } else {
        if (options.firstOfGroups) {
            keepGroupFirstLines(found.results);
        }
        writeEntries(text, found.results,
                     options.comparison.exact() ? GroupText::Shared : GroupText::PerLine, format,
                     listing, WorkerPool::defaultWorkerCount(), memory);
    }
    return endListing(&text, entries, options.summary, path, out, err);
}

// Lists the runs of a text held whole, a range of lines on each worker. A change to the file
// meanwhile is told as the listing line by line tells it, though a decoded text holds no bytes
// of the file.
int listHeldRuns(const LoadedText& text, const ByteSource& source, const Options& options,
                 RunPrinting printing, const ListingFormat& format, const GroupFormat& groups,
                 std::uint64_t budget, std::string_view path, const MemoryProbe& memoryAvailable,
                 Activity& activity, OutputStream& out, OutputStream& err) {
    activity.now = MemoryUse::ListDuplicates;
    const std::size_t workers = WorkerPool::defaultWorkerCount();
    const HeldRuns runs(text, options.comparison, runRangeLines(text), workers, memoryAvailable);
    activity.now = MemoryUse::WriteDuplicates;
    // The pieces being written take what the budget leaves beside the text and the ranges,
    // with a count of the lines listed for each range.
    const std::uint64_t held = memory_need::loadedText(text.byteCount(), text.lineCount()) +
                               text.fileBytesBesides() +
                               HeldRuns::memoryNeed(text.lineCount(), runs.linesPerRange()) +
                               runs.rangeCount() * sizeof(std::uint64_t);
    PieceMemory pieces(budget - std::min(budget, held));
    WellFormedOutput wellFormed(out);
    OutputStream& listing = text.decodedFromUtf16() ? wellFormed : out;
    const std::uint64_t entries = writeRuns(
        text, runs, printing, options.comparison.exact() ? GroupText::Shared : GroupText::PerLine,
        format, groups, listing, workers, &pieces);
    if (source.changedSinceOpened()) {
        return changedWhileRead(path, err);
    }
    return endListing(&text, entries, options.summary, path, out, err);
}

// Lists the runs of equal consecutive lines: of a regular file held whole in parallel, else in
// one pass over the source as it is read, in the same memory for any size.
int reportRuns(const ByteSource& source, const std::string& path, const Options& options,
               const ListingFormat& format, std::uint64_t budget,
               const MemoryProbe& memoryAvailable, Activity& activity, const ScratchSpace& space,
               OutputStream& out, OutputStream& err) {
    const FirstLineFormat firstLines(format);
    const bool counted = options.countGroups && format.countsGroups();
    const RunPrinting printing =
        counted || options.firstOfGroups ? RunPrinting::WholeRun : RunPrinting::EveryLine;
    const GroupFormat& groups =
        options.firstOfGroups && !counted ? static_cast<const GroupFormat&>(firstLines) : format;
    if (const std::optional<LoadedText> text =
            holdTextForRuns(source, options.recordEnd, options.comparison, budget,
                            WorkerPool::defaultWorkerCount(), memoryAvailable)) {
        return listHeldRuns(*text, source, options, printing, format, groups, budget, path,
                            memoryAvailable, activity, out, err);
    }
    PrintedGroups printed(out, format.header());
    const AdjacentRunsOutcome listed =
        listAdjacentRuns(source, options.recordEnd, options.comparison, runsLongestLine(budget),
                         printing, groups, printed);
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

// The file of several that a run failed in, as messages name it; none when it failed in none.
std::string failedFile(const SearchedFiles& files) {
    if (!files.joined.troubled) {
        return {};
    }
    const std::size_t file = *files.joined.troubled;
    return file == files.standardInput ? std::string(kStandardInput) : files.names[file];
}

// `several` names the files of a search of more than one; `path` is then the one that failed.
int report(std::unique_ptr<ByteSource> source, const SearchedFiles* several,
           const std::string& path, const Options& options, const MemoryProbe& memoryAvailable,
           Activity& activity, ScratchSpace& space, OutputStream& out, OutputStream& err) {
    RepeatSearchOptions search;
    search.comparison = options.comparison;
    search.recordEnd = options.recordEnd;
    // Several files print each entry's file: where their lines stand is known once they are
    // read, before any group is printed.
    ListedFiles listed{LinePlaces{}, {options.listedFile}};
    if (several != nullptr) {
        listed = ListedFiles{several->joined.places(), several->names};
    }
    const std::unique_ptr<ListingFormat> format =
        makeListingFormat(options.style, std::move(listed),
                          options.recordEnd == RecordEnd::Nul ? '\0' : '\n', options.countGroups);
    // Each group's first line alone is printed as a whole group is.
    search.countGroups = (options.countGroups && format->countsGroups()) || options.firstOfGroups;
    search.forCopy = options.copy.has_value();
    // No more than the system lets the process have, however much is asked for: what does
    // not fit is worked through in scratch files rather than taken and then killed for.
    search.budget = defaultMemoryBudget(memoryAvailable);
    if (options.memory) {
        search.budget = std::min(*options.memory, memoryAvailable().value_or(*options.memory));
    }
    // Which of several files a run failed in is known once it has been read.
    const auto named = [&] { return several == nullptr ? path : failedFile(*several); };
    const auto failed = [&](const SearchFailure& failure) {
        if (several != nullptr && several->joined.refusal) {
            return fileRefused(*several->joined.refusal, named(), err);
        }
        return searchFailed(failure, named(), space, err, options.copyOption);
    };
    if (options.adjacent && !options.copy) {
        return reportRuns(*source, path, options, *format, *search.budget, memoryAvailable,
                          activity, space, out, err);
    }
    if (options.quiet) {
        const std::variant<bool, SearchFailure> repeated =
            hasRepeatedLine(std::move(source), search, memoryAvailable, space);
        if (const SearchFailure* failure = std::get_if<SearchFailure>(&repeated)) {
            return failed(*failure);
        }
        return std::get<bool>(repeated) ? kDuplicatesFound : kNoDuplicates;
    }
    // A person watching standard error is told how far a long run has read.
    ReadProgress progress;
    std::optional<TerminalProgress> shown;
    if (err.isTerminal()) {
        progress.size = several != nullptr   ? several->size
                        : source->isStream() ? 0
                                             : source->expectedSize();
        source = std::make_unique<CountedSource>(std::move(source), options.recordEnd, progress);
        shown.emplace(progress, err);
    }
    PrintedGroups printed(out, format->header());
    ListingAfterProgress listing(printed, shown ? &*shown : nullptr);
    // Whole groups are printed as counted, or for --repeated as their first lines.
    const FirstLineFormat firstLines(*format);
    const bool counted = options.countGroups && format->countsGroups();
    const GroupFormat& groups =
        options.firstOfGroups && !counted ? static_cast<const GroupFormat&>(firstLines) : *format;
    RepeatSearchOutcome found =
        searchRepeats(std::move(source), search, memoryAvailable, space, groups, listing);
    if (shown) {
        shown->end();
    }
    if (const SearchFailure* failure = std::get_if<SearchFailure>(&found)) {
        // The printed groups are taken until the output fails.
        if (std::holds_alternative<ListingStopped>(*failure) && out.failure()) {
            return writeTrouble(*out.failure(), err);
        }
        return failed(*failure);
    }
    if (const SpilledRepeats* spilled = std::get_if<SpilledRepeats>(&found)) {
        return endListing(nullptr, spilled->entries, options.summary, named(), out, err);
    }
    return listHeld(std::get<HeldRepeats>(found), options, *format, search.budget, named(),
                    activity, out, err);
}

// Opens each of several files as one text: none is read yet. Fails naming the file.
int reportFiles(const std::vector<std::string>& paths, const FileAccess& files,
                const Options& options, const MemoryProbe& memoryAvailable, Activity& activity,
                ScratchSpace& space, OutputStream& out, OutputStream& err) {
    std::vector<std::unique_ptr<ByteSource>> sources;
    JoinedFiles joined;
    SearchedFiles several{joined, {}, 0, std::nullopt};
    bool sizesKnown = true;
    for (const std::string& path : paths) {
        const bool standardInput = path == "-";
        OpenOutcome opened = standardInput ? files.openStandardInput() : files.openStream(path);
        if (opened.failed()) {
            err.write(fileProblem(standardInput ? kStandardInput : path, opened.error));
            return kTrouble;
        }
        if (standardInput) {
            several.standardInput = sources.size();
        }
        sizesKnown = sizesKnown && !opened.source->isStream();
        several.size += sizesKnown ? opened.source->expectedSize() : 0;
        sources.push_back(std::move(opened.source));
        several.names.push_back(listedName(path));
    }
    several.size = sizesKnown ? several.size : 0;
    auto source = std::make_unique<JoinedSource>(std::move(sources), options.recordEnd, joined);
    return report(std::move(source), &several, {}, options, memoryAvailable, activity, space, out,
                  err);
}

// A copy rule given: the first, or the same again (--unique is --without-repeats).
std::optional<std::string> takeCopyRule(Options& options, RemovalRule::Kept kept,
                                        const CommandOption& option) {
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
    std::vector<std::string> paths;
    Options options;
    ComparisonOptions comparison;
    OptionReader reader(arguments, commandLineOptions());
    while (const std::optional<GivenArgument> given = reader.next()) {
        const std::string_view value = given->value;
        if (given->problem) {
            return usageError(err, *given->problem);
        } else if (given->isFile()) {
            paths.emplace_back(value);
        } else if (given->is("--help")) {
            return answer(helpText(commandLineOptions()), out, err);
        } else if (given->is("--version")) {
            return answer(versionLine(), out, err);
        } else if (given->is("--count")) {
            options.countGroups = true;
        } else if (given->is("--quiet")) {
            options.quiet = true;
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
        } else if (given->is("-0") || given->is("-z")) {
            options.recordEnd = RecordEnd::Nul;
        } else if (given->is("--format")) {
            const std::optional<ListingStyle> style = listingStyleNamed(value);
            if (!style) {
                return usageError(err, value.empty() ? "--format needs a FORMAT"
                                                     : "unknown format " + quotedName(value));
            }
            options.style = *style;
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
    if (options.quiet && options.copy) {
        return usageError(err, "--quiet and " + options.copyOption + " cannot be used together");
    }
    if (options.style != ListingStyle::Plain && options.copy) {
        return usageError(err, "--format and " + options.copyOption + " cannot be used together");
    }
    // Runs are printed as they are read, before their sizes are known.
    if (options.adjacent && !options.copy && options.style != ListingStyle::Plain) {
        return usageError(err, "--format and --adjacent cannot be used together");
    }
    // A group is one record of JSON already, which its first line alone would miscount.
    if (options.firstOfGroups && options.style == ListingStyle::Json) {
        return usageError(err, "--format json and --repeated cannot be used together");
    }
    if (options.adjacent && !options.copy && options.quiet) {
        return usageError(err, "--quiet and --adjacent cannot be used together");
    }
    if (const auto problem = comparison.problem()) {
        return usageError(err, *problem);
    }
    if (std::count(paths.begin(), paths.end(), "-") > 1) {
        return usageError(err, "standard input (-) can be given only once");
    }
    if (options.copy && paths.size() > 1) {
        return usageError(err, options.copyOption + " takes exactly one FILE");
    }
    if (options.adjacent && paths.size() > 1) {
        return usageError(err, "--adjacent takes exactly one FILE");
    }
    options.comparison = comparison.comparison();
    const std::optional<std::string> path =
        paths.empty() ? std::nullopt : std::optional<std::string>(paths.front());
    const bool standardInput = !path || *path == "-";
    // What trouble in a run of several files names, when it is in none of them: nothing.
    const std::string name = paths.size() > 1 ? std::string()
                             : standardInput  ? std::string(kStandardInput)
                                              : *path;
    options.listedFile = listedName(standardInput ? "-" : *path);
    Activity activity;
    try {
        const std::unique_ptr<ScratchSpace> folder =
            scratch == nullptr ? temporaryFiles(options.temporaryDirectory) : nullptr;
        ScratchSpace& space = scratch == nullptr ? *folder : *scratch;
        if (paths.size() > 1) {
            return reportFiles(paths, files, options, memoryAvailable, activity, space, out, err);
        }
        OpenOutcome opened = standardInput ? files.openStandardInput() : files.openStream(*path);
        if (opened.failed()) {
            err.write(fileProblem(name, opened.error));
            return kTrouble;
        }
        return report(std::move(opened.source), nullptr, name, options, memoryAvailable, activity,
                      space, out, err);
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

// With a null `scratch` the run makes its own space, in the directory given by `-T` if there is
// one.
int runCommandLine(std::span<const std::string_view> arguments, const FileAccess& files,
                   OutputStream& out, OutputStream& err, const MemoryProbe& memoryAvailable,
                   ScratchSpace* scratch) {
    const int status = runWithArguments(arguments, files, out, err, memoryAvailable, scratch);
    // A count or message that could not be written leaves the run unreported.
    return err.failure() ? kTrouble : status;
}

}  // namespace lintwin
