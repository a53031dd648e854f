/*
 * Turns the key fields and separator a person typed into a Comparison, and a Comparison back into
 * such entries or into one line that tells the choices. withKeyFields is the way in and gives
 * either the comparison or a message. keyFieldList and separatorEntry are the way back, and
 * comparingLine uses both. A tab is typed as empty text but held as a tab character, so both ways
 * have to treat it alike.
 */
#include "commands/comparison_texts.h"

#include "finder/comparison_key_pieces.h"

namespace lintwin::comparison_text {

namespace {

constexpr std::string_view kTabCharacter = "\t";

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string boundText(const FieldBound& bound) {
    // Only "last" counts from the end in a list a person types.
    return bound.fromEnd ? std::string("last") : std::to_string(bound.number);
}

}  // namespace

std::variant<Comparison, std::string> withKeyFields(Comparison comparison,
                                                    const KeyFieldEntries& entries) {
    // The old key fields go first, so an empty list gives a comparison without any, while the
    // separator typed with it is still checked and kept.
    comparison.keyFields.clear();
    comparison.fieldSeparator = entries.separator.empty() ? kTabCharacter : entries.separator;
    if (!isOneCharacter(comparison.fieldSeparator)) {
        return std::string("the field separator must be one character");
    }
    if (entries.list.empty()) {
        return comparison;
    }
    auto fields = parseFieldList(entries.list);
    if (std::string* problem = std::get_if<std::string>(&fields)) {
        return std::move(*problem);
    }
    comparison.keyFields = std::move(std::get<std::vector<FieldRange>>(fields));
    return comparison;
}

std::string keyFieldList(const Comparison& comparison) {
    std::string list;
    for (const FieldRange& range : comparison.keyFields) {
        if (!list.empty()) {
            list += ',';
        }
        list += boundText(range.first);
        // A range of one field is written as one bound: 3 to 3 gives "3", 2 to 4 gives "2-4", and
        // 2 to the end gives "2-last".
        if (range.last != range.first) {
            list += '-';
            list += boundText(range.last);
        }
    }
    return list;
}

std::string separatorEntry(const Comparison& comparison) {
    return comparison.fieldSeparator == kTabCharacter ? std::string() : comparison.fieldSeparator;
}

std::string comparingLine(const Comparison& comparison) {
    if (comparison.exact()) {
        return {};
    }
    const std::string_view heading = "Comparing: ";
    std::string line(heading);
    const auto add = [&line, heading](const std::string& choice) {
        // Before the first choice the line holds just the heading, so equal sizes mean that no
        // comma is due.
        line += line.size() == heading.size() ? "" : ", ";
        line += choice;
    };
    if (comparison.ignoreCase) {
        add("ignore case");
    }
    if (comparison.ignoreSpace) {
        add("ignore blanks");
    }
    if (!comparison.keyFields.empty()) {
        const std::string separator = separatorEntry(comparison);
        add("key fields " + keyFieldList(comparison) + " split at " +
            (separator.empty() ? std::string("tabs") : "'" + separator + "'"));
        // With key fields the line ends here, without the skips and the limit: "Comparing: ignore
        // case, key fields 2-4 split at tabs".
        return line;
    }
    if (comparison.skipFields > 0) {
        add("skip " + counted(comparison.skipFields, "field", "fields"));
    }
    if (comparison.skipChars > 0) {
        add("skip " + counted(comparison.skipChars, "character", "characters"));
    }
    if (comparison.checkChars) {
        add("at most " + counted(*comparison.checkChars, "character", "characters"));
    }
    return line;
}

}  // namespace lintwin::comparison_text
