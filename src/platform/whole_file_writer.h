#pragma once

#include "window_platform.h"

#include <functional>
#include <optional>
#include <string>

namespace lintwin {

// Writes the file at `path` through a temporary file in the same folder that replaces it only
// once `fill` has written everything, so that a failure leaves any file there as it was.
// `fill` returns false when it could not write all. Gives the system's reason on failure.
std::optional<std::string> writeFileWhole(const std::string& path,
                                          const std::function<bool(const ByteWriter&)>& fill);

}  // namespace lintwin
