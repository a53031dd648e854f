// Odd and hostile files, run through the command line tool on the real file system: each
// row says what the user must see.
#include "cli/command_line.h"

#include "finder/text_loader.h"
#include "platform/posix_file_access.h"
#include "support/captured_output.h"
#include "support/plain_reference.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace lintwin {
namespace {

using testing::CapturedOutput;

// The test framework builds a new fixture object for each test, so each test starts with a folder
// of its own. Both forms of run call the tool inside this process and hand back its exit status
// with what it wrote to each stream.
class BadInput : public ::testing::Test {
protected:
    const testing::TemporaryFolder dir{"lintwin-bad-input"};

    std::string file(const std::string& name, const std::string& bytes) {
        return dir.write(name, bytes);
    }

    struct Outcome {
        int status;
        std::string out;
        std::string err;
    };
    // The program's own name is not among the arguments. They are views, so the strings they point
    // into must live until the call returns.
    Outcome run(const std::vector<std::string_view>& arguments) {
        const PosixFileAccess files;
        CapturedOutput out;
        CapturedOutput err;
        const int status = runCommandLine(arguments, files, out, err);
        return {status, out.text, err.text};
    }
    // The vector type is spelled out to reach the form above; a bare braced path would also match
    // the string parameter and lead back here.
    Outcome run(const std::string& path) { return run(std::vector<std::string_view>{path}); }
};

// Standard input reads the named file for as long as this lives.
class StandardInputFrom {
public:
    // Keeps the present input open under a spare descriptor, because the dup2 below closes
    // descriptor 0 when it takes that number over.
    explicit StandardInputFrom(const std::string& path) : m_saved(::dup(STDIN_FILENO)) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0) << path;
        ::dup2(fd, STDIN_FILENO);
        ::close(fd);
    }
    // The spare is copied back to descriptor 0 before it is closed; the other way round there
    // would be nothing left to restore.
    ~StandardInputFrom() {
        ::dup2(m_saved, STDIN_FILENO);
        ::close(m_saved);
    }
    // A copy would restore and close the same saved descriptor a second time.
    StandardInputFrom(const StandardInputFrom&) = delete;
    StandardInputFrom& operator=(const StandardInputFrom&) = delete;

private:
    int m_saved;
};

// Reads up to the end of the stream without asking for a size. A file that cannot be opened gives
// an empty string, which the test of kernel files takes as absent.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The copy rules by their options.
struct RuleOptions {
    // The rule's own option stands last, after --adjacent, because failure messages name the rule
    // by back().
    std::vector<std::string_view> options;
    RemovalRule rule;
};
// First, Last and None, each with the second member off and on; it is true just in the rows that
// give --adjacent.
const RuleOptions kRules[] = {
    {{"--without-repeats"}, {RemovalRule::Kept::First, false}},
    {{"--keep-last"}, {RemovalRule::Kept::Last, false}},
    {{"--only-once"}, {RemovalRule::Kept::None, false}},
    {{"--adjacent", "--without-repeats"}, {RemovalRule::Kept::First, true}},
    {{"--adjacent", "--keep-last"}, {RemovalRule::Kept::Last, true}},
    {{"--adjacent", "--only-once"}, {RemovalRule::Kept::None, true}},
};

// Each row is written to disk and goes through the tool as a listing, a quiet search, the six
// copies and then the keyed comparisons. The listings are checked against literals, the copies and
// keyed runs against the slow plain reference.
TEST_F(BadInput, FilesOfEveryShapeGiveTheLinesTheLineRuleSays) {
    struct Row {
        const char* name;
        std::string bytes;
        std::string out;
    };
    const std::string block(1 << 20, 'b');  // pushes a line past the first read
    const Row rows[] = {
        {"empty", "", ""},
        {"only terminators", "\n\r\n\r\n\n", ""},
        {"CR only", "a\rb\ra\r", "[1]\ta\n[3]\ta\n"},
        {"LF only", "a\nb\na\n", "[1]\ta\n[3]\ta\n"},
        {"CR LF", "a\r\nb\r\na\r\n", "[1]\ta\n[3]\ta\n"},
        {"mixed", "a\nb\r\na\rb", "[1]\ta\n[3]\ta\n[2]\tb\n[4]\tb\n"},
        {"LF CR LF is two line ends", "a\n\r\na\n", "[1]\ta\n[3]\ta\n"},
        {"LF CR is two line ends", "x\n\rx", "[1]\tx\n[3]\tx\n"},
        {"no final terminator", "z\nz", "[1]\tz\n[2]\tz\n"},
        {"byte order mark before a repeated line", "\xEF\xBB\xBFr\nr\n", "[1]\tr\n[2]\tr\n"},
        {"NUL inside lines", std::string("n\0m\nn\0m\n", 8),
         std::string("[1]\tn\0m\n[2]\tn\0m\n", 16)},
        {"NUL after the first read",
         block + "\n" + std::string("k\0\n", 3) + std::string("k\0\n", 3),
         std::string("[2]\tk\0\n[3]\tk\0\n", 14)},
        {"invalid UTF-8", "\xff\xc3(\n\xff\xc3(\n", "[1]\t\xff\xc3(\n[2]\t\xff\xc3(\n"},
        {"blanks and case", " a\na\nA\na \na\n", "[2]\ta\n[5]\ta\n"},
        {"UTF-16 LE with CR LF, printed as UTF-8", std::string("\xFF\xFE\xE9\0\r\0\n\0\xE9\0", 10),
         "[1]\t\xC3\xA9\n[2]\t\xC3\xA9\n"},
        {"UTF-16 BE with a pair and a lone surrogate, printed as U+FFFD",
         std::string("\xFE\xFF\xD8\x3D\xDE\0\0\n\xD8\x3D\xDE\0\0\n\xDE\0\0\n\xDE\0", 20),
         "[1]\t\xF0\x9F\x98\x80\n[2]\t\xF0\x9F\x98\x80\n[3]\t\xEF\xBF\xBD\n[4]\t\xEF\xBF\xBD\n"},
        {"UTF-16 LE with two different lone surrogates", std::string("\xFF\xFE\0\xD8\n\0\0\xDC", 8),
         ""},
        {"UTF-16 LE with lone surrogates around a pair, each printed as U+FFFD",
         std::string("\xFF\xFE\0\xD8\0\xD8\0\xDCx\0\n\0\0\xD8\0\xD8\0\xDCx\0", 20),
         "[1]\t\xEF\xBF\xBD\xF0\x90\x80\x80x\n[2]\t\xEF\xBF\xBD\xF0\x90\x80\x80x\n"},
        {"UTF-16 LE whose half unit at the end is no U+FFFD",
         std::string("\xFF\xFE\xFD\xFF\n\0\xFD\xFF\n\0a\0\n\0\x41", 15),
         "[1]\t\xEF\xBF\xBD\n[2]\t\xEF\xBF\xBD\n"},
        {"UTF-32 LE is not read", std::string("\xFF\xFE\0\0a\0\0\0\n\0\0\0a\0\0\0", 16), ""},
        {"UTF-32 BE is not read", std::string("\0\0\xFE\xFF\0\0\0a\0\0\0\n\0\0\0a", 16), ""},
    };
    for (const Row& row : rows) {
        const std::string path = file("f", row.bytes);
        const Outcome outcome = run(path);
        EXPECT_EQ(outcome.out, row.out) << row.name;
        const bool utf32 = std::string_view(row.name).starts_with("UTF-32");
        // UTF-32 rows expect empty output as well, so they must be told apart first, or they would
        // be taken for files without repeats and expect 1 instead of 2.
        EXPECT_EQ(outcome.status, utf32 ? 2 : row.out.empty() ? 1 : 0) << row.name;
        if (utf32) {
            EXPECT_EQ(outcome.err, "lintwin-zaru-cli: " + path +
                                       ": The file is UTF-32, which is not read; save it as "
                                       "UTF-8 or UTF-16\n");
        }
        // The search that stops at the first repeat says what the listing found.
        const Outcome quiet = run({"-q", path});
        EXPECT_EQ(quiet.status, outcome.status) << row.name << " -q";
        EXPECT_EQ(quiet.out, "") << row.name << " -q";
        EXPECT_EQ(quiet.err, utf32 ? outcome.err : "") << row.name << " -q";
        // Every rule of removal gives back the bytes the plain reference keeps.
        for (const RuleOptions& rule : kRules) {
            if (utf32) {
                break;
            }
            std::vector<std::string_view> arguments = rule.options;
            arguments.push_back(path);
            // A failure prints just the row and the option; EXPECT_EQ would print both copies, a
            // megabyte each for the row built from block.
            EXPECT_TRUE(run(arguments).out ==
                        testing::copyWithoutRepeatsPlainly(row.bytes, false, rule.rule))
                << row.name << " " << rule.options.back();
        }
        // The row named invalid UTF-8 does not begin with this prefix, so it goes on to the keyed
        // checks.
        if (std::string_view(row.name).starts_with("UTF-")) {
            continue;  // printed otherwise than held
        }
        // Every shape compared by a key too: what the plain reference lists, line by line.
        struct Keyed {
            std::vector<std::string_view> options;
            Comparison comparison;
        };
        // Leaves out one character and compares the next two at most, so abcd is compared by bc.
        Comparison skipping;
        skipping.skipChars = 1;
        skipping.checkChars = 2;
        Comparison keyed;
        // The parser returns a variant; std::get throws, and so fails the test, if the list were
        // refused.
        keyed.keyFields = std::get<std::vector<FieldRange>>(parseFieldList("2-"));
        keyed.fieldSeparator = "(";
        keyed.ignoreCase = true;
        const Keyed keys[] = {{{"-s", "1", "-w", "2"}, skipping},
                              {{"-k", "2-", "-t", "(", "--ignore-case"}, keyed}};
        // Owns the text that views points into, so it must outlive the loop below.
        const std::vector<std::string> lines = testing::splitPlainly(row.bytes);
        const std::vector<std::string_view> views(lines.begin(), lines.end());
        for (const Keyed& key : keys) {
            std::vector<std::string_view> arguments = key.options;
            arguments.push_back(path);
            std::string expected;
            for (const std::string& entry : testing::entriesPlainly(views, key.comparison)) {
                expected += entry + "\n";
            }
            EXPECT_EQ(run(arguments).out, expected) << row.name << " " << key.options[0];
            std::vector<std::string_view> quiet = arguments;
            quiet.insert(quiet.begin(), "-q");
            EXPECT_EQ(run(quiet).status, expected.empty() ? 1 : 0)
                << row.name << " -q " << key.options[0];
            // The same keyed run again, now against the reference for neighbouring lines; expected
            // is emptied first because it still holds the full listing.
            arguments.insert(arguments.begin(), "--adjacent");
            expected.clear();
            for (const std::string& entry :
                 testing::adjacentEntriesPlainly(views, key.comparison)) {
                expected += entry + "\n";
            }
            EXPECT_EQ(run(arguments).out, expected) << row.name << " --adjacent";
            for (const RuleOptions& rule : kRules) {
                std::vector<std::string_view> copying = key.options;
                copying.insert(copying.end(), rule.options.begin(), rule.options.end());
                copying.push_back(path);
                EXPECT_EQ(run(copying).out, testing::copyWithoutRepeatsPlainly(
                                                row.bytes, false, rule.rule, key.comparison))
                    << row.name << " " << key.options[0] << " " << rule.options.back();
            }
        }
    }
}

// Opening a FIFO waits until the other end is opened too, so the writer needs a thread of its own.
// The reader meets the end of the input once the writer closes its descriptor.
TEST_F(BadInput, AFifoIsReadToItsEnd) {
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        // In small writes, so that the reader sees the CR LF split between reads.
        for (const std::string_view piece : {"f\r", "\nf\r", "\n"}) {
            EXPECT_EQ(::write(fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
            std::this_thread::yield();
        }
        ::close(fd);
    });
    const Outcome outcome = run(fifo);
    writer.join();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "[1]\tf\n[2]\tf\n");
    EXPECT_EQ(outcome.err, "2 Duplicates Found\n");
}

TEST_F(BadInput, FoldersAndSocketsAreRefusedWithoutHanging) {
    const std::string socketPath = dir / "socket";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the array holds and adds no NUL itself; the zeroed address
    // supplies the terminator.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    // Binding is what makes the socket appear in the folder under its name; nobody needs to listen
    // on it.
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string target = file("target", "t\nt\n");
    std::filesystem::create_symlink(target, dir / "link");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");

    struct Row {
        std::string path;
        int status;
        std::string err;
    };
    const Row rows[] = {
        {dir.path().string(), 2, dir.path().string() + ": Not a regular file\n"},
        {socketPath, 2, socketPath + ": Not a regular file\n"},
        {dir / "link", 0, "2 Duplicates Found\n"},
        {dir / "dangling", 2, dir / "dangling" + ": No such file or directory\n"},
        {dir / "missing", 2, dir / "missing" + ": No such file or directory\n"},
        {dir / ".hidden", 1, "No Duplicates Found\n"},
    };
    // The rows hold just the path, so the file may be written after them, but it must exist before
    // the loop runs.
    file(".hidden", "h\n");
    for (const Row& row : rows) {
        const Outcome outcome = run(row.path);
        EXPECT_EQ(outcome.status, row.status) << row.path;
        // Only the end is compared, since error messages begin with the program's name and the
        // summaries do not.
        EXPECT_TRUE(outcome.err.ends_with(row.err)) << outcome.err;
    }
    ::close(sock);
}

TEST_F(BadInput, CharacterDevicesAreReadAsStreamsNamedOrOnStandardInput) {
    // /dev/zero has no end, so the budget of 1 MB is what stops these runs.
    const std::string beyondBudget =
        ": Larger than the memory budget of 1 MB: its longest lines do not fit; give more with "
        "-S\n";
    struct Row {
        const char* name;
        std::vector<std::string_view> arguments;
        const char* standardInput;  // else the terminal or whatever the test was given
        int status;
        std::string err;
    };
    const Row rows[] = {
        {"/dev/null named", {"/dev/null"}, nullptr, 1, "No Duplicates Found\n"},
        {"/dev/null on standard input", {}, "/dev/null", 1, "No Duplicates Found\n"},
        // A stream without a line break ends within the budget, at the longest line it takes.
        {"/dev/zero named",
         {"-S", "1M", "/dev/zero"},
         nullptr,
         2,
         "lintwin-zaru-cli: /dev/zero" + beyondBudget},
        {"/dev/zero on standard input",
         {"-S", "1M"},
         "/dev/zero",
         2,
         "lintwin-zaru-cli: standard input" + beyondBudget},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Filled just for rows that redirect the input. It is destroyed at the end of each round,
        // which gives the next row the former standard input back.
        std::optional<StandardInputFrom> input;
        if (row.standardInput != nullptr) {
            input.emplace(row.standardInput);
        }
        const Outcome outcome = run(row.arguments);
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, row.err);
    }
}

// Their sizes are not theirs: 4096 in /sys, 0 in /proc. None holds a repeated line, so
// --unique gives back every byte read.
TEST_F(BadInput, FilesTheKernelMakesAreReadToTheirEnd) {
    std::vector<std::string> present;
    for (const char* path : {"/proc/filesystems", "/proc/version", "/sys/devices/system/cpu/online",
                             "/sys/kernel/mm/transparent_hugepage/enabled"}) {
        // Leaves out files that are missing, unreadable or empty here, so the test runs on
        // whatever the system offers.
        if (!contentsOf(path).empty()) {
            present.push_back(path);
        }
    }
    if (present.empty()) {
        GTEST_SKIP() << "no /proc or /sys here";
    }
    for (const std::string& path : present) {
        SCOPED_TRACE(path);
        const std::string bytes = contentsOf(path);
        for (const bool named : {true, false}) {
            // Declared outside the branch so that the redirection lasts until the run below is
            // over.
            std::optional<StandardInputFrom> input;
            std::vector<std::string_view> arguments = {"--unique"};
            if (named) {
                arguments.push_back(path);
            } else {
                input.emplace(path);
            }
            const Outcome outcome = run(arguments);
            EXPECT_EQ(outcome.status, 1) << outcome.err;
            EXPECT_EQ(outcome.out, bytes);
        }
    }
}

// On POSIX systems removing a file takes away its name, while the data stays until the last
// descriptor is closed; the source opened before must still give all ten bytes.
TEST_F(BadInput, AFileRemovedWhileOpenIsStillReadWhole) {
    const std::string path = file("removed", "gone\ngone\n");
    const PosixFileAccess files;
    OpenOutcome opened = files.open(path);
    ASSERT_FALSE(opened.failed());
    std::filesystem::remove(path);
    char buffer[64];
    const ReadOutcome read = opened.source->readAt(0, buffer);
    EXPECT_EQ(std::string_view(buffer, read.bytesRead), "gone\ngone\n");
}

TEST_F(BadInput, AFileThatGrowsWhileLoadingIsReadToItsEndAndOneThatShrinksHasChanged) {
    std::string bytes;
    std::vector<std::string> lines;
    for (int i = 0; bytes.size() < (3u << 20); ++i) {
        lines.push_back("line " + std::to_string(i));
        bytes += lines.back() + "\n";
    }
    for (const bool grow : {false, true}) {
        // Written anew in each round, so the growing round starts from the full text and not from
        // the file cut to 2 MB.
        const std::string path = file("changing", bytes);
        const PosixFileAccess files;
        LoadedText text;
        TextLoader loader(files.open(path).source, text);
        // One unit of work leaves most of the 3 MB unread, so the change below falls in the middle
        // of the load.
        SliceBudget first = SliceBudget::forUnits(1);
        ASSERT_TRUE(loader.step(first));
        if (grow) {
            // The temporary stream is closed at the end of this statement, which puts both lines
            // into the file before loading goes on.
            std::ofstream(path, std::ios::binary | std::ios::app) << "added\nadded\n";
        } else {
            std::filesystem::resize_file(path, 2u << 20);
        }
        runToEnd(loader);
        if (!grow) {
            EXPECT_EQ(loader.state(), TextLoader::State::Failed);
            EXPECT_EQ(loader.failure(), TextLoader::Failure::Changed);
            continue;
        }
        ASSERT_EQ(loader.state(), TextLoader::State::Loaded);
        const std::size_t count = text.lineCount();
        // Two more for the appended lines; the final terminator does not begin another, empty
        // line.
        ASSERT_EQ(count, lines.size() + 2);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(text.line(i), lines[i]) << "line " << i;
        }
        EXPECT_EQ(text.line(count - 1), "added");
    }
}

}  // namespace
}  // namespace lintwin
