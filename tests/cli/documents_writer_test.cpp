/*
 * Checks what is generated from one table of command options: a manual page and completion scripts
 * for bash, zsh and fish, along with the escaping of plain text for roff. The page and the zsh and
 * fish scripts are compared as text. The bash script is run in a real bash from within a temporary
 * folder, and its offers are read back through a pipe, so that test needs a shell on the machine.
 * The table is shared, so a changed row can alter what several tests expect.
 */
#include "cli/command_option.h"
#include "cli/man_page.h"
#include "cli/shell_completions.h"
#include "program_version.h"

#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace lintwin {
namespace {

// A table with each kind of row the real one may grow: a choice of words among them.
constexpr CommandOption kOptions[] = {
    {'\0', "count", "", "print one line per group; see -0"},
    {'0', "", "", "read records that end at NUL"},
    {'F', "format", "FORMAT", "print entries as FORMAT [grep, json or csv]",
     ValueCompletion::Choices, "grep json csv"},
    {'T', "temporary-directory", "DIR", "put the temporary files in DIR",
     ValueCompletion::Directory},
    {'h', "help", "", "show this help and exit"},
};

TEST(RoffText, KeepsEveryCharacterAsItIsShown) {
    struct Case {
        const char* name;
        std::string text;
        std::string roff;
    };
    // The code points follow from the UTF-8 bytes: C3 89 carries the bits 00011 and 001001, which
    // make 0xC9, written as \[u00C9] with at least four digits. A C3 with nothing after it is no
    // character and becomes the replacement character U+FFFD.
    const Case cases[] = {
        {"dashes are minus signs", "-f, --skip-fields", "\\-f, \\-\\-skip\\-fields"},
        {"a backslash is itself", "a\\b", "a\\eb"},
        {"characters beyond ASCII by code point", "\xC3\x89 \xC3\x9F \xF0\x9F\x98\x80",
         "\\[u00C9] \\[u00DF] \\[u1F600]"},
        {"a byte that is not UTF-8", "a\xC3", "a\\[uFFFD]"},
        {"a leading dot is no request", ".x", "\\&.x"},
        {"a leading quote is no request", "'x' y", "\\&'x' y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roffText(c.text), c.roff) << c.name;
    }
}

// The template names @OPTIONS@ twice: alone on its line, where the entries go, and inside a
// sentence, where it must stay as typed. Within the help texts, an option such as -0 turns bold,
// and a row's own value name turns italic.
TEST(ManPage, PutsEachOptionWhereTheTemplateSaysWithTheHelpsWords) {
    const std::string page =
        manPage(".TH X 1 \"@PROJECT_VERSION@\"\n.SH OPTIONS\n@OPTIONS@\n.PP\nnot @OPTIONS@ here\n",
                kOptions);
    EXPECT_EQ(page.substr(0, page.find(".SH")),
              ".TH X 1 \"" + std::string(kProgramVersion) + "\"\n");
    EXPECT_NE(page.find(".SH OPTIONS\n.TP\n\\fB\\-\\-count\\fR\n"
                        "print one line per group; see \\fB\\-0\\fR\n.TP\n\\fB\\-0\\fR\n"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find(".TP\n\\fB\\-F\\fR, \\fB\\-\\-format\\fR \\fIFORMAT\\fR\nprint entries "
                        "as \\fIFORMAT\\fR [grep, json or csv]\n"),
              std::string::npos)
        << page;
    // Matching the end of the page shows that the last row is followed directly by the template's
    // remaining text, with no blank line or stray macro between.
    EXPECT_TRUE(
        page.ends_with("\\fB\\-\\-help\\fR\nshow this help and exit\n.PP\n"
                       "not @OPTIONS@ here\n"))
        << page;
}

// What bash offers for the last of `words` with the completion of kOptions, one to a line, in
// the order compgen gives, from within `folder`.
std::string bashOffers(const testing::TemporaryFolder& folder, const std::string& words) {
    const std::string script = folder.write("completion.bash", bashCompletion(kOptions));
    // The shell that popen starts splits and unquotes `words`, so '' arrives as an empty last
    // word. Inside bash, $1 is the script and is shifted away once sourced. With "-F j",
    // COMP_WORDS is (lintwin-zaru-cli -F j) and COMP_CWORD is 2, the index of j, because the
    // command name takes index 0.
    const std::string command =
        "cd '" + folder.path().string() + "' && bash -c 'source \"$1\"; " +
        "shift; COMP_WORDS=(lintwin-zaru-cli \"$@\"); COMP_CWORD=$#; " +
        "_lintwin_zaru_cli; [ ${#COMPREPLY[@]} = 0 ] || printf \"%s\\n\" \"${COMPREPLY[@]}\"' sh " +
        script + " " + words;
    std::string offered;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        // No case expects this text, so a pipe that cannot be opened fails the comparison even
        // where no offers are expected.
        return "no shell";
    }
    char piece[256];
    // A line longer than 255 bytes comes in several pieces, which join up again here because fgets
    // keeps the line break only in the last one.
    while (std::fgets(piece, sizeof piece, pipe) != nullptr) {
        offered += piece;
    }
    ::pclose(pipe);
    return offered;
}

TEST(ShellCompletions, BashOffersWhatEachOptionTakes) {
    const testing::TemporaryFolder folder("lintwin-completion");
    folder.write("notes.txt", "");
    std::filesystem::create_directory(folder.path() / "logs");
    struct Case {
        const char* name;
        std::string words;
        std::string offered;
    };
    // The equals sign stands as a word of its own because bash breaks words at it before calling a
    // completion. The folder holds both a file and a directory, so an offer of logs alone shows
    // that files were left out.
    const Case cases[] = {
        {"options by prefix", "--c", "--count\n"},
        {"a short option", "-0", "-0\n"},
        {"choices of a value", "--format ''", "grep\njson\ncsv\n"},
        {"choices after a short name, by prefix", "-F j", "json\n"},
        {"choices after an equals sign", "--format = c", "csv\n"},
        {"directories for a directory", "-T ''", "logs\n"},
        {"directories after an equals sign", "--temporary-directory = ''", "logs\n"},
        {"files after --", "-- --co", ""},
        {"a FILE", "notes", "notes.txt\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bashOffers(folder, c.words), c.offered) << c.name;
    }
}

TEST(ShellCompletions, ZshAndFishOfferTheChoicesAndDirectories) {
    const std::string zsh = zshCompletion(kOptions);
    EXPECT_TRUE(zsh.starts_with("#compdef lintwin-zaru-cli\n"));
    // In a zsh specification the parentheses list the options ruled out once this one is given,
    // and brackets enclose the description. Brackets within the help text therefore need a
    // backslash, while fish takes the same text unescaped.
    EXPECT_NE(zsh.find("'(-F --format)'{-F+,--format=}'[print entries as FORMAT \\[grep, json or "
                       "csv\\]]:FORMAT:(grep json csv)'"),
              std::string::npos)
        << zsh;
    EXPECT_NE(zsh.find("{-T+,--temporary-directory=}'[put the temporary files in DIR]:DIR:_files "
                       "-/'"),
              std::string::npos)
        << zsh;
    EXPECT_NE(zsh.find("'(- *)'{-h,--help}'[show this help and exit]'"), std::string::npos) << zsh;
    const std::string fish = fishCompletion(kOptions);
    EXPECT_NE(fish.find("complete -c lintwin-zaru-cli -s F -l format -x -a 'grep json csv' -d "
                        "'print entries as FORMAT [grep, json or csv]'\n"),
              std::string::npos)
        << fish;
    EXPECT_NE(fish.find("complete -c lintwin-zaru-cli -s 0 -d 'read records that end at NUL'\n"),
              std::string::npos)
        << fish;
}

}  // namespace
}  // namespace lintwin
