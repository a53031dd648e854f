#include "finder/hash_partitions.h"

#include "finder/release_vector.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace lintwin {

namespace {

// A block of lines is hashed as one unit: at most this many lines, and fewer when they are
// long, so that a file of long lines still makes enough blocks for every worker.
constexpr std::uint64_t kMaxBlockLines = 1 << 16;
constexpr std::uint64_t kMinBlockLines = 1 << 8;
constexpr std::uint64_t kBlockBytes = std::uint64_t{4} << 20;
constexpr std::uint64_t kLinesPerPartition = 1 << 14;
constexpr unsigned kMaxPartitionBits = 12;

// The hash kept for an empty line. A line of text may hash to it too, so its text decides.
constexpr std::uint64_t kEmptyLineHash = 0;

std::uint64_t blockLinesFor(const ComparedLines& text) {
    const std::uint64_t lineBytes = text.empty() ? 1 : text.linesEnd() / text.lineCount() + 1;
    return std::clamp(kBlockBytes / lineBytes, kMinBlockLines, kMaxBlockLines);
}

}  // namespace

unsigned HashPartitions::partitionBitsFor(std::uint64_t lineCount) {
    return std::min<unsigned>(
        kMaxPartitionBits, static_cast<unsigned>(std::bit_width(lineCount / kLinesPerPartition)));
}

std::size_t HashPartitions::blocksFor(const ComparedLines& text) {
    const std::uint64_t blockLines = blockLinesFor(text);
    return static_cast<std::size_t>((text.lineCount() + blockLines - 1) / blockLines);
}

HashPartitions::HashPartitions(const ComparedLines& text, const LineHasher& hasher,
                               LineHashes hashes)
    : m_text(text),
      m_hasher(hasher),
      m_lineCount(text.lineCount()),
      m_blockLines(blockLinesFor(text)),
      m_blockCount(blocksFor(text)),
      m_partitionBits(partitionBitsFor(m_lineCount)),
      m_partitionCount(std::size_t{1} << m_partitionBits) {
    m_blockPartitionSlots.assign(m_blockCount * m_partitionCount, 0);
    m_emptyLinesPerBlock.assign(m_blockCount, 0);
    if (hashes == LineHashes::Kept) {
        m_lineHashes.resize(m_lineCount);
        adviseHugePages(m_lineHashes.data(), m_lineCount * sizeof(std::uint64_t));
    }
}

std::size_t HashPartitions::partitionOf(std::uint64_t hash) const {
    return m_partitionBits == 0 ? 0 : static_cast<std::size_t>(hash >> (64 - m_partitionBits));
}

std::uint64_t HashPartitions::blockEnd(std::size_t block) const {
    return std::min<std::uint64_t>((block + 1) * m_blockLines, m_lineCount);
}

void HashPartitions::countBlock(std::size_t block) {
    std::uint64_t* const counts = countsOf(block);
    std::uint64_t* const hashes = m_lineHashes.empty() ? nullptr : m_lineHashes.data();
    // Hashed a run at a time, then counted: the hashing loop alone keeps its values in
    // registers.
    constexpr std::uint64_t kRunLines = 256;
    std::uint64_t run[kRunLines];
    std::uint64_t empty = 0;
    const std::uint64_t end = blockEnd(block);
    for (std::uint64_t first = block * m_blockLines; first < end; first += kRunLines) {
        const std::uint64_t count = std::min(kRunLines, end - first);
        m_text.makeKeys(first, count);
        m_hasher.withFunction(m_text.foldsAscii(), [&](auto hashOf) {
            for (std::uint64_t i = 0; i < count; ++i) {
                const std::string_view text = m_text.line(first + i);
                run[i] = text.empty() ? kEmptyLineHash : hashOf(text);
            }
        });
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t hash = run[i];
            if (hash == kEmptyLineHash && m_text.line(first + i).empty()) {
                ++empty;
            } else {
                ++counts[partitionOf(hash)];
            }
        }
        if (hashes != nullptr) {
            std::copy_n(run, count, hashes + first);
        }
    }
    m_emptyLinesPerBlock[block] = empty;
}

std::uint64_t HashPartitions::layOut() {
    // Each block's lines of a partition go after those of the blocks before it, so every
    // partition lists its lines in file order. The blocks' rows of counts are read each in
    // order: read across them, a partition at a time, every count is a miss of the cache.
    m_partitionStarts.assign(m_partitionCount + 1, 0);
    std::uint64_t* const places = m_partitionStarts.data();
    for (std::size_t block = 0; block < m_blockCount; ++block) {
        const std::uint64_t* const counts = countsOf(block);
        for (std::size_t partition = 0; partition < m_partitionCount; ++partition) {
            places[partition] += counts[partition];
        }
    }
    std::uint64_t position = 0;
    for (std::size_t partition = 0; partition < m_partitionCount; ++partition) {
        position += std::exchange(places[partition], position);
    }
    for (std::size_t block = 0; block < m_blockCount; ++block) {
        std::uint64_t* const slots = countsOf(block);
        for (std::size_t partition = 0; partition < m_partitionCount; ++partition) {
            places[partition] += std::exchange(slots[partition], places[partition]);
        }
    }
    // Each place is now where its partition ends, and so where the next one starts.
    std::copy_backward(places, places + m_partitionCount, places + m_partitionCount + 1);
    places[0] = 0;
    m_emptyLines = 0;
    for (const std::uint64_t empty : m_emptyLinesPerBlock) {
        m_emptyLines += empty;
    }
    releaseVector(m_emptyLinesPerBlock);
    return position;
}

void HashPartitions::allocateTable() {
    const auto lines = static_cast<std::size_t>(tableLines());
    m_table = std::make_unique_for_overwrite<HashedLine[]>(lines);
    adviseHugePages(m_table.get(), lines * sizeof(HashedLine));
}

void HashPartitions::partitionBlock(std::size_t block) {
    std::uint64_t* const next = nextPlacesOf(block);
    HashedLine* const table = m_table.get();
    const std::uint64_t begin = block * m_blockLines;
    const std::uint64_t end = blockEnd(block);
    if (!m_lineHashes.empty()) {
        const std::uint64_t* const hashes = m_lineHashes.data();
        for (std::uint64_t line = begin; line < end; ++line) {
            const std::uint64_t hash = hashes[line];
            if (hash != kEmptyLineHash || !m_text.line(line).empty()) {
                table[next[partitionOf(hash)]++] = HashedLine(line, hash);
            }
        }
        return;
    }
    m_hasher.withFunction(m_text.foldsAscii(), [&](auto hashOf) {
        for (std::uint64_t line = begin; line < end; ++line) {
            const std::string_view text = m_text.line(line);
            if (!text.empty()) {
                const std::uint64_t hash = hashOf(text);
                table[next[partitionOf(hash)]++] = HashedLine(line, hash);
            }
        }
    });
}

void HashPartitions::finishPartitioning() {
    releaseVector(m_blockPartitionSlots);
}

void HashPartitions::release() {
    releaseVector(m_blockPartitionSlots);
    releaseVector(m_emptyLinesPerBlock);
    releaseVector(m_partitionStarts);
    releaseVector(m_lineHashes);
    m_table.reset();
}

}  // namespace lintwin
