// What a person reads when a load fails or memory runs short.
#include "commands/status_texts.h"

#include "finder/loaded_text.h"
#include "finder/slice_budget.h"
#include "finder/text_loader.h"
#include "support/in_memory_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace lintwin {
namespace {

// The need is rounded up and the free memory down, so the message never shows a need that seems to
// fit: 3 MiB and one byte read as 4 MB, 2.5 MiB as 2 MB. Where both figures are 0 they are unknown
// and left out.
TEST(StatusTexts, NamesWhatMemoryWasShortForWithTheFiguresWhenKnown) {
    constexpr std::uint64_t kMiB = 1 << 20;
    struct Case {
        MemoryShortage shortage;
        std::string text;
    };
    const Case cases[] = {
        {{MemoryUse::LoadFile, 3 * kMiB + 1, 2 * kMiB + kMiB / 2},
         "Not enough memory to load the file: it needs about 4 MB and 2 MB are free"},
        {{MemoryUse::ScanFile, 46 * kMiB, 25 * kMiB},
         "Not enough memory to scan the file: it needs about 46 MB and 25 MB are free"},
        {{MemoryUse::ListDuplicates, 0, 0}, "Not enough memory to list the duplicates"},
    };
    for (const Case& given : cases) {
        EXPECT_EQ(status::notEnoughMemory(given.shortage), given.text);
    }
}

TEST(StatusTexts, SaysWhyALoadFailed) {
    struct Case {
        const char* name;
        std::size_t bytes;
        std::optional<std::size_t> failAfter;
        std::optional<std::uint64_t> reportedSize;
        std::uint64_t available;
        std::string text;
        std::string start = {};  // the file's first bytes
    };
    // Each case leaves a single reason to fail. The limit of 1 << 40 bytes keeps memory out of the
    // picture except in "too large", where 3 MiB meet 2 MiB. The UTF-32 mark needs its explicit
    // length of 4 because it begins with zero bytes.
    const Case cases[] = {
        {"read error", 3 << 20, 2 << 20, std::nullopt, 1ULL << 40, "Input/output error"},
        {"shrank", 1000, std::nullopt, 2000, 1ULL << 40, "The file changed while it was read"},
        {"too large", 3 << 20, std::nullopt, std::nullopt, 2 << 20,
         "Not enough memory to load the file: it needs about 4 MB and 2 MB are free"},
        {"UTF-32", 1000, std::nullopt, std::nullopt, 1ULL << 40,
         "The file is UTF-32, which is not read; save it as UTF-8 or UTF-16",
         std::string("\0\0\xFE\xFF", 4)},
    };
    for (const Case& given : cases) {
        testing::InMemoryFiles files;
        testing::InMemoryFile& file = files.add("f", given.start + std::string(given.bytes, 'x'));
        file.failAfter = given.failAfter;
        file.reportedSize = given.reportedSize;
        // A new text and loader for each case, so nothing of an earlier failure carries over.
        LoadedText text;
        TextLoader loader(files.open("f").source, text,
                          [&] { return std::optional<std::uint64_t>(given.available); });
        // The loader works in steps; it must have run to its end before loadProblem() can tell the
        // reason.
        runToEnd(loader);
        EXPECT_EQ(status::loadProblem(loader), given.text) << given.name;
    }
}

TEST(StatusTexts, NameTheFileAsItIsUnlessItWouldBreakTheLine) {
    const MemoryShortage shortage{MemoryUse::LoadFile, 32 << 20, 23 << 20};
    // Each message that contains a path is built by a function of the path, so the loop below can
    // put the same awkward names through all of them.
    const struct {
        const char* name;
        std::function<std::string(std::string_view path)> text;
        std::string_view shape;  // NAME stands for the path as shown
    } texts[] = {
        {"cannot read", [](auto path) { return status::cannotRead(path, "Permission denied"); },
         "Cannot read NAME: Permission denied"},
        {"cannot save", [](auto path) { return status::cannotSave(path, "Disk full"); },
         "Cannot save NAME: Disk full"},
        {"copy saved", [](auto path) { return status::copySaved(2, path); },
         "2 Repeated Lines Removed, Copy Saved as NAME"},
        {"changed while read", [](auto path) { return status::changedWhileRead(path); },
         "NAME changed while it was read"},
        {"too large", [&](auto path) { return status::tooLargeForWindow(path, shortage); },
         "NAME is too large for this window: it needs about 32 MB of memory and 23 MB are free; "
         "lintwin-zaru-cli lists the duplicates of files this large"},
    };
    // Spaces and an apostrophe are harmless in a status line and stay as they are. Control
    // characters, such as an escape sequence or a line break, and bytes that are not valid UTF-8,
    // such as a lone E9, switch the whole path to the quoted form $'...' of the shell, with the
    // offending bytes written as escapes.
    const struct {
        std::string_view path;
        std::string_view shown;
    } names[] = {
        {"/home/me/a file's copy.txt", "/home/me/a file's copy.txt"},
        {"/tmp/\x1b]0;title\x07\n.txt", "$'/tmp/\\e]0;title\\a\\n.txt'"},
        {"/tmp/caf\xE9", "$'/tmp/caf\\xe9'"},
    };
    for (const auto& text : texts) {
        for (const auto& name : names) {
            std::string expected(text.shape);
            // Replaces the four letters of NAME by the path as shown, wherever the shape has them,
            // since some messages begin with the path and others end with it.
            expected.replace(expected.find("NAME"), 4, name.shown);
            EXPECT_EQ(text.text(name.path), expected) << text.name << " " << name.shown;
        }
    }
}

}  // namespace
}  // namespace lintwin
