#pragma once

#include "commands/window_platform.h"
#include "platform/descriptor_writer.h"

#include <functional>
#include <string>

namespace lintwin {

// The system calls a save can fail in, or stand-ins that inject their failures; each left
// empty is the system's own.
struct SaveCalls {
    WriteCall write;
    std::function<int(int fd)> sync;
};

// Begins writing the file at `path` through a temporary file in the same folder that takes
// its place only on commit, so that a failure, or a writing dropped, leaves any file there as
// it was. Only a regular file is replaced, and it keeps its owner, group and mode as far as
// the system allows; a link is followed and stays, and the file it leads to is replaced.
WholeFileStart beginWholeFileWriting(const std::string& path, SaveCalls calls = {});

}  // namespace lintwin
