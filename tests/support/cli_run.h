#pragma once

#include "cli/command_line.h"
#include "finder/system_memory.h"
#include "support/captured_output.h"
#include "support/in_memory_files.h"

#include <string>
#include <string_view>
#include <vector>

namespace lintwin::testing {

// What one run of the command line tool returned and wrote.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the command line tool on `files` with `arguments`, both its streams captured.
inline CliRun runCli(const InMemoryFiles& files, std::vector<std::string_view> arguments,
                     const MemoryProbe& memoryAvailable = systemMemoryAvailable,
                     ScratchSpace* scratch = nullptr) {
    CapturedOutput out;
    CapturedOutput err;
    const int status = runCommandLine(arguments, files, out, err, memoryAvailable, scratch);
    return {status, out.text, err.text};
}

// The same, with its scratch files in `scratch`.
inline CliRun runCli(const InMemoryFiles& files, std::vector<std::string_view> arguments,
                     ScratchSpace& scratch) {
    return runCli(files, std::move(arguments), systemMemoryAvailable, &scratch);
}

}  // namespace lintwin::testing
