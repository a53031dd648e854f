/*
 * Paints a text that shortens its leading name first when room is short. The wanted width depends
 * on the widths of this label and its neighbour together, so it changes with the bar as well as
 * with the text. An event filter on the parent therefore has followRoom() compare the hint with
 * the last one announced, and ask for a new layout if they differ.
 */
#include "ui/file_details_label.h"

#include "commands/detail_texts.h"
#include "ui/command_text.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace lintwin {

FileDetailsLabel::FileDetailsLabel(const QLabel* beside, QWidget* parent)
    : QLabel(parent), m_beside(beside) {
    setTextFormat(Qt::PlainText);
    setAccessibleDescription(commandText(detail_text::kFileDetails));
    parent->installEventFilter(this);
}

void FileDetailsLabel::showDetails(const QString& details, qsizetype nameLength,
                                   const QString& path) {
    // Kept within the text, as shownText() splits it at this position.
    m_nameLength = std::clamp<qsizetype>(nameLength, 0, details.size());
    setText(details);
    setAccessibleName(details);
    setToolTip(path);
    followRoom();
}

QSize FileDetailsLabel::sizeHint() const {
    QSize wanted = QLabel::sizeHint();
    // What the bar gives the two labels together, however it splits it now.
    const int shared = width() + m_beside->width();
    const int left = shared - m_beside->sizeHint().width();
    // With 600 shared and a status text wanting 200, the limit is 400; if that text wants 450, it
    // is half, 300. A shorter text asks only for its own width.
    wanted.setWidth(std::min(wanted.width(), std::max(shared / 2, left)));
    return wanted;
}

void FileDetailsLabel::followRoom() {
    const QSize now = sizeHint();
    // updateGeometry() brings another LayoutRequest to the parent and so back here; without this
    // test the two could go on calling each other.
    if (now != m_askedFor) {
        m_askedFor = now;
        updateGeometry();
    }
}

QSize FileDetailsLabel::minimumSizeHint() const {
    // No minimum width, so a long text cannot force the bar wider.
    return {0, QLabel::minimumSizeHint().height()};
}

bool FileDetailsLabel::eventFilter(QObject* watched, QEvent* event) {
    // A new status text asks the bar for a new layout; so does a new width.
    if (watched == parentWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        followRoom();
    }
    return QLabel::eventFilter(watched, event);
}

QString FileDetailsLabel::shownText() const {
    const QFontMetrics metrics = fontMetrics();
    const int room = contentsRect().width();
    const QString whole = text();
    if (metrics.horizontalAdvance(whole) <= room) {
        return whole;
    }
    const QString rest = whole.mid(m_nameLength);
    const int nameRoom = room - metrics.horizontalAdvance(rest);
    // With no room for an ellipsis and about two letters of the name, the whole text is cut at its
    // end instead.
    if (nameRoom < metrics.horizontalAdvance(QStringLiteral("\u2026xx"))) {
        return metrics.elidedText(whole, Qt::ElideRight, room);
    }
    return metrics.elidedText(whole.left(m_nameLength), Qt::ElideMiddle, nameRoom) + rest;
}

void FileDetailsLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // Only the painting is shortened; text() stays whole, so sizeHint() goes on measuring the full
    // details.
    style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(),
                          isEnabled(), shownText(), foregroundRole());
}

}  // namespace lintwin
