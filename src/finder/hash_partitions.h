#pragma once

#include "finder/bulk_memory.h"
#include "finder/compared_lines.h"
#include "finder/hashed_line.h"
#include "finder/line_hash.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lintwin {

// Whether a scan keeps every line's hash from counting to partitioning (8 bytes a line), or
// hashes each line again to partition it when memory is short.
enum class LineHashes { Kept, Remade };

// Deals a text's non-empty lines out to partitions by the top bits of their hashes, in two
// passes over blocks of lines that workers take in any order: one counts each block's lines
// of each partition, the other writes them where those counts say. Equal lines share a
// partition, and every partition lists its lines in line order.
class HashPartitions {
public:
    using LineHashTable = std::vector<std::uint64_t, UninitializedAllocator<std::uint64_t>>;

    // What the scan's memory check at its start needs to know before any of it is made.
    static unsigned partitionBitsFor(std::uint64_t lineCount);
    static std::size_t blocksFor(const ComparedLines& text);

    HashPartitions(const ComparedLines& text, const LineHasher& hasher, LineHashes hashes);

    std::size_t blockCount() const { return m_blockCount; }
    std::size_t partitionCount() const { return m_partitionCount; }

    // The first pass, for one block.
    void countBlock(std::size_t block);
    // Between the passes: where each block's lines of each partition go. Returns how many
    // lines are not empty, the size of the table that allocateTable() makes.
    std::uint64_t layOut();
    std::uint64_t emptyLines() const { return m_emptyLines; }
    void allocateTable();
    // The second pass, for one block; the counts are released once every block is done.
    void partitionBlock(std::size_t block);
    void finishPartitioning();

    // Once partitioned: partition after partition, each in line order.
    HashedLine* table() const { return m_table.get(); }
    std::uint64_t tableLines() const { return m_partitionStarts[m_partitionCount]; }
    std::uint64_t partitionBegin(std::size_t partition) const {
        return m_partitionStarts[partition];
    }
    std::uint64_t partitionSize(std::size_t partition) const {
        return m_partitionStarts[partition + 1] - m_partitionStarts[partition];
    }
    HashedLine* partition(std::size_t partition) const {
        return m_table.get() + m_partitionStarts[partition];
    }

    // The kept hashes, done with once partitioned; their memory is already faulted in.
    // Empty when they are remade instead.
    LineHashTable takeLineHashes() { return std::move(m_lineHashes); }
    bool keepsLineHashes() const { return !m_lineHashes.empty(); }

    void release();

private:
    // One row per block, one slot per partition: the counting pass counts the block's lines
    // of each partition into it, layOut() turns each count into where the first of those
    // lines goes, and the second pass moves it on a line at a time.
    std::uint64_t* countsOf(std::size_t block) { return rowOf(block); }
    std::uint64_t* nextPlacesOf(std::size_t block) { return rowOf(block); }
    std::uint64_t* rowOf(std::size_t block) {
        return &m_blockPartitionSlots[block * m_partitionCount];
    }
    std::size_t partitionOf(std::uint64_t hash) const;
    std::uint64_t blockEnd(std::size_t block) const;

    const ComparedLines m_text;
    const LineHasher& m_hasher;
    const std::uint64_t m_lineCount;
    const std::uint64_t m_blockLines;
    const std::size_t m_blockCount;
    const unsigned m_partitionBits;
    const std::size_t m_partitionCount;
    std::vector<std::uint64_t> m_blockPartitionSlots;
    std::vector<std::uint64_t> m_emptyLinesPerBlock;
    std::uint64_t m_emptyLines = 0;
    std::vector<std::uint64_t> m_partitionStarts;
    // Every line's hash, from counting until partitioning is done.
    LineHashTable m_lineHashes;
    std::unique_ptr<HashedLine[]> m_table;
};

}  // namespace lintwin
