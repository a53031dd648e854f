// Lintwin Zaru: finds the lines of a text file that occur more than once.
#include "finder/process_memory.h"
#include "platform/descriptor_writer.h"
#include "platform/desktop_link_opener.h"
#include "platform/file_dialog_chooser.h"
#include "platform/file_dialog_save_chooser.h"
#include "platform/posix_file_access.h"
#include "ui/main_window.h"
#include "ui/window_arguments.h"

#include <QApplication>

#include <unistd.h>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> argumentsOf(int argc, char* argv[]) {
    return {argv, argv + argc};
}

// The exit status of an answer on the terminal: a failed write is trouble, said when it can
// be, and a reader that went away is no news.
int print(int fd, const std::string& text, int status) {
    const std::optional<lintwin::WriteFailure> failure = lintwin::writeFully(fd, text);
    if (!failure) {
        return status;
    }
    if (!failure->readerGone) {
        (void)lintwin::writeFully(STDERR_FILENO,
                                  "lintwin-zaru: write error: " + failure->reason + "\n");
    }
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    using Action = lintwin::WindowArguments::Action;
    // A file grown past the size limit then fails its write with a reason that is said,
    // instead of ending the program with nothing said.
    std::signal(SIGXFSZ, SIG_IGN);
    lintwin::configureHeapForCountedWork();
    // The toolkit's own options are passed over by the parser, so help, version and wrong
    // usage are all answered before the window system starts: they need no display.
    const lintwin::WindowArguments arguments =
        lintwin::parseWindowArguments(argumentsOf(argc, argv));
    if (arguments.action == Action::PrintHelp || arguments.action == Action::PrintVersion) {
        return print(STDOUT_FILENO, arguments.text, 0);
    }
    if (arguments.action != Action::ShowWindow) {
        return print(STDERR_FILENO, arguments.text, 2);
    }

    QApplication application(argc, argv);
    lintwin::PosixFileAccess files;
    lintwin::FileDialogChooser chooser;
    lintwin::FileDialogSaveChooser saveChooser;
    lintwin::DesktopLinkOpener links;
    lintwin::MainWindow window({.files = files,
                                .chooser = chooser,
                                .saveChooser = saveChooser,
                                .links = links,
                                .endProgram = [] { QApplication::quit(); }});
    window.showCentred();
    if (arguments.file) {
        window.openFile(*arguments.file);
    }
    return QApplication::exec();
}
