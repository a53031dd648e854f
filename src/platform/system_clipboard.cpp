#include "platform/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <limits>
#include <new>
#include <utility>

namespace lintwin {

namespace {

class Utf8ClipboardText final : public ClipboardText {
public:
    explicit Utf8ClipboardText(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    char* bytes() override { return m_bytes.data(); }
    void put() override { putUtf8TextOnClipboard(m_bytes); }

private:
    QByteArray m_bytes;
};

}  // namespace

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

std::unique_ptr<ClipboardText> beginUtf8ClipboardText(std::uint64_t size) {
    // A byte array holds a terminator besides its bytes.
    if (size >= static_cast<std::uint64_t>(std::numeric_limits<qsizetype>::max())) {
        return nullptr;
    }
    try {
        return std::make_unique<Utf8ClipboardText>(
            QByteArray(static_cast<qsizetype>(size), Qt::Uninitialized));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace lintwin
