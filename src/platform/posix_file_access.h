#pragma once

#include "finder/byte_source.h"

namespace lintwin {

// Files on the local file system, read with POSIX calls. Pipes, FIFOs and character devices
// are opened only when asked for as streams, so that a window never waits on one. A file the
// kernel makes as it is read (/proc, /sys) is always a stream, and one opened by open() fails
// rather than wait for its bytes.
class PosixFileAccess final : public FileAccess {
public:
    bool isOrdinaryFile(const std::string& path) const override;
    OpenOutcome open(const std::string& path) const override;
    OpenOutcome openStream(const std::string& path) const override;
    OpenOutcome openStandardInput() const override;
};

}  // namespace lintwin
