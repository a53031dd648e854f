#pragma once

#include <optional>
#include <string>

class QWidget;

namespace lintwin {

// Asks the user for the text file to open. Tests answer it in place of the dialog.
class TextFileChooser {
public:
    virtual ~TextFileChooser() = default;

    // The chosen path as the file system spells it; nothing when the user cancelled.
    virtual std::optional<std::string> chooseTextFile(QWidget* parent) = 0;
};

}  // namespace lintwin
