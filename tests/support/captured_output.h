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

}  // namespace lintwin::testing
