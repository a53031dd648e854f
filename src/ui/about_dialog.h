#pragma once

#include <QDialog>

namespace lintwin {

class LinkOpener;

// The About dialog: the program's title, version, author and contact links. It is shown without
// running a nested event loop, so a load or scan underneath keeps going, and it blocks
// input to the main window while it is open. It deletes itself when closed.
class AboutDialog final : public QDialog {
    Q_OBJECT

public:
    AboutDialog(LinkOpener& links, QWidget* mainWindow);

    // Shows the dialog in the middle of the screen the main window is on.
    void showCentred();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    LinkOpener& m_links;
};

}  // namespace lintwin
