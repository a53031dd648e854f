// The progress line a long run draws on a terminal, and the counting of what is read.
#include "cli/terminal_progress.h"

#include "support/in_memory_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace lintwin {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// A terminal that tells when it is first drawn on.
class WatchedTerminal final : public OutputStream {
public:
    bool isTerminal() const override { return true; }

    // May be called once for each terminal, because a promise hands out its future a single time
    // and throws on a second request.
    std::future<void> firstDrawn() { return m_drawn.get_future(); }
    std::string text() {
        const std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    std::optional<WriteFailure> put(std::string_view bytes) override {
        const std::lock_guard lock(m_mutex);
        m_text += bytes;
        // A promise can be fulfilled only once. Without this flag the second drawing would throw.
        if (!m_told) {
            m_told = true;
            m_drawn.set_value();
        }
        return std::nullopt;
    }

    // Guards the text and the flag, as drawing may happen on another thread while the test reads.
    std::mutex m_mutex;
    std::string m_text;
    bool m_told = false;
    std::promise<void> m_drawn;
};

TEST(TerminalProgress, TellsBytesOfAKnownSizeElseLines) {
    ReadProgress file;
    file.size = std::uint64_t{2} << 30;
    file.furthest = std::uint64_t{512} << 20;
    EXPECT_EQ(progressText(file), "Read 512 MB of 2048 MB (25%)");
    // The figure is held to the known size, so the line never tells more than 100%.
    file.furthest = file.size + 10;  // a file that grew as it was read
    EXPECT_EQ(progressText(file), "Read 2048 MB of 2048 MB (100%)");
    // With the size left unset the text counts lines, and the 100 bytes are not mentioned.
    ReadProgress stream;
    stream.furthest = 100;
    stream.lines = 7;
    EXPECT_EQ(progressText(stream), "Read 7 lines");
}

TEST(TerminalProgress, DrawsInPlaceAndErasesItsLineWhenEnded) {
    ReadProgress progress;
    progress.size = 12 << 20;
    progress.furthest = 3 << 20;
    WatchedTerminal terminal;
    std::future<void> drawn = terminal.firstDrawn();
    TerminalProgress shown(progress, terminal, 0ms, 1ms);
    // Without this wait the line could be ended before it was ever drawn, and there would be
    // nothing to check.
    drawn.wait();
    shown.end();
    shown.end();
    const std::string text = terminal.text();
    // The carriage return goes back to the start of the line, and ESC [ K clears what an earlier,
    // longer text left to the right.
    EXPECT_TRUE(text.starts_with("\rRead 3 MB of 12 MB (25%)\x1b[K")) << text;
    EXPECT_TRUE(text.ends_with("\x1b[K\r\x1b[K")) << "erased once, last";
}

TEST(TerminalProgress, AQuickRunDrawsNothing) {
    ReadProgress progress;
    // Something has been read, but the first drawing is an hour away and the object is gone long
    // before.
    progress.furthest = 1;
    WatchedTerminal terminal;
    { TerminalProgress shown(progress, terminal, 1h, 1ms); }
    EXPECT_EQ(terminal.text(), "");
}

TEST(TerminalProgress, CountsTheFurthestByteAndAStreamsLines) {
    testing::InMemoryFiles files;
    files.add("file", "a\nb\nc\n");
    // The s suffix keeps the NUL bytes in the string: six bytes with two NULs and one line break,
    // which must not count as a record end.
    testing::InMemoryFile& stream = files.add("stream", "a\0b\nc\0"s);
    stream.stream = true;
    stream.bytesPerRead = 2;

    ReadProgress fileProgress;
    fileProgress.size = 6;
    CountedSource file(files.open("file").source, RecordEnd::LineBreak, fileProgress);
    std::vector<char> buffer(4);
    // Reads bytes 2 to 6 and then 0 to 2, so the furthest byte must stay 6 when an earlier part is
    // read again.
    file.readAt(2, buffer);
    file.readAt(0, std::span(buffer).first(2));
    EXPECT_EQ(fileProgress.furthest, 6u);
    EXPECT_EQ(fileProgress.lines, 0u) << "a known size is told in bytes";

    ReadProgress streamProgress;
    CountedSource records(files.openStream("stream").source, RecordEnd::Nul, streamProgress);
    std::uint64_t offset = 0;
    // A read of zero bytes marks the end of the stream.
    while (const std::size_t read = records.readAt(offset, buffer).bytesRead) {
        offset += read;
    }
    EXPECT_EQ(streamProgress.furthest, 6u);
    EXPECT_EQ(streamProgress.lines, 2u);
}

}  // namespace
}  // namespace lintwin
