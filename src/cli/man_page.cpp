/*
 * Builds the page by walking the template a line at a time, putting one item an option in place of
 * the options line and the program's version in place of its mark. Names and help words from the
 * options go through roffText(), which decodes UTF-8 and escapes what roff would read otherwise,
 * while template lines are copied as roff already. Font marks are added around text that is
 * already escaped, or their own backslashes would be printed.
 */
#include "cli/man_page.h"

#include "program_version.h"

#include <cstdint>
#include <cstdio>

namespace lintwin {

namespace {

// The code point a UTF-8 sequence starts at `place`, and its length; U+FFFD for a bad byte.
std::pair<std::uint32_t, std::size_t> codePointAt(std::string_view text, std::size_t place) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[place + i]); };
    const unsigned char lead = byte(0);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0x80) {
        return {lead, 1};
    }
    // A stray continuation byte, or a sequence cut off by the end of the text, counts as one bad
    // byte, so decoding takes up again at the next one.
    if (lead < 0xC0 || place + length > text.size()) {
        return {0xFFFD, 1};
    }
    // The mask keeps the lead byte's payload: for C3 A9 the length is 2, 0x7F >> 2 is 0x1F, C3
    // gives 3, and (3 << 6) | 0x29 is U+00E9.
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return {0xFFFD, 1};
        }
        code = (code << 6) | (byte(i) & 0x3F);
    }
    return {code, length};
}

// The word as roff shows it, in bold when it names one of `options` (trailing punctuation
// left plain), in italics when it is the value `option` takes or FILE.
std::string markedWord(std::string_view word, const CommandOption& option,
                       std::span<const CommandOption> options) {
    // For a word of punctuation alone the search gives npos, and npos + 1 wraps to 0: the core is
    // empty and the whole word is tail.
    const std::size_t end = word.find_last_not_of(",;:.)");
    const std::string_view core = word.substr(0, end + 1);
    const std::string_view tail = word.substr(end + 1);
    bool isOption = false;
    for (const CommandOption& other : options) {
        isOption = isOption || (core.starts_with('-') && other.is(core));
    }
    if (isOption) {
        return "\\fB" + roffText(core) + "\\fR" + roffText(tail);
    }
    if (core == "FILE" || (option.takesValue() && core == option.valueName)) {
        return "\\fI" + roffText(core) + "\\fR" + roffText(tail);
    }
    return roffText(word);
}

void appendItem(std::string& page, const CommandOption& option,
                std::span<const CommandOption> options) {
    // After .TP roff takes the next line as the item's tag and what follows as its body, so the
    // names must stay on one line and the help start on another.
    page += ".TP\n";
    if (option.shortName != '\0') {
        page += "\\fB" + roffText(option.shortSpelling()) + "\\fR";
    }
    if (option.shortName != '\0' && !option.longName.empty()) {
        page += ", ";
    }
    if (!option.longName.empty()) {
        page += "\\fB" + roffText(option.longSpelling()) + "\\fR";
    }
    if (option.takesValue()) {
        page += " \\fI" + roffText(option.valueName) + "\\fR";
    }
    page += "\n";
    std::string_view rest = option.help;
    bool first = true;
    while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        const std::string_view word = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        page += first ? "" : " ";
        page += markedWord(word, option, options);
        first = false;
    }
    page += "\n";
}

}  // namespace

std::string roffText(std::string_view text) {
    std::string out;
    for (std::size_t place = 0; place < text.size();) {
        const auto [code, length] = codePointAt(text, place);
        place += length;
        if (code == '-') {
            out += "\\-";
        } else if (code == '\\') {
            out += "\\e";
        } else if (code < 0x80) {
            out += static_cast<char>(code);
        } else {
            char escape[16];
            // At least four hex digits, so U+00E9 becomes \[u00E9]. Six are the most codePointAt()
            // can lead to, and that escape fits with its NUL.
            std::snprintf(escape, sizeof escape, "\\[u%04X]", static_cast<unsigned>(code));
            out += escape;
        }
    }
    // A dot or an apostrophe at the start of a line would make it a request; \& has no width and
    // prevents that. In mid-line, as before a tail of ".", it shows nothing.
    if (out.starts_with('.') || out.starts_with('\'')) {
        out.insert(0, "\\&");
    }
    return out;
}

std::string manPage(std::string_view pageTemplate, std::span<const CommandOption> options) {
    constexpr std::string_view kOptionsLine = "@OPTIONS@\n";
    constexpr std::string_view kVersion = "@PROJECT_VERSION@";
    std::string page;
    for (std::size_t begin = 0; begin < pageTemplate.size();) {
        const std::size_t end = pageTemplate.find('\n', begin);
        // The line keeps its newline, so the comparison below holds only when the mark stands
        // alone on its line.
        const std::string_view line = pageTemplate.substr(
            begin, end == std::string_view::npos ? std::string_view::npos : end - begin + 1);
        begin += line.size();
        if (line == kOptionsLine) {
            for (const CommandOption& option : options) {
                appendItem(page, option, options);
            }
            continue;
        }
        std::string text(line);
        for (std::size_t at = text.find(kVersion); at != std::string::npos;
             at = text.find(kVersion, at)) {
            text.replace(at, kVersion.size(), kProgramVersion);
        }
        page += text;
    }
    return page;
}

}  // namespace lintwin
