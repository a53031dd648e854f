#pragma once

#include <optional>
#include <string>

class QWidget;

namespace lintwin {

// Asks the user where to save a file, and whether to replace one that is there. Tests
// answer it in place of the dialogs.
class SaveFileChooser {
public:
    virtual ~SaveFileChooser() = default;

    // The chosen path as the file system spells it, starting from `proposedPath`; nothing
    // when the user cancelled.
    virtual std::optional<std::string> chooseSaveFile(QWidget* parent,
                                                      const std::string& proposedPath) = 0;

    // Whether to replace the file at `path`; `isOpenFile` when it is the file the window shows.
    virtual bool confirmReplace(QWidget* parent, const std::string& path, bool isOpenFile) = 0;
};

}  // namespace lintwin
