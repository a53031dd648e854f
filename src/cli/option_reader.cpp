/*
 * Turns raw arguments into options and files, one for each call of next(), which keeps its place
 * between calls in m_index and m_inGroup. readLong() and readShort() look a name up and take its
 * value from the same argument or, through followingValue(), from the next one, which next() then
 * passes over. Wrong usage comes back as a result with its problem set. Values are views into the
 * arguments, whose characters must outlive them.
 */
#include "cli/option_reader.h"

#include "commands/terminal_messages.h"

#include <vector>

namespace lintwin {

namespace {

GivenArgument wrongUsage(std::string problem) {
    GivenArgument given;
    given.problem = std::move(problem);
    return given;
}

GivenArgument unknownOption(std::string_view written) {
    return wrongUsage("unknown option " + quotedName(written));
}

}  // namespace

OptionReader::OptionReader(std::span<const std::string_view> arguments,
                           std::span<const CommandOption> options)
    : m_arguments(arguments), m_options(options) {}

std::optional<GivenArgument> OptionReader::next() {
    // m_index moved past the group when its first letter was read, so the group is the argument
    // just before it.
    if (m_inGroup > 0) {
        return readShort(m_arguments[m_index - 1]);
    }
    while (m_index < m_arguments.size()) {
        const std::string_view argument = m_arguments[m_index++];
        if (m_optionsEnded || argument == "-" || !argument.starts_with('-')) {
            GivenArgument file;
            file.value = argument;
            return file;
        }
        if (argument == "--") {
            m_optionsEnded = true;
        } else if (argument.starts_with("--")) {
            return readLong(argument);
        } else {
            m_inGroup = 1;
            return readShort(argument);
        }
    }
    return std::nullopt;
}

GivenArgument OptionReader::readLong(std::string_view argument) {
    const std::size_t equals = argument.find('=');
    // Without "=" equals is npos, and a count of npos - 2 still reaches to the argument's end.
    const std::string_view name = argument.substr(2, equals - 2);
    std::vector<const CommandOption*> candidates;
    for (const CommandOption& option : m_options) {
        if (option.longName.empty()) {
            continue;
        }
        if (option.longName == name) {
            // An exact name wins over longer names that begin with it, wherever they stand in the
            // table: it replaces the prefixes gathered so far and ends the search.
            candidates = {&option};
            break;
        }
        // Any name starts with the empty string, so without the first check "--=x" would match
        // each long option.
        if (!name.empty() && option.longName.starts_with(name)) {
            candidates.push_back(&option);
        }
    }
    if (candidates.empty()) {
        return unknownOption(argument);
    }
    if (candidates.size() > 1) {
        std::string names;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            names += i == 0 ? "" : i + 1 < candidates.size() ? ", " : " or ";
            names += candidates[i]->canonicalName();
        }
        return wrongUsage("ambiguous option " + quotedName(argument.substr(0, equals)) +
                          ": it could be " + names);
    }
    GivenArgument given;
    given.option = candidates.front();
    if (equals != std::string_view::npos) {
        if (!given.option->takesValue()) {
            return wrongUsage(given.option->canonicalName() + " takes no value");
        }
        given.value = argument.substr(equals + 1);
    } else if (given.option->takesValue()) {
        given.value = followingValue();
    }
    return given;
}

GivenArgument OptionReader::readShort(std::string_view argument) {
    const std::size_t place = m_inGroup;
    const char letter = argument[place];
    // With -0S1M the first call reads 0 at place 1 and leaves 2 here; the second reads S at 2 and
    // leaves 3, where the value "1M" begins. After the last letter it is 0, which sends next() on
    // to a new argument.
    m_inGroup = place + 1 < argument.size() ? place + 1 : 0;
    const CommandOption* found = nullptr;
    for (const CommandOption& option : m_options) {
        if (option.shortName != '\0' && option.shortName == letter) {
            found = &option;
        }
    }
    if (found == nullptr) {
        m_inGroup = 0;
        // The first letter unknown: the argument as a whole is no option of this tool.
        return place == 1 ? unknownOption(argument)
                          : wrongUsage("unknown option " + quotedName(std::string{'-', letter}) +
                                       " in " + quotedName(argument));
    }
    GivenArgument given;
    given.option = found;
    if (found->takesValue()) {
        given.value = m_inGroup > 0 ? argument.substr(m_inGroup) : followingValue();
        // The value used up the group; otherwise the next call would read its characters as
        // options.
        m_inGroup = 0;
    }
    return given;
}

std::string_view OptionReader::followingValue() {
    // Whatever stands next is taken, even when it starts with a dash or is "--".
    return m_index < m_arguments.size() ? m_arguments[m_index++] : std::string_view();
}

}  // namespace lintwin
