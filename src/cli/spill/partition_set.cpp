/*
 * Spreads lines over scratch files so that lines with equal comparison keys land in the same one.
 * The files are opened first, then lines are added, and finish() flushes the writers and gives the
 * files away, so it comes last and once.
 */
#include "partition_set.h"

#include <variant>

namespace lintwin {

PartitionSet::PartitionSet(std::size_t count, std::size_t bufferBytes, Comparison comparison)
    : m_count(count), m_bufferBytes(bufferBytes), m_comparison(comparison) {}

std::optional<std::string> PartitionSet::open(ScratchSpace& space) {
    m_writers.reserve(m_count);
    for (std::size_t i = 0; i < m_count; ++i) {
        auto made = space.create();
        if (std::string* failure = std::get_if<std::string>(&made)) {
            return *failure;
        }
        m_writers.emplace_back(std::move(std::get<std::unique_ptr<ScratchFile>>(made)),
                               m_bufferBytes);
    }
    return std::nullopt;
}

// There must be as many files as the count given to the constructor, since add() picks its writer
// by that count.
void PartitionSet::open(std::vector<std::unique_ptr<ScratchFile>> files) {
    m_writers.reserve(files.size());
    for (std::unique_ptr<ScratchFile>& file : files) {
        m_writers.emplace_back(std::move(file), m_bufferBytes);
    }
}

bool PartitionSet::add(std::uint64_t line, std::string_view text) {
    std::string_view key = text;
    if (!m_comparison.exact()) {
        m_key.clear();
        appendComparisonKey(text, m_comparison, m_folder, m_key);
        key = m_key;
    }
    if (key.empty()) {
        return true;
    }
    const std::uint64_t hash = m_hasher(key);
    // Scales the upper 32 bits of the hash to 0 up to m_count - 1 without a division: with 8
    // partitions, 0x80000000 gives 4.
    const auto partition = static_cast<std::size_t>(((hash >> 32) * m_count) >> 32);
    LineRecordWriter& writer = m_writers[partition];
    // The text is stored as it came, not its key.
    if (!writer.add(line, text)) {
        m_error = writer.error();
        return false;
    }
    return true;
}

std::optional<std::string> PartitionSet::error() const {
    return m_error;
}

std::vector<Partition> PartitionSet::finish() {
    std::vector<Partition> partitions;
    for (LineRecordWriter& writer : m_writers) {
        if (!writer.flush()) {
            // The empty result alone does not tell a failure, so callers check error() afterwards.
            m_error = writer.error();
            return {};
        }
        partitions.push_back({writer.takeFile(), writer.lineCount(), writer.textBytes()});
    }
    return partitions;
}

}  // namespace lintwin
