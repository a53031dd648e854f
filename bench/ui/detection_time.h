#pragma once

#include <string>

namespace lintwin::bench {

// Loads `path` on its own and prints how long the window takes to choose the encoding it is
// shown in, and how long the choice takes on a sample in another encoding than UTF-8.
void printDetectionTime(const std::string& path);

}  // namespace lintwin::bench
