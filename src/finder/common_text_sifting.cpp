/*
 * Finds large partitions whose lines all share one key and records each as a single group directly
 * in the table. Sampling in choose picks candidates and cuts them into pieces; siftPiece marks and
 * counts the matching entries of one piece; findOneGroupPartitions sums those counts and keeps
 * only pieces of fully matching partitions, which markPiece then finishes. Every piece must be
 * sifted before the counts are summed, and the indices change after that because pieces are
 * erased. The text and partitions passed to choose are held by pointer, so they must outlive the
 * marking.
 */
#include "finder/common_text_sifting.h"

#include "finder/partition_grouping.h"
#include "finder/release_vector.h"

#include <algorithm>
#include <optional>

namespace lintwin {

namespace {

// A partition at least this large and this many times the average is sampled for a text
// most of its lines share; its lines are compared with it in pieces of this many.
constexpr std::uint64_t kSiftedPartitionLines = std::uint64_t{1} << 16;
constexpr std::uint64_t kSiftedPartitionShare = 8;
constexpr std::uint64_t kSiftPieceLines = std::uint64_t{1} << 15;

bool sameLine(const ComparedLines& text, const HashedLine& left, const HashedLine& right) {
    // Comparing hashes first spares most text comparisons; sameKey then settles collisions.
    return left.hash() == right.hash() &&
           text.sameKey(text.line(left.line()), text.line(right.line()));
}

}  // namespace

void CommonTextSifting::choose(const ComparedLines& text, HashPartitions& partitions) {
    m_text = &text;
    m_partitions = &partitions;
    const std::size_t partitionCount = partitions.partitionCount();
    // With 1,000,000 lines in 256 partitions, eight times the average is 31,248, so the floor of
    // 65,536 decides; with 10,000,000 lines it is 312,496.
    const std::uint64_t large = std::max(
        kSiftedPartitionLines, kSiftedPartitionShare * (partitions.tableLines() / partitionCount));
    m_oneGroup.assign(partitionCount, 0);
    for (std::size_t partition = 0; partition < partitionCount; ++partition) {
        const std::uint64_t count = partitions.partitionSize(partition);
        if (count < large) {
            continue;
        }
        const HashedLine* const lines = partitions.partition(partition);
        // Two equal samples of three are enough to try a text, and a partition holding just one
        // text always passes.
        const HashedLine samples[] = {lines[count / 4], lines[count / 2], lines[count * 3 / 4]};
        std::optional<CommonText> common;
        if (sameLine(text, samples[1], samples[0]) || sameLine(text, samples[1], samples[2])) {
            common = CommonText{samples[1].line(), samples[1].hash()};
        } else if (sameLine(text, samples[0], samples[2])) {
            common = CommonText{samples[0].line(), samples[0].hash()};
        } else {
            continue;
        }
        const std::uint64_t begin = partitions.partitionBegin(partition);
        const std::uint64_t end = begin + count;
        for (std::uint64_t piece = begin; piece < end; piece += kSiftPieceLines) {
            // A partition of 70,000 lines gives pieces of 32,768, 32,768 and 4,464 lines.
            m_pieces.push_back({partition, piece, std::min(piece + kSiftPieceLines, end), *common});
        }
    }
}

std::uint64_t CommonTextSifting::siftPiece(std::size_t piece) {
    Piece& sift = m_pieces[piece];
    const ComparedLines& text = *m_text;
    HashedLine* const begin = m_partitions->table() + sift.begin;
    HashedLine* const end = m_partitions->table() + sift.end;
    const std::uint64_t commonHash = sift.common.hash;
    const std::string_view commonText = text.line(sift.common.line);
    constexpr std::ptrdiff_t kBytesAhead = 8;
    std::uint64_t found = 0;
    for (HashedLine* entry = begin; entry != end; ++entry) {
        // The bound keeps the look-ahead within this piece's entries.
        if (end - entry > kBytesAhead && entry[kBytesAhead].hash() == commonHash) {
            text.prefetchLineBytes(entry[kBytesAhead].line());
        }
        if (entry->hash() == commonHash && text.sameKey(text.line(entry->line()), commonText)) {
            entry->markCommonText();
            ++found;
        }
    }
    sift.found = found;
    const std::uint64_t bytes = found * commonText.size();
    // The work reported is the entries visited plus a share for the bytes of matching lines.
    return sift.end - sift.begin + bytes / PartitionGrouping::kBytesPerWork;
}

std::size_t CommonTextSifting::findOneGroupPartitions() {
    std::vector<std::uint64_t> found(m_oneGroup.size(), 0);
    for (const Piece& piece : m_pieces) {
        found[piece.partition] += piece.found;
    }
    // A single differing line drops all of a partition's pieces; marks already set on its entries
    // stay.
    std::erase_if(m_pieces, [&](const Piece& piece) {
        return found[piece.partition] != m_partitions->partitionSize(piece.partition);
    });
    std::size_t oneGroup = 0;
    for (const Piece& piece : m_pieces) {
        // A partition can have several pieces, so the flag makes it count once.
        if (m_oneGroup[piece.partition] == 0) {
            m_oneGroup[piece.partition] = 1;
            ++oneGroup;
        }
    }
    return oneGroup;
}

std::uint64_t CommonTextSifting::markPiece(std::size_t piece) {
    // The lines are in line order already: only their marks go, and the first line says the
    // group's size.
    const Piece& mark = m_pieces[piece];
    HashedLine* const table = m_partitions->table();
    for (std::uint64_t k = mark.begin; k < mark.end; ++k) {
        table[k].clearCommonText();
    }
    const std::uint64_t begin = m_partitions->partitionBegin(mark.partition);
    // Only the piece that opens the partition writes the size, after clearing that entry's mark.
    if (mark.begin == begin && mark.end > begin) {
        table[begin].setGroupSize(m_partitions->partitionSize(mark.partition));
    }
    return mark.end - mark.begin;
}

void CommonTextSifting::finishMarking() {
    // The one-group flags stay until release.
    releaseVector(m_pieces);
}

void CommonTextSifting::release() {
    releaseVector(m_pieces);
    releaseVector(m_oneGroup);
}

}  // namespace lintwin
