#pragma once

#include "byte_source.h"
#include "duplicate_scan.h"
#include "loaded_text.h"
#include "scan_results.h"
#include "text_loader.h"
#include "window_display.h"
#include "window_platform.h"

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
    // When set, a slice ends after this many work units instead (deterministic tests).
    std::uint64_t unitsPerSlice = 0;
};

// The state the main window's commands share, and the commands themselves: Open, Scan and
// Quit-or-Stop. Long commands run in slices between events, so the window stays live and a
// Stop click is seen at the next slice.
class MainWindowState {
public:
    MainWindowState(WindowDisplay& display, WindowPlatform& platform, const FileAccess& files,
                    WorkPacing pacing = {});
    ~MainWindowState();

    MainWindowState(const MainWindowState&) = delete;
    MainWindowState& operator=(const MainWindowState&) = delete;

    void open();        // cmdOpen
    void scan();        // cmdStart
    void quitOrStop();  // cmdQuit, also Esc

    // Opens `path` as the Open command does once the dialog has answered.
    void openPath(const std::string& path);

    // Continues the running command; called by the event loop after requestSlice().
    void runSlice();

    bool isBusy() const { return m_loader != nullptr || m_scan != nullptr; }

    const LoadedText& sourceText() const { return m_source; }
    // The results of the last scan; empty while a scan runs.
    const ScanResults& results() const { return m_results; }
    std::string resultEntry(std::size_t row) const;

    // List2 click: the source line (0-based) that result `row` stands for.
    std::optional<std::size_t> sourceLineOfResult(std::size_t row) const;
    // mnuCopy: the text of source line `selected`, the line selected in lstShow.
    std::optional<std::string_view> lineToCopy(std::optional<std::size_t> selected) const;

    const std::string& strFileName() const { return m_strFileName; }
    bool blnStop() const { return m_blnStop; }

private:
    void enterBusy();
    void leaveBusy(std::string_view status, bool scanEnabled);
    void continueLoading();
    void continueScanning();
    void finishLoading();
    void finishScanning(bool interrupted);
    void failLoading(std::string_view reason);
    bool progressDue();
    SliceBudget sliceBudget() const;

    WindowDisplay& m_display;
    WindowPlatform& m_platform;
    const FileAccess& m_files;
    WorkPacing m_pacing;

    std::string m_strFileName;
    bool m_blnStop = false;

    LoadedText m_source;
    ScanResults m_results;
    std::unique_ptr<TextLoader> m_loader;
    std::unique_ptr<DuplicateScan> m_scan;
    std::uint64_t m_meterMaximum = 1;
    bool m_scanAvailable = false;
    std::chrono::steady_clock::time_point m_lastProgress{};
};

}  // namespace lintwin
