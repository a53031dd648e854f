#pragma once

#include "cli/command_line.h"

#include <optional>
#include <string>
#include <string_view>

namespace lintwin::testing {

// What the command line tool wrote to one of its streams.
class CapturedOutput final : public OutputStream {
public:
    std::string text;

private:
    std::optional<WriteFailure> put(std::string_view bytes) override {
        text += bytes;
        return std::nullopt;
    }
};

// Takes `writes` writes, then fails every later one as a full disk does.
class OutputFailingAfter final : public OutputStream {
public:
    explicit OutputFailingAfter(int writes) : m_writesLeft(writes) {}
    std::string text;

private:
    std::optional<WriteFailure> put(std::string_view bytes) override {
        if (m_writesLeft-- <= 0) {
            return WriteFailure{false, "No space left on device"};
        }
        text += bytes;
        return std::nullopt;
    }
    int m_writesLeft;
};

}  // namespace lintwin::testing
