// The window's command line: help and version answered on the terminal, one file opened.
#include "window_arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lintwin {
namespace {

using Action = WindowArguments::Action;

struct ArgumentsCase {
    const char* name;
    std::vector<std::string> arguments;
    Action action;
    std::optional<std::string> file;
    friend void PrintTo(const ArgumentsCase& c, std::ostream* out) { *out << c.name; }
};

class WindowArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(WindowArgumentsTest, SaysWhatTheCommandLineAsksFor) {
    const ArgumentsCase& c = GetParam();
    const WindowArguments parsed = parseWindowArguments(c.arguments);
    EXPECT_EQ(parsed.action, c.action);
    EXPECT_EQ(parsed.file, c.file);
    if (c.action == Action::WrongUsage) {
        EXPECT_TRUE(parsed.text.contains(QLatin1String("Usage: lintwin-zaru")))
            << parsed.text.toStdString();
    }
}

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
        ArgumentsCase{
            "TwoFiles", {"lintwin-zaru", "a.txt", "b.txt"}, Action::WrongUsage, std::nullopt},
        ArgumentsCase{
            "UnknownOption", {"lintwin-zaru", "--bogus"}, Action::WrongUsage, std::nullopt}),
    [](const ::testing::TestParamInfo<ArgumentsCase>& info) { return info.param.name; });

TEST(WindowArgumentsAnswers, VersionAndHelpReadAsTheyShould) {
    EXPECT_EQ(parseWindowArguments({"lintwin-zaru", "--version"}).text.toStdString(),
              "Lintwin Zaru 1.1\n");
    const QString help = parseWindowArguments({"lintwin-zaru", "--help"}).text;
    EXPECT_TRUE(help.startsWith(QLatin1String("Usage: lintwin-zaru [options] [FILE]\n")));
    for (const char* option : {"--help", "--version", "FILE"}) {
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
    }
    EXPECT_FALSE(help.contains(QLatin1String("--help-all")));
}

}  // namespace
}  // namespace lintwin
