/*
 * Runs lists of arguments through an OptionReader over a small option table and compares what it
 * yields with expected text. readAll drains the reader into one string per item, so order, names
 * and values are checked together by comparing vectors. A problem is the last item of a reading,
 * which lets the rows also show what was accepted before it.
 */
#include "cli/option_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lintwin {
namespace {

// Names chosen to meet: one long name is a prefix of two others.
constexpr CommandOption kOptions[] = {
    {'k', "key", "LIST", ""}, {'\0', "keep-last", "", ""}, {'\0', "keep-first", "", ""},
    {'0', "", "", ""},        {'q', "quiet", "", ""},      {'S', "memory", "SIZE", ""},
};

// Each argument read, written as the canonical name and its value ("--key=2"), "FILE:name",
// or "problem: ..."; the reading stops at a problem, as the tool does.
std::vector<std::string> readAll(std::vector<std::string_view> arguments) {
    OptionReader reader(arguments, kOptions);
    std::vector<std::string> read;
    // next() gives nothing once the arguments are used up, which ends the loop.
    while (const std::optional<GivenArgument> given = reader.next()) {
        if (given->problem) {
            read.push_back("problem: " + *given->problem);
            break;
        }
        // A problem and a FILE are ruled out first, because the last branch dereferences the
        // option.
        if (given->isFile()) {
            read.push_back("FILE:" + std::string(given->value));
        } else {
            // The = is written whenever the option takes a value, so an empty value shows: both
            // "--memory" at the end and "--memory=" read as "--memory=". An option without a long
            // name is written by its letter, as -0.
            read.push_back(given->option->canonicalName() +
                           (given->option->takesValue() ? "=" + std::string(given->value) : ""));
        }
    }
    return read;
}

TEST(OptionReader, ReadsEachFormAsItsOptionAndValue) {
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        std::vector<std::string> read;
    };
    // A group is read letter by letter until one takes a value. In "-0qS1M" 0 and q stand alone
    // and S takes "1M"; in "-kq0" k comes first, so "q0" is its value and q is not read as an
    // option.
    const Case cases[] = {
        {"a whole name that starts others", {"--key", "2"}, {"--key=2"}},
        {"a prefix of one name", {"--keep-l", "--keep-f"}, {"--keep-last", "--keep-first"}},
        {"a prefix of three names",
         {"--ke"},
         {"problem: ambiguous option --ke: it could be --key, --keep-last or --keep-first"}},
        {"a prefix of two, with a value",
         {"--keep=1"},
         {"problem: ambiguous option --keep: it could be --keep-last or --keep-first"}},
        {"a value after =, which may hold =", {"--mem=a=b"}, {"--memory=a=b"}},
        {"an empty value after =", {"--memory="}, {"--memory="}},
        {"a value missing at the end", {"--memory"}, {"--memory="}},
        {"the next argument is the value, whatever it is",
         {"-S", "--", "-q"},
         {"--memory=--", "--quiet"}},
        {"a group", {"-0q"}, {"-0", "--quiet"}},
        {"a group ending in a value", {"-0qS1M", "f"}, {"-0", "--quiet", "--memory=1M", "FILE:f"}},
        {"a group's value in the next argument", {"-qS", "1M"}, {"--quiet", "--memory=1M"}},
        {"a value that takes the rest of its group", {"-kq0"}, {"--key=q0"}},
        {"FILEs among options", {"a", "-q", "-", "b"}, {"FILE:a", "--quiet", "FILE:-", "FILE:b"}},
        {"-- ends the options",
         {"-q", "--", "-0", "--", "--key"},
         {"--quiet", "FILE:-0", "FILE:--", "FILE:--key"}},
        {"a long option takes no value it has no room for",
         {"--quiet=yes"},
         {"problem: --quiet takes no value"}},
        {"an unknown letter later in a group",
         {"-0x"},
         {"-0", "problem: unknown option -x in -0x"}},
        {"an unknown first letter", {"-x0"}, {"problem: unknown option -x0"}},
        {"no name after the dashes", {"--=1"}, {"problem: unknown option --=1"}},
        {"case counts", {"--Quiet"}, {"problem: unknown option --Quiet"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readAll(c.arguments), c.read) << c.name;
    }
}

}  // namespace
}  // namespace lintwin
