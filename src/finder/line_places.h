#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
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
    // `firstLines` ascending, starting at 0: file i holds lines firstLines[i] to the next's.
    explicit LinePlaces(std::vector<std::uint64_t> firstLines)
        : m_firstLines(std::move(firstLines)) {
        if (m_firstLines.empty()) {
            m_firstLines.push_back(0);
        }
    }

    std::size_t fileCount() const { return m_firstLines.size(); }

    LinePlace place(std::uint64_t line) const {
        if (m_firstLines.size() == 1) {
            return {0, line};
        }
        const auto after = std::upper_bound(m_firstLines.begin(), m_firstLines.end(), line);
        const auto file = static_cast<std::size_t>(after - m_firstLines.begin()) - 1;
        return {file, line - m_firstLines[file]};
    }

private:
    std::vector<std::uint64_t> m_firstLines{0};
};

}  // namespace lintwin
