#pragma once

#include "case_folder.h"
#include "comparison_keys.h"
#include "line_hash.h"
#include "line_records.h"
#include "scratch_space.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lintwin {

// A part of the lines, in line order: every line whose key falls in it.
struct Partition {
    std::unique_ptr<ScratchFile> records;
    std::uint64_t lines = 0;
    std::uint64_t textBytes = 0;
};

// Deals lines out to scratch files by the hash of their comparison keys, under a key of its
// own, so that equal lines always meet and the scan's own hash still spreads them within a
// partition. Lines with empty keys are never listed and are left out.
class PartitionSet {
public:
    PartitionSet(std::size_t count, std::size_t bufferBytes, Comparison comparison);

    // Makes the files; the reason when one cannot be made.
    std::optional<std::string> open(ScratchSpace& space);
    // Or takes files made already, one a partition.
    void open(std::vector<std::unique_ptr<ScratchFile>> files);
    // False once a write failed; error() says why.
    bool add(std::uint64_t line, std::string_view text);
    std::optional<std::string> error() const;
    // Writes what is left and hands the partitions over.
    std::vector<Partition> finish();

private:
    std::size_t m_count;
    std::size_t m_bufferBytes;
    Comparison m_comparison;
    LineHasher m_hasher = LineHasher::keyedAtRandom();
    CaseFolder m_folder;
    std::string m_key;
    std::vector<LineRecordWriter> m_writers;
    std::optional<std::string> m_error;
};

}  // namespace lintwin
