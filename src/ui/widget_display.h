#pragma once

#include "commands/window_display.h"
#include "ui/meter_scale.h"

class QAbstractButton;
class QLabel;
class QProgressBar;
class QWidget;

namespace lintwin {

class GrowingListModel;

// The main window's widgets that the commands drive.
struct DisplayWidgets {
    QWidget* window = nullptr;
    QAbstractButton* open = nullptr;
    QAbstractButton* scan = nullptr;
    QAbstractButton* quit = nullptr;
    QLabel* status = nullptr;  // the text of the status line
    QProgressBar* meter = nullptr;
    GrowingListModel* sourceLines = nullptr;  // the source list
    GrowingListModel* results = nullptr;      // the results list
};

// Shows what the commands report on the main window's widgets.
class WidgetDisplay final : public WindowDisplay {
public:
    // The window's commands are made before its widgets, so the widgets come later.
    WidgetDisplay() = default;
    void bind(const DisplayWidgets& widgets) { m_widgets = widgets; }

    void setButtonEnabled(Button button, bool enabled) override;
    void setQuitCaption(std::string_view caption) override;
    void setBusyPointer(bool busy) override;
    void setStatusText(std::string_view text) override;
    void setMeterRange(std::uint64_t minimum, std::uint64_t maximum) override;
    void setMeterValue(std::uint64_t value) override;
    void sourceLinesReset() override;
    void sourceLinesAdded(std::size_t lineCount) override;
    void resultsReset() override;
    void resultsAdded(std::size_t entryCount) override;

private:
    QAbstractButton* button(Button which) const;

    DisplayWidgets m_widgets;
    MeterScale m_meterScale;
    // A command disabled the button that had the focus.
    bool m_focusDisplaced = false;
};

}  // namespace lintwin
