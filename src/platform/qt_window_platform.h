#pragma once

#include "commands/window_platform.h"
#include "platform/save_file_chooser.h"
#include "platform/slice_scheduler.h"
#include "platform/text_file_chooser.h"

#include <functional>

class QWidget;

namespace lintwin {

// The window system as the main window's commands see it, on Qt.
class QtWindowPlatform final : public WindowPlatform {
public:
    // `dialogParent` owns the file dialogs; `endProgram` ends the process (tests record it).
    QtWindowPlatform(TextFileChooser& chooser, SaveFileChooser& saveChooser, QWidget* dialogParent,
                     std::function<void()> endProgram);

    std::optional<std::string> chooseTextFile() override;
    std::optional<std::string> chooseSaveFile(const std::string& proposedPath) override;
    bool confirmReplace(const std::string& path, bool isOpenFile) override;
    bool sameFile(const std::string& first, const std::string& second) override;
    WholeFileStart beginWholeFile(const std::string& path) override;
    std::unique_ptr<ClipboardText> beginClipboardText(std::uint64_t size) override;
    void requestSlice() override;
    void endProgram() override;

    void setSliceHandler(std::function<void()> handler);

private:
    TextFileChooser& m_chooser;
    SaveFileChooser& m_saveChooser;
    QWidget* m_dialogParent;
    std::function<void()> m_endProgram;
    SliceScheduler m_scheduler;
};

}  // namespace lintwin
