#include "cli/command_line.h"
#include "cli/descriptor_output.h"
#include "finder/process_memory.h"
#include "platform/posix_file_access.h"

#include <unistd.h>
#include <csignal>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    // A file grown past the size limit then fails its write with a reason that is said,
    // instead of ending the program with nothing said.
    std::signal(SIGXFSZ, SIG_IGN);
    lintwin::configureHeapForCountedWork();
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    lintwin::DescriptorOutput out(STDOUT_FILENO);
    lintwin::DescriptorOutput err(STDERR_FILENO);
    const lintwin::PosixFileAccess files;
    return lintwin::runCommandLine(arguments, files, out, err);
}
