#pragma once

#include "finder/comparison.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lintwin {

// The options that choose how lines are compared, as they are read one by one; what is wrong
// with one of them, or with them together, as a usage problem a person understands.
class ComparisonOptions {
public:
    // -f, -s and -w with their value, as the option was written.
    std::optional<std::string> skipFields(std::string_view option, std::string_view value);
    std::optional<std::string> skipChars(std::string_view option, std::string_view value);
    std::optional<std::string> checkChars(std::string_view option, std::string_view value);
    std::optional<std::string> keyFields(std::string_view value);
    std::optional<std::string> fieldSeparator(std::string_view value);
    void ignoreCase() { m_comparison.ignoreCase = true; }
    void ignoreSpace() { m_comparison.ignoreSpace = true; }

    // Once every option is read: the options together make sense.
    std::optional<std::string> problem() const;
    const Comparison& comparison() const { return m_comparison; }

private:
    Comparison m_comparison;
    bool m_separatorGiven = false;
};

}  // namespace lintwin
