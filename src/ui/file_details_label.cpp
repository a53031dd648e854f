#include "ui/file_details_label.h"

#include "commands/detail_texts.h"

namespace lintwin {

FileDetailsLabel::FileDetailsLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAccessibleDescription(
        QString::fromUtf8(detail_text::kFileDetails.data(),
                          static_cast<qsizetype>(detail_text::kFileDetails.size())));
}

void FileDetailsLabel::showDetails(const QString& details, const QString& path) {
    setText(details);
    setAccessibleName(details);
    setToolTip(path);
}

}  // namespace lintwin
