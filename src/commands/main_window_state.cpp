/*
 * Runs the window's commands as one activity at a time: loading, scanning, saving or copying. A
 * command calls enterBusy, sets up its worker and asks the platform for a slice; runSlice then
 * does a bounded piece of work and asks for the next, until the activity ends through leaveBusy.
 * Loading fills m_source, a scan on a thread of its own yields m_results, and saving and copying
 * read both, so neither may change while they go on. A stop is a request that the next slice acts
 * on, though a scan is also told at once.
 */
#include "commands/main_window_state.h"

#include "commands/copy_name.h"
#include "commands/status_texts.h"
#include "finder/copy_without_repeats.h"

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

namespace lintwin {

namespace {

constexpr std::string_view kQuitCaption = "Quit";
constexpr std::string_view kStopCaption = "Stop";

}  // namespace

MainWindowState::MainWindowState(WindowDisplay& display, WindowPlatform& platform,
                                 const FileAccess& files, WorkPacing pacing,
                                 MemoryProbe memoryAvailable)
    : m_display(display),
      m_platform(platform),
      m_files(files),
      m_pacing(pacing),
      m_memoryAvailable(std::move(memoryAvailable)) {}

MainWindowState::~MainWindowState() = default;

void MainWindowState::open() {
    if (isBusy()) {
        return;
    }
    std::optional<std::string> chosen;
    try {
        chosen = m_platform.chooseTextFile();
    } catch (const std::exception&) {
        return;  // a failing dialog ends the command quietly, like a cancel
    }
    if (chosen) {
        openPath(*chosen);
    }
}

void MainWindowState::openPath(const std::string& path) {
    if (isBusy()) {
        return;
    }
    m_fileName = path;
    if (path.empty() || !m_files.isOrdinaryFile(path)) {
        return;
    }

    m_endingScan.reset();  // the memory it freed counts for this text
    // The old text and its results go before the new file is read, so the two texts are not held
    // at once. A load that fails therefore leaves the lists empty.
    m_results = ScanResults{};
    m_source = LoadedText{};
    m_scanAvailable = false;
    m_textHeld = false;
    // This stays set when the load fails, so reload() can try the same file again.
    m_loadedPath = path;
    m_fileComplete = false;
    m_resultsComplete = false;
    m_display.resultsReset();
    m_display.sourceLinesReset();

    // The window turns busy before the file is opened, because failLoading ends the activity
    // through leaveBusy.
    enterBusy(Activity::Loading);

    OpenOutcome opened = m_files.open(path);
    if (opened.failed()) {
        failLoading(status::cannotRead(m_fileName, opened.error));
        return;
    }
    // A file is refused at once when the scan's tables would not fit beside it.
    m_loader = std::make_unique<TextLoader>(std::move(opened.source), m_source, m_memoryAvailable,
                                            RecordEnd::LineBreak, memory_need::kScanBytesPerLine);
    // An empty file has 0 expected bytes; the 1 keeps the meter's range from being empty.
    startMeter(std::max<std::uint64_t>(m_loader->expectedBytes(), 1));
    m_platform.requestSlice();
}

void MainWindowState::openNamedFile(const std::string& path) {
    if (isBusy()) {
        return;
    }
    if (!m_files.isOrdinaryFile(path)) {
        // The file is opened here just to learn why it cannot be read. A path that opens without
        // being an ordinary file goes on to openPath, which turns it away without a message.
        const OpenOutcome opened = m_files.open(path);
        if (opened.failed()) {
            // The lists keep what they hold; the status line says why nothing else came.
            m_display.setStatusText(status::cannotRead(path, opened.error));
            return;
        }
    }
    openPath(path);
}

void MainWindowState::scan() {
    if (isBusy() || !m_scanAvailable) {
        return;
    }
    // The scan of this text counts as used up from here. It is offered again if the scan is
    // refused or fails, if the comparison changes, or if a text is loaded.
    m_scanAvailable = false;
    m_resultsComplete = false;
    // This is fixed for the results of this scan: the comparison may change once the scan has
    // ended, while saving and copying still need to know how these entries were found.
    m_resultsExact = m_comparison.exact();
    enterBusy(Activity::Scanning);

    m_display.setStatusText(status::processing(0, m_source.lineCount()));
    m_scanLines = m_source.lineCount();
    // The scan's total comes later from its thread, through showScanTotal; until then the meter
    // goes from 0 to 1.
    startMeter(1);
    m_endingScan.reset();  // the memory it freed counts for this scan
    // The window is busy by now, so both exceptions have to end in failScanning, which ends the
    // activity and lets the person try again.
    try {
        m_background = std::make_unique<BackgroundScan>(
            m_source, m_comparison, WorkerPool::defaultWorkerCount(), m_memoryAvailable,
            m_pacing.beforeScanPhase);
    } catch (const std::system_error&) {
        failScanning(status::kNoMemoryForScan);  // no thread could be had for the scan
        return;
    } catch (const std::bad_alloc&) {
        failScanning(status::kNoMemoryForScan);
        return;
    }
    m_platform.requestSlice();
}

void MainWindowState::setComparison(Comparison comparison) {
    // An equal comparison would find the same entries, so it does not bring the Scan button back.
    if (isBusy() || comparison == m_comparison) {
        return;
    }
    m_comparison = std::move(comparison);
    // Scan is offered again only when a text is held and its scan was used up; openPath clears
    // m_textHeld until a load succeeds.
    if (m_textHeld && !m_scanAvailable) {
        m_scanAvailable = true;
        m_display.setButtonEnabled(Button::Scan, true);
    }
}

// A refused scan counts as not run, so the same text can be scanned again at once.
void MainWindowState::refuseScan(const ScanStart& refused) {
    m_scanAvailable = true;
    leaveBusy(status::scanRefused(refused), true);
}

void MainWindowState::showScanTotal(std::uint64_t total) {
    // A total of 0 leaves the range as it is, and so does a total already shown.
    if (total != 0 && total != m_meterMaximum) {
        m_meterMaximum = total;
        m_display.setMeterRange(0, m_meterMaximum);
    }
}

void MainWindowState::stop() {
    if (isBusy()) {
        // The slices of loading, saving and copying look at this flag before they do any work, so
        // a piece already under way is finished first.
        m_stopRequested = true;
    }
    if (m_background != nullptr) {
        m_background->stop();  // the scan's thread need not wait for the next slice to hear
    }
}

void MainWindowState::quit() {
    m_platform.endProgram();
}

void MainWindowState::quitOrStop() {
    if (isBusy()) {
        stop();
    } else {
        quit();
    }
}

// Each handler asks for the next slice only while its activity goes on, so the chain of slices
// ends by itself.
void MainWindowState::runSlice() {
    // A slice asked for before the command ended finds nothing to do.
    switch (m_activity) {
        case Activity::Loading:
            continueLoading();
            break;
        case Activity::Scanning:
            continueScanning();
            break;
        case Activity::Saving:
            continueSaving();
            break;
        case Activity::Copying:
            continueCopying();
            break;
        case Activity::Idle:
            break;
    }
}

void MainWindowState::continueLoading() {
    if (m_stopRequested) {
        // The lines read so far are kept: the loader then reports Stopped, and finishLoading shows
        // an incomplete file that can still be scanned.
        m_loader->stop();
        finishLoading();
        return;
    }
    SliceBudget budget = sliceBudget();
    // False means that the loader has ended, well or badly; finishLoading finds out which.
    if (!m_loader->step(budget)) {
        finishLoading();
        return;
    }
    if (progressDue()) {
        // A file may give more bytes than were expected. With 100 expected and 120 read, the meter
        // stays at 100.
        m_display.setMeterValue(std::min(m_loader->bytesRead(), m_meterMaximum));
        m_display.sourceLinesAdded(m_source.lineCount());
    }
    m_platform.requestSlice();
}

void MainWindowState::finishLoading() {
    // The loader is taken out of the member first, because failLoading empties m_loader while the
    // failure's details still live in the loader.
    const std::unique_ptr<TextLoader> loader = std::move(m_loader);
    switch (loader->failure()) {
        case TextLoader::Failure::None:
            break;
        case TextLoader::Failure::Changed:
            failLoading(status::changedWhileRead(m_fileName));
            return;
        case TextLoader::Failure::NoMemory:
            failLoading(loader->shortage()
                            ? status::tooLargeForWindow(m_fileName, *loader->shortage())
                            : status::loadProblem(*loader));
            return;
        case TextLoader::Failure::Unreadable:
            failLoading(status::cannotRead(m_fileName, loader->systemReason()));
            return;
        case TextLoader::Failure::Utf32:
            failLoading(status::cannotRead(m_fileName, status::loadProblem(*loader)));
            return;
    }
    m_display.sourceLinesAdded(m_source.lineCount());
    m_scanAvailable = true;
    m_textHeld = true;
    m_fileComplete = loader->state() == TextLoader::State::Loaded;
    // finishSaving leaves a text here when the file just saved is the one shown. It takes the
    // place of the usual status after a full load and is used up either way, so a later load does
    // not repeat it.
    const std::string saved = std::exchange(m_statusAfterReload, {});
    leaveBusy(loader->state() == TextLoader::State::Stopped ? status::kFileLoadedIncomplete
              : saved.empty()                               ? status::kFileLoaded
                                                            : std::string_view(saved),
              true);
}

void MainWindowState::failLoading(std::string_view status) {
    m_loader.reset();
    m_statusAfterReload.clear();
    // Lines read before the failure are dropped, so part of a file is not left looking like a
    // loaded text.
    m_source = LoadedText{};
    m_display.sourceLinesReset();
    // Opening can fail before startMeter has run for this file, so the range is set here and
    // leaveBusy then fills it.
    m_meterMaximum = 1;
    m_display.setMeterRange(0, m_meterMaximum);
    leaveBusy(status, false);
}

void MainWindowState::continueScanning() {
    // The slice waits for the scan's thread instead of working, so the event loop is back
    // within a slice's length and learns of the end as soon as it comes.
    if (!m_background->waitFor(m_pacing.sliceLength)) {
        if (progressDue()) {
            // The range is brought up to date before the value, because workDone() counts towards
            // this total.
            showScanTotal(m_background->workTotal());
            m_display.setStatusText(status::processing(m_background->stepsDone(), m_scanLines));
            m_display.setMeterValue(m_background->workDone());
        }
        m_platform.requestSlice();
        return;
    }
    // The outcome is taken while m_background still holds the scan; the next line moves it to
    // m_endingScan, where it stays until the next open or scan.
    BackgroundScan::Outcome outcome = m_background->takeOutcome();
    // Its thread may still be freeing the scan's tables: let go of it once it has.
    m_endingScan = std::move(m_background);
    // Refusals and failures are sorted out first. What remains is a scan with results to show,
    // whether it ran to its end or was stopped.
    if (outcome.refused) {
        refuseScan(*outcome.refused);
    } else if (outcome.failed) {
        failScanning(status::kNoMemoryForScan);
    } else if (outcome.shortage) {
        failScanning(status::notEnoughMemory(*outcome.shortage));
    } else {
        finishScanning(std::move(outcome.results), outcome.steps, outcome.stopped);
    }
}

void MainWindowState::failScanning(std::string_view status) {
    m_background.reset();
    m_scanAvailable = true;
    leaveBusy(status, true);
}

void MainWindowState::finishScanning(ScanResults results, std::uint64_t steps, bool interrupted) {
    if (!interrupted) {
        m_display.setStatusText(status::processing(steps, m_scanLines));
    }
    // The scan hands over its results whole, once it has ended.
    m_results = std::move(results);
    // The entries of a stopped scan are shown as well, and this flag marks them as partial.
    m_resultsComplete = !interrupted;
    if (m_results.entryCount() > 0) {
        m_display.resultsAdded(m_results.entryCount());
    }
    leaveBusy(status::scanEnding(m_results.entryCount(), interrupted), false);
}

void MainWindowState::saveCopyWithoutRepeats(RemovalRule rule) {
    if (!copyWithoutRepeatsAvailable()) {
        return;
    }
    // The questions to the person come before enterBusy, so a cancel returns with nothing to undo.
    m_writing = beginSaving(copyWithoutRepeatsPath(m_loadedPath));
    if (m_writing == nullptr) {
        return;
    }
    m_copy = std::make_unique<CopyWithoutRepeats>(m_source, m_results, rule);
    m_nextPart = 0;
    enterBusy(Activity::Saving);
    m_display.setStatusText(status::kSaving);
    startMeter(m_copy->partCount());
    m_platform.requestSlice();
}

// Null means that no saving starts. A cancelled choice or a declined replacement ends quietly,
// while a file that cannot be begun puts its reason in the status line.
std::unique_ptr<WholeFileWriting> MainWindowState::beginSaving(const std::string& proposedPath) {
    const std::optional<std::string> target = m_platform.chooseSaveFile(proposedPath);
    if (!target || target->empty()) {
        return nullptr;
    }
    // Asked before the file is replaced: afterwards the path names another file.
    const bool overSource = m_platform.sameFile(*target, m_loadedPath);
    if (m_files.isOrdinaryFile(*target) && !m_platform.confirmReplace(*target, overSource)) {
        return nullptr;
    }
    WholeFileStart started = m_platform.beginWholeFile(*target);
    if (started.writing == nullptr) {
        m_display.setStatusText(status::cannotSave(*target, started.error));
        return nullptr;
    }
    // Both are set only once the writing has begun. finishSaving needs m_savingOverSource to
    // decide whether the lists must be loaded again.
    m_savePath = *target;
    m_savingOverSource = overSource;
    return std::move(started.writing);
}

void MainWindowState::continueSaving() {
    // Both kinds of saving share Activity::Saving, and a set m_entriesSaving tells that the
    // entries are being saved.
    if (m_entriesSaving != nullptr) {
        continueSavingEntries();
        return;
    }
    if (m_stopRequested) {
        finishSaving(status::kSaveStopped);  // dropping the writing leaves the target as it was
        return;
    }
    SliceBudget budget = sliceBudget();
    const CopyWithoutRepeats::Writer write = [this](std::string_view bytes) {
        return m_writing->write(bytes);
    };
    // A slice writes at least one part, even with a tiny budget. If the budget runs out on the
    // last of 5 parts, m_nextPart is 5 and the same slice goes on to the commit.
    while (m_nextPart < m_copy->partCount()) {
        if (!m_copy->writePart(m_nextPart++, write)) {
            finishSaving(status::cannotSave(m_savePath, m_writing->error()));
            return;
        }
        if (budget.spend()) {
            break;
        }
    }
    if (m_nextPart < m_copy->partCount()) {
        if (progressDue()) {
            m_display.setMeterValue(m_nextPart);
        }
        m_platform.requestSlice();
        return;
    }
    // The target gets its new content here and not before, which is why a stop or a failed write
    // leaves the old file in place.
    const std::optional<std::string> failure = m_writing->commit();
    if (failure) {
        finishSaving(status::cannotSave(m_savePath, *failure));
        return;
    }
    finishSaving(status::copySaved(m_copy->removedLineCount(), m_savePath), true);
}

void MainWindowState::finishSaving(std::string_view status, bool saved) {
    const std::string shown(status);  // it may be the saving's own, which goes now
    m_writing.reset();
    m_copy.reset();
    m_entriesSaving.reset();
    // This has to come before reload(), which does nothing while the window is busy. The text is
    // then kept for finishLoading, since the load's own status would otherwise replace the news of
    // the saving.
    leaveBusy(shown, false);
    if (saved && m_savingOverSource) {
        // The lists show what the file now holds, not the text it was made from.
        m_statusAfterReload = shown;
        reload();
    }
}

// Later slices still read through `lines`, so it has to outlive the saving.
void MainWindowState::saveEntries(const CopiedLineText& lines) {
    if (!resultsComplete() || m_results.entryCount() == 0) {
        return;
    }
    std::unique_ptr<WholeFileWriting> writing = beginSaving(entriesPath(m_loadedPath));
    if (writing == nullptr) {
        return;
    }
    m_entriesSaving =
        std::make_unique<EntriesSaving>(m_source, m_results, lines, m_resultsExact,
                                        std::move(writing), m_savePath, m_memoryAvailable);
    enterBusy(Activity::Saving);
    m_display.setStatusText(status::kSaving);
    // The entries count three times, for measuring, making the text and writing it out: 10 entries
    // give a range of 30.
    startMeter(m_entriesSaving->workTotal());
    m_platform.requestSlice();
}

void MainWindowState::continueSavingEntries() {
    if (m_stopRequested) {
        finishSaving(status::kEntriesNotSaved);  // dropping the writing leaves the target be
        return;
    }
    SliceBudget budget = sliceBudget();
    switch (m_entriesSaving->step(budget)) {
        case EntriesSaving::Step::Going:
            if (progressDue()) {
                m_display.setMeterValue(m_entriesSaving->workDone());
            }
            m_platform.requestSlice();
            return;
        case EntriesSaving::Step::Failed:
            finishSaving(m_entriesSaving->problem());
            return;
        case EntriesSaving::Step::Done:
            finishSaving(status::entriesSaved(m_entriesSaving->entryCount(), m_savePath), true);
            return;
    }
}

void MainWindowState::reload() {
    if (isBusy() || m_loadedPath.empty()) {
        return;
    }
    // A copy is passed on because openPath assigns to m_loadedPath, and a reference to the member
    // would be the very string being assigned.
    const std::string path = m_loadedPath;
    openNamedFile(path);
}

void MainWindowState::copyAllEntries(const CopiedLineText& lines) {
    if (!resultsComplete() || m_results.entryCount() == 0) {
        return;
    }
    m_entriesCopy = std::make_unique<AllEntriesCopy>(m_source, m_results, lines, m_resultsExact);
    enterBusy(Activity::Copying);
    m_display.setStatusText(status::kCopyingEntries);
    // An entry counts once when it is measured and once when it is written, so 10 entries give a
    // range of 20. As in saveEntries, `lines` has to last until the copying ends.
    startMeter(2 * m_entriesCopy->entryCount());
    m_platform.requestSlice();
}

void MainWindowState::continueCopying() {
    if (m_stopRequested) {
        finishCopying(status::kEntriesNotCopied);  // dropping the room leaves the clipboard be
        return;
    }
    SliceBudget budget = sliceBudget();
    try {
        // No clipboard room yet means that measuring still goes on, since the room's size is known
        // only after it. What is left of the budget then goes into writing in the same slice.
        if (m_clipboardText == nullptr) {
            if (m_entriesCopy->measure(budget)) {
                if (progressDue()) {
                    m_display.setMeterValue(m_entriesCopy->workDone());
                }
                m_platform.requestSlice();
                return;
            }
            // On false the copying has already been ended and m_entriesCopy freed, so nothing
            // after this may touch it.
            if (!beginClipboardText()) {
                return;
            }
        }
        if (m_entriesCopy->write(budget, m_clipboardText->bytes())) {
            if (progressDue()) {
                m_display.setMeterValue(m_entriesCopy->workDone());
            }
            m_platform.requestSlice();
            return;
        }
    } catch (const std::bad_alloc&) {
        // Converting a line of another encoding found no memory.
        finishCopying(status::notEnoughMemory(MemoryShortage{MemoryUse::CopyEntries}));
        return;
    }
    // The clipboard gets the text whole, after the last entry is written; until then a stop or a
    // failure just drops the room.
    m_clipboardText->put();
    finishCopying(status::entriesCopied(m_entriesCopy->entryCount()));
}

// Makes room for the measured text, or ends the copying and returns false. The check beforehand
// can tell how much is lacking; if it passes and the platform still gives no room, the message has
// no figures.
bool MainWindowState::beginClipboardText() {
    if (const std::optional<MemoryShortage> shortage =
            findShortage(MemoryUse::CopyEntries, m_entriesCopy->memoryNeed(), m_memoryAvailable)) {
        finishCopying(status::notEnoughMemory(*shortage));
        return false;
    }
    m_clipboardText = m_platform.beginClipboardText(m_entriesCopy->textBytes());
    if (m_clipboardText == nullptr) {
        finishCopying(status::notEnoughMemory(MemoryShortage{MemoryUse::CopyEntries}));
        return false;
    }
    return true;
}

void MainWindowState::finishCopying(std::string_view status) {
    m_clipboardText.reset();
    m_entriesCopy.reset();
    leaveBusy(status, false);
}

void MainWindowState::startMeter(std::uint64_t maximum) {
    m_meterMaximum = maximum;
    m_display.setMeterRange(0, m_meterMaximum);
    m_display.setMeterValue(0);
    // Counting the interval from here delays the first progress by one interval, so short work
    // ends without any.
    m_lastProgress = std::chrono::steady_clock::now();
}

void MainWindowState::enterBusy(Activity activity) {
    m_display.setButtonEnabled(Button::Open, false);
    m_display.setButtonEnabled(Button::Scan, false);
    m_display.setBusyPointer(true);
    // The other activities set their own status text after this call.
    if (activity == Activity::Loading) {
        m_display.setStatusText(status::kLoading);
    }
    m_activity = activity;
    // A stop asked for in an earlier activity must not end this one.
    m_stopRequested = false;
    m_display.setQuitCaption(kStopCaption);
}

void MainWindowState::leaveBusy(std::string_view status, bool scanEnabled) {
    m_activity = Activity::Idle;
    m_display.setButtonEnabled(Button::Open, true);
    if (scanEnabled) {
        m_display.setButtonEnabled(Button::Scan, true);
    }
    m_display.setStatusText(status);
    // The meter is shown full however the activity ended, also after a stop or a failure.
    m_display.setMeterValue(m_meterMaximum);
    m_display.setBusyPointer(false);
    m_display.setQuitCaption(kQuitCaption);
}

// A true answer starts the next interval, so this is asked only where progress is shown right
// after; asking elsewhere would swallow an update.
bool MainWindowState::progressDue() {
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastProgress < m_pacing.progressInterval) {
        return false;
    }
    m_lastProgress = now;
    return true;
}

// A unit count above 0 makes slices that do not depend on the clock; otherwise the slice length in
// time is the limit.
SliceBudget MainWindowState::sliceBudget() const {
    return m_pacing.unitsPerSlice > 0 ? SliceBudget::forUnits(m_pacing.unitsPerSlice)
                                      : SliceBudget::forDuration(m_pacing.sliceLength);
}

}  // namespace lintwin
