/*
 * Runs the in-memory search for repeated lines and turns a scan that cannot start or finish into a
 * SearchFailure value. An exact comparison scans the text directly, while any other first builds
 * keys, and both go through the same scanAll(). A caller can then ask forWantOfMemory() whether
 * the failure is one that scratch files may get round.
 */
#include "finder/search/held_text_scan.h"

#include "finder/duplicate_scan.h"
#include "finder/scan_keys.h"
#include "finder/slice_budget.h"

#include <cstdint>
#include <new>
#include <optional>

namespace lintwin {

namespace {

std::variant<ScanResults, SearchFailure> scanAll(const ComparedLines& text,
                                                 const MemoryProbe& memoryAvailable,
                                                 std::size_t workers) {
    ScanStart started = DuplicateScan::start(text, workers, memoryAvailable);
    if (started.refused()) {
        return ScanRefused{started.refusal, started.shortage};
    }
    runToEnd(*started.scan);
    // Memory can also run short midway, so this is checked before the results are taken.
    if (started.scan->shortage()) {
        return MemoryRanOut{*started.scan->shortage(), std::nullopt};
    }
    return started.scan->takeResults();
}

std::variant<ScanResults, SearchFailure> scanKeys(const LoadedText& text,
                                                  const Comparison& comparison,
                                                  const MemoryProbe& memoryAvailable,
                                                  std::size_t workers) {
    // Declared outside the try so that the keys outlive the scan that reads them. The handlers
    // cover only the building of the keys: an exception out of scanAll() goes on to the caller.
    std::optional<ScanKeys> keys;
    try {
        keys.emplace(keysForScan(text, comparison, memoryAvailable, workers));
    } catch (const NotEnoughMemory& error) {
        return MemoryRanOut{error.shortage(), std::nullopt};
    } catch (const std::bad_alloc&) {
        // As under an address-space limit, which no probe foresees.
        return MemoryRanOut{MemoryShortage{MemoryUse::PrepareComparison}, std::nullopt};
    }
    return scanAll(keys->lines(), memoryAvailable, workers);
}

}  // namespace

std::variant<ScanResults, SearchFailure> scanHeldText(const LoadedText& text,
                                                      const Comparison& comparison,
                                                      const MemoryProbe& memoryAvailable,
                                                      std::size_t workers) {
    return comparison.exact() ? scanAll(text, memoryAvailable, workers)
                              : scanKeys(text, comparison, memoryAvailable, workers);
}

bool forWantOfMemory(const SearchFailure& failure) {
    // A refusal counts only when its reason is TooLittleMemory.
    if (const ScanRefused* refused = std::get_if<ScanRefused>(&failure)) {
        return refused->refusal == ScanRefusal::TooLittleMemory;
    }
    return std::holds_alternative<MemoryRanOut>(failure);
}

}  // namespace lintwin
