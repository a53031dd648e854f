#pragma once

#include "ui/list_search.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;

namespace lintwin {

// A find field under one list: each keystroke selects the next row that holds the text from
// the selected row on, Enter and F3 the next after it, Shift+F3 the one before, round past
// either end; Esc closes it and gives the list the keyboard again. The label beside it says
// when a search is still reading rows, found nothing, or went round.
class FindBar final : public QWidget {
    Q_OBJECT

public:
    // A child of the list's frame; `fieldName` and `labelName` name its field and its label.
    FindBar(QListView& list, const char* fieldName, const char* labelName);

    QListView& list() const { return m_list; }
    // Shows the bar with its text selected and gives it the keyboard.
    void open();
    // Opens the bar if closed; an open one keeps its text as it is, and the keyboard where it is.
    void reveal();
    void close();
    void findNext();
    void findPrevious();
    // Whether the keyboard is in the bar's field.
    bool hasFocusedField() const;

    // Takes its height from the bottom of the list, which has just been placed, and sits there.
    void placeUnderList();

signals:
    // The bar was opened or closed, so its list wants its full height back or gives some up.
    void shownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find(int from, ListSearch::Direction direction);
    void select(int row, bool wrapped);
    int currentRow() const;

    QListView& m_list;
    QLineEdit* m_field;
    QLabel* m_label;
    ListSearch m_search;
};

}  // namespace lintwin
