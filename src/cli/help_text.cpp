/*
 * Builds the answers to --help and --version. The help is a fixed introduction, one entry for each
 * option and a fixed closing text. An option's entry is its names followed by its help, broken
 * into lines at blanks so that the words line up in a column. Widths are counted in characters
 * rather than bytes, so that text past ASCII is not broken too early.
 */
#include "cli/help_text.h"

#include "program_version.h"

#include <cstddef>

namespace lintwin {

namespace {

// Broken into lines by hand, as is the closing text: just the options' help is wrapped by code, so
// an edit here must keep the width itself.
constexpr std::string_view kIntroduction =
    "Usage: lintwin-zaru-cli [OPTION]... [FILE]...\n"
    "List every line of FILE that occurs more than once. With no FILE, or when FILE\n"
    "is -, read standard input. FILE is a regular file, or a FIFO (as <(cmd) gives),\n"
    "a character device or a file of /proc or /sys, which are read to their end;\n"
    "directories, sockets and block devices are refused.\n"
    "Several FILEs are searched as one text, their lines in the order given, - among\n"
    "them once at most. Each entry then starts with its file's name and a colon, as\n"
    "in a.txt:[3]<tab>line, numbered in its file; --count puts the name before the\n"
    "first line's number. Each file keeps its own byte order mark and last line; one\n"
    "that starts with a UTF-16 byte order mark is refused among several.\n"
    "-- ends the options, so that a FILE after it may start with -. A value may be\n"
    "glued on to its option, as in -S512M or --memory=512M. A long option may be\n"
    "shortened to any prefix that names it alone, as --ignore-c, and short options\n"
    "may be grouped, as -0S1M for -0 -S 1M.\n"
    "\n"
    "Each occurrence is printed as [line number], a tab and the line. Lines are\n"
    "grouped, groups in the order of their first lines, each group in ascending line\n"
    "order. Empty lines are never listed. The count of occurrences goes to standard\n"
    "error. A line ends at LF, CR or CR LF; a UTF-8 byte order mark at the start is\n"
    "not part of the first line. A file that starts with a UTF-16 byte order mark is\n"
    "read as UTF-16 and its lines are printed as UTF-8, with U+FFFD for what does\n"
    "not decode; one that starts with a UTF-32 mark is not read; any other file is\n"
    "compared and printed byte for byte.\n";

constexpr std::string_view kClosing =
    "The key a line is compared by is made in this order: the fields -f skips, then\n"
    "the characters -s skips, then at most -w characters; or, with -k, the fields a\n"
    "line has among those LIST names, each once and in the line's order, joined by\n"
    "the separator (fields a line lacks give nothing). Then --ignore-case folds the\n"
    "key, and --ignore-space leaves out the blanks at the start and end of the key\n"
    "so made. A character is one UTF-8 sequence; each byte that is not UTF-8 counts\n"
    "as one. A line whose key is empty is never listed. For example, -f 1 lists\n"
    "'1 apple' and '3 apple' as repeats, and -t , -k 2 lists 'a,x' and 'c,x'.\n"
    "\n"
    "These options change the comparison only: every occurrence is printed as it\n"
    "stands in FILE, and --count prints the group's first line.\n"
    "\n"
    "A text that does not fit in the memory budget is worked through in temporary\n"
    "files that take about its size plus 16 bytes a line; the output is the same.\n"
    "They are unlinked as soon as they are made, so none is left behind.\n"
    "When standard error is a terminal, a run longer than a second shows there how\n"
    "far it has read, bytes of the total or lines of a pipe, erased when it ends.\n"
    "\n"
    "Exit status: 0 if duplicates were found, 1 if none, 2 on wrong usage; when FILE\n"
    "is missing, unreadable, neither a regular file nor a pipe, or changed while it\n"
    "was read; when the temporary files fail, the longest lines do not fit in the\n"
    "budget, or a copy's FILE does not; when a part of the run does not fit in the\n"
    "memory left; or when the output cannot be written; then no count is printed.\n";

// The option column and where the help of an option starts.
constexpr std::size_t kIndent = 2;
// Names of up to 16 columns, the indent included, leave two blanks before this column.
constexpr std::size_t kHelpColumn = 18;
constexpr std::size_t kWidth = 79;

// Columns a terminal gives the text: UTF-8 continuation bytes take none.
std::size_t columns(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) {
        // Continuation bytes have the form 10xxxxxx, so the mask passes over them and counts the
        // byte that starts a sequence: C3 A9 is one column. Wide characters count as one too.
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

std::string optionColumn(const CommandOption& option) {
    std::string names(kIndent, ' ');
    if (option.shortName != '\0') {
        names += option.shortSpelling();
    }
    // The comma needs a name on both sides. An option with a long name alone starts at the indent,
    // not under the other long names.
    if (option.shortName != '\0' && !option.longName.empty()) {
        names += ", ";
    }
    if (!option.longName.empty()) {
        names += option.longSpelling();
    }
    if (option.takesValue()) {
        names += ' ';
        names += option.valueName;
    }
    return names;
}

// The option's names, then its help filled word by word under the help column.
void appendOption(std::string& text, const CommandOption& option) {
    std::string line = optionColumn(option);
    // Short names are padded to the help column: 10 bytes get 8 blanks. Longer ones get two
    // blanks, and their help starts further right on this first line: names of 20 bytes put it at
    // 22.
    line += line.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - line.size(), ' ') : "  ";
    // Kept beside `line`, whose size() counts bytes and so runs ahead of the columns once a word
    // is not ASCII.
    std::size_t lineColumns = columns(line);
    bool lineHasWords = false;
    std::string_view rest = option.help;
    while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        const std::string_view word = rest.substr(0, blank);
        // Without a blank this was the last word. npos + 1 wraps to 0, so taking substr() then
        // would give the same text again and the loop would not end.
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        const std::size_t wordColumns = columns(word);
        // The 1 is the blank before the word: at column 70 a word of 8 still fits, 70 + 1 + 8 =
        // 79, and one of 9 starts a new line. The first word of a line is put there whatever its
        // width, so a very long one runs past the edge rather than leaving a line of blanks above
        // it.
        if (lineHasWords && lineColumns + 1 + wordColumns > kWidth) {
            text += line + "\n";
            line = std::string(kHelpColumn, ' ');
            lineColumns = kHelpColumn;
            lineHasWords = false;
        }
        if (lineHasWords) {
            line += ' ';
            ++lineColumns;
        }
        line += word;
        lineColumns += wordColumns;
        lineHasWords = true;
    }
    // The line being filled is still unwritten when the words run out. An option without help is
    // printed by its names here.
    text += line + "\n";
}

}  // namespace

std::string helpText(std::span<const CommandOption> options) {
    std::string text(kIntroduction);
    // The introduction ends in LF already, so this one makes an empty line; the one after the
    // options does the same.
    text += "\n";
    for (const CommandOption& option : options) {
        appendOption(text, option);
    }
    text += "\n";
    text += kClosing;
    return text;
}

std::string versionLine() {
    // Starts from a std::string, since + does not join bare character arrays.
    return std::string("lintwin-zaru-cli (Lintwin Zaru) ") + kProgramVersion + "\n";
}

}  // namespace lintwin
