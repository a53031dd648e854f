// Text put on the clipboard as UTF-8 bytes reads back as the same text put on as characters.
#include "platform/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace lintwin::testing {
namespace {

TEST(SystemClipboard, Utf8BytesPasteAsTheSameText) {
    // The texts cover nothing, plain ASCII, characters of two and four UTF-8 bytes, and a long
    // text of 600,000 bytes.
    for (const QString& text :
         {QString(), QStringLiteral("plain"), QStringLiteral("Gr\u00FC\u00DFe \U0001F600"),
          QString(300'000, u'\u00E9')}) {
        SCOPED_TRACE(text.left(20).toStdString());
        putTextOnClipboard(text);
        const QMimeData* asCharacters = QGuiApplication::clipboard()->mimeData();
        // The formats and bytes are copied out now, because the mime data belongs to the clipboard
        // and its pointer may no longer be valid once the next call replaces the contents.
        const QStringList formats = asCharacters->formats();
        const QByteArray bytes = asCharacters->data(QStringLiteral("text/plain"));
        EXPECT_EQ(bytes, text.toUtf8());

        putUtf8TextOnClipboard(text.toUtf8());
        const QMimeData* asBytes = QGuiApplication::clipboard()->mimeData();
        EXPECT_EQ(asBytes->formats(), formats);
        EXPECT_TRUE(asBytes->hasText());
        EXPECT_EQ(asBytes->data(QStringLiteral("text/plain")), bytes);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    }
}

}  // namespace
}  // namespace lintwin::testing
