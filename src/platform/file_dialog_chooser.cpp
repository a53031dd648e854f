#include "platform/file_dialog_chooser.h"

#include <QFile>
#include <QFileDialog>

namespace lintwin {

std::optional<std::string> FileDialogChooser::chooseTextFile(QWidget* parent) {
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Select Text File"));
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // The loader opens the path with POSIX calls, so hand it over in the file system's bytes.
    return QFile::encodeName(path).toStdString();
}

}  // namespace lintwin
