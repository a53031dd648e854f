#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lintwin {

// Where a line of a searched text stands: the file it came from and its 0-based line there.
struct LinePlace {
    std::size_t file = 0;
    std::uint64_t line = 0;
};

// The files a text was read from, one after another, as the numbers of their first lines in
// the whole text. A text read from one file has one, and its lines stand where they are.
class LinePlaces {
public:
    LinePlaces() = default;
    // Views `firstLines`, ascending from 0: file i holds lines firstLines[i] to the next's.
    // The table may still grow while the text is read; places are asked for once it is.
    explicit LinePlaces(const std::vector<std::uint64_t>& firstLines)
        : m_firstLines(&firstLines) {}
    explicit LinePlaces(const std::vector<std::uint64_t>&& firstLines) = delete;

    std::size_t fileCount() const {
        return m_firstLines == nullptr ? 1 : std::max<std::size_t>(m_firstLines->size(), 1);
    }

    LinePlace place(std::uint64_t line) const {
        if (fileCount() == 1) {
            return {0, line};
        }
        const auto after = std::upper_bound(m_firstLines->begin(), m_firstLines->end(), line);
        const auto file = static_cast<std::size_t>(after - m_firstLines->begin()) - 1;
        return {file, line - (*m_firstLines)[file]};
    }

private:
    const std::vector<std::uint64_t>* m_firstLines = nullptr;
};

}  // namespace lintwin
