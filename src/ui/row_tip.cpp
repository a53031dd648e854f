#include "ui/row_tip.h"

namespace lintwin {

QString rowTip(const QString& shown) {
    QString start = shown.left(kRowTipCharacters);
    // Never half a character of two units.
    if (start.size() < shown.size() && !start.isEmpty() && start.back().isHighSurrogate()) {
        start.chop(1);
    }
    if (start.size() < shown.size() && !start.endsWith(QChar(0x2026))) {
        start += QChar(0x2026);
    }
    // Tabs and runs of spaces as the row shows them, breaks only where the tip needs them.
    return QStringLiteral("<p style='white-space:pre-wrap'>") + start.toHtmlEscaped() +
           QStringLiteral("</p>");
}

}  // namespace lintwin
