#include "finder/text_loader.h"

#include "finder/bulk_memory.h"
#include "finder/byte_order_mark.h"
#include "finder/load_memory.h"
#include "finder/part_starts.h"
#include "finder/stream_fill.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace lintwin {

namespace {

// A worker for every few megabytes of a file read in parts at once.
constexpr std::uint64_t kBytesPerWorker = std::uint64_t{4} << 20;

}  // namespace

TextLoader::TextLoader(std::unique_ptr<ByteSource> source, LoadedText& target,
                       MemoryProbe memoryAvailable, RecordEnd recordEnd,
                       std::uint64_t laterBytesPerLine)
    : m_source(std::move(source)),
      m_text(target),
      m_memory(std::move(memoryAvailable), laterBytesPerLine),
      m_expected(m_source->expectedSize()),
      m_splitter(recordEnd) {
    m_text = LoadedText(recordEnd);
    // A worker for every few megabytes: a smaller file's lines are found soon enough by
    // fewer, and each thread takes address space for its stack.
    const std::size_t workers = static_cast<std::size_t>(
        std::min<std::uint64_t>(WorkerPool::defaultWorkerCount(), m_expected / kBytesPerWorker));
    if (m_expected >= kParallelFrom && workers > 1) {
        m_pool = std::make_unique<WorkerPool>(workers);
    }
}

TextLoader::~TextLoader() {
    releaseStreamFill();
}

void TextLoader::limitStream(std::uint64_t maxBytes, std::uint64_t longestLine) {
    if (m_source != nullptr && m_source->isStream()) {
        m_streamLimit = maxBytes;
        m_longestStreamLine = longestLine;
    }
}

void TextLoader::limitHolding(std::uint64_t maxBytes, std::uint64_t laterBytesPerLine,
                              std::uint64_t laterBytesPerByte) {
    m_memory.limitHolding(maxBytes, laterBytesPerLine, laterBytesPerByte);
    // A stream's bytes are kept as it sent them, so that it can be read again.
    if (m_source != nullptr && m_source->isStream() && !m_streamLimit) {
        m_streamLimit = maxBytes;
    }
}

TextLoader::StreamHeadBytes TextLoader::takeStreamHead() {
    return std::move(m_streamHead);
}

void TextLoader::mapFile() {
    if (m_source == nullptr || m_source->isStream() || m_expected == 0 || m_fileBytesRead > 0) {
        return;
    }
    std::unique_ptr<MappedBytes> mapped = m_source->map();
    // A file that changed size between its opening and its mapping is read as before.
    if (mapped != nullptr && mapped->size() == m_expected) {
        m_text.holdInPlace(std::move(mapped));
    }
}

std::uint64_t TextLoader::expectedBytes() const {
    return std::max(m_expected, m_fileBytesRead);
}

bool TextLoader::step(SliceBudget& budget) {
    if (m_state != State::Reading) {
        return false;
    }
    try {
        do {
            const ReadOutcome outcome = readMore();
            if (m_state != State::Reading) {
                return false;  // a stream beyond its limit
            }
            if (outcome.failed()) {
                fail(Failure::Unreadable, outcome.error);
                return false;
            }
            if (!m_text.intact()) {
                // Bytes read in place past a cut are zeros: splitting them is wasted work.
                fail(Failure::Changed);
                return false;
            }
            if (outcome.bytesRead == 0) {
                checkStart(true);
                if (m_state != State::Reading) {
                    return false;  // a text that is not read
                }
                splitLines(true);
                finish();
                return false;
            }
            checkStart(false);
            if (m_state != State::Reading) {
                return false;
            }
            if (m_splitter.started()) {
                splitLines(false);
                if (m_text.byteCount() - m_splitter.openLineStart() > m_longestStreamLine) {
                    fail(Failure::None);  // nothing is kept, and the caller says why
                    m_state = State::LineBeyondLimit;
                    return false;
                }
                reserveLineStarts();
                if (m_memory.checkDue(held())) {
                    checkMemoryNow();
                }
            }
        } while (!budget.spend());
    } catch (const LoadMemory::HoldingLimitReached&) {
        endBeyondLimit();
        return false;
    } catch (const NotEnoughMemory& error) {
        const MemoryShortage shortage = error.shortage();
        fail(Failure::NoMemory);
        m_shortage = shortage;
        return false;
    } catch (const std::bad_alloc&) {
        fail(Failure::NoMemory);
        return false;
    } catch (const std::length_error&) {
        fail(Failure::NoMemory);
        return false;
    }
    return true;
}

ReadOutcome TextLoader::readMore() {
    if (m_streamLimit && m_fill == nullptr) {
        startStreamFill();
    }
    if (m_fill != nullptr) {
        return m_decoder ? readFilledDecoded() : readFilled();
    }
    if (m_decoder) {
        return readDecoded();
    }
    if (!m_text.bytesInPlace()) {
        ensureRoom(1);
    }
    // The first read is one piece, split on its own: it tells how long the lines are.
    if (m_pool != nullptr && m_splitter.started()) {
        // The last wave has smaller parts, so that little is left to read a piece at a time.
        const std::uint64_t left =
            m_expected > m_text.byteCount() ? m_expected - m_text.byteCount() : 0;
        m_partBytes =
            std::min(partBytes(), std::bit_floor(static_cast<std::size_t>(std::max<std::uint64_t>(
                                      left / wavePartCount(), PartStarts::kLeastPartBytes))));
        // A wave of more lines than a budget this tight lets come between two checks is
        // read as smaller pieces instead, for as long as the lines are that short.
        const bool waveFits = m_partBytes * wavePartCount() <= m_memory.mostAtOnce();
        if (waveFits && m_text.byteCount() + m_partBytes * wavePartCount() <= m_expected) {
            const ReadOutcome outcome = readWave();
            m_fileBytesRead = m_text.byteCount();
            return outcome;
        }
        if (waveFits) {
            m_pool.reset();  // the rest is read a piece at a time
        }
    }
    const std::uint64_t piece = std::min<std::uint64_t>(kReadUnit, m_memory.mostAtOnce());
    if (m_text.bytesInPlace()) {
        const ReadOutcome outcome = readFully(m_text.byteCount(), piece);
        m_text.appended(outcome.bytesRead);
        m_fileBytesRead = m_text.byteCount();
        return outcome;
    }
    const std::uint64_t room =
        std::min<std::uint64_t>(piece, m_text.capacity() - m_text.byteCount());
    const ReadOutcome outcome = m_source->readAt(
        m_text.byteCount(),
        {m_text.writableBytes() + m_text.byteCount(), static_cast<std::size_t>(room)});
    m_text.appended(outcome.bytesRead);
    m_fileBytesRead = m_text.byteCount();
    return outcome;
}

ReadOutcome TextLoader::readDecoded() {
    ensureRoom(Utf16Decoder::maxOutput(kReadUnit));
    const std::uint64_t start = m_fileBytesRead;
    ReadOutcome outcome;
    if (m_text.fileBytesInPlace()) {
        // The bytes are in place already: reading them is taking them.
        outcome.bytesRead = static_cast<std::size_t>(
            std::min<std::uint64_t>(kReadUnit, m_expected - std::min(start, m_expected)));
    } else {
        ensureFileRoom();
        const std::uint64_t room =
            std::min<std::uint64_t>(kReadUnit, m_text.fileCapacity() - m_text.fileBytesBesides());
        outcome = m_source->readAt(
            start, {m_text.writableFileBytes() + start, static_cast<std::size_t>(room)});
        if (outcome.failed()) {
            return outcome;
        }
    }
    char* const out = m_text.writableBytes() + m_text.byteCount();
    m_text.appended(
        outcome.bytesRead == 0
            ? m_decoder->finish(out)
            : m_decoder->decode(m_text.fileBytes(start, start + outcome.bytesRead), out));
    m_fileBytesRead += outcome.bytesRead;
    m_text.appendedFileBytes(outcome.bytesRead);
    return outcome;
}

std::size_t TextLoader::partBytes() const {
    return PartStarts::partBytesFor(m_text.lineStartTable().size(), m_text.byteCount(), kReadUnit);
}

void TextLoader::takePartStarts(std::uint64_t start, std::size_t partCount) {
    m_partStarts.takeInto(m_text.lineStartTable(), m_splitter, m_text.data(), m_text.byteCount(),
                          start, m_partBytes, partCount, m_pool.get());
}

void TextLoader::startStreamFill() {
    StreamFill::Reserved reserved = StreamFill::reserve(*m_streamLimit);
    m_text.holdBytes(std::move(reserved.bytes), 0, reserved.size);
    m_fill = std::make_unique<StreamFill>(std::move(m_source), m_text.writableBytes(),
                                          m_text.capacity());
    if (WorkerPool::defaultWorkerCount() > 1) {
        m_pool = std::make_unique<WorkerPool>();
    }
}

ReadOutcome TextLoader::readFilled() {
    const std::uint64_t filled = m_fill->waitForMore(m_fileBytesRead).filled;
    if (filled <= m_fileBytesRead) {
        return endOfFill();
    }
    const std::uint64_t start = m_text.byteCount();
    if (m_pool != nullptr && m_splitter.started()) {
        m_partBytes = partBytes();
    }
    // No more at once than lie between two checks of the memory: each byte may be a line.
    const std::uint64_t most = std::min(filled - start, m_memory.mostAtOnce());
    const std::size_t units = static_cast<std::size_t>(most / m_partBytes);
    if (m_pool != nullptr && m_splitter.started() && m_text.recordEnd() == RecordEnd::LineBreak &&
        units >= 2) {
        // Several parts at once, each split by a worker of its own as a file's parts are,
        // since one thread alone falls behind the pipe. Each worker also faults in up to two
        // read units of memory ahead of the reading thread, so as to draw ahead of it.
        // A backlog is taken by every worker at once, so that it is made up soon.
        const std::size_t partCount = std::min(units, m_pool->workerCount());
        const StreamFill::FaultShares faults =
            m_fill->shareFaultsAhead(filled, partCount, kReadUnit);
        m_partStarts.begin(partCount);
        m_pool->run(0, partCount, [&](std::size_t part, std::size_t) {
            const std::uint64_t offset = start + part * m_partBytes;
            m_partStarts.find(part, m_text.data(), offset, offset + m_partBytes);
            m_fill->faultInShare(faults, part);
        });
        growLineStartTable(m_text.lineStartTable(), m_partStarts.found(partCount));
        m_text.appended(partCount * m_partBytes);
        takePartStarts(start, partCount);
    } else {
        m_fill->faultInAhead(filled);
        m_text.appended(std::min<std::uint64_t>(most, 4 * kReadUnit));
    }
    const std::uint64_t taken = m_text.byteCount() - start;
    m_fileBytesRead = m_text.byteCount();
    return {static_cast<std::size_t>(taken), {}};
}

ReadOutcome TextLoader::readFilledDecoded() {
    ensureRoom(Utf16Decoder::maxOutput(kReadUnit));
    const std::uint64_t filled = m_fill->waitForMore(m_fileBytesRead).filled;
    char* const out = m_text.writableBytes() + m_text.byteCount();
    if (filled > m_fileBytesRead) {
        const std::size_t taken =
            static_cast<std::size_t>(std::min<std::uint64_t>(filled - m_fileBytesRead, kReadUnit));
        m_text.appended(m_decoder->decode({m_rawStream.get() + m_fileBytesRead, taken}, out));
        m_fileBytesRead += taken;
        return {taken, {}};
    }
    const ReadOutcome outcome = endOfFill();
    if (!outcome.failed() && m_state == State::Reading) {
        m_text.appended(m_decoder->finish(out));
    }
    return outcome;
}

// Once the thread is done and everything it read has been taken: the end, a failure, or a
// stream beyond its limit.
ReadOutcome TextLoader::endOfFill() {
    const StreamFill::End end = m_fill->join();
    if (!end.error.empty()) {
        return {0, end.error};
    }
    if (!end.ended) {
        endBeyondLimit();
    }
    return {};
}

// Ends the thread's part: at once when it is done, else it is left to finish on its own
// with the memory it writes to, since a stream may keep it waiting for ever.
void TextLoader::releaseStreamFill() {
    if (m_fill != nullptr && !m_fill->finished()) {
        m_fill->leaveRunning(m_decoder ? std::move(m_rawStream) : m_text.takeOwnedBytes());
    }
    m_fill.reset();
    m_rawStream.reset();
}

std::size_t TextLoader::wavePartCount() const {
    // A part for every worker: the parts are read and split side by side, so a wave of them
    // takes about as long as one part, however many workers there are.
    return m_pool->workerCount();
}

ReadOutcome TextLoader::readWave() {
    const std::size_t partCount = wavePartCount();
    std::vector<ReadOutcome> parts(partCount);
    // Once the start of the file is known, each part also finds its own lines as it is read.
    const bool splitInParts = m_splitter.started() && m_text.recordEnd() == RecordEnd::LineBreak;
    m_partStarts.begin(partCount);
    const std::uint64_t start = m_text.byteCount();
    m_pool->run(0, parts.size(), [&](std::size_t part, std::size_t) {
        const std::uint64_t offset = start + part * m_partBytes;
        parts[part] = readFully(offset, m_partBytes);
        if (splitInParts && !parts[part].failed()) {
            m_partStarts.find(part, m_text.data(), offset, offset + parts[part].bytesRead);
        }
    });
    std::uint64_t got = 0;
    std::size_t kept = 0;
    for (const ReadOutcome& part : parts) {
        if (part.failed()) {
            return part;
        }
        got += part.bytesRead;
        ++kept;
        if (part.bytesRead < m_partBytes) {
            // The file ended early: it shrank since it was opened. What follows is not kept.
            m_pool.reset();
            break;
        }
    }
    m_text.appended(got);
    if (splitInParts) {
        takePartStarts(start, kept);
    }
    return {static_cast<std::size_t>(got), {}};
}

ReadOutcome TextLoader::readFully(std::uint64_t offset, std::uint64_t length) const {
    if (m_text.bytesInPlace()) {
        // The bytes are in place already: reading them is taking them.
        const std::uint64_t size = m_expected - std::min(offset, m_expected);
        return {static_cast<std::size_t>(std::min(length, size)), {}};
    }
    std::uint64_t got = 0;
    while (got < length) {
        const ReadOutcome outcome = m_source->readAt(
            offset + got,
            {m_text.writableBytes() + offset + got, static_cast<std::size_t>(length - got)});
        if (outcome.failed()) {
            return outcome;
        }
        if (outcome.bytesRead == 0) {
            break;
        }
        got += outcome.bytesRead;
    }
    return {static_cast<std::size_t>(got), {}};
}

void TextLoader::stop() {
    if (m_state != State::Reading) {
        return;
    }
    // Lines whose terminator has been read are whole; a partial last line is dropped.
    if (m_text.lineStartTable().empty()) {
        m_text.lineStartTable().push_back(m_text.byteCount());
    }
    if (m_fill != nullptr) {
        // The thread may still write beyond what was taken: the text keeps a copy of its own.
        const std::uint64_t size = m_decoder ? m_fileBytesRead : m_text.byteCount();
        BulkBytes taken = allocateBulkBytes(static_cast<std::size_t>(size) + 1);
        std::memcpy(taken.get(), m_decoder ? m_rawStream.get() : m_text.data(),
                    static_cast<std::size_t>(size));
        releaseStreamFill();
        if (m_decoder) {
            m_text.holdFileBytes(std::move(taken), size, size + 1);
        } else {
            m_text.holdBytes(std::move(taken), size, size + 1);
        }
    }
    releaseStreamFill();
    m_source.reset();
    m_pool.reset();
    m_state = State::Stopped;
}

void TextLoader::fail(Failure failure, std::string systemReason) {
    releaseStreamFill();
    m_text = LoadedText{};
    m_source.reset();
    m_pool.reset();
    m_failure = failure;
    m_systemReason = std::move(systemReason);
    m_state = State::Failed;
}

void TextLoader::finish() {
    if (m_fileBytesRead < m_expected || !m_text.intact()) {
        // Another program cut the file short or wrote to it: what was read is neither the
        // old text nor the new one.
        fail(Failure::Changed);
        return;
    }
    if (m_rawStream != nullptr && !m_dropFileBytes) {
        // A stream decoded from UTF-16, whose thread is done: its bytes are the file's.
        m_text.holdFileBytes(std::move(m_rawStream), m_fileBytesRead, m_fill->capacity());
    }
    if (m_dropFileBytes) {
        m_text.dropFileBytes();
    }
    releaseStreamFill();
    m_source.reset();
    m_pool.reset();
    m_state = State::Loaded;
}

void TextLoader::ensureRoom(std::uint64_t bytes) {
    if (m_text.room() >= bytes) {
        return;
    }
    // One byte beyond the expected size lets the final read see the end without growing.
    const std::uint64_t wanted = std::max(
        m_text.byteCount() + bytes,
        m_text.capacity() == 0
            ? m_expected + 1
            : m_text.capacity() + std::max<std::uint64_t>(m_text.capacity() / 2, kReadUnit));
    if (wanted > PTRDIFF_MAX) {
        throw std::bad_alloc();
    }
    // While the text is copied to its new place, both are held.
    checkMemory(m_text.capacity() == 0 ? wanted : wanted + m_text.byteCount(),
                projectedLineCount());
    m_text.growTo(wanted);
}

void TextLoader::ensureFileRoom() {
    if (m_text.fileCapacity() > m_text.fileBytesBesides()) {
        return;
    }
    // The file grew since it was opened; while its bytes are copied to their new place, both
    // are held.
    const std::uint64_t capacity = m_text.fileCapacity();
    const std::uint64_t wanted = capacity + std::max<std::uint64_t>(capacity / 2, kReadUnit);
    if (wanted > PTRDIFF_MAX) {
        throw std::bad_alloc();
    }
    checkMemory(m_text.capacity(), projectedLineCount(), wanted);
    m_text.growFileBytesTo(wanted);
}

std::uint64_t TextLoader::fileBytesBesides() const {
    if (!m_decoder) {
        return 0;
    }
    // A stream's as far as they are read and a little more, as its text is counted.
    return m_fill != nullptr ? m_fileBytesRead + m_memory.checkEveryBytes()
                             : std::max(m_text.fileCapacity(), expectedBytes() + 1);
}

void TextLoader::checkStart(bool atEnd) {
    if (m_splitter.started()) {
        return;
    }
    const std::string_view head(m_text.data(), static_cast<std::size_t>(m_text.byteCount()));
    switch (m_splitter.start(head, atEnd)) {
        case LineSplitter::Start::Undecided:
            return;
        case LineSplitter::Start::Lines:
            m_text.lineStartTable().push_back(m_splitter.firstLineStart());
            return;
        case LineSplitter::Start::Utf16LittleEndian:
            startDecoding(Utf16Decoder::ByteOrder::LittleEndian, atEnd);
            break;
        case LineSplitter::Start::Utf16BigEndian:
            startDecoding(Utf16Decoder::ByteOrder::BigEndian, atEnd);
            break;
        case LineSplitter::Start::Utf32:
            fail(Failure::Utf32);
            return;
    }
    m_splitter.startDecoded();
    m_text.lineStartTable().push_back(0);
}

void TextLoader::startDecoding(Utf16Decoder::ByteOrder order, bool atEnd) {
    // What was read so far is UTF-16 after its mark; from now on reads go through the decoder.
    // The file's bytes are kept besides the text, so that a copy of the file keeps them as
    // they stand; a stream's stay where its thread writes them until the load ends.
    const FileEncoding encoding = order == Utf16Decoder::ByteOrder::LittleEndian
                                      ? FileEncoding::Utf16LittleEndian
                                      : FileEncoding::Utf16BigEndian;
    if (m_fill != nullptr) {
        m_rawStream = m_text.takeOwnedBytes();
        m_text.markDecoded(encoding);
    } else {
        m_text.startDecodedFrom(encoding);
    }
    m_pool.reset();
    m_decoder.emplace(order);
    const char* const file =
        m_fill != nullptr ? m_rawStream.get() : m_text.fileBytes(0, m_fileBytesRead).data();
    const std::span<const char> undecoded(
        file + kUtf16ByteOrderMarkSize,
        static_cast<std::size_t>(m_fileBytesRead) - kUtf16ByteOrderMarkSize);
    ensureRoom(Utf16Decoder::maxOutput(undecoded.size()));
    m_text.appended(m_decoder->decode(undecoded, m_text.writableBytes()));
    if (atEnd) {
        // A file too short to tell from a UTF-32 one until its end: no read will finish it.
        m_text.appended(m_decoder->finish(m_text.writableBytes() + m_text.byteCount()));
    }
}

void TextLoader::splitLines(bool atEnd) {
    m_splitter.split(m_text.data(), m_text.byteCount(), atEnd, m_text.lineStartTable());
}

void TextLoader::reserveLineStarts() {
    if (m_lineStartsReserved || m_text.lineStartTable().size() < 64) {
        return;
    }
    m_lineStartsReserved = true;
    checkMemoryNow();  // the first guess of the line count, and so of the line table
}

std::uint64_t TextLoader::projectedLineCount() const {
    const LineStartTable& starts = m_text.lineStartTable();
    const std::uint64_t seen = starts.empty() ? 0 : starts.size() - 1;
    const std::uint64_t lineStart = m_splitter.openLineStart();
    const std::uint64_t seenBytes =
        !starts.empty() && lineStart > starts.front() ? lineStart - starts.front() : 0;
    return LoadMemory::projectedLineCount(seen, seenBytes, m_text.byteCount(), m_fileBytesRead,
                                          expectedBytes());
}

void TextLoader::checkMemoryNow() {
    auto& starts = m_text.lineStartTable();
    const std::uint64_t lines = projectedLineCount();
    // The line table grows to the guessed count with some room, rather than by doubling, and
    // only when the guess outgrows it. The old one is counted as held beside the new, as it is
    // where the table's pages cannot be moved and it is copied.
    const std::uint64_t wanted = lines + lines / 20 + 64;
    const bool grow = lines > starts.capacity();
    // A stream's reserved memory is taken only as it fills: what it holds and a little more.
    const std::uint64_t textBytes =
        m_fill != nullptr && !m_decoder
            ? m_text.byteCount() + m_memory.checkEveryBytes()
            : std::max<std::uint64_t>(m_text.capacity(), expectedBytes() + 1);
    checkMemory(textBytes, grow ? wanted : lines,
                grow ? starts.size() * memory_need::kLineTableBytesPerLine : 0);
    if (grow) {
        try {
            starts.reserve(static_cast<std::size_t>(wanted));
            adviseHugePages(starts.data(), starts.capacity() * sizeof(starts.front()));
        } catch (const std::bad_alloc&) {
            // Only a hint; the table grows as needed.
        }
    }
}

LoadMemory::Held TextLoader::held() const {
    return {m_text.byteCount(), m_text.lineStartTable().size(), m_decoder ? m_fileBytesRead : 0};
}

void TextLoader::checkMemory(std::uint64_t textBytes, std::uint64_t tableLines,
                             std::uint64_t alsoHeld) {
    m_memory.check(held(), {textBytes, tableLines, fileBytesBesides(), alsoHeld});
}

void TextLoader::endBeyondLimit() {
    if (m_fill != nullptr) {
        StreamFill::Stopped stopped = m_fill->stop();
        if (!stopped.error.empty()) {
            fail(Failure::Unreadable, stopped.error);
            return;
        }
        m_streamHead.bytes = m_decoder ? std::move(m_rawStream) : m_text.takeOwnedBytes();
        m_streamHead.size = stopped.filled;
        m_streamHead.rest = std::move(stopped.rest);
        m_fill.reset();
    } else {
        m_streamHead.rest = std::move(m_source);  // a file, read again from its start
    }
    m_text = LoadedText(m_text.recordEnd());
    m_pool.reset();
    m_state = State::BeyondLimit;
}

}  // namespace lintwin
