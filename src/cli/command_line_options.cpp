/*
 * Holds the command line's options as one constant table and hands out a view of it. Each row
 * gives a short name, a long name, the name of the value and the help text; two rows also say what
 * a shell may offer for the value. Callers walk the rows through commandLineOptions() and match a
 * written name with CommandOption::is. No argument is parsed or checked here: limits that the help
 * texts mention, such as options that exclude each other, are only described, not enforced, by a
 * row.
 */
#include "cli/command_line_options.h"

namespace lintwin {

namespace {

// An empty value name makes takesValue() false, so a row whose option needs an argument must name
// it: "FORMAT" for --format, "" for --count. '\0' means that there is no short name, while '0' is
// the digit of -0. A second spelling such as -z or --unique has its own row, since a row holds one
// short and one long name; whoever takes the options must treat both rows alike. In the help, a
// hex escape swallows each hex digit after it, so an escaped letter must be followed by something
// else, here a blank or a comma.
constexpr CommandOption kOptions[] = {
    {'\0', "count", "",
     "print one line per group instead of every occurrence: the group's number of lines, a "
     "tab, its first line number, a tab and the line; the count on standard error still "
     "counts occurrences"},
    {'\0', "format", "FORMAT",
     "print in FORMAT: plain, the default; grep, FILE:N:line for each entry (FILE:N:count:line "
     "with --count), standard input named (standard input); csv, a header file,line,text (with "
     "--count file,line,count,text), then a record an entry, a field with a comma, quote, CR "
     "or LF quoted; json, JSON Lines, an object a group with its \"text\", \"count\" and "
     "\"lines\", \"text_bytes\" in base64 in place of \"text\" for a line that is not UTF-8, "
     "and --count changing nothing; not with --unique",
     ValueCompletion::Choices, "plain grep csv json"},
    {'\0', "ignore-case", "",
     "compare lines with Unicode case folding (\xC3\x89 matches \xC3\xA9, \xC3\x9F "
     "matches SS); bytes that are not UTF-8 compare as they are"},
    {'\0', "ignore-space", "",
     "compare lines without leading and trailing blanks and tabs; a line of blanks then counts "
     "as empty"},
    {'f', "skip-fields", "N",
     "compare lines after their first N fields; a field is a run of blanks (spaces and tabs), "
     "then of other characters"},
    {'s', "skip-chars", "N", "compare lines after N more characters (after -f)"},
    {'w', "check-chars", "N", "compare at most N characters (after -f and -s), at least 1"},
    {'k', "key", "LIST",
     "compare only the fields LIST names, split at the separator: numbers, ranges 2-4, 3- and "
     "-2, and last for each line's last field (as in 2-last), separated by commas, each range "
     "in ascending order; not with -f, -s or -w"},
    {'t', "field-separator", "SEP",
     "split fields for -k at SEP, one character, a UTF-8 one too (default: tab); needs -k"},
    {'\0', "without-repeats", "",
     "print FILE without the later occurrences of its repeated lines, each taken out with its "
     "terminator; all else stays byte for byte, and a UTF-16 FILE stays UTF-16; with a key or "
     "--ignore options the first line of each group stays; the count and exit status are the "
     "listing's; FILE must fit in the memory budget; one FILE only; not with --count or -d. "
     "One of each repeated line stays: to leave out every line that occurs more than once, "
     "give --only-once"},
    {'\0', "unique", "", "the same as --without-repeats"},
    {'\0', "keep-last", "",
     "print FILE as --without-repeats does, but keeping each repeated line's last occurrence "
     "instead of its first"},
    {'\0', "only-once", "",
     "print FILE with every occurrence of each repeated line taken out: only the lines that "
     "occur once stay"},
    {'\0', "adjacent", "",
     "only equal lines next to each other are repeats: each run of 2 or more is a group, listed "
     "in file order (with --count or -d too) in one pass, in the same memory for any size of "
     "FILE; one FILE only, in the plain format, not with -q; with a copy option, each run is "
     "what it takes lines out of"},
    {'d', "repeated", "",
     "print one entry per group, its first line; with --count the count listing"},
    {'q', "quiet", "",
     "print nothing, not even the count, and stop reading at the first repeated line: the "
     "exit status tells; not with the copy options"},
    {'0', "", "",
     "read records that end at NUL instead of lines; CR and LF are then ordinary bytes; each "
     "printed entry, --count line or record of --format ends with NUL instead of LF"},
    {'z', "", "", "the same as -0"},
    {'S', "memory", "SIZE",
     "take at most SIZE of memory: a whole number with K, M, G or T (powers of 1024), b for "
     "bytes, or no suffix for K; the default is what the system lets the process have (the "
     "smaller of available memory, the room under the control group's limit and ulimit -v) "
     "less an eighth, at least 64 MB"},
    {'T', "temporary-directory", "DIR",
     "put the temporary files in DIR (default: $TMPDIR, else /tmp)", ValueCompletion::Directory},
    {'\0', "no-summary", "",
     "leave out the count of occurrences on standard error; the exit status still tells"},
    {'h', "help", "", "show this help and exit"},
    {'V', "version", "", "show the version and exit"},
};

}  // namespace

// The span points into a table with static storage, so the rows and the string literals they view
// stay valid until the program ends, and callers may keep views of them without copying. The span
// takes its length from the array, so a new row needs no count changed.
std::span<const CommandOption> commandLineOptions() {
    return kOptions;
}

}  // namespace lintwin
