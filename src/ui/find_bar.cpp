/*
 * Turns typing and key presses into searches of one list and moves the list's current row to what
 * is found. Searches start in find(), and their outcome comes back by signal, to select() or to
 * the label. The starting row is taken from the list each time, so a hit is the base for the next
 * search. The list must have its model before the bar is made, because the search and the reset
 * connection are bound to that model.
 */
#include "ui/find_bar.h"

#include "commands/navigation_texts.h"
#include "ui/command_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

namespace lintwin {

FindBar::FindBar(QListView& list, const char* fieldName, const char* labelName)
    : QWidget(list.parentWidget()),
      m_list(list),
      m_field(new QLineEdit(this)),
      m_label(new QLabel(this)),
      m_search(*list.model(), this) {
    m_field->setObjectName(QLatin1String(fieldName));
    m_field->setPlaceholderText(commandText(navigation_text::kFindHint));
    m_field->setAccessibleName(commandText(navigation_text::kFindIn) + list.accessibleName());
    m_label->setObjectName(QLatin1String(labelName));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_label);
    hide();

    m_field->installEventFilter(this);
    // Starts at the current row itself, not after it, so a row that still matches the longer text
    // stays selected.
    connect(m_field, &QLineEdit::textEdited, this,
            [this] { find(currentRow(), ListSearch::Direction::Forward); });
    // A new text or new results end the search, and what it said.
    connect(list.model(), &QAbstractItemModel::modelReset, m_label, &QLabel::clear);
    connect(&m_search, &ListSearch::found, this, &FindBar::select);
    connect(&m_search, &ListSearch::notFound, this, [this] {
        m_label->setText(m_field->text().isEmpty() ? QString()
                                                   : commandText(navigation_text::kNotFound));
    });
}

void FindBar::open() {
    // isHidden() tells of the bar's own state, not its window's. The signal goes out only when
    // that state changes, so reopening an open bar causes no new layout.
    const bool wasHidden = isHidden();
    show();
    raise();
    if (wasHidden) {
        emit shownChanged();
    }
    m_field->selectAll();
    m_field->setFocus(Qt::ShortcutFocusReason);
}

void FindBar::reveal() {
    if (isHidden()) {
        open();
    }
}

void FindBar::close() {
    // Cancelled first, so that a search still running does not move the selection after the bar
    // has gone.
    m_search.cancel();
    m_label->clear();
    hide();
    emit shownChanged();
    m_list.setFocus(Qt::OtherFocusReason);
}

void FindBar::findNext() {
    // One past the current row, or the present hit would be found again. On the last of 10 rows
    // this passes 10, just past the end.
    find(currentRow() + 1, ListSearch::Direction::Forward);
}

void FindBar::findPrevious() {
    // With no row selected the search starts from the end.
    const int row = currentRow();
    find(row == 0 && !m_list.currentIndex().isValid() ? -1 : row - 1,
         ListSearch::Direction::Backward);
}

bool FindBar::hasFocusedField() const {
    return m_field->hasFocus();
}

void FindBar::find(int from, ListSearch::Direction direction) {
    if (m_field->text().isEmpty()) {
        // Emptying the field also stops a search begun for the earlier text.
        m_search.cancel();
        m_label->clear();
        return;
    }
    // Set before the start, so that an outcome reported during start() is not overwritten.
    m_label->setText(commandText(navigation_text::kSearching));
    m_search.start(m_field->text(), from, direction);
}

void FindBar::select(int row, bool wrapped) {
    m_label->setText(wrapped ? commandText(navigation_text::kWrapped) : QString());
    const QModelIndex index = m_list.model()->index(row, 0);
    // Moves the current row along with the selection, as currentRow() reads the former.
    m_list.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_list.scrollTo(index, QAbstractItemView::PositionAtCenter);
}

int FindBar::currentRow() const {
    const QModelIndex current = m_list.currentIndex();
    return current.isValid() ? current.row() : 0;
}

void FindBar::placeUnderList() {
    if (isHidden()) {
        return;
    }
    // Needs the list at its full height; called twice in a row it would take the bar's height off
    // twice. A list 400 high from 0 and a bar of 30 give the list 0 to 369 and the bar a top of
    // 399 + 1 - 30 = 370.
    const QRect whole = m_list.geometry();
    const int height = sizeHint().height();
    m_list.setGeometry(whole.adjusted(0, 0, 0, -height));
    setGeometry(whole.left(), whole.bottom() + 1 - height, whole.width(), height);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_field || event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    // The field keeps Enter and Esc: passed on, they would open a file or quit.
    switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Escape:
            close();
            // Returning true ends the key press here; other keys go on to the field as usual.
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if ((static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier) != 0) {
                findPrevious();
            } else {
                findNext();
            }
            return true;
        default:
            return QWidget::eventFilter(watched, event);
    }
}

}  // namespace lintwin
