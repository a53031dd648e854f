// The command line tool takes a regular file's bytes in place: what it prints is what a copy
// of them gives, and a file another program changes meanwhile ends the run as changed.
#include "cli/command_line.h"

#include "platform/posix_file_access.h"
#include "support/captured_output.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace lintwin {
namespace {

using testing::CapturedOutput;

// The real file system, with its mappings allowed or refused, telling whether one was given.
class WatchedFiles final : public FileAccess {
public:
    explicit WatchedFiles(bool allowMapping) : m_allowMapping(allowMapping) {}

    bool mapped() const { return m_mapped; }

    bool isOrdinaryFile(const std::string& path) const override {
        return m_files.isOrdinaryFile(path);
    }
    OpenOutcome open(const std::string& path) const override { return watched(m_files.open(path)); }
    OpenOutcome openStream(const std::string& path) const override {
        return watched(m_files.openStream(path));
    }

private:
    class Source final : public ByteSource {
    public:
        Source(std::unique_ptr<ByteSource> inner, const WatchedFiles& files)
            : m_inner(std::move(inner)), m_files(files) {}
        ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const override {
            return m_inner->readAt(offset, buffer);
        }
        std::uint64_t expectedSize() const override { return m_inner->expectedSize(); }
        bool isStream() const override { return m_inner->isStream(); }
        std::unique_ptr<MappedBytes> map() const override {
            std::unique_ptr<MappedBytes> mapping =
                m_files.m_allowMapping ? m_inner->map() : nullptr;
            m_files.m_mapped = m_files.m_mapped || mapping != nullptr;
            return mapping;
        }
        bool changedSinceOpened() const override { return m_inner->changedSinceOpened(); }

    private:
        std::unique_ptr<ByteSource> m_inner;
        const WatchedFiles& m_files;
    };

    OpenOutcome watched(OpenOutcome opened) const {
        if (!opened.failed()) {
            opened.source = std::make_unique<Source>(std::move(opened.source), *this);
        }
        return opened;
    }

    PosixFileAccess m_files;
    bool m_allowMapping;
    mutable bool m_mapped = false;
};

// Captured output that runs `onFirstWrite` before its first bytes are taken.
class OutputThatActs final : public OutputStream {
public:
    // `failing`: every write fails once it has acted, as writing bytes straight from a file
    // cut short does.
    explicit OutputThatActs(std::function<void()> onFirstWrite, bool failing = false)
        : m_onFirstWrite(std::move(onFirstWrite)), m_failing(failing) {}
    std::string text;

private:
    std::optional<WriteFailure> put(std::string_view bytes) override {
        if (m_onFirstWrite) {
            std::exchange(m_onFirstWrite, nullptr)();
        }
        if (m_failing) {
            return WriteFailure{false, "Bad address"};
        }
        text += bytes;
        return std::nullopt;
    }

    std::function<void()> m_onFirstWrite;
    bool m_failing;
};

class MappedRun : public ::testing::Test {
protected:
    const testing::TemporaryFolder dir{"lintwin-mapped"};

    std::string file(const std::string& bytes) { return dir.write("text", bytes); }
};

struct Outcome {
    int status;
    std::string out;
    std::string err;
    bool mapped;
};

Outcome run(const std::vector<std::string>& words, bool allowMapping) {
    const WatchedFiles files(allowMapping);
    CapturedOutput out;
    CapturedOutput err;
    const std::vector<std::string_view> arguments(words.begin(), words.end());
    const int status = runCommandLine(arguments, files, out, err);
    return {status, out.text, err.text, files.mapped()};
}

TEST_F(MappedRun, PrintsWhatACopyOfTheFilePrints) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> options;
    };
    const std::string utf16 = std::string(
        "\xFF\xFE"
        "a\0\n\0b\0\n\0a\0\n\0",
        14);
    const std::vector<Case> cases = {
        {"Lf", "a\nb\na\n\nb\n", {}},
        {"CrLf", "a\r\nb\r\na\r\n", {}},
        {"Cr", "a\rb\ra\r", {}},
        {"Utf8Mark", "\xEF\xBB\xBFx\nx\ny", {}},
        {"NoFinalTerminator", "a\nb\na", {}},
        {"NulRecords", std::string("x\r\n\0y\0x\r\n\0y", 11), {"-0"}},
        {"Empty", "", {}},
        {"Utf16", utf16, {}},
        {"Counted", "a\nb\na\nb\nb\n", {"--count"}},
        {"Unique", "a\r\nb\n\na\r\n\nb", {"--unique"}},
        {"Utf16Unique",
         std::string("\xFF\xFE\0\xD8\n\0\0\xD8\n\0\0\xDC\n\0\x41", 15),
         {"--unique"}},
        {"Utf16LoneSurrogates", std::string("\xFF\xFE\0\xD8\n\0\0\xD8\n\0\0\xDC\n\0\x41", 15), {}},
        {"Folded", "Straße\nSTRASSE\n  x\nx  \n", {"--ignore-case", "--ignore-space"}},
        {"NoDuplicates", "a\nb\n", {}},
        {"Runs", "a\na\r\nb\nb\nb", {"--adjacent"}},
        {"Utf16Runs", utf16.substr(0, 2) + utf16.substr(6, 4) + utf16.substr(6), {"--adjacent"}},
        {"RunsCounted", "a\na\nb\nb\nb\n", {"--adjacent", "--count"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = c.options;
        words.push_back(file(c.bytes));
        const Outcome mapped = run(words, true);
        const Outcome copied = run(words, false);
        EXPECT_EQ(mapped.mapped, !c.bytes.empty()) << c.name;
        EXPECT_FALSE(copied.mapped) << c.name;
        EXPECT_EQ(mapped.status, copied.status) << c.name;
        EXPECT_EQ(mapped.out, copied.out) << c.name;
        EXPECT_EQ(mapped.err, copied.err) << c.name;
    }
}

// Another program changes the file while the tool holds it mapped: while it is loaded, or
// while its duplicates are written out. Cut short, the pages past its end would end the run
// with SIGBUS; in every case the run ends as changed, and never with its final count. A UTF-16
// file's text is decoded from the mapping, which only a copy keeps: the same holds while it
// is loaded or copied.
TEST_F(MappedRun, AFileChangedWhileMappedEndsTheRunAsChanged) {
    std::string plain;
    for (int i = 0; plain.size() < (std::size_t{3} << 20); ++i) {
        plain += "line " + std::to_string(i % 20000) + "\n";
    }
    std::string utf16 = "\xFF\xFE";
    for (const char byte : plain.substr(0, plain.size() / 2)) {
        utf16 += byte;
        utf16 += '\0';
    }
    std::string bytes;
    struct Change {
        const char* name;
        std::function<void(const std::string& path)> apply;
    };
    const std::vector<Change> changes = {
        {"CutToNothing",
         [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 0), 0); }},
        {"CutToHalf",
         [&](const std::string& path) {
             ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(bytes.size() / 2)), 0);
         }},
        {"RewrittenShorter",
         [](const std::string& path) {
             std::ofstream(path, std::ios::binary | std::ios::trunc) << "other\nother\n";
         }},
        {"RewrittenLonger",
         [&](const std::string& path) {
             std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes << bytes;
         }},
        {"RewrittenInPlace",
         [&](const std::string& path) {
             const int fd = ::open(path.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::pwrite(fd, "LINE", 4, static_cast<off_t>(bytes.size() / 2)), 4);
             // At a later moment than the opening: time stamps are coarser than a test.
             const timespec later[2] = {{0, UTIME_OMIT}, {1, 0}};
             ::futimens(fd, later);
             ::close(fd);
         }},
    };
    struct Moment {
        const char* name;
        bool whileLoading;
        std::vector<std::string> options;
        bool writeFails = false;
        bool utf16Too = false;
    };
    const std::string scratch = dir.path().string();
    const std::vector<Moment> moments = {
        {"while loading", true, {}, false, true},
        {"while listing", false, {}},
        // By the first digit alone, so that runs are many.
        {"while listing runs", false, {"--adjacent", "-s", "5", "-w", "1"}, false, true},
        {"while loading for runs", true, {"--adjacent"}},
        {"while listing through scratch files", false, {"-S", "8M", "-T", scratch}},
        {"while written without repeats, the writes failing", false, {"--unique"}, true, true},
    };
    for (const Change& change : changes) {
        for (const auto& [moment, whileLoading, options, writeFails, utf16Too] : moments) {
            for (const std::string* content : {&plain, &utf16}) {
                if (content == &utf16 && !utf16Too) {
                    continue;
                }
                bytes = *content;
                const std::string path = file(bytes);
                const std::string where = std::string(change.name) + ", " + moment +
                                          (content == &utf16 ? ", UTF-16" : "");
                // The first look at the memory sizes the budget; the loader's first one comes once
                // the first piece of the file is split, with most of it still to come.
                int looks = 0;
                const MemoryProbe memory = [&]() -> std::optional<std::uint64_t> {
                    if (whileLoading && ++looks == 2) {
                        change.apply(path);
                    }
                    return std::uint64_t{1} << 32;
                };
                OutputThatActs out(
                    [&] {
                        if (!whileLoading) {
                            change.apply(path);
                        }
                    },
                    writeFails);
                CapturedOutput err;
                const WatchedFiles files(true);
                std::vector<std::string_view> arguments(options.begin(), options.end());
                arguments.push_back(path);
                EXPECT_EQ(runCommandLine(arguments, files, out, err, memory), kTrouble) << where;
                EXPECT_TRUE(files.mapped()) << where;
                EXPECT_NE(err.text.find("changed while it was read"), std::string::npos)
                    << where << ": " << err.text;
                EXPECT_EQ(err.text.find("Duplicates Found"), std::string::npos) << where;
            }
        }
    }
}

}  // namespace
}  // namespace lintwin
