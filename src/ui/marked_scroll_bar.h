#pragma once

#include <QScrollBar>

#include <cstdint>
#include <functional>
#include <vector>

namespace lintwin {

class OccurrenceMarks;

// A list's vertical scroll bar that also shows where the marked rows lie in the whole list:
// a short stroke in a strip along the groove's edge at each marked row's relative place,
// which leaves most of the slider in sight however many rows are marked.
class MarkedScrollBar final : public QScrollBar {
    Q_OBJECT

public:
    // `rowCount` tells how many rows the list has now.
    MarkedScrollBar(const OccurrenceMarks& marks, std::function<int()> rowCount,
                    QWidget* parent = nullptr);

    // Where the strokes are drawn: a strip along the right of the groove.
    QRect markArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const std::vector<int>& strokeRows();

    const OccurrenceMarks& m_marks;
    std::function<int()> m_rowCount;
    // Pixel rows of the strokes, worked out again only when the marks, the row count or the
    // groove change; neither costs more than the bar's height, whatever the group's size.
    std::vector<int> m_strokes;
    bool m_strokesStale = true;
    QRect m_strokeArea;
    int m_strokeRowCount = 0;
};

}  // namespace lintwin
