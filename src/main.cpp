// Lintwin Zaru: finds the lines of a text file that occur more than once.
#include "desktop_link_opener.h"
#include "file_dialog_chooser.h"
#include "main_window.h"
#include "posix_file_access.h"

#include <QApplication>

#include <cstdio>
#include <string>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);  // takes out Qt's own options
    if (argc > 2) {
        std::fprintf(stderr, "Usage: %s [FILE]\n", argv[0]);
        return 2;
    }

    lintwin::PosixFileAccess files;
    lintwin::FileDialogChooser chooser;
    lintwin::DesktopLinkOpener links;
    lintwin::MainWindow window(
        {.files = files, .chooser = chooser, .links = links, .endProgram = [] {
             QApplication::quit();
         }});
    window.showCentred();
    if (argc == 2) {
        window.openFile(argv[1]);
    }
    return QApplication::exec();
}
