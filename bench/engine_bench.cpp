// Load and scan throughput of the engine on generated text held in memory, so that the
// file system stays out of the figures.
#include "finder/duplicate_scan.h"
#include "finder/loaded_text.h"
#include "finder/text_loader.h"
#include "line_generator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using lintwin::bench::LineEnding;
using lintwin::bench::LineMix;
using lintwin::bench::LineSettings;

class MemorySource final : public lintwin::ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : m_bytes(bytes) {}

    lintwin::ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const override {
        const std::size_t from = std::min<std::size_t>(offset, m_bytes.size());
        const std::size_t count = std::min(buffer.size(), m_bytes.size() - from);
        std::memcpy(buffer.data(), m_bytes.data() + from, count);
        return {count, {}};
    }

    std::uint64_t expectedSize() const override { return m_bytes.size(); }

private:
    std::string_view m_bytes;
};

struct BenchText {
    std::string name;
    LineSettings settings;
};

LineSettings mixed(std::uint64_t lines, double share, LineEnding ending = LineEnding::Lf) {
    LineSettings settings;
    settings.lineCount = lines;
    settings.duplicateShare = share;
    settings.ending = ending;
    return settings;
}

LineSettings uniform(std::uint64_t lines, LineMix mix) {
    LineSettings settings;
    settings.lineCount = lines;
    settings.mix = mix;
    return settings;
}

// Lines of 1 to 3 bytes of 64 symbols: a few texts, each repeated many times.
LineSettings tiny(std::uint64_t lines) {
    LineSettings settings = uniform(lines, LineMix::Drawn);
    settings.minLength = 1;
    settings.maxLength = 3;
    return settings;
}

// Every line has exactly one twin.
LineSettings pairs(std::uint64_t lines) {
    LineSettings settings = mixed(lines, 1.0);
    settings.maxGroupSize = 2;
    return settings;
}

// Lines of 30 to 50 bytes in groups of 2 to 5, as in the files the command line is timed on.
const std::vector<BenchText>& benchTexts() {
    static const std::vector<BenchText> texts = {
        {"dup30/100k", mixed(100'000, 0.3)},
        {"dup30/1M", mixed(1'000'000, 0.3)},
        {"dup30/10M", mixed(10'000'000, 0.3)},
        {"dup10/1M", mixed(1'000'000, 0.1)},
        {"dup90/1M", mixed(1'000'000, 0.9)},
        {"dup30-crlf/1M", mixed(1'000'000, 0.3, LineEnding::CrLf)},
        {"dup30-cr/1M", mixed(1'000'000, 0.3, LineEnding::Cr)},
        {"unique/1M", uniform(1'000'000, LineMix::AllUnique)},
        {"identical/1M", uniform(1'000'000, LineMix::AllIdentical)},
        {"tiny/10M", tiny(10'000'000)},
        {"pairs/10M", pairs(10'000'000)},
    };
    return texts;
}

lintwin::LoadedText load(std::string_view bytes) {
    lintwin::LoadedText text;
    lintwin::TextLoader loader(std::make_unique<MemorySource>(bytes), text);
    lintwin::runToEnd(loader);
    return text;
}

// Making a large text takes longer than measuring it, so each is made once, when first asked.
const std::string& bytesOf(const BenchText& text) {
    static std::map<std::string, std::string> made;
    auto [at, isNew] = made.try_emplace(text.name);
    if (isNew) {
        at->second = lintwin::bench::generateText(text.settings);
    }
    return at->second;
}

const lintwin::LoadedText& loadedOf(const BenchText& text) {
    static std::map<std::string, lintwin::LoadedText> loaded;
    auto [at, isNew] = loaded.try_emplace(text.name);
    if (isNew) {
        at->second = load(bytesOf(text));
    }
    return at->second;
}

void setRates(benchmark::State& state, std::uint64_t bytes, std::uint64_t lines) {
    const auto iterations = static_cast<std::int64_t>(state.iterations());
    state.SetBytesProcessed(iterations * static_cast<std::int64_t>(bytes));
    state.counters["lines/s"] = benchmark::Counter(
        static_cast<double>(iterations) * static_cast<double>(lines), benchmark::Counter::kIsRate);
}

// Dropping the loaded text is timed too: it is part of what a load costs.
void loadText(benchmark::State& state, const BenchText& text) {
    const std::string& bytes = bytesOf(text);
    std::uint64_t lines = 0;
    for (auto _ : state) {
        const lintwin::LoadedText loaded = load(bytes);
        lines = loaded.lineCount();
        benchmark::DoNotOptimize(lines);
    }
    setRates(state, bytes.size(), lines);
}

// Each phase of the scan runs in a step of its own when the budget is unlimited, so timing
// the steps splits the scan's time by phase.
class PhaseTimes {
public:
    void runScan(lintwin::DuplicateScan& scan) {
        lintwin::SliceBudget budget = lintwin::SliceBudget::unlimited();
        bool more = true;
        while (more) {
            const auto phase = static_cast<std::size_t>(scan.phase());
            const auto start = Clock::now();
            more = scan.step(budget);
            m_seconds[phase] += std::chrono::duration<double>(Clock::now() - start).count();
        }
    }

    void report(benchmark::State& state) const {
        static constexpr const char* kNames[] = {"hashing", "partitioning", "grouping", "listing"};
        for (std::size_t phase = 0; phase < std::size(kNames); ++phase) {
            state.counters[std::string(kNames[phase]) + "_ms"] =
                benchmark::Counter(1000 * m_seconds[phase], benchmark::Counter::kAvgIterations);
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    using Phase = lintwin::DuplicateScan::Phase;
    std::array<double, static_cast<std::size_t>(Phase::Done) + 1> m_seconds{};
};

void scanText(benchmark::State& state, const BenchText& text) {
    const lintwin::LoadedText& loaded = loadedOf(text);
    std::size_t entries = 0;
    std::size_t groups = 0;
    PhaseTimes phases;
    for (auto _ : state) {
        lintwin::DuplicateScan scan(loaded);
        phases.runScan(scan);
        entries = scan.results().entryCount();
        groups = scan.results().groupCount();
        benchmark::DoNotOptimize(entries);
    }
    setRates(state, loaded.byteCount(), loaded.lineCount());
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["groups"] = static_cast<double>(groups);
    phases.report(state);
}

}  // namespace

int main(int argc, char** argv) {
    // The scan runs on several threads, so only the wall clock tells its speed.
    for (const BenchText& text : benchTexts()) {
        benchmark::RegisterBenchmark(("Load/" + text.name).c_str(),
                                     [&text](benchmark::State& state) { loadText(state, text); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Scan/" + text.name).c_str(),
                                     [&text](benchmark::State& state) { scanText(state, text); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
