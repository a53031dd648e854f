#include "loaded_text_builder.h"

#include "bulk_memory.h"

#include <cstring>
#include <utility>

namespace lintwin {

LoadedTextBuilder::LoadedTextBuilder(RecordEnd recordEnd) : m_recordEnd(recordEnd) {}

void LoadedTextBuilder::reserve(std::uint64_t bytes, std::size_t lines) {
    m_bytes.reserve(static_cast<std::size_t>(bytes));
    m_lineStarts.reserve(lines + 1);
}

void LoadedTextBuilder::addLine(std::string_view line) {
    m_bytes += line;
    m_bytes += m_recordEnd == RecordEnd::Nul ? '\0' : '\n';
    m_lineStarts.push_back(m_bytes.size());
}

LoadedText LoadedTextBuilder::take() {
    LoadedText text;
    text.m_recordEnd = m_recordEnd;
    text.m_size = m_bytes.size();
    text.m_capacity = m_bytes.size() + 1;
    text.m_bytes = allocateBulkBytes(static_cast<std::size_t>(text.m_capacity));
    std::memcpy(text.m_bytes.get(), m_bytes.data(), m_bytes.size());
    text.m_lineStarts = std::move(m_lineStarts);
    m_bytes = std::string();
    m_lineStarts = {0};
    return text;
}

}  // namespace lintwin
