/*
 * Builds a text by appending each line with its terminator and then recording where the next line
 * starts. The line table therefore has one entry more than there are finished lines, from the
 * constructor on and again after take().
 */
#include "finder/loaded_text_builder.h"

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

std::uint64_t LoadedTextBuilder::grownCapacity(std::uint64_t bytes) const {
    if (m_text.room() >= bytes) {
        return m_text.capacity();
    }
    // Growing by at least half keeps repeated copying rare: with 90 of 100 bytes used, 20 more
    // give max(110, 150) = 150.
    return std::max(m_text.byteCount() + bytes, m_text.capacity() + m_text.capacity() / 2);
}

void LoadedTextBuilder::grow(std::uint64_t bytes) {
    if (m_text.room() < bytes) {
        m_text.growTo(grownCapacity(bytes));
    }
}

void LoadedTextBuilder::addLine(std::string_view line) {
    appendToLine(line);
    endLine();
}

void LoadedTextBuilder::appendToLine(std::string_view part) {
    // One byte more keeps room for the terminator.
    grow(part.size() + 1);
    m_text.append(part);
}

void LoadedTextBuilder::endLine() {
    grow(1);
    // The explicit length is needed, as a view made from the bare literal would be empty.
    m_text.append(m_text.recordEnd() == RecordEnd::Nul ? std::string_view("\0", 1) : "\n");
    m_text.addLineStart(m_text.byteCount());
}

LoadedText LoadedTextBuilder::take() {
    LoadedText text = std::exchange(m_text, LoadedText(m_text.recordEnd()));
    m_text.addLineStart(0);
    return text;
}

}  // namespace lintwin
