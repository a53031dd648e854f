#include "ui/widget_display.h"

#include "ui/growing_list_model.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QString>

namespace lintwin {

namespace {

QString fromProgramText(std::string_view text) {
    // Status texts may quote a path, which is in the file system's 8-bit encoding.
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QAbstractButton* WidgetDisplay::button(Button which) const {
    return which == Button::Open ? m_widgets.open : m_widgets.scan;
}

void WidgetDisplay::setButtonEnabled(Button which, bool enabled) {
    QAbstractButton* target = button(which);
    // The window's focus widget, not hasFocus(): the window may not be active yet.
    if (!enabled && m_widgets.window->focusWidget() == target) {
        m_focusDisplaced = true;
    }
    target->setEnabled(enabled);
    if (enabled && which == Button::Open && m_focusDisplaced) {
        // Disabling moved the focus on to About or Quit, where Enter would press that
        // button once the command is over; give Enter back to Open unless the user has
        // since put the focus elsewhere.
        m_focusDisplaced = false;
        const QWidget* focus = m_widgets.window->focusWidget();
        if (focus == nullptr || qobject_cast<const QAbstractButton*>(focus) != nullptr) {
            target->setFocus(Qt::OtherFocusReason);
        }
    }
}

void WidgetDisplay::setQuitCaption(std::string_view caption) {
    m_widgets.quit->setText(fromProgramText(caption));
}

void WidgetDisplay::setBusyPointer(bool busy) {
    if (busy) {
        m_widgets.window->setCursor(Qt::BusyCursor);
    } else {
        m_widgets.window->unsetCursor();
    }
}

void WidgetDisplay::setStatusText(std::string_view text) {
    m_widgets.status->setText(fromProgramText(text));
}

void WidgetDisplay::setMeterRange(std::uint64_t minimum, std::uint64_t maximum) {
    m_meterScale.setRange(minimum, maximum);
    m_widgets.meter->setRange(0, m_meterScale.barMaximum());
}

void WidgetDisplay::setMeterValue(std::uint64_t value) {
    m_widgets.meter->setValue(m_meterScale.barValue(value));
}

void WidgetDisplay::sourceLinesReset() {
    m_widgets.sourceLines->clear();
}

void WidgetDisplay::sourceLinesAdded(std::size_t lineCount) {
    m_widgets.sourceLines->growTo(lineCount);
}

void WidgetDisplay::resultsReset() {
    m_widgets.results->clear();
}

void WidgetDisplay::resultsAdded(std::size_t entryCount) {
    m_widgets.results->growTo(entryCount);
}

}  // namespace lintwin
