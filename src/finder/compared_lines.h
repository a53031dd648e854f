#pragma once

#include "finder/ascii_fold.h"
#include "finder/comparison.h"
#include "finder/loaded_text.h"
#include "finder/same_text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lintwin {

// Where a line's comparison key lies in the line, when the key is one stretch of it. Without
// initialisers, so that a table of them is written only by the threads that fill it.
struct KeySpan {
    std::uint32_t skip;
    std::uint32_t length;
};

// The lines a scan compares: a text's own lines; or, through one span a line, the stretch of
// each line that is its key, read in place rather than copied, the spans made as the scan
// first reads the lines, so that each line is read once while it is in the cache; or keys
// copied elsewhere, one view a line.
class ComparedLines {
public:
    // Not explicit: a text is compared by its own lines unless keys are given.
    ComparedLines(const LoadedText& text) : m_text(&text) {}
    ComparedLines(const LoadedText&& text) = delete;
    // The keys `comparison` makes, one span a line in `spans`, which makeKeys() fills; both
    // live as long as the lines are read.
    // Keys that ignore case are then ASCII: they are compared with their letters folded.
    ComparedLines(const LoadedText& text, KeySpan* spans, const Comparison& comparison)
        : m_text(&text),
          m_spans(spans),
          m_comparison(&comparison),
          m_foldsAscii(comparison.ignoreCase) {}
    // The lines of an ASCII text, whole, compared with their letters folded.
    static ComparedLines foldingAscii(const LoadedText& text) {
        ComparedLines lines(text);
        lines.m_foldsAscii = true;
        return lines;
    }
    // Keys made elsewhere, one view a line of `text`, living as long as the lines are read.
    // With `foldsAscii` they are compared with their ASCII letters folded: a key may then be
    // an ASCII stretch of its line as it stands, read in place rather than folded into a copy.
    ComparedLines(const LoadedText& text, const std::string_view* keys, bool foldsAscii)
        : m_text(&text), m_keys(keys), m_foldsAscii(foldsAscii) {}

    std::size_t lineCount() const { return m_text->lineCount(); }
    bool empty() const { return m_text->empty(); }
    // The bytes the lines span: the keys take no more.
    std::uint64_t linesEnd() const { return m_text->linesEnd(); }

    // Finds the keys of lines [first, first + count), before any of them is read; every
    // line's key is found once, by the scan's first pass. Lines compared whole need nothing.
    void makeKeys(std::size_t first, std::size_t count) const;

    std::string_view line(std::size_t index) const {
        if (m_keys != nullptr) {
            return m_keys[index];
        }
        if (m_spans == nullptr) {
            return m_text->line(index);
        }
        const KeySpan span = m_spans[index];
        return {m_text->data() + m_text->lineStart(index) + span.skip, span.length};
    }

    // Whether line() gives keys to hash and compare with their ASCII letters folded.
    bool foldsAscii() const { return m_foldsAscii; }
    // Whether two of line()'s keys are equal, and whether one comes before the other, as
    // these lines compare them.
    bool sameKey(std::string_view left, std::string_view right) const {
        return m_foldsAscii ? ascii_fold::sameFolded(left, right) : sameText(left, right);
    }
    bool keyBefore(std::string_view left, std::string_view right) const {
        return m_foldsAscii ? ascii_fold::foldedBefore(left, right) : left < right;
    }

    void prefetchLineStart(std::size_t index) const {
        if (m_keys != nullptr) {
            __builtin_prefetch(&m_keys[index]);
            return;
        }
        m_text->prefetchLineStart(index);
        if (m_spans != nullptr) {
            __builtin_prefetch(&m_spans[index]);
        }
    }
    void prefetchLineBytes(std::size_t index) const {
        if (m_spans == nullptr && m_keys == nullptr) {
            m_text->prefetchLineBytes(index);
            return;
        }
        const std::string_view key = line(index);
        __builtin_prefetch(key.data());
        __builtin_prefetch(key.data() + key.size());
    }

private:
    const LoadedText* m_text;
    KeySpan* m_spans = nullptr;
    const Comparison* m_comparison = nullptr;
    const std::string_view* m_keys = nullptr;
    bool m_foldsAscii = false;
};

}  // namespace lintwin
