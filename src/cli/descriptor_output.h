#pragma once

#include "output_stream.h"

#include <sys/types.h>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace lintwin {

// The system's write(2), or a stand-in that injects its failures.
using WriteCall = std::function<ssize_t(int fd, const void* bytes, std::size_t count)>;

// Writes all of `bytes` to `fd`: short writes are continued, interrupted ones retried, and a
// descriptor in non-blocking mode is waited on until it takes more.
std::optional<WriteFailure> writeFully(int fd, std::string_view bytes, const WriteCall& call);

// Output to a file descriptor the process already has open.
class DescriptorOutput final : public OutputStream {
public:
    explicit DescriptorOutput(int fd);
    DescriptorOutput(int fd, WriteCall call);

private:
    std::optional<WriteFailure> put(std::string_view bytes) override;

    int m_fd;
    WriteCall m_call;
};

}  // namespace lintwin
