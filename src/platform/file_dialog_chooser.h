#pragma once

#include "platform/text_file_chooser.h"

namespace lintwin {

// The desktop's open-file dialog, titled "Select Text File", showing every file.
class FileDialogChooser final : public TextFileChooser {
public:
    std::optional<std::string> chooseTextFile(QWidget* parent) override;
};

}  // namespace lintwin
