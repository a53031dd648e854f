// Lintwin Zaru: finds the lines of a text file that occur more than once.
#include "desktop_link_opener.h"
#include "file_dialog_chooser.h"
#include "main_window.h"
#include "posix_file_access.h"
#include "window_arguments.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> argumentsOf(int argc, char* argv[]) {
    return {argv, argv + argc};
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

}  // namespace

int main(int argc, char* argv[]) {
    using Action = lintwin::WindowArguments::Action;
    // Help and version need no window system, so they are answered before it starts.
    const lintwin::WindowArguments early = lintwin::parseWindowArguments(argumentsOf(argc, argv));
    if (early.action == Action::PrintHelp || early.action == Action::PrintVersion) {
        print(stdout, early.text);
        return 0;
    }

    QApplication application(argc, argv);  // takes out Qt's own options
    const lintwin::WindowArguments arguments =
        lintwin::parseWindowArguments(argumentsOf(argc, argv));
    if (arguments.action != Action::ShowWindow) {
        print(stderr, arguments.text);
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
    if (arguments.file) {
        window.openFile(*arguments.file);
    }
    return QApplication::exec();
}
