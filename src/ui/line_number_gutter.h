#pragma once

#include <QWidget>

namespace lintwin {

class LineListView;

// The 1-based numbers of the rows a line list shows, painted in a strip at its left. They
// are no part of the rows' text, so copying a row or reading it out never gives them; only
// the rows in view are painted, so a list of millions costs what one of ten does.
class LineNumberGutter final : public QWidget {
    Q_OBJECT

public:
    explicit LineNumberGutter(LineListView& list);

    // Wide enough for the number of the last of `rows` rows.
    int widthFor(int rows) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LineListView& m_list;
};

}  // namespace lintwin
