/*
 * Carries out the main window's requests by passing each one on: file questions to the choosers,
 * with the stored dialog parent, and slices to a scheduler it owns. The choosers are held by
 * reference, so both must outlive this object. A slice does work only once setSliceHandler has
 * been given a handler.
 */
#include "platform/qt_window_platform.h"

#include "platform/system_clipboard.h"
#include "platform/whole_file_writer.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace lintwin {

QtWindowPlatform::QtWindowPlatform(TextFileChooser& chooser, SaveFileChooser& saveChooser,
                                   QWidget* dialogParent, std::function<void()> endProgram)
    : m_chooser(chooser),
      m_saveChooser(saveChooser),
      m_dialogParent(dialogParent),
      m_endProgram(std::move(endProgram)) {}

std::optional<std::string> QtWindowPlatform::chooseTextFile() {
    return m_chooser.chooseTextFile(m_dialogParent);
}

std::optional<std::string> QtWindowPlatform::chooseSaveFile(const std::string& proposedPath) {
    return m_saveChooser.chooseSaveFile(m_dialogParent, proposedPath);
}

bool QtWindowPlatform::confirmReplace(const std::string& path, bool isOpenFile) {
    return m_saveChooser.confirmReplace(m_dialogParent, path, isOpenFile);
}

bool QtWindowPlatform::sameFile(const std::string& first, const std::string& second) {
    // Files that exist compare by where their links lead.
    const QFileInfo one(QFile::decodeName(QByteArray::fromStdString(first)));
    const QFileInfo other(QFile::decodeName(QByteArray::fromStdString(second)));
    // A missing file has an empty canonical path, so without the two checks any two missing files
    // would count as the same. With them, a link and the file it leads to match.
    return one.exists() && other.exists() && one.canonicalFilePath() == other.canonicalFilePath();
}

WholeFileStart QtWindowPlatform::beginWholeFile(const std::string& path) {
    return beginWholeFileWriting(path);
}

std::unique_ptr<ClipboardText> QtWindowPlatform::beginClipboardText(std::uint64_t size) {
    return beginUtf8ClipboardText(size);
}

void QtWindowPlatform::requestSlice() {
    m_scheduler.requestSlice();
}

void QtWindowPlatform::endProgram() {
    // Calling an empty std::function throws, so without a callback this does nothing.
    if (m_endProgram) {
        m_endProgram();
    }
}

void QtWindowPlatform::setSliceHandler(std::function<void()> handler) {
    m_scheduler.setSliceHandler(std::move(handler));
}

}  // namespace lintwin
