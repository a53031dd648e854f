/*
 * Builds a completion script for bash, zsh or fish as one string, all from the same table of
 * options. Each of the three functions walks the table once and turns every option into that
 * shell's own syntax; plain files are left as the completion for whatever is not an option. They
 * share no state, only the helpers before them, which pick the text of a description and quote it
 * for its reader. Quoting comes last: a description is cut, trimmed and, for zsh, escaped for
 * _arguments before the shell's quotes go round it.
 */
#include "cli/shell_completions.h"

#include <string_view>

namespace lintwin {

namespace {

constexpr std::string_view kHeading =
    "# Completion of lintwin-zaru-cli's options and files, made from its table of options.\n";

// Every way an option is written, between " | " as a case pattern of bash wants.
std::string spellings(const CommandOption& option, std::string_view between) {
    // The short form comes first, and `between` is added only when both forms exist, so an option
    // with one name gets no stray separator.
    std::string text;
    if (option.shortName != '\0') {
        text += option.shortSpelling();
    }
    if (!option.longName.empty()) {
        text += (text.empty() ? "" : std::string(between)) + option.longSpelling();
    }
    return text;
}

// The start of the option's help, up to where its first clause ends, for a menu.
std::string_view summary(const CommandOption& option) {
    // Without such a mark find_first_of gives npos and the whole help is kept. "Skip blanks
    // (slow)" gives "Skip blanks " with its last space, which is why the callers pass the result
    // through trimmed().
    return option.help.substr(0, option.help.find_first_of(";:("));
}

std::string trimmed(std::string_view text) {
    // For an empty text or one of spaces only, `end` is npos and `end + 1` wraps to 0, which gives
    // an empty string.
    const std::size_t end = text.find_last_not_of(' ');
    return std::string(text.substr(0, end + 1));
}

// Text inside single quotes of a POSIX shell (bash, zsh).
std::string singleQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        // Nothing can be escaped inside these quotes, so a quote closes them, adds an escaped one
        // and opens them again: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Text inside single quotes of fish, where a backslash escapes a quote and itself.
std::string fishQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "'";
}

// A description for _arguments, whose brackets and colons mean something.
std::string zshDescription(std::string_view text) {
    std::string described;
    for (const char c : text) {
        // The backslash is escaped as well, or one in the help would be taken as escaping the
        // character after it.
        if (c == '[' || c == ']' || c == ':' || c == '\\') {
            described += '\\';
        }
        described += c;
    }
    return described;
}

}  // namespace

std::string bashCompletion(std::span<const CommandOption> options) {
    std::string names;
    std::string valueCases;
    std::string plainValues;
    for (const CommandOption& option : options) {
        for (const std::string& name :
             {option.shortName != '\0' ? option.shortSpelling() : std::string(),
              option.longName.empty() ? std::string() : option.longSpelling()}) {
            if (!name.empty()) {
                names += (names.empty() ? "" : " ") + name;
            }
        }
        if (!option.takesValue()) {
            continue;
        }
        if (option.completion == ValueCompletion::Directory) {
            valueCases += "        " + spellings(option, " | ") +
                          ")\n"
                          "            mapfile -t COMPREPLY < <(compgen -d -- \"$current\")\n"
                          "            return\n"
                          "            ;;\n";
        } else if (option.completion == ValueCompletion::Choices) {
            valueCases += "        " + spellings(option, " | ") +
                          ")\n"
                          "            mapfile -t COMPREPLY < <(compgen -W " +
                          singleQuoted(option.choices) +
                          " -- \"$current\")\n"
                          "            return\n"
                          "            ;;\n";
        } else {
            // Options whose values cannot be foreseen share one branch that offers nothing;
            // without it the script would go on and offer files for them.
            plainValues += (plainValues.empty() ? "" : " | ") + spellings(option, " | ");
        }
    }
    // A branch with an empty pattern is a syntax error in bash, so it is left out when no option
    // needs it.
    if (!plainValues.empty()) {
        valueCases += "        " + plainValues +
                      ")\n"
                      "            COMPREPLY=()\n"
                      "            return\n"
                      "            ;;\n";
    }
    // The script tries the value of the previous option first, then a -- before the cursor, then
    // option names, and files last. With --name=VALUE the option stands two words back from VALUE,
    // but one back from a bare =, where the word to complete is still empty. mapfile -t keeps each
    // line of compgen as one candidate, so file names with spaces stay whole.
    return std::string(kHeading) +
           "_lintwin_zaru_cli() {\n"
           "    local current=${COMP_WORDS[COMP_CWORD]} previous=\n"
           "    ((COMP_CWORD > 0)) && previous=${COMP_WORDS[COMP_CWORD - 1]}\n"
           "    # bash splits --name=VALUE at the '=' into three words.\n"
           "    if [[ $current == = ]]; then\n"
           "        current=\n"
           "    elif [[ $previous == = ]] && ((COMP_CWORD > 1)); then\n"
           "        previous=${COMP_WORDS[COMP_CWORD - 2]}\n"
           "    fi\n"
           "    case $previous in\n" +
           valueCases +
           "    esac\n"
           "    local word\n"
           "    for word in \"${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do\n"
           "        if [[ $word == -- ]]; then\n"
           "            mapfile -t COMPREPLY < <(compgen -f -- \"$current\")\n"
           "            return\n"
           "        fi\n"
           "    done\n"
           "    if [[ $current == -* ]]; then\n"
           "        mapfile -t COMPREPLY < <(compgen -W " +
           singleQuoted(names) +
           " -- \"$current\")\n"
           "        return\n"
           "    fi\n"
           "    mapfile -t COMPREPLY < <(compgen -f -- \"$current\")\n"
           "}\n"
           "complete -o filenames -F _lintwin_zaru_cli lintwin-zaru-cli\n";
}

std::string zshCompletion(std::span<const CommandOption> options) {
    // -s lets single-letter options be stacked behind one dash, and -S stops completing options
    // after a --.
    std::string text = "#compdef lintwin-zaru-cli\n" + std::string(kHeading) + "_arguments -s -S";
    for (const CommandOption& option : options) {
        const bool answers = option.is("--help") || option.is("--version");
        const bool both = option.shortName != '\0' && !option.longName.empty();
        // An option given once; --help and --version leave nothing else to complete.
        std::string exclusions = answers ? "(- *)" : "(" + spellings(option, " ") + ")";
        std::string forms;
        // The + lets a value follow the short form in the same word or the next; the = does the
        // same for the long form, after an equals sign.
        const std::string shortForm =
            option.shortName == '\0' ? ""
                                     : option.shortSpelling() + (option.takesValue() ? "+" : "");
        const std::string longForm =
            option.longName.empty() ? "" : option.longSpelling() + (option.takesValue() ? "=" : "");
        forms = both ? "{" + shortForm + "," + longForm + "}" : shortForm + longForm;
        std::string described = "[" + zshDescription(trimmed(summary(option))) + "]";
        if (option.takesValue()) {
            // A single space as the action tells _arguments that a value is required but that
            // there are no matches to offer.
            std::string action = " ";
            if (option.completion == ValueCompletion::Directory) {
                action = "_files -/";
            } else if (option.completion == ValueCompletion::Choices) {
                action = "(" + std::string(option.choices) + ")";
            }
            described += ":" + std::string(option.valueName) + ":" + action;
        }
        // With two forms the braces must stay outside the quotes, so that zsh expands '(-o
        // --out)'{-o+,--out=}'[...]' into one specification for each form. With one form there is
        // nothing to expand and the whole goes into one pair of quotes.
        text += " \\\n    " + (both ? singleQuoted(exclusions) + forms + singleQuoted(described)
                                    : singleQuoted(exclusions + forms + described));
    }
    // The second colon makes the argument optional. Each specification brings the line
    // continuation before it, so the last one can end the command.
    text += " \\\n    '::FILE:_files'\n";
    return text;
}

std::string fishCompletion(std::span<const CommandOption> options) {
    std::string text(kHeading);
    for (const CommandOption& option : options) {
        text += "complete -c lintwin-zaru-cli";
        if (option.shortName != '\0') {
            text += " -s " + std::string(1, option.shortName);
        }
        if (!option.longName.empty()) {
            // fish wants the bare name after -l and adds the dashes itself, hence longName and not
            // longSpelling().
            text += " -l " + std::string(option.longName);
        }
        if (option.takesValue()) {
            // -x means that a value is required and that files are not offered for it; the -a
            // below adds what is offered instead.
            text += " -x";
            if (option.completion == ValueCompletion::Directory) {
                text += " -a '(__fish_complete_directories (commandline -ct))'";
            } else if (option.completion == ValueCompletion::Choices) {
                text += " -a " + fishQuoted(option.choices);
            }
        }
        text += " -d " + fishQuoted(trimmed(summary(option))) + "\n";
    }
    return text;
}

}  // namespace lintwin
