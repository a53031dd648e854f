#pragma once

#include "finder/bulk_memory.h"
#include "finder/byte_source.h"
#include "finder/line_splitter.h"
#include "finder/load_memory.h"
#include "finder/loaded_text.h"
#include "finder/memory_need.h"
#include "finder/part_starts.h"
#include "finder/slice_budget.h"
#include "finder/system_memory.h"
#include "finder/utf16_decoder.h"
#include "finder/worker_pool.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lintwin {

class StreamFill;

// Reads a file into a LoadedText a slice at a time, splitting lines as the bytes arrive.
// The file is read once; progress is measured in bytes. A large file is read several parts
// at a time, since copying from the system's cache is most of the cost. A file that starts
// with a UTF-16 byte order mark is held as UTF-8, so that all else sees one kind of text, and
// its own bytes besides; one that starts with a UTF-32 mark is not read.
class TextLoader {
public:
    // BeyondLimit: a stream went on past the most it may hold; LineBeyondLimit: a line of it
    // grew past the longest it may hold (see limitStream).
    enum class State { Reading, Loaded, Stopped, Failed, BeyondLimit, LineBeyondLimit };
    // Why a load failed: the file could not be read, it ended before the size it had when
    // opened, the text would not fit in memory, or it is UTF-32.
    enum class Failure { None, Unreadable, Changed, NoMemory, Utf32 };

    // `laterBytesPerLine` is what work that follows the load will need for each line while
    // the text is held; the memory check counts it, so that a file is refused at once
    // rather than after it has been read.
    TextLoader(std::unique_ptr<ByteSource> source, LoadedText& target,
               MemoryProbe memoryAvailable = systemMemoryAvailable,
               RecordEnd recordEnd = RecordEnd::LineBreak, std::uint64_t laterBytesPerLine = 0);
    ~TextLoader();
    TextLoader(const TextLoader&) = delete;
    TextLoader& operator=(const TextLoader&) = delete;

    // For a stream: holds at most `maxBytes` of it. The stream is then read on a thread of
    // its own into memory reserved once, and its lines are split as its bytes arrive. One
    // that goes on past `maxBytes` ends the load in BeyondLimit with nothing loaded; what was
    // read of it and the rest are then takeStreamHead()'s. One whose line still goes on past
    // `longestLine` ends it in LineBeyondLimit at once, with nothing kept: a stream without
    // line breaks is given up then, not once it has filled `maxBytes`. Called before the
    // first step.
    void limitStream(std::uint64_t maxBytes, std::uint64_t longestLine = UINT64_MAX);

    // Holds at most `maxBytes` in all: the text, its line table, and for each line and each
    // byte of it what the work after the load will need. A text that would take more ends the load
    // in BeyondLimit with nothing loaded, checked before its lines are held: a stream's bytes read
    // so far and its rest are then takeStreamHead()'s, and a file's source is its rest, to be read
    // again from its start. Called before the first step.
    void limitHolding(std::uint64_t maxBytes, std::uint64_t laterBytesPerLine,
                      std::uint64_t laterBytesPerByte);

    // The bytes of a stream that went beyond its limit, as it sent them, and its unread rest.
    struct StreamHeadBytes {
        BulkBytes bytes;
        std::uint64_t size = 0;
        std::unique_ptr<ByteSource> rest;
    };
    StreamHeadBytes takeStreamHead();

    // For a run that makes no copy of the file: a UTF-16 file's own bytes are let go once its
    // text is loaded, rather than held besides it. Called before the first step.
    void dropFileBytes() { m_dropFileBytes = true; }

    // For a regular file: takes its bytes in place where the source can show them so, rather
    // than copying them, and the text then holds them so; a UTF-16 file's text is decoded from
    // them, and holds them besides. Called before the first step.
    void mapFile();

    // Reads and splits until the budget is spent or the file ends. Returns false once the
    // loader is no longer reading.
    bool step(SliceBudget& budget);

    // Keeps the whole lines read so far and ends the load.
    void stop();

    State state() const { return m_state; }
    Failure failure() const { return m_failure; }
    // The system's own reason when the failure is Unreadable, e.g. "Input/output error".
    const std::string& systemReason() const { return m_systemReason; }
    // Set when the failure is NoMemory and the figures are known.
    const std::optional<MemoryShortage>& shortage() const { return m_shortage; }

    // Bytes of the file, which for UTF-16 are not those of the text held.
    std::uint64_t bytesRead() const { return m_fileBytesRead; }
    // The size the file had when opened, or what has been read if it grew since.
    std::uint64_t expectedBytes() const;

    static constexpr std::size_t kReadUnit = 1 << 20;
    static constexpr std::uint64_t kParallelFrom = std::uint64_t{4} << 20;

private:
    ReadOutcome readMore();
    void startStreamFill();
    ReadOutcome readFilled();
    ReadOutcome readFilledDecoded();
    ReadOutcome endOfFill();
    void releaseStreamFill();
    ReadOutcome readDecoded();
    ReadOutcome readWave();
    void takePartStarts(std::uint64_t start, std::size_t partCount);
    std::size_t wavePartCount() const;
    std::size_t partBytes() const;
    ReadOutcome readFully(std::uint64_t offset, std::uint64_t length) const;
    void fail(Failure failure, std::string systemReason = {});
    // Ends the load with nothing held: a stream's bytes read so far and its rest, or a file's
    // source, are then takeStreamHead()'s.
    void endBeyondLimit();
    void ensureRoom(std::uint64_t bytes);
    // Room for a file decoded from UTF-16 that grew since it was opened.
    void ensureFileRoom();
    // The file's bytes a decoded text is to keep besides its own.
    std::uint64_t fileBytesBesides() const;
    // Checks that a text of `textBytes` with a table of `tableLines` lines fits, beside what
    // is held already and `alsoHeld` bytes more.
    void checkMemory(std::uint64_t textBytes, std::uint64_t tableLines, std::uint64_t alsoHeld = 0);
    void checkMemoryNow();
    LoadMemory::Held held() const;
    std::uint64_t projectedLineCount() const;
    void splitLines(bool atEnd);
    void reserveLineStarts();
    void finish();
    void checkStart(bool atEnd);
    void startDecoding(Utf16Decoder::ByteOrder order, bool atEnd);

    std::unique_ptr<ByteSource> m_source;
    LoadedText& m_text;
    LoadMemory m_memory;
    std::unique_ptr<WorkerPool> m_pool;  // while parts of the file are read at once
    State m_state = State::Reading;
    Failure m_failure = Failure::None;
    std::string m_systemReason;
    std::optional<MemoryShortage> m_shortage;
    std::uint64_t m_expected;
    std::uint64_t m_fileBytesRead = 0;
    std::optional<Utf16Decoder> m_decoder;  // for a file in UTF-16
    bool m_dropFileBytes = false;
    bool m_lineStartsReserved = false;
    LineSplitter m_splitter;
    std::size_t m_partBytes = kReadUnit;  // of each part of the parallel read under way
    // The line starts each part of a parallel read found, kept for the next read.
    PartStarts m_partStarts;
    // A stream read on a thread of its own: the most it may hold, its reading, and the raw
    // bytes when the text held is decoded from them.
    std::optional<std::uint64_t> m_streamLimit;
    std::uint64_t m_longestStreamLine = UINT64_MAX;
    std::unique_ptr<StreamFill> m_fill;
    BulkBytes m_rawStream;
    StreamHeadBytes m_streamHead;
};

}  // namespace lintwin
