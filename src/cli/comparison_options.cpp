/*
 * Checks the values of the comparison options one at a time and stores them in one Comparison.
 * Each setter returns nothing on success, or a message for the user, and leaves the stored setting
 * unchanged when it fails. Conflicts between options wait for problem(), to be called after the
 * last option, because -t may well be written before the -k it needs.
 */
#include "cli/comparison_options.h"

#include "finder/comparison_key_pieces.h"

#include <charconv>
#include <variant>

namespace lintwin {

namespace {

// A whole number of at least `least`, or why `value` is none.
std::optional<std::string> readCount(std::string_view option, std::string_view value,
                                     std::size_t least, std::string_view what, std::size_t& out) {
    if (value.empty()) {
        return std::string(option) + " needs a number of " + std::string(what);
    }
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole value must be digits: "12x" stops early at the x, "-1" and "+1" do not start with
    // a digit, and a number too large for size_t gives a range error. All of them get the same
    // message.
    if (error != std::errc() || end != value.data() + value.size()) {
        return "invalid number of " + std::string(what) + " '" + std::string(value) + "'";
    }
    // The message drops the last letter of `what` to make a singular, as in "-w needs at least 1
    // character". That reads well only for a least of 1 and a plural in s.
    if (number < least) {
        return std::string(option) + " needs at least " + std::to_string(least) + " " +
               std::string(what).substr(0, what.size() - 1);
    }
    out = number;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ComparisonOptions::skipFields(std::string_view option,
                                                         std::string_view value) {
    return readCount(option, value, 0, "fields", m_comparison.skipFields);
}

std::optional<std::string> ComparisonOptions::skipChars(std::string_view option,
                                                        std::string_view value) {
    return readCount(option, value, 0, "characters", m_comparison.skipChars);
}

std::optional<std::string> ComparisonOptions::checkChars(std::string_view option,
                                                         std::string_view value) {
    // The setting is touched only after a number of at least 1 has passed, so problem() can take
    // it as the sign that -w was given.
    std::size_t most = 0;
    std::optional<std::string> problem = readCount(option, value, 1, "characters", most);
    if (!problem) {
        m_comparison.checkChars = most;
    }
    return problem;
}

std::optional<std::string> ComparisonOptions::keyFields(std::string_view value) {
    auto fields = parseFieldList(value);
    if (std::string* problem = std::get_if<std::string>(&fields)) {
        return *problem;
    }
    // The new list replaces an earlier one; the two are not joined.
    m_comparison.keyFields = std::get<std::vector<FieldRange>>(std::move(fields));
    return std::nullopt;
}

std::optional<std::string> ComparisonOptions::fieldSeparator(std::string_view value) {
    if (value.empty()) {
        return std::string("-t needs a separator");
    }
    if (!isOneCharacter(value)) {
        return "the field separator must be one character, not '" + std::string(value) + "'";
    }
    m_comparison.fieldSeparator = std::string(value);
    m_separatorGiven = true;
    return std::nullopt;
}

// The flag, not the separator's value, shows that -t was given, so naming the default separator
// needs -k as well.
std::optional<std::string> ComparisonOptions::problem() const {
    if (m_separatorGiven && m_comparison.keyFields.empty()) {
        return std::string("-t separates key fields; give them with -k");
    }
    // A skip of 0 changes nothing and is let through, so -k 2 with -f 0 is accepted, while -w with
    // any valid number is refused.
    if (!m_comparison.keyFields.empty() &&
        (m_comparison.skipFields > 0 || m_comparison.skipChars > 0 || m_comparison.checkChars)) {
        return std::string("-k cannot be used with -f, -s or -w");
    }
    return std::nullopt;
}

}  // namespace lintwin
