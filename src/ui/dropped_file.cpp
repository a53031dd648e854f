/*
 * Takes a drag only when it holds a single local URL with a path, and returns that path in QFile's
 * encoding for names.
 */
#include "ui/dropped_file.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace lintwin {

std::optional<std::string> droppedFile(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return std::nullopt;
    }
    const QString path = urls.front().toLocalFile();
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(path).toStdString();
}

}  // namespace lintwin
