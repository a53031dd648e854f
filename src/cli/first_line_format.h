#pragma once

#include "cli/entry_lines.h"
#include "finder/spill/group_format.h"

namespace lintwin {

// Groups printed as their first lines alone, each as the listing prints an entry: asked for
// whole groups, as counted groups are.
class FirstLineFormat final : public GroupFormat {
public:
    void appendEntry(std::string& out, std::uint64_t line, std::string_view text) const override {
        appendEntryLine(out, line, text);
    }
    void appendGroup(std::string& out, std::uint64_t, std::uint64_t firstLine,
                     std::string_view text) const override {
        appendEntryLine(out, firstLine, text);
    }
};

}  // namespace lintwin
