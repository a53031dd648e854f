/*
 * Paints a push button in layers: the style's bevel, the icon, the caption below it and last the
 * focus frame. The size hint and the painting share the same picture side and edges, so at the
 * hinted height the picture and one caption line exactly fill the space between the edges; change
 * them together.
 */
#include "ui/picture_button.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace lintwin {

namespace {

constexpr int kPictureSide = 32;
constexpr int kInset = 3;
// Above the picture and below the caption: the bevel's line, no more, so that the designed
// size holds a caption of the usual fonts whole.
constexpr int kEdge = 1;

}  // namespace

PictureButton::PictureButton(const QIcon& picture, const QString& caption, QWidget* parent)
    : QPushButton(picture, caption, parent) {
    setIconSize({kPictureSide, kPictureSide});
}

QSize PictureButton::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // Painting takes one inset off each side; the other two leave the caption 6 spare pixels.
    const int width = std::max(kPictureSide, metrics.horizontalAdvance(text())) + 4 * kInset;
    return {width, kPictureSide + metrics.height() + 2 * kEdge};
}

void PictureButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect content = rect().adjusted(kInset, kEdge, -kInset, -kEdge);
    if (option.state & (QStyle::State_Sunken | QStyle::State_On)) {
        content.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                          style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    const int textHeight = fontMetrics().height();
    // Spare height is split evenly; when there is none, the picture stays at the top and the
    // caption overruns the bottom.
    const int pictureTop =
        content.top() + std::max(0, (content.height() - kPictureSide - textHeight) / 2);
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QPixmap picture = icon().pixmap(iconSize(), devicePixelRatio(), mode);
    painter.drawPixmap(content.left() + (content.width() - kPictureSide) / 2, pictureTop, picture);

    // QRect's bottom() is the last row inside, hence the + 1. With a height of 49 and text 15
    // high, the picture starts at 1 and the caption gets 48 - 33 = 15.
    const QRect captionArea(
        content.left(), pictureTop + kPictureSide, content.width(),
        std::max(textHeight, content.bottom() + 1 - (pictureTop + kPictureSide)));
    painter.drawItemText(captionArea, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic,
                         palette(), isEnabled(), text(), QPalette::ButtonText);

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        focus.backgroundColor = palette().color(QPalette::Button);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

}  // namespace lintwin
