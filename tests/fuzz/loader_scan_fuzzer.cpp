// Loads arbitrary bytes as a file, in slices, with reads of arbitrary size, scans them,
// stopped or not, and checks every result, and the copy without repeats by a drawn rule,
// against the plain reference.
#include "finder/comparison_keys.h"
#include "finder/copy_without_repeats.h"
#include "finder/duplicate_scan.h"
#include "finder/loaded_text.h"
#include "finder/scan_keys.h"
#include "finder/text_loader.h"
#include "finder/utf16_decoder.h"

#include "support/in_memory_files.h"
#include "support/plain_reference.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

using namespace lintwin;

// The inputs are small; asking the system about memory would only slow each run.
std::optional<std::uint64_t> plentyOfMemory() {
    return std::nullopt;
}

// Few values, so that many different texts share a hash and must be told apart by sorting.
std::uint64_t weakHash(std::string_view line, const HashKey&) {
    return line.empty() ? 0 : static_cast<unsigned char>(line[0]) % 3;
}

[[noreturn]] void mismatch(const char* what) {
    std::fprintf(stderr, "mismatch: %s\n", what);
    std::abort();
}

std::vector<std::string> entriesOf(const LoadedText& text, const ScanResults& results) {
    std::vector<std::string> entries;
    for (const std::uint64_t line : results.entryLines) {
        entries.push_back(formatResultEntry(line + 1, text.line(line)));
    }
    return entries;
}

// A comparison drawn from one byte: which key, and whether case and blanks fold.
Comparison drawnComparison(unsigned char draw) {
    Comparison comparison;
    comparison.ignoreCase = (draw & 1) != 0;
    comparison.ignoreSpace = (draw & 2) != 0;
    const char* const lists[] = {"1", "2", "last", "2-", "1,3", "3,1-2"};
    const char* const separators[] = {",", " ", "\t", "\xC3\xA9"};
    switch ((draw >> 2) % 4) {
        case 0:
            break;
        case 1:
            comparison.skipFields = draw >> 6;
            comparison.skipChars = (draw >> 4) % 3;
            break;
        case 2:
            comparison.skipChars = draw >> 6;
            comparison.checkChars = 1 + (draw >> 4) % 3;
            break;
        default:
            comparison.keyFields =
                std::get<std::vector<FieldRange>>(parseFieldList(lists[(draw >> 4) % 6]));
            comparison.fieldSeparator = separators[draw >> 6];
    }
    return comparison;
}

}  // namespace

// The first byte sets the size of each read, the second the work per slice of the load, at
// which look for a stop the scan stops, whether records end at NUL and whether lines are
// hashed weakly.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::size_t bytesPerRead = data[0] == 0 ? std::size_t{1} << 20 : data[0];
    const std::uint64_t unitsPerSlice = data[1] % 4 + 1;
    const std::uint64_t stopAtLook = data[1] >= 128 ? 1 + std::uint64_t{data[1]} % 64 * 5 : 0;
    const bool nulRecords = (data[1] & 0x10) != 0;
    const bool weakHashing = (data[1] & 0x20) != 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

    testing::InMemoryFiles files;
    files.add("fuzz", bytes).bytesPerRead = bytesPerRead;
    LoadedText text;
    TextLoader loader(files.open("fuzz").source, text, plentyOfMemory,
                      nulRecords ? RecordEnd::Nul : RecordEnd::LineBreak);
    for (;;) {
        SliceBudget budget = SliceBudget::forUnits(unitsPerSlice);
        if (!loader.step(budget)) {
            break;
        }
    }
    using namespace std::string_view_literals;
    const bool utf32 = bytes.starts_with("\xFF\xFE\0\0"sv) || bytes.starts_with("\0\0\xFE\xFF"sv);
    if (utf32 != (loader.failure() == TextLoader::Failure::Utf32)) {
        mismatch("a UTF-32 mark is not what refused the load");
    }
    if (utf32) {
        return 0;
    }
    if (loader.state() != TextLoader::State::Loaded) {
        mismatch("load did not complete");
    }
    if (text.decodedFromUtf16() &&
        utf16FileBytes(text.bytes(0, text.byteCount())) + 2 != bytes.size()) {
        mismatch("the decoded text does not count back to the file's size");
    }
    std::vector<std::string_view> lines;
    for (std::size_t i = 0; i < text.lineCount(); ++i) {
        lines.push_back(text.line(i));
    }
    const std::vector<std::string> plainLines = testing::splitPlainly(bytes, nulRecords);
    if (!std::equal(lines.begin(), lines.end(), plainLines.begin(), plainLines.end())) {
        mismatch("lines differ from the plain reading");
    }

    const testing::ExpectedScan expected = testing::scanPlainly(lines);
    DuplicateScan scan(text, 1 + data[1] % 2,
                       weakHashing ? LineHasher(HashKey{}, weakHash) : LineHasher::keyedAtRandom());
    // Inputs this small are scanned on one thread: the stop lands at the same point each run.
    SliceBudget budget = SliceBudget::unlimited();
    std::atomic<std::uint64_t> looks = 0;
    if (stopAtLook > 0) {
        budget.stopWhen([&looks, stopAtLook] { return ++looks >= stopAtLook; });
    }
    while (scan.step(budget)) {
    }
    const bool stopped = scan.stopped();
    const std::vector<std::string> entries = entriesOf(text, scan.results());
    if (scan.phase() != DuplicateScan::Phase::Done) {
        mismatch("scan did not end");
    }
    if (entries.size() > expected.entries.size() ||
        !std::equal(entries.begin(), entries.end(), expected.entries.begin())) {
        mismatch("entries are not the reference's first entries");
    }
    if (entries.size() < expected.entries.size()) {
        // A stopped scan keeps whole groups only: the next entry starts a new group.
        const std::string& next = expected.entries[entries.size()];
        if (!entries.empty() &&
            next.substr(next.find('\t') + 1) == lines[scan.results().entryLines.back()]) {
            mismatch("a stopped scan cut a group");
        }
    } else if (!stopped && scan.stepsDone() != expected.steps) {
        mismatch("step count differs");
    }
    if (!stopped) {
        const CopyWithoutRepeats copy(text, scan.results());
        std::string written;
        copy.writeTo([&](std::string_view piece) {
            written += piece;
            return true;
        });
        if (written != testing::copyWithoutRepeatsPlainly(bytes, nulRecords)) {
            mismatch("the copy without repeats differs from the plain one");
        }
        if (copy.removedLineCount() != entries.size() - scan.results().groupCount()) {
            mismatch("the copy did not take out the entries less each group's first");
        }
    }
    // The same lines compared by a key drawn from the last byte.
    const Comparison comparison = drawnComparison(static_cast<unsigned char>(data[size - 1]));
    if (!comparison.exact()) {
        ScanKeys keys = keysForScan(text, comparison, plentyOfMemory, 1);
        DuplicateScan keyScan(
            keys.lines(), 1,
            weakHashing ? LineHasher(HashKey{}, weakHash) : LineHasher::keyedAtRandom());
        SliceBudget unlimited = SliceBudget::unlimited();
        while (keyScan.step(unlimited)) {
        }
        if (entriesOf(text, keyScan.results()) != testing::entriesPlainly(lines, comparison)) {
            mismatch("entries by key differ from the plain reference's");
        }
        // A rule of removal drawn from the second byte, under that key.
        const auto drawn = static_cast<unsigned char>(data[1]) / 2 % 6;
        const RemovalRule rule{static_cast<RemovalRule::Kept>(drawn % 3), drawn >= 3};
        std::string written;
        CopyWithoutRepeats(text, keyScan.results(), rule).writeTo([&](std::string_view piece) {
            written += piece;
            return true;
        });
        if (written != testing::copyWithoutRepeatsPlainly(bytes, nulRecords, rule, comparison)) {
            mismatch("the copy by a drawn rule and key differs from the plain one");
        }
    }
    return 0;
}
