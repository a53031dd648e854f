#pragma once

#include "commands/all_entries_copy.h"
#include "commands/background_scan.h"
#include "commands/copied_line_text.h"
#include "commands/entries_saving.h"
#include "commands/window_display.h"
#include "commands/window_platform.h"
#include "finder/byte_source.h"
#include "finder/comparison.h"
#include "finder/copy_without_repeats.h"
#include "finder/duplicate_scan.h"
#include "finder/loaded_text.h"
#include "finder/removal_rule.h"
#include "finder/scan_results.h"
#include "finder/text_loader.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lintwin {

// How long work runs before it returns to the event loop, and how often it reports.
struct WorkPacing {
    std::chrono::milliseconds sliceLength{8};
    std::chrono::milliseconds progressInterval{40};
    // When set, a slice of loading, saving or copying ends after this many work units instead
    // (deterministic tests). A scan runs on a thread of its own whatever the pacing.
    std::uint64_t unitsPerSlice = 0;
    // Given to each scan, to run on its thread before each of its phases.
    ScanPhaseHook beforeScanPhase{};
};

// What the main window is doing: idle, or running one of its long commands.
enum class Activity { Idle, Loading, Scanning, Saving, Copying };

// The state the main window's commands share, and the commands themselves: Open, Scan and
// Quit-or-Stop. Long commands run in slices between events, so the window stays live and a
// Stop click is seen at the next slice; a scan runs on a thread of its own, which the slices
// wait for a little at a time.
class MainWindowState {
public:
    MainWindowState(WindowDisplay& display, WindowPlatform& platform, const FileAccess& files,
                    WorkPacing pacing = {}, MemoryProbe memoryAvailable = systemMemoryAvailable);
    ~MainWindowState();

    MainWindowState(const MainWindowState&) = delete;
    MainWindowState& operator=(const MainWindowState&) = delete;

    void open();
    void scan();
    // Asks the running command to end: a scan hears at once, the others at their next slice.
    void stop();
    // Ends the program at once.
    void quit();
    // The quit button, also Esc: stops a running command, or quits when idle.
    void quitOrStop();

    // Opens `path` as the Open command does once the dialog has answered.
    void openPath(const std::string& path);
    // Opens `path` named outside the dialog (on the command line, or dropped): a name that
    // is not a regular file is not passed over quietly, but named with the reason.
    void openNamedFile(const std::string& path);

    // Save Copy Without Repeats: asks where, proposing the file's name with " (no repeats)"
    // in its folder; asks before replacing a file, the open one above all; writes the copy
    // whole or not at all, in slices that Stop can end, and the status line says how many
    // lines went and where, or why not. `rule` says which occurrences go; by default the
    // later ones.
    void saveCopyWithoutRepeats(RemovalRule rule = {});

    // Copy All Entries: puts every entry of complete results on the clipboard, with whole
    // lines read as `lines` reads them, which must stay as it is meanwhile. The text is made
    // in slices that Stop can end, its memory checked before it is taken; the clipboard keeps
    // what it held unless the text is whole, and the status line says how many went or why not.
    void copyAllEntries(const CopiedLineText& lines);

    // Save Entries As: asks where, as Save Copy Without Repeats does, and writes the text Copy
    // All Entries would copy to the file, whole or not at all, in slices that Stop can end.
    void saveEntries(const CopiedLineText& lines);

    // Reload: opens the file the last Open was given again, as it is now.
    void reload();

    // How the next scan compares lines. The choice outlasts Opens; a new one while idle, with
    // a text held, lets that text be scanned again. Ignored while a command runs.
    const Comparison& comparison() const { return m_comparison; }
    void setComparison(Comparison comparison);

    // Continues the running command; called by the event loop after requestSlice().
    void runSlice();

    Activity activity() const { return m_activity; }
    bool isBusy() const { return m_activity != Activity::Idle; }

    // The loaded text and the results of the last scan (empty while a scan runs) stay at the
    // same place for the state's life, so the lists read them directly; the display is told
    // when they change.
    const LoadedText& sourceText() const { return m_source; }
    const ScanResults& results() const { return m_results; }
    // Whether those results are all a scan finds: it ran to its end, it was not stopped.
    bool resultsComplete() const { return !isBusy() && m_resultsComplete; }
    // Whether a copy without repeats can be made: complete results over the whole file.
    bool copyWithoutRepeatsAvailable() const { return resultsComplete() && m_fileComplete; }

    // The path the last Open was given.
    const std::string& fileName() const { return m_fileName; }
    // The file whose text is held, once a load has ended with one; empty otherwise.
    std::string_view heldFileName() const {
        return m_textHeld ? std::string_view(m_loadedPath) : std::string_view();
    }
    // Set by Stop, cleared when a long command begins; may outlast the command it was for.
    bool stopRequested() const { return m_stopRequested; }

private:
    void enterBusy(Activity activity);
    // The meter at 0 of `maximum`, with progress shown from now on.
    void startMeter(std::uint64_t maximum);
    void leaveBusy(std::string_view status, bool scanEnabled);
    void continueLoading();
    void continueScanning();
    void finishLoading();
    void finishScanning(ScanResults results, std::uint64_t steps, bool interrupted);
    void failScanning(std::string_view status);
    void refuseScan(const ScanStart& refused);
    // The meter counts the scan's units of work once the scan knows them.
    void showScanTotal(std::uint64_t total);
    void failLoading(std::string_view status);
    void continueSaving();
    // `saved`: the file is in place; a save over the file shown then reads it again.
    void finishSaving(std::string_view status, bool saved = false);
    void continueSavingEntries();
    // Asks where to save, proposing `proposedPath`, and begins writing there.
    std::unique_ptr<WholeFileWriting> beginSaving(const std::string& proposedPath);
    void continueCopying();
    bool beginClipboardText();
    void finishCopying(std::string_view status);
    bool progressDue();
    SliceBudget sliceBudget() const;

    WindowDisplay& m_display;
    WindowPlatform& m_platform;
    const FileAccess& m_files;
    WorkPacing m_pacing;
    MemoryProbe m_memoryAvailable;

    Activity m_activity = Activity::Idle;
    std::string m_fileName;
    bool m_stopRequested = false;

    LoadedText m_source;
    ScanResults m_results;
    std::unique_ptr<TextLoader> m_loader;
    std::unique_ptr<BackgroundScan> m_background;
    std::unique_ptr<BackgroundScan> m_endingScan;  // ended, and perhaps still freeing its tables
    std::uint64_t m_scanLines = 0;
    // While a copy without repeats is being saved, a part of its lines at a time.
    std::unique_ptr<CopyWithoutRepeats> m_copy;
    std::unique_ptr<WholeFileWriting> m_writing;
    std::string m_savePath;
    std::size_t m_nextPart = 0;
    // A save over the file shown is read again once saved, and its status shown then.
    bool m_savingOverSource = false;
    std::string m_statusAfterReload;
    std::unique_ptr<EntriesSaving> m_entriesSaving;
    // While all entries are being copied: measured first, then written into the room.
    std::unique_ptr<AllEntriesCopy> m_entriesCopy;
    std::unique_ptr<ClipboardText> m_clipboardText;
    std::uint64_t m_meterMaximum = 1;
    bool m_scanAvailable = false;
    Comparison m_comparison;
    bool m_textHeld = false;         // a load ended with a text to scan
    bool m_resultsExact = true;      // the results compared lines byte for byte
    std::string m_loadedPath;        // the file whose text is held
    bool m_fileComplete = false;     // the last load read the whole file
    bool m_resultsComplete = false;  // the last scan ran to its end
    std::chrono::steady_clock::time_point m_lastProgress{};
};

}  // namespace lintwin
