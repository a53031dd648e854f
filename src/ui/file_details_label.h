#pragma once

#include <QLabel>

namespace lintwin {

// The status bar's field beside the status text: the shown file's name, its lines, its
// groups and its encoding, with the whole path as its tip. Read out by the same text.
class FileDetailsLabel final : public QLabel {
    Q_OBJECT

public:
    explicit FileDetailsLabel(QWidget* parent = nullptr);

    // Empty texts leave the field blank.
    void showDetails(const QString& details, const QString& path);
};

}  // namespace lintwin
