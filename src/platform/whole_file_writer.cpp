#include "whole_file_writer.h"

#include <QFile>
#include <QSaveFile>

namespace lintwin {

std::optional<std::string> writeFileWhole(const std::string& path,
                                          const std::function<bool(const ByteWriter&)>& fill) {
    QSaveFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString().toStdString();
    }
    const bool written = fill([&file](std::string_view bytes) {
        return file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
    });
    if (!written) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason.toStdString();
    }
    if (!file.commit()) {
        return file.errorString().toStdString();
    }
    return std::nullopt;
}

}  // namespace lintwin
