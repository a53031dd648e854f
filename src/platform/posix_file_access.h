#pragma once

#include "byte_source.h"

namespace lintwin {

// Files on the local file system, read with POSIX calls. Pipes and FIFOs are opened only
// when asked for as streams, so that a window never waits on one.
class PosixFileAccess final : public FileAccess {
public:
    bool isOrdinaryFile(const std::string& path) const override;
    OpenOutcome open(const std::string& path) const override;
    OpenOutcome openStream(const std::string& path) const override;
    OpenOutcome openStandardInput() const override;
};

}  // namespace lintwin
