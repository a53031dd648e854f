#include "command_line.h"

#include "in_memory_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lintwin {
namespace {

class CapturedOutput final : public OutputStream {
public:
    std::string text;
    void write(std::string_view bytes) override { text += bytes; }
};

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun run(const testing::InMemoryFiles& files, std::vector<std::string_view> arguments) {
    CapturedOutput out;
    CapturedOutput err;
    const int status = runCommandLine(arguments, files, out, err);
    return {status, out.text, err.text};
}

TEST(CommandLine, PrintsEntriesThenTheCountAndExitsLikeGrep) {
    testing::InMemoryFiles files;
    files.add("dups", "a\r\nb\r\na\r\nb\r\n");
    files.add("none", "a\nb\n\n\n");
    files.add("-dash", "x\nx");

    const CliRun found = run(files, {"dups"});
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.out, "[1]\ta\n[3]\ta\n[2]\tb\n[4]\tb\n");
    EXPECT_EQ(found.err, "4 Duplicates Found\n");

    const CliRun none = run(files, {"none"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "No Duplicates Found\n");

    EXPECT_EQ(run(files, {"--", "-dash"}).out, "[1]\tx\n[2]\tx\n");
}

TEST(CommandLine, WritesLinesAsTheirRawBytesAcrossManyBlocks) {
    testing::InMemoryFiles files;
    std::string bytes;
    std::string expected;
    // Enough entries for several output pieces; invalid UTF-8 and NUL pass through as is.
    // (FF FE at the very start would be a UTF-16 byte order mark.)
    const std::string odd("z\xff\xfe\0", 4);
    for (int i = 0; i < 200000; ++i) {
        bytes += odd;
        bytes += std::to_string(i % 50000);
        bytes += '\n';
    }
    for (int group = 0; group < 50000; ++group) {
        for (int k = 0; k < 4; ++k) {
            expected += '[';
            expected += std::to_string(group + k * 50000 + 1);
            expected += "]\t";
            expected += odd;
            expected += std::to_string(group);
            expected += '\n';
        }
    }
    files.add("big", bytes);
    const CliRun result = run(files, {"big"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out == expected) << "output differs";
    EXPECT_EQ(result.err, "200000 Duplicates Found\n");
}

TEST(CommandLine, ReportsTroubleWithExitStatusTwo) {
    testing::InMemoryFiles files;
    files.add("locked", "a\n").openError = "Permission denied";
    testing::InMemoryFile& broken = files.add("broken", "a\na\n");
    broken.failAfter = 2;

    struct Case {
        std::vector<std::string_view> arguments;
        std::string errStart;
    };
    const Case cases[] = {
        {{}, "lintwin-zaru-cli: no FILE given\n\nUsage: lintwin-zaru-cli [OPTION]... FILE\n"},
        {{"a", "b"}, "lintwin-zaru-cli: only one FILE can be given\n"},
        {{"--bogus"}, "lintwin-zaru-cli: unknown option --bogus\n"},
        {{"missing"}, "lintwin-zaru-cli: missing: No such file or directory\n"},
        {{"locked"}, "lintwin-zaru-cli: locked: Permission denied\n"},
        {{"broken"}, "lintwin-zaru-cli: broken: Input/output error\n"},
    };
    for (const Case& c : cases) {
        const CliRun result = run(files, c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.starts_with(c.errStart)) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST(CommandLine, AnswersHelpAndVersion) {
    const testing::InMemoryFiles files;
    const CliRun version = run(files, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Lintwin Zaru 1.1\n");
    const CliRun help = run(files, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: lintwin-zaru-cli [OPTION]... FILE\n"));
    EXPECT_NE(help.out.find("Exit status: 0 if duplicates were found, 1 if none, 2"),
              std::string::npos);
}

}  // namespace
}  // namespace lintwin
