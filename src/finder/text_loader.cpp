#include "text_loader.h"

#include "bulk_memory.h"
#include "line_break_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace lintwin {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

TextLoader::TextLoader(std::unique_ptr<ByteSource> source, LoadedText& target,
                       MemoryProbe memoryAvailable)
    : m_source(std::move(source)),
      m_text(target),
      m_memoryAvailable(memoryAvailable),
      m_expected(m_source->expectedSize()) {
    m_text = LoadedText{};
    if (m_expected >= kParallelFrom && WorkerPool::defaultWorkerCount() > 1) {
        m_pool = std::make_unique<WorkerPool>();
    }
}

std::uint64_t TextLoader::expectedBytes() const {
    return std::max(m_expected, m_text.m_size);
}

bool TextLoader::step(SliceBudget& budget) {
    if (m_state != State::Reading) {
        return false;
    }
    try {
        do {
            const ReadOutcome outcome = readMore();
            if (outcome.failed()) {
                fail(outcome.error);
                return false;
            }
            if (outcome.bytesRead == 0) {
                skipByteOrderMark(true);
                splitLines(true);
                finish();
                return false;
            }
            skipByteOrderMark(false);
            if (m_startChecked) {
                splitLines(false);
                reserveLineStarts();
            }
        } while (!budget.spend());
    } catch (const std::bad_alloc&) {
        fail("Not enough memory to hold the file");
        return false;
    } catch (const std::length_error& shortage) {
        fail(shortage.what());
        return false;
    }
    return true;
}

ReadOutcome TextLoader::readMore() {
    ensureRoomToRead();
    if (m_pool != nullptr) {
        if (m_text.m_size + kReadUnit * wavePartCount() <= m_expected) {
            return readWave();
        }
        m_pool.reset();  // the rest is read a piece at a time
    }
    const std::uint64_t room =
        std::min<std::uint64_t>(kReadUnit, m_text.m_capacity - m_text.m_size);
    const ReadOutcome outcome = m_source->readAt(
        m_text.m_size, {m_text.m_bytes.get() + m_text.m_size, static_cast<std::size_t>(room)});
    m_text.m_size += outcome.bytesRead;
    return outcome;
}

std::size_t TextLoader::wavePartCount() const {
    // A few parts at once are enough to speed up the copying, and keep a slice short.
    return std::min<std::size_t>(m_pool->workerCount(), 8);
}

ReadOutcome TextLoader::readWave() {
    std::vector<ReadOutcome> parts(wavePartCount());
    const std::uint64_t start = m_text.m_size;
    m_pool->run(0, parts.size(), [&](std::size_t part, std::size_t) {
        parts[part] = readFully(start + part * kReadUnit, kReadUnit);
    });
    std::uint64_t got = 0;
    for (const ReadOutcome& part : parts) {
        if (part.failed()) {
            return part;
        }
        got += part.bytesRead;
        if (part.bytesRead < kReadUnit) {
            // The file ended early: it shrank since it was opened. What follows is not kept.
            m_pool.reset();
            break;
        }
    }
    m_text.m_size += got;
    return {static_cast<std::size_t>(got), {}};
}

ReadOutcome TextLoader::readFully(std::uint64_t offset, std::uint64_t length) const {
    std::uint64_t got = 0;
    while (got < length) {
        const ReadOutcome outcome = m_source->readAt(
            offset + got,
            {m_text.m_bytes.get() + offset + got, static_cast<std::size_t>(length - got)});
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
    if (m_text.m_lineStarts.empty()) {
        m_text.m_lineStarts.push_back(m_text.m_size);
    }
    m_source.reset();
    m_pool.reset();
    m_state = State::Stopped;
}

void TextLoader::fail(std::string reason) {
    m_text = LoadedText{};
    m_source.reset();
    m_pool.reset();
    m_error = std::move(reason);
    m_state = State::Failed;
}

void TextLoader::finish() {
    m_source.reset();
    m_pool.reset();
    m_state = State::Loaded;
}

void TextLoader::ensureRoomToRead() {
    if (m_text.m_capacity > m_text.m_size) {
        return;
    }
    // One byte beyond the expected size lets the final read see the end without growing.
    const std::uint64_t wanted =
        m_text.m_capacity == 0
            ? m_expected + 1
            : m_text.m_capacity + std::max<std::uint64_t>(m_text.m_capacity / 2, kReadUnit);
    if (wanted > PTRDIFF_MAX) {
        throw std::bad_alloc();
    }
    // The text, its line offsets and a scan's tables come to about twice the file's size.
    const std::optional<std::uint64_t> available = m_memoryAvailable();
    const std::uint64_t needed = 2 * (wanted - m_text.m_capacity);
    if (available && needed > *available) {
        constexpr std::uint64_t kMegabyte = 1 << 20;
        throw std::length_error("Not enough memory for the file: it needs about " +
                                std::to_string((needed + kMegabyte - 1) / kMegabyte) + " MB and " +
                                std::to_string(*available / kMegabyte) + " MB are free");
    }
    BulkBytes grown = allocateBulkBytes(static_cast<std::size_t>(wanted));
    if (m_text.m_size > 0) {
        std::memcpy(grown.get(), m_text.m_bytes.get(), static_cast<std::size_t>(m_text.m_size));
    }
    m_text.m_bytes = std::move(grown);
    m_text.m_capacity = wanted;
}

void TextLoader::skipByteOrderMark(bool atEnd) {
    if (m_startChecked || (m_text.m_size < kUtf8ByteOrderMark.size() && !atEnd)) {
        return;
    }
    const std::string_view head(m_text.m_bytes.get(),
                                std::min<std::size_t>(m_text.m_size, kUtf8ByteOrderMark.size()));
    const std::uint64_t start = head == kUtf8ByteOrderMark ? kUtf8ByteOrderMark.size() : 0;
    m_text.m_lineStarts.push_back(start);
    m_lineStart = start;
    m_searchedTo = start;
    m_startChecked = true;
}

void TextLoader::splitLines(bool atEnd) {
    const char* const base = m_text.m_bytes.get();
    const char* const end = base + m_text.m_size;
    auto& starts = m_text.m_lineStarts;

    const char* lineStart = base + m_lineStart;
    const char* searchFrom = base + std::max(m_lineStart, m_searchedTo);
    for (;;) {
        const char* const terminator = findLineBreak(searchFrom, end);
        if (terminator == end) {
            searchFrom = end;
            break;
        }
        const char* next = terminator + 1;
        if (*terminator == '\r') {
            if (next == end && !atEnd) {
                // The LF that would make this CR LF may be in the next read.
                searchFrom = terminator;
                break;
            }
            if (next < end && *next == '\n') {
                ++next;
            }
        }
        starts.push_back(static_cast<std::uint64_t>(next - base));
        lineStart = next;
        searchFrom = next;
    }
    if (atEnd && lineStart < end) {
        starts.push_back(m_text.m_size);  // a last line without terminator
        lineStart = end;
    }
    m_lineStart = static_cast<std::uint64_t>(lineStart - base);
    m_searchedTo = static_cast<std::uint64_t>(searchFrom - base);
}

void TextLoader::reserveLineStarts() {
    auto& starts = m_text.m_lineStarts;
    if (m_lineStartsReserved || starts.size() < 64) {
        return;
    }
    m_lineStartsReserved = true;
    // Guess the line count from the lines seen so far, so that the offsets grow once.
    const double bytesPerLine =
        static_cast<double>(m_lineStart - starts.front()) / static_cast<double>(starts.size() - 1);
    const double estimate = static_cast<double>(expectedBytes()) / std::max(bytesPerLine, 1.0);
    const auto wanted = static_cast<std::size_t>(std::min(estimate * 1.05 + 64.0, 1e12));
    if (wanted > starts.capacity()) {
        try {
            starts.reserve(wanted);
            adviseHugePages(starts.data(), starts.capacity() * sizeof(starts.front()));
        } catch (const std::bad_alloc&) {
            // Only a hint; the vector grows as needed.
        }
    }
}

}  // namespace lintwin
