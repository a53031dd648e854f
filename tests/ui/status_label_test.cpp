// The status line's text: a long message never widens the window, and can be read whole.
#include "ui/status_label.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QToolTip>

#include <gtest/gtest.h>

namespace lintwin {
namespace {

// Sends the tooltip event straight to the label, so no hover delay has to pass. An empty result
// means that no tip is showing.
QString tipAfterHovering(StatusLabel& label) {
    QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(&label, &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST(StatusLabel, ATextWiderThanTheLineIsShownWholeWhenHovered) {
    StatusLabel label;
    label.resize(200, 20);
    label.show();
    const QString message = QStringLiteral("Cannot read /home/someone/") +
                            QString(60, QLatin1Char('d')) +
                            QStringLiteral("/notes.txt: Permission denied");
    label.setText(QStringLiteral("File Loaded"));
    EXPECT_EQ(tipAfterHovering(label), QString()) << "a text that fits needs no tip";

    label.setText(message);
    EXPECT_EQ(label.minimumSizeHint().width(), 0) << "the window would widen with the text";
    EXPECT_EQ(tipAfterHovering(label), message);
    // Read from its start, as written, cut at its end.
    const QString shown = label.shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Cannot read /home/someone/d")))
        << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());
}

}  // namespace
}  // namespace lintwin
