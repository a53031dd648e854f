// The window's command line: help and version answered on the terminal, one file opened.
#include "ui/window_arguments.h"
#include "program_version.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lintwin {
namespace {

using Action = WindowArguments::Action;

// The name becomes part of the test's name, so it must be unique and made of letters and digits. A
// missing file differs from an empty one: "EmptyName" expects an empty string, "NoArguments"
// expects nothing.
struct ArgumentsCase {
    const char* name;
    std::vector<std::string> arguments;
    Action action;
    std::optional<std::string> file;
    // GoogleTest finds this by argument lookup and prints the case's name in failure messages in
    // place of the bytes of the struct.
    friend void PrintTo(const ArgumentsCase& c, std::ostream* out) { *out << c.name; }
};

class WindowArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(WindowArgumentsTest, SaysWhatTheCommandLineAsksFor) {
    const ArgumentsCase& c = GetParam();
    const WindowArguments parsed = parseWindowArguments(c.arguments);
    EXPECT_EQ(parsed.action, c.action);
    EXPECT_EQ(parsed.file, c.file);
    // The first line of the message differs from case to case, so only the ending is compared
    // here. The leading newline in it makes sure that the usage starts on a line of its own.
    if (c.action == Action::WrongUsage) {
        EXPECT_TRUE(
            parsed.text.ends_with("\nUsage: lintwin-zaru [OPTION]... [FILE]\n"
                                  "Try 'lintwin-zaru --help' for more information.\n"))
            << parsed.text;
    }
}

// The toolkit cases depend on which options take a value. In "-stylesheet x.qss f.txt" the second
// word belongs to the option; counted as a file, it would make two files and wrong usage. In the
// same way "--help" after "-qwindowtitle" is a title and asks for no help, while "-h" after
// "-style fusion" does. After "--" everything is a file name, and "--help" wins over a wrong
// option that follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowArgumentsTest,
    ::testing::Values(
        ArgumentsCase{"NoArguments", {"lintwin-zaru"}, Action::ShowWindow, std::nullopt},
        ArgumentsCase{
            "OneFile", {"lintwin-zaru", "/tmp/a file.txt"}, Action::ShowWindow, "/tmp/a file.txt"},
        // What a file manager passes for %f may be anything the system allows in a name.
        ArgumentsCase{"NameNotValidAsText",
                      {"lintwin-zaru", "caf\xe9.txt"},
                      Action::ShowWindow,
                      "caf\xe9.txt"},
        ArgumentsCase{"NameThatLooksLikeAnOption",
                      {"lintwin-zaru", "--", "-x.txt"},
                      Action::ShowWindow,
                      "-x.txt"},
        ArgumentsCase{"EmptyName", {"lintwin-zaru", ""}, Action::ShowWindow, ""},
        ArgumentsCase{"Help", {"lintwin-zaru", "--help"}, Action::PrintHelp, std::nullopt},
        ArgumentsCase{"ShortHelp", {"lintwin-zaru", "-h"}, Action::PrintHelp, std::nullopt},
        ArgumentsCase{"HelpBeforeAWrongOption",
                      {"lintwin-zaru", "--help", "--bogus"},
                      Action::PrintHelp,
                      std::nullopt},
        ArgumentsCase{"Version", {"lintwin-zaru", "--version"}, Action::PrintVersion, std::nullopt},
        ArgumentsCase{"ShortVersion", {"lintwin-zaru", "-V"}, Action::PrintVersion, std::nullopt},
        ArgumentsCase{
            "LowerShortVersion", {"lintwin-zaru", "-v"}, Action::PrintVersion, std::nullopt},
        // Qt's own options, before Qt has taken them out: none of them is help or version.
        ArgumentsCase{
            "ToolkitFlag", {"lintwin-zaru", "-reverse", "f.txt"}, Action::ShowWindow, "f.txt"},
        ArgumentsCase{"ToolkitOptionWithValue",
                      {"lintwin-zaru", "-stylesheet", "x.qss", "f.txt"},
                      Action::ShowWindow,
                      "f.txt"},
        ArgumentsCase{
            "ToolkitOptionsInOtherSpellings",
            {"lintwin-zaru", "--style", "fusion", "-platform=offscreen", "--reverse", "f"},
            Action::ShowWindow,
            "f"},
        ArgumentsCase{"ToolkitOptionThenHelp",
                      {"lintwin-zaru", "-style", "fusion", "-h"},
                      Action::PrintHelp,
                      std::nullopt},
        ArgumentsCase{"ToolkitValueThatLooksLikeHelp",
                      {"lintwin-zaru", "-qwindowtitle", "--help", "f"},
                      Action::ShowWindow,
                      "f"},
        ArgumentsCase{
            "ShortOptionsTogether", {"lintwin-zaru", "-hv"}, Action::WrongUsage, std::nullopt},
        ArgumentsCase{"FileNamedLikeAToolkitOption",
                      {"lintwin-zaru", "--", "-reverse"},
                      Action::ShowWindow,
                      "-reverse"},
        ArgumentsCase{
            "TwoFiles", {"lintwin-zaru", "a.txt", "b.txt"}, Action::WrongUsage, std::nullopt},
        ArgumentsCase{
            "UnknownOption", {"lintwin-zaru", "--bogus"}, Action::WrongUsage, std::nullopt}),
    [](const ::testing::TestParamInfo<ArgumentsCase>& info) { return info.param.name; });

TEST(WindowArgumentsAnswers, VersionAndHelpReadAsTheyShould) {
    // The expected text is built from kProgramVersion, so a new version number needs no change
    // here.
    EXPECT_EQ(parseWindowArguments({"lintwin-zaru", "--version"}).text,
              std::string("Lintwin Zaru ") + kProgramVersion + "\n");
    const std::string help = parseWindowArguments({"lintwin-zaru", "--help"}).text;
    EXPECT_TRUE(help.starts_with("Usage: lintwin-zaru [OPTION]... [FILE]\n"));
    // The help may be reworded freely as long as these spellings stay in it.
    for (const char* option : {"-h, --help", "-V, -v, --version", "-platform"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

// The whole text is compared, so a change to the wording, the quoting or the line breaks has to be
// made here too.
TEST(WindowArgumentsAnswers, WrongUsageSaysWhatIsWrongWithTheNameQuoted) {
    const std::string usage =
        "Usage: lintwin-zaru [OPTION]... [FILE]\n"
        "Try 'lintwin-zaru --help' for more information.\n";
    EXPECT_EQ(parseWindowArguments({"lintwin-zaru", "--bogus"}).text,
              "lintwin-zaru: unknown option --bogus\n" + usage);
    // The option holds an escape character, which a terminal would act on if it were printed raw.
    // The message therefore shows it as \e inside $'...', while a plain name such as --bogus stays
    // unquoted. The hex escape in the literal ends at the bracket, which is not a hex digit.
    EXPECT_EQ(parseWindowArguments({"lintwin-zaru", "-\x1b[2J"}).text,
              "lintwin-zaru: unknown option $'-\\e[2J'\n" + usage);
    EXPECT_EQ(parseWindowArguments({"lintwin-zaru", "a", "b"}).text,
              "lintwin-zaru: only one FILE can be opened\n" + usage);
}

}  // namespace
}  // namespace lintwin
