#include "finder/spill/partition_set.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <variant>

namespace lintwin {

namespace {

// Lines held per worker in a wave, at most: enough to make a wave worth sharing out.
constexpr std::size_t kLeastWaveBytes = std::size_t{256} << 10;
constexpr std::size_t kMostWaveBytes = std::size_t{32} << 20;
constexpr std::size_t kMostWorkers = 6;

}  // namespace

PartitionSet::PartitionSet(std::size_t count, std::size_t bufferBytes, Comparison comparison,
                           std::size_t workers)
    : m_count(count), m_bufferBytes(bufferBytes), m_comparison(comparison) {
    // A few workers write faster than one; more wait on each other and on the disk.
    workers = std::clamp<std::size_t>(workers, 1, kMostWorkers);
    m_keyings.resize(workers);
    if (workers > 1) {
        m_pool = std::make_unique<WorkerPool>(workers);
        m_waveBytes = waveBytesFor(count, bufferBytes);
        m_filling.bytes.reserve(m_waveBytes);
        m_dealing.bytes.reserve(m_waveBytes);
    }
}

std::size_t PartitionSet::waveBytesFor(std::size_t count, std::size_t bufferBytes) {
    // As much as the partitions' buffers take: a wave is shared out at a cost of its own.
    return std::clamp(count * bufferBytes, kLeastWaveBytes, kMostWaveBytes);
}

std::size_t PartitionSet::waveCost(const Wave& wave, std::size_t moreLines, std::size_t moreBytes) {
    // Every line held costs its place besides its bytes: a wave of empty lines is not free.
    return wave.bytes.size() + moreBytes + (wave.held.size() + moreLines) * sizeof(HeldLine);
}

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

void PartitionSet::open(std::vector<std::unique_ptr<ScratchFile>> files) {
    m_writers.reserve(files.size());
    for (std::unique_ptr<ScratchFile>& file : files) {
        m_writers.emplace_back(std::move(file), m_bufferBytes);
    }
}

bool PartitionSet::add(std::uint64_t line, std::string_view text) {
    if (m_error) {
        return false;
    }
    if (m_pool == nullptr || text.size() > m_waveBytes / 2) {
        // Dealt at once: alone, or too long to hold; the lines held before it go first.
        if (!dealWave() || !waitForDealing()) {
            return false;
        }
        return write(partitionOf(text, m_keyings.front()), line, text);
    }
    if (waveCost(m_filling, 1, text.size()) > m_waveBytes && !dealWave()) {
        return false;
    }
    m_filling.held.push_back(
        {line, m_filling.bytes.size(), static_cast<std::uint32_t>(text.size()), kLeftOut});
    m_filling.bytes += text;
    return true;
}

bool PartitionSet::addLines(std::uint64_t firstLine, std::span<const std::string_view> lines) {
    if (lines.empty()) {
        return !m_error;
    }
    const char* const begin = lines.front().data();
    const auto covered =
        static_cast<std::size_t>(lines.back().data() + lines.back().size() - begin);
    if (m_pool == nullptr || waveCost(Wave{}, lines.size(), covered) > m_waveBytes / 2) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!add(firstLine + i, lines[i])) {
                return false;
            }
        }
        return true;
    }
    if (waveCost(m_filling, lines.size(), covered) > m_waveBytes && !dealWave()) {
        return false;
    }
    // One copy for all of them: line by line, holding them costs more than dealing them.
    const std::size_t base = m_filling.bytes.size();
    m_filling.bytes.append(begin, covered);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        m_filling.held.push_back({firstLine + i,
                                  base + static_cast<std::size_t>(lines[i].data() - begin),
                                  static_cast<std::uint32_t>(lines[i].size()), kLeftOut});
    }
    return true;
}

std::uint32_t PartitionSet::partitionOf(std::string_view text, Keying& keying) const {
    std::string_view key = text;
    if (!m_comparison.exact()) {
        keying.key.clear();
        appendComparisonKey(text, m_comparison, keying.scratch, keying.key);
        key = keying.key;
    }
    if (key.empty()) {
        return kLeftOut;
    }
    const std::uint64_t hash = m_hasher(key);
    return static_cast<std::uint32_t>(((hash >> 32) * m_count) >> 32);
}

bool PartitionSet::write(std::uint32_t partition, std::uint64_t line, std::string_view text) {
    if (partition == kLeftOut) {
        return true;
    }
    LineRecordWriter& writer = m_writers[partition];
    if (!writer.add(line, text)) {
        m_error = writer.error();
        return false;
    }
    return true;
}

bool PartitionSet::dealWave() {
    if (m_filling.held.empty()) {
        return !m_error;
    }
    // The wave before is dealt out first: every partition gets its lines in order.
    if (!waitForDealing()) {
        return false;
    }
    std::swap(m_filling, m_dealing);
    try {
        m_dealt = std::async(std::launch::async, [this] { deal(m_dealing); });
    } catch (const std::system_error&) {
        deal(m_dealing);  // no thread to be had: dealt out here, before the next wave is held
    }
    return true;
}

bool PartitionSet::waitForDealing() {
    if (m_dealt.valid()) {
        m_dealt.get();
        for (const LineRecordWriter& writer : m_writers) {
            if (!writer.error().empty()) {
                m_error = writer.error();
                break;
            }
        }
    }
    return !m_error;
}

void PartitionSet::deal(Wave& wave) {
    const std::size_t workers = m_pool->workerCount();
    const std::size_t share = (wave.held.size() + workers - 1) / workers;
    m_pool->run(0, workers, [&](std::size_t unit, std::size_t worker) {
        const std::size_t end = std::min(wave.held.size(), (unit + 1) * share);
        for (std::size_t i = unit * share; i < end; ++i) {
            HeldLine& held = wave.held[i];
            held.partition =
                partitionOf({wave.bytes.data() + held.offset, held.length}, m_keyings[worker]);
        }
    });
    // Each worker writes the partitions whose number leaves its own remainder, in line order.
    m_pool->run(0, workers, [&](std::size_t unit, std::size_t) {
        for (const HeldLine& held : wave.held) {
            if (held.partition != kLeftOut && held.partition % workers == unit &&
                !m_writers[held.partition].add(held.line,
                                               {wave.bytes.data() + held.offset, held.length})) {
                return;  // its error is the writer's
            }
        }
    });
    wave.held.clear();
    wave.bytes.clear();
}

std::optional<std::string> PartitionSet::error() const {
    return m_error;
}

std::vector<Partition> PartitionSet::finish() {
    if (!dealWave() || !waitForDealing()) {
        return {};
    }
    std::vector<Partition> partitions;
    for (LineRecordWriter& writer : m_writers) {
        if (!writer.flush()) {
            m_error = writer.error();
            return {};
        }
        partitions.push_back({writer.takeFile(), writer.lineCount(), writer.textBytes()});
    }
    return partitions;
}

}  // namespace lintwin
