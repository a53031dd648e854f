#pragma once

#include "finder/case_folder.h"
#include "finder/comparison_keys.h"
#include "finder/line_hash.h"
#include "finder/spill/line_records.h"
#include "finder/spill/scratch_space.h"
#include "finder/worker_pool.h"

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <span>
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
//
// With several workers, lines are held a wave at a time and dealt out by all of them while
// the next wave is held: each hashes a share of the wave, then writes the partitions that are
// its own, so that every partition still gets its lines in order.
class PartitionSet {
public:
    PartitionSet(std::size_t count, std::size_t bufferBytes, Comparison comparison,
                 std::size_t workers = 1);

    // Makes the files; the reason when one cannot be made.
    std::optional<std::string> open(ScratchSpace& space);
    // Or takes files made already, one a partition.
    void open(std::vector<std::unique_ptr<ScratchFile>> files);
    // False once a write failed; error() says why.
    bool add(std::uint64_t line, std::string_view text);
    // Lines numbered from `firstLine` on, which follow each other in one piece of memory.
    bool addLines(std::uint64_t firstLine, std::span<const std::string_view> lines);
    std::optional<std::string> error() const;
    // Writes what is left and hands the partitions over.
    std::vector<Partition> finish();

    // The most a wave holds of lines' bytes, for this many partitions and buffer bytes.
    static std::size_t waveBytesFor(std::size_t count, std::size_t bufferBytes);

private:
    // A line held in the wave, and the partition it goes to.
    struct HeldLine {
        std::uint64_t line;
        std::uint64_t offset;
        std::uint32_t length;
        std::uint32_t partition;
    };
    // Where keys are made: one for each worker.
    struct Keying {
        KeyScratch scratch;
        std::string key;
    };
    // Lines held to be dealt out together.
    struct Wave {
        std::string bytes;
        std::vector<HeldLine> held;
    };
    static constexpr std::uint32_t kLeftOut = UINT32_MAX;

    // What a wave holds with `moreLines` lines of `moreBytes` bytes more: bytes and places.
    static std::size_t waveCost(const Wave& wave, std::size_t moreLines, std::size_t moreBytes);
    std::uint32_t partitionOf(std::string_view text, Keying& keying) const;
    bool write(std::uint32_t partition, std::uint64_t line, std::string_view text);
    // Starts dealing out the lines held, on a thread of its own, once the wave before is out.
    bool dealWave();
    bool waitForDealing();
    void deal(Wave& wave);

    std::size_t m_count;
    std::size_t m_bufferBytes;
    Comparison m_comparison;
    LineHasher m_hasher = LineHasher::keyedAtRandom();
    std::vector<Keying> m_keyings;
    std::vector<LineRecordWriter> m_writers;
    std::optional<std::string> m_error;
    std::unique_ptr<WorkerPool> m_pool;  // when lines are dealt in waves
    std::size_t m_waveBytes = 0;
    Wave m_filling;
    Wave m_dealing;
    std::future<void> m_dealt;  // last: a wave still being dealt is waited for first
};

}  // namespace lintwin
