/*
 * Asks where a copy should go and, as a separate step, whether an existing file may be replaced.
 * Paths come in and go out as the file system's bytes and are QString only for the dialogs.
 * Choosing a path never tells whether a file is already there, so a caller has to find that out
 * and call confirmReplace() before it writes.
 */
#include "platform/file_dialog_save_chooser.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace lintwin {

std::optional<std::string> FileDialogSaveChooser::chooseSaveFile(QWidget* parent,
                                                                 const std::string& proposedPath) {
    // Replacing is asked about afterwards, in one place, so that the open file gets its own
    // question.
    const QString path =
        QFileDialog::getSaveFileName(parent, QStringLiteral("Save Copy Without Repeats"),
                                     QFile::decodeName(QByteArray::fromStdString(proposedPath)),
                                     QString(), nullptr, QFileDialog::DontConfirmOverwrite);
    // Qt returns an empty path when the dialog is cancelled.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(path).toStdString();
}

bool FileDialogSaveChooser::confirmReplace(QWidget* parent, const std::string& path,
                                           bool isOpenFile) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    const QString question = isOpenFile
                                 ? QStringLiteral(
                                       "%1 is the file being shown. Replace it with the copy "
                                       "without repeats?")
                                       .arg(name)
                                 : QStringLiteral("%1 already exists. Replace it?").arg(name);
    // No is the default button, so a stray Enter keeps the file; only Yes gives true.
    return QMessageBox::question(parent, QStringLiteral("Save Copy Without Repeats"), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace lintwin
