#pragma once

#include <QAbstractListModel>
#include <QGuiApplication>
#include <QPalette>

#include <cstddef>
#include <limits>

namespace lintwin {

// A list whose rows are held elsewhere and only grow until the list is emptied. The holder
// says how many rows exist; the text of a row is made only when a view asks for it.
class GrowingListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // Views address rows as int; beyond this many rows the list stops growing.
    static constexpr int kMaxRows = std::numeric_limits<int>::max();

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Rows up to `count` now exist; announced in one insertion.
    void growTo(std::size_t count);
    void clear();
    // Every row now reads differently, e.g. decoded in another encoding.
    void refreshAll();
    // Rows `first` to `last` (those that exist) now read or look differently.
    void rowsChanged(std::size_t first, std::size_t last);
    // The palette of the list that shows the rows, style sheet and all: row backgrounds are
    // made from it, so that they suit the list's text. The application's until set.
    void setListPalette(const QPalette& palette);

protected:
    // The text of row `row`, or nothing when the holder no longer has that row.
    virtual QVariant rowText(int row) const = 0;
    // What row `row` answers for a role other than its text; nothing by default.
    virtual QVariant rowRole(int row, int role) const;
    const QPalette& listPalette() const { return m_palette; }

private:
    int m_rows = 0;
    QPalette m_palette = QGuiApplication::palette();
};

}  // namespace lintwin
