#include "finder/loaded_text_builder.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace lintwin {

LoadedTextBuilder::LoadedTextBuilder(RecordEnd recordEnd) {
    m_text.m_recordEnd = recordEnd;
    m_text.m_lineStarts.push_back(0);
}

void LoadedTextBuilder::reserve(std::uint64_t bytes, std::size_t lines) {
    grow(bytes);
    m_text.m_lineStarts.reserve(m_text.m_lineStarts.size() + lines);
}

std::uint64_t LoadedTextBuilder::grownCapacity(std::uint64_t bytes) const {
    if (m_text.room() >= bytes) {
        return m_text.m_capacity;
    }
    return std::max(m_text.m_size + bytes, m_text.m_capacity + m_text.m_capacity / 2);
}

void LoadedTextBuilder::grow(std::uint64_t bytes) {
    if (m_text.room() < bytes) {
        m_text.growTo(grownCapacity(bytes));
    }
}

std::uint64_t LoadedTextBuilder::peakWhileAdding(std::uint64_t bytes) const {
    const std::uint64_t grown = grownCapacity(bytes);
    const std::uint64_t table = m_text.m_lineStarts.capacity() * sizeof(std::uint64_t);
    return (grown == m_text.m_capacity ? grown : grown + m_text.m_capacity) + table;
}

void LoadedTextBuilder::addLine(std::string_view line) {
    appendToLine(line);
    endLine();
}

void LoadedTextBuilder::appendToLine(std::string_view part) {
    // One byte more keeps room for the terminator.
    grow(part.size() + 1);
    if (!part.empty()) {
        std::memcpy(m_text.m_bytes.writable() + m_text.m_size, part.data(), part.size());
    }
    m_text.m_size += part.size();
}

void LoadedTextBuilder::endLine() {
    grow(1);
    m_text.m_bytes.writable()[m_text.m_size] = m_text.m_recordEnd == RecordEnd::Nul ? '\0' : '\n';
    m_text.m_size += 1;
    m_text.m_lineStarts.push_back(m_text.m_size);
}

LoadedText LoadedTextBuilder::take() {
    LoadedText text = std::move(m_text);
    m_text = LoadedText{};
    m_text.m_recordEnd = text.m_recordEnd;
    m_text.m_lineStarts.push_back(0);
    return text;
}

}  // namespace lintwin
