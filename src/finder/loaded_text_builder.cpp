#include "finder/loaded_text_builder.h"

#include "finder/bulk_memory.h"

#include <algorithm>
#include <utility>

namespace lintwin {

LoadedTextBuilder::LoadedTextBuilder(RecordEnd recordEnd) : m_text(recordEnd) {
    m_text.addLineStart(0);
}

void LoadedTextBuilder::reserve(std::uint64_t bytes, std::size_t lines) {
    grow(bytes);
    LineStartTable& starts = m_text.lineStartTable();
    starts.reserve(starts.size() + lines);
}

void LoadedTextBuilder::faultInRoom(WorkerPool& pool, const std::atomic<bool>* stop) {
    static constexpr std::size_t kPieceBytes = std::size_t{8} << 20;
    LineStartTable& starts = m_text.lineStartTable();
    const struct {
        char* begin;
        std::size_t bytes;
    } rooms[] = {
        {m_text.writableBytes() + m_text.byteCount(), static_cast<std::size_t>(m_text.room())},
        {reinterpret_cast<char*>(starts.data() + starts.size()),
         (starts.capacity() - starts.size()) * sizeof(starts[0])},
    };
    for (const auto& room : rooms) {
        pool.run(0, (room.bytes + kPieceBytes - 1) / kPieceBytes,
                 [&room, stop](std::size_t piece, std::size_t) {
                     if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
                         return;
                     }
                     const std::size_t from = piece * kPieceBytes;
                     faultInForWriting(room.begin + from, std::min(kPieceBytes, room.bytes - from));
                 });
    }
}

std::uint64_t LoadedTextBuilder::grownCapacity(std::uint64_t bytes) const {
    if (m_text.room() >= bytes) {
        return m_text.capacity();
    }
    return std::max(m_text.byteCount() + bytes, m_text.capacity() + m_text.capacity() / 2);
}

void LoadedTextBuilder::grow(std::uint64_t bytes) {
    if (m_text.room() < bytes) {
        m_text.growTo(grownCapacity(bytes));
    }
}

std::uint64_t LoadedTextBuilder::peakWhileAdding(std::uint64_t bytes) const {
    const std::uint64_t grown = grownCapacity(bytes);
    const std::uint64_t table = m_text.lineStartTable().capacity() * sizeof(std::uint64_t);
    return (grown == m_text.capacity() ? grown : grown + m_text.capacity()) + table;
}

void LoadedTextBuilder::addLine(std::string_view line) {
    appendToLine(line);
    endLine();
}

void LoadedTextBuilder::addEndedLines(std::string_view ended, std::span<const std::size_t> ends) {
    grow(ended.size());
    const std::uint64_t start = m_text.byteCount();
    m_text.append(ended);
    for (const std::size_t end : ends) {
        m_text.addLineStart(start + end);
    }
}

void LoadedTextBuilder::appendToLine(std::string_view part) {
    // One byte more keeps room for the terminator.
    grow(part.size() + 1);
    m_text.append(part);
}

void LoadedTextBuilder::endLine() {
    grow(1);
    m_text.append(m_text.recordEnd() == RecordEnd::Nul ? std::string_view("\0", 1) : "\n");
    m_text.addLineStart(m_text.byteCount());
}

LoadedText LoadedTextBuilder::take() {
    LoadedText text = std::exchange(m_text, LoadedText(m_text.recordEnd()));
    m_text.addLineStart(0);
    return text;
}

}  // namespace lintwin
