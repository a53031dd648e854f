/*
 * Draws one line of text, cut with an ellipsis to the width at hand, while text() keeps it whole.
 * Painting and hovering both go by shownText(), so the tip appears just when something was cut.
 */
#include "ui/status_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace lintwin {

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent) {
    // Markup characters in a message are shown as they are, not interpreted.
    setTextFormat(Qt::PlainText);
}

QSize StatusLabel::minimumSizeHint() const {
    // A minimum width of zero lets a layout make the label narrower than its text.
    return {0, QLabel::minimumSizeHint().height()};
}

QString StatusLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

bool StatusLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        if (shownText() != text()) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QLabel::event(event);
}

void StatusLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(),
                          isEnabled(), shownText(), foregroundRole());
}

}  // namespace lintwin
