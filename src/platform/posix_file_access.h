#pragma once

#include "byte_source.h"

namespace lintwin {

// Files on the local file system, read with POSIX calls.
class PosixFileAccess final : public FileAccess {
public:
    bool isOrdinaryFile(const std::string& path) const override;
    OpenOutcome open(const std::string& path) const override;
};

}  // namespace lintwin
