// Names in terminal messages: shown when harmless, quoted or escaped when not.
#include "commands/terminal_messages.h"

#include <gtest/gtest.h>

namespace lintwin {
namespace {

// Each row expects one of three forms. A name with nothing to act on comes back bare, one with a
// blank or shell punctuation goes in plain single quotes, and one with a single quote, a control
// character or a byte that is not valid UTF-8 takes the $'...' form, since only that form can hold
// escapes. The empty name becomes '' so that it still shows in a message.
TEST(QuotedName, ShowsPlainNamesAsTheyAreAndEscapesWhatATerminalWouldActOn) {
    struct Case {
        const char* name;
        std::string_view given;
        std::string_view shown;
    };
    // The expected strings carry C++ escapes of their own: the row for "it's" expects the seven
    // characters $'it\'s'. Within $'...' a backslash in the name has to be doubled, or it would
    // read as the start of an escape.
    const Case cases[] = {
        {"plain path", "/tmp/notes-2.txt", "/tmp/notes-2.txt"},
        {"accented letters", "caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
        {"empty", "", "''"},
        {"blank", "a file.txt", "'a file.txt'"},
        {"shell punctuation", "a;b*$c", "'a;b*$c'"},
        {"single quote", "it's", "$'it\\'s'"},
        {"escape sequence", "nope\x1b[31mRED", "$'nope\\e[31mRED'"},
        {"newline splits no message", "two\nlines", "$'two\\nlines'"},
        {"tab and CR", "a\tb\r", "$'a\\tb\\r'"},
        {"backslash beside an escape", "a\\b\x01", "$'a\\\\b\\x01'"},
        {"byte that is not UTF-8", "caf\xE9", "$'caf\\xe9'"},
        {"cut UTF-8 sequence", "x\xC3", "$'x\\xc3'"},
        {"overlong UTF-8 slash", "\xC0\xAF", "$'\\xc0\\xaf'"},
        {"C1 control",
         "a\xC2\x9B"
         "2J",
         "$'a\\xc2\\x9b2J'"},
        {"right-to-left override", "evil\xE2\x80\xAEtxt.exe", "$'evil\\xe2\\x80\\xaetxt.exe'"},
        {"delete", "a\x7f", "$'a\\x7f'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quotedName(c.given), c.shown) << c.name;
    }
}

// The window shows a name as it is unless it would break the status line or cannot be shown,
// and leaves a name the terminal form has quoted as it is.
TEST(ShownName, ShowsNamesAsTheyAreAndEscapesWhatWouldBreakTheLine) {
    // Unlike the terminal form, blanks, shell punctuation, quotes and lone backslashes leave a
    // name bare here, and an empty name stays empty.
    struct Case {
        const char* name;
        std::string_view given;
        std::string_view shown;
    };
    const Case cases[] = {
        {"plain path", "/tmp/notes-2.txt", "/tmp/notes-2.txt"},
        {"accented letters", "caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
        {"empty", "", ""},
        {"blanks", "/home/me/a file (2).txt", "/home/me/a file (2).txt"},
        {"shell punctuation", "a;b*$c&`d`", "a;b*$c&`d`"},
        {"single quote and backslash", "it's a\\b", "it's a\\b"},
        {"escape sequence", "nope\x1b[31mRED", "$'nope\\e[31mRED'"},
        {"newline", "two\nlines", "$'two\\nlines'"},
        {"tab and CR", "a\tb\r", "$'a\\tb\\r'"},
        {"quote and backslash beside an escape", "it's\\\x01", "$'it\\'s\\\\\\x01'"},
        {"byte that is not UTF-8", "caf\xE9", "$'caf\\xe9'"},
        {"cut UTF-8 sequence", "x\xC3", "$'x\\xc3'"},
        {"C1 control", "a\xC2\x9B", "$'a\\xc2\\x9b'"},
        {"right-to-left override", "evil\xE2\x80\xAEtxt.exe", "$'evil\\xe2\\x80\\xaetxt.exe'"},
        {"delete", "a\x7f", "$'a\\x7f'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownName(c.given), c.shown) << c.name;
        // A quoted name holds only printable characters, so a second pass must find nothing to do.
        // Were "$'two\nlines'", with its backslash and n, escaped again, the backslash would
        // double.
        const std::string quoted = quotedName(c.given);
        EXPECT_EQ(shownName(quoted), quoted) << c.name;
    }
}

TEST(WrongUsage, SaysWhatIsWrongThenTheSynopsisAndWhereToLearnMore) {
    // The program's name appears in each of the three lines, and the last one ends with a line
    // break too.
    EXPECT_EQ(wrongUsage("tool", "[OPTION]... FILE", "no FILE given"),
              "tool: no FILE given\n"
              "Usage: tool [OPTION]... FILE\n"
              "Try 'tool --help' for more information.\n");
}

}  // namespace
}  // namespace lintwin
