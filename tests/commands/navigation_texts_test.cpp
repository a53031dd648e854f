/*
 * Checks how text typed as a line number becomes either a position in the source or a message that
 * explains the refusal. One table holds the typed text, the number of lines and the expected
 * outcome.
 */
#include "commands/navigation_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace lintwin {
namespace {

TEST(LineAskedFor, TakesANumberTheSourceHasAndNamesWhatIsWrongWithAnyOther) {
    const struct {
        const char* name;
        const char* typed;
        std::size_t lineCount;
        // Holds a position counted from 0 when the number is accepted, so "30" of 30 gives 29, and
        // otherwise the message. A number out of range is repeated back as typed, even with too
        // many digits for 64 bits, while text that is not a single number gets a request to type
        // one. With no lines in the source, even "1" gets the message about the empty source.
        std::variant<std::size_t, std::string> expected;
    } cases[] = {
        {"first", "1", 30, std::size_t{0}},
        {"last", "30", 30, std::size_t{29}},
        {"blanks around", "\t 7 ", 30, std::size_t{6}},
        {"leading zeros", "007", 30, std::size_t{6}},
        {"past the end", "31", 30, "There is no line 31. The source has lines 1 to 30."},
        {"zero", "0", 30, "There is no line 0. The source has lines 1 to 30."},
        {"too big for any count", "99999999999999999999999", 30,
         "There is no line 99999999999999999999999. The source has lines 1 to 30."},
        {"one line", "2", 1, "There is no line 2. The source has line 1 only."},
        {"negative", "-1", 30, "Type a line number. The source has lines 1 to 30."},
        {"words", "ten", 30, "Type a line number. The source has lines 1 to 30."},
        {"a number and more", "10x", 30, "Type a line number. The source has lines 1 to 30."},
        {"two numbers", "1 2", 30, "Type a line number. The source has lines 1 to 30."},
        {"nothing", "", 30, "Type a line number. The source has lines 1 to 30."},
        {"no source", "1", 0, "The source has no lines yet."},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(navigation_text::lineAskedFor(entry.typed, entry.lineCount), entry.expected);
    }
}

}  // namespace
}  // namespace lintwin
