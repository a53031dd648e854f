#pragma once

#include "platform/descriptor_writer.h"

#include <optional>
#include <string_view>

namespace lintwin {

// Where the command line tool's output goes, a large block at a time. The first failure
// sticks: later writes are dropped, so that a writer can check once at the end.
class OutputStream {
public:
    virtual ~OutputStream() = default;

    // Writes all of `bytes`; false once any write to this stream has failed.
    bool write(std::string_view bytes) {
        if (!m_failure) {
            m_failure = put(bytes);
        }
        return !m_failure;
    }
    const std::optional<WriteFailure>& failure() const { return m_failure; }
    // Whether a person watches it: a line may then be redrawn in place.
    virtual bool isTerminal() const { return false; }

protected:
    // Writes all of `bytes`, or says why it could not.
    virtual std::optional<WriteFailure> put(std::string_view bytes) = 0;

private:
    std::optional<WriteFailure> m_failure;
};

}  // namespace lintwin
