#pragma once

#include "finder/spill/group_format.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lintwin {

// Groups printed as their first lines alone, each as `entries` prints an entry: asked for whole
// groups, as counted groups are.
class FirstLineFormat final : public GroupFormat {
public:
    explicit FirstLineFormat(const GroupFormat& entries) : m_entries(entries) {}

    void appendEntry(std::string& out, std::uint64_t line, std::string_view text,
                     GroupPosition position) const override {
        m_entries.appendEntry(out, line, text, position);
    }
    void appendGroup(std::string& out, std::uint64_t, std::uint64_t firstLine,
                     std::string_view text) const override {
        m_entries.appendEntry(out, firstLine, text, GroupPosition{0, 1});
    }

private:
    const GroupFormat& m_entries;
};

}  // namespace lintwin
