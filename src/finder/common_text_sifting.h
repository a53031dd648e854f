#pragma once

#include "finder/compared_lines.h"
#include "finder/hash_partitions.h"
#include "finder/hashed_line.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lintwin {

// Readies the partitions that hold one text repeated many times, before any is grouped.
// Equal lines share a partition, so such a partition is far larger than the others and one
// thread would spend long comparing each of its lines with the text. A text most of three
// lines spread over it share is taken for that text; its lines are then compared with it in
// pieces, on every worker, and marked (HashedLine::markCommonText), so that grouping only
// counts them. A partition all of whose lines have the text is one group as it stands: its
// lines are made that group's run, in pieces too, and no grouping takes it.
class CommonTextSifting {
public:
    // Samples the partitions large enough to be worth it; their pieces are then sifted.
    void choose(const ComparedLines& text, HashPartitions& partitions);
    std::size_t pieceCount() const { return m_pieces.size(); }
    // Marks the lines of a piece that have its partition's common text; returns the work it
    // took, in the grouping's units.
    std::uint64_t siftPiece(std::size_t piece);

    // Once every piece is sifted: finds the partitions all of whose lines have their common
    // text (isOneGroup()) and returns how many there are. Only their pieces are kept, for
    // markPiece().
    std::size_t findOneGroupPartitions();
    // Makes a piece of such a partition part of its one group's run; returns the work.
    std::uint64_t markPiece(std::size_t piece);
    void finishMarking();
    bool isOneGroup(std::size_t partition) const { return m_oneGroup[partition] != 0; }

    void release();

private:
    struct CommonText {
        std::uint64_t line;  // one of its lines
        std::uint64_t hash;
    };
    // A piece of a partition whose lines are compared with its common text.
    struct Piece {
        std::size_t partition;
        std::uint64_t begin;
        std::uint64_t end;
        CommonText common;
        std::uint64_t found = 0;  // lines of the common text
    };

    const ComparedLines* m_text = nullptr;
    HashPartitions* m_partitions = nullptr;
    std::vector<Piece> m_pieces;
    std::vector<char> m_oneGroup;  // per partition
};

}  // namespace lintwin
