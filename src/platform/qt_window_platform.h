#pragma once

#include "slice_scheduler.h"
#include "text_file_chooser.h"
#include "window_platform.h"

#include <functional>

class QWidget;

namespace lintwin {

// The window system as the main window's commands see it, on Qt.
class QtWindowPlatform final : public WindowPlatform {
public:
    // `dialogParent` owns the file dialog; `endProgram` ends the process (tests record it).
    QtWindowPlatform(TextFileChooser& chooser, QWidget* dialogParent,
                     std::function<void()> endProgram);

    std::optional<std::string> chooseTextFile() override;
    void requestSlice() override;
    void endProgram() override;

    void setSliceHandler(std::function<void()> handler);

private:
    TextFileChooser& m_chooser;
    QWidget* m_dialogParent;
    std::function<void()> m_endProgram;
    SliceScheduler m_scheduler;
};

}  // namespace lintwin
