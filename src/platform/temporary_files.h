#pragma once

#include "finder/spill/scratch_space.h"

#include <memory>
#include <string>

namespace lintwin {

// Scratch files in a folder: in `folder`, else in $TMPDIR, else in /tmp.
std::unique_ptr<ScratchSpace> temporaryFiles(const std::string& folder);

}  // namespace lintwin
