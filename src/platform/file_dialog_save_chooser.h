#pragma once

#include "platform/save_file_chooser.h"

namespace lintwin {

// The desktop's save-file dialog, and a question box before a file is replaced.
class FileDialogSaveChooser final : public SaveFileChooser {
public:
    std::optional<std::string> chooseSaveFile(QWidget* parent,
                                              const std::string& proposedPath) override;
    bool confirmReplace(QWidget* parent, const std::string& path, bool isOpenFile) override;
};

}  // namespace lintwin
