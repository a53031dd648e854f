#include "qt_window_platform.h"

#include <utility>

namespace lintwin {

QtWindowPlatform::QtWindowPlatform(TextFileChooser& chooser, QWidget* dialogParent,
                                   std::function<void()> endProgram)
    : m_chooser(chooser), m_dialogParent(dialogParent), m_endProgram(std::move(endProgram)) {}

std::optional<std::string> QtWindowPlatform::chooseTextFile() {
    return m_chooser.chooseTextFile(m_dialogParent);
}

void QtWindowPlatform::requestSlice() {
    m_scheduler.requestSlice();
}

void QtWindowPlatform::endProgram() {
    if (m_endProgram) {
        m_endProgram();
    }
}

void QtWindowPlatform::setSliceHandler(std::function<void()> handler) {
    m_scheduler.setSliceHandler(std::move(handler));
}

}  // namespace lintwin
