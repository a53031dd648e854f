#include "system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace lintwin {

void putTextOnClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

}  // namespace lintwin
