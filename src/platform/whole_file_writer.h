#pragma once

#include "window_platform.h"

#include <string>

namespace lintwin {

// Begins writing the file at `path` through a temporary file in the same folder that takes
// its place only on commit, so that a failure, or a writing dropped, leaves any file there as
// it was.
WholeFileStart beginWholeFileWriting(const std::string& path);

}  // namespace lintwin
