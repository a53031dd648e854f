/*
 * Sends output to a descriptor through writeFully, using the caller's write function when one was
 * given. The descriptor is neither opened nor closed here, so its owner must keep it open while
 * this object writes.
 */
#pragma once

#include "cli/output_stream.h"
#include "platform/descriptor_writer.h"

#include <unistd.h>

#include <optional>
#include <string_view>
#include <utility>

namespace lintwin {

// Output to a file descriptor the process already has open.
class DescriptorOutput final : public OutputStream {
public:
    explicit DescriptorOutput(int fd, WriteCall call = nullptr)
        : m_fd(fd), m_call(std::move(call)) {}

    bool isTerminal() const override { return isatty(m_fd) == 1; }

private:
    std::optional<WriteFailure> put(std::string_view bytes) override {
        return m_call ? writeFully(m_fd, bytes, m_call) : writeFully(m_fd, bytes);
    }

    int m_fd;
    WriteCall m_call;
};

}  // namespace lintwin
