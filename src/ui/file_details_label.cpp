#include "ui/file_details_label.h"

#include "commands/detail_texts.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace lintwin {

FileDetailsLabel::FileDetailsLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAccessibleDescription(
        QString::fromUtf8(detail_text::kFileDetails.data(),
                          static_cast<qsizetype>(detail_text::kFileDetails.size())));
    if (parent != nullptr) {
        parent->installEventFilter(this);
    }
}

void FileDetailsLabel::showDetails(const QString& details, qsizetype nameLength,
                                   const QString& path) {
    m_nameLength = std::clamp<qsizetype>(nameLength, 0, details.size());
    setText(details);
    setAccessibleName(details);
    setToolTip(path);
}

QSize FileDetailsLabel::sizeHint() const {
    QSize wanted = QLabel::sizeHint();
    if (parentWidget() != nullptr) {
        wanted.setWidth(std::min(wanted.width(), parentWidget()->width() / 2));
    }
    return wanted;
}

QSize FileDetailsLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

bool FileDetailsLabel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        updateGeometry();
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
    if (nameRoom < metrics.horizontalAdvance(QStringLiteral("\u2026xx"))) {
        return metrics.elidedText(whole, Qt::ElideRight, room);
    }
    return metrics.elidedText(whole.left(m_nameLength), Qt::ElideMiddle, nameRoom) + rest;
}

void FileDetailsLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(),
                          isEnabled(), shownText(), foregroundRole());
}

}  // namespace lintwin
