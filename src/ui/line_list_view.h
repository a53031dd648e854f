#pragma once

#include <QListView>

namespace lintwin {

class LineNumberGutter;

// A list of rows of one height that scrolls by rows. It keeps no memory per row, so a list
// of any length the model can count costs the same as one of ten rows, and its scroll bar
// counts rows, not pixels, so every row can be reached. A list view still, so that it is
// read out, searched for and styled as one; only its layout is its own.
class LineListView final : public QListView {
    Q_OBJECT

public:
    explicit LineListView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;
    void reset() override;
    // Finding a row by typing its start would read every row until one matches.
    void keyboardSearch(const QString& search) override;

    int rowHeight() const { return m_rowHeight; }
    // The row at the top of the viewport.
    int firstShownRow() const;
    // Paints each row's number in a strip at the left, outside the rows themselves.
    void showLineNumbers();

signals:
    // The list's palette changed, by a style sheet too.
    void paletteChanged();

protected:
    bool event(QEvent* event) override;
    // A row cut at the list's edge shows its start in its tip; elsewhere the list's tip.
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = {}) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    QModelIndexList selectedIndexes() const override;
    void updateGeometries() override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QSize viewportSizeHint() const override;

private:
    int rowCount() const;
    // Rows that fit whole in the viewport; at least one.
    int wholeRowsShown() const;
    // The top of `row` in viewport coordinates, kept within what a QRect can hold.
    int rowTop(int row) const;
    int rowAt(int y) const;
    void measureRowHeight();

    void placeGutter();

    int m_rowHeight = 1;
    LineNumberGutter* m_gutter = nullptr;
};

}  // namespace lintwin
