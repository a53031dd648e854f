#pragma once

#include "cli/entry_lines.h"
#include "finder/spill/group_format.h"

namespace lintwin {

// The command line tool's lines, for the groups of a spilled scan.
class EntryLineFormat final : public GroupFormat {
public:
    void appendEntry(std::string& out, std::uint64_t line, std::string_view text) const override {
        appendEntryLine(out, line, text);
    }
    void appendGroup(std::string& out, std::uint64_t size, std::uint64_t firstLine,
                     std::string_view text) const override {
        appendGroupCountLine(out, size, firstLine, text);
    }
};

}  // namespace lintwin
