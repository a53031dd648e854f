#pragma once

#include <string>
#include <string_view>

namespace lintwin {

// What a shell may offer for an option's value.
enum class ValueCompletion { Nothing, Directory, Choices };

// One option of the command line tool, as the help, the man page and the shell completions
// show it and as the arguments are read.
struct CommandOption {
    constexpr CommandOption(char shortName, std::string_view longName, std::string_view valueName,
                            std::string_view help,
                            ValueCompletion completion = ValueCompletion::Nothing,
                            std::string_view choices = {})
        : shortName(shortName),
          longName(longName),
          valueName(valueName),
          help(help),
          completion(completion),
          choices(choices) {}

    char shortName = '\0';       // '\0' when the option has only a long name
    std::string_view longName;   // without its dashes; empty when it has only a short one
    std::string_view valueName;  // the value it takes, as the help names it; empty for none
    std::string_view help;       // one paragraph, wrapped where it is shown
    ValueCompletion completion = ValueCompletion::Nothing;
    std::string_view choices;  // the values, between blanks, for ValueCompletion::Choices

    bool takesValue() const { return !valueName.empty(); }
    // Whether `name` is this option, written as "-f" or "--skip-fields".
    bool is(std::string_view name) const;
    // The names as written, with their dashes: "-f", "--skip-fields".
    std::string shortSpelling() const { return {'-', shortName}; }
    std::string longSpelling() const { return "--" + std::string(longName); }
    // The long name with its dashes, else the short one: "--skip-fields", "-0".
    std::string canonicalName() const {
        return longName.empty() ? shortSpelling() : longSpelling();
    }
};

}  // namespace lintwin
