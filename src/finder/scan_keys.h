#pragma once

#include "finder/bulk_memory.h"
#include "finder/compared_lines.h"
#include "finder/comparison.h"
#include "finder/comparison_keys.h"
#include "finder/loaded_text.h"
#include "finder/memory_need.h"
#include "finder/system_memory.h"

#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

namespace lintwin {

// The comparison keys of a text's lines, as a scan compares them. Where every key is one
// stretch of its line (at most one run of key fields, and no case folding unless the text is
// ASCII, whose keys are then folded as they are read) only where each lies is kept, eight
// bytes a line, found by the scan as it first reads the lines, or nothing when each key is
// its whole line; otherwise the keys are a text of their own, made here.
class ScanKeys {
public:
    using SpanTable = std::vector<KeySpan, UninitializedAllocator<KeySpan>>;

    // The whole lines of ASCII `text` as keys, folded as they are read.
    static ScanKeys wholeLinesFolded(const LoadedText& text) {
        ScanKeys keys(text, Comparison{}, SpanTable());
        keys.m_kind = Kind::WholeLinesFolded;
        return keys;
    }
    // Room for the keys of `text`'s lines as stretches of them; `text` must outlive the keys.
    ScanKeys(const LoadedText& text, Comparison comparison, SpanTable spans)
        : m_text(&text), m_comparison(std::move(comparison)), m_spans(std::move(spans)) {}
    // The keys of `text`'s lines as copies, line for line.
    ScanKeys(const LoadedText& text, CopiedKeys keys)
        : m_text(&text), m_copies(std::move(keys)), m_kind(Kind::Copies) {}

    ScanKeys(ScanKeys&&) noexcept = default;
    ScanKeys& operator=(ScanKeys&&) noexcept = default;

    // The lines to scan; while they are stretches, only one scan may read them.
    ComparedLines lines() {
        switch (m_kind) {
            case Kind::Copies:
                return m_copies.lines(*m_text);
            case Kind::WholeLinesFolded:
                return ComparedLines::foldingAscii(*m_text);
            case Kind::Stretches:
                break;
        }
        return ComparedLines(*m_text, m_spans.data(), m_comparison);
    }

private:
    enum class Kind { Stretches, Copies, WholeLinesFolded };

    const LoadedText* m_text;
    Comparison m_comparison;
    SpanTable m_spans;
    CopiedKeys m_copies;
    Kind m_kind = Kind::Stretches;
};

// How keysForScan() holds the keys `comparison` makes, for lines shorter than 4 GiB.
memory_need::HeldKeys heldKeysFor(const Comparison& comparison);

// The keys of `text` for a scan of them, within what `memoryAvailable` leaves beside the
// tables the scan needs for each line. Keys that are copies are made on `workers` threads
// (none: as many as there are processors). Throws NotEnoughMemory when they do not fit. Once
// `stop` is set the keys end where they stand, a unit of work later at most, and are not to
// be scanned.
ScanKeys keysForScan(const LoadedText& text, const Comparison& comparison,
                     const MemoryProbe& memoryAvailable, std::size_t workers = 0,
                     const std::atomic<bool>* stop = nullptr);

}  // namespace lintwin
