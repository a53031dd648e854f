#include "system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace lintwin {

void putTextOnClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void putUtf8TextOnClipboard(const QByteArray& utf8) {
    // Plain text is handed over as UTF-8 bytes anyway; a reader asking for characters gets
    // them decoded when it asks.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), utf8);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

}  // namespace lintwin
