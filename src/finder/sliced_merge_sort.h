#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace lintwin {

// Sorts a list a slice at a time, keeping equal items in their order: short runs are sorted
// whole, then runs are merged pairwise an item at a time, so that a slice can end anywhere.
// O(n log n) comparisons whatever the items.
class SlicedMergeSort {
public:
    void start(std::vector<std::uint64_t> items) {
        m_items = std::move(items);
        m_buffer.resize(m_items.size());
        m_width = 0;
        m_next = 0;
    }

    // Sorts until `work` is spent, one unit per item moved plus whatever `less` charges;
    // true once the list is sorted.
    template <typename Less>
    bool advance(std::int64_t& work, Less less) {
        const std::size_t size = m_items.size();
        while (!sorted() && work > 0) {
            if (m_width == 0) {
                const std::size_t end = std::min(m_next + kRunLength, size);
                insertionSort(m_next, end, less);
                work -= static_cast<std::int64_t>(end - m_next);
                m_next = end;
                if (m_next == size) {
                    beginPass(kRunLength);
                }
                continue;
            }
            const std::size_t middle = std::min(m_pairStart + m_width, size);
            const std::size_t end = std::min(m_pairStart + 2 * m_width, size);
            for (; work > 0 && m_out < end; --work) {
                const bool fromLeft =
                    m_right == end || (m_left < middle && !less(m_items[m_right], m_items[m_left]));
                m_buffer[m_out++] = fromLeft ? m_items[m_left++] : m_items[m_right++];
            }
            if (m_out == end) {
                m_pairStart = end;
                if (m_pairStart == size) {
                    m_items.swap(m_buffer);
                    beginPass(2 * m_width);
                } else {
                    beginPair();
                }
            }
        }
        return sorted();
    }

    bool sorted() const { return m_width != 0 && m_width >= m_items.size(); }
    const std::vector<std::uint64_t>& items() const { return m_items; }
    std::vector<std::uint64_t> takeItems() { return std::move(m_items); }

private:
    // Bounded by the run's ends, not by what `less` said before: items whose order changes
    // while they are sorted (a file rewritten under a scan) never lead it outside the run.
    template <typename Less>
    void insertionSort(std::size_t begin, std::size_t end, Less& less) {
        for (std::size_t next = begin + 1; next < end; ++next) {
            const std::uint64_t item = m_items[next];
            std::size_t place = next;
            for (; place > begin && less(item, m_items[place - 1]); --place) {
                m_items[place] = m_items[place - 1];
            }
            m_items[place] = item;
        }
    }

    // Short enough that sorting one run whole stays a small piece of a slice, and that
    // inserting into it costs no more comparisons than merging would.
    static constexpr std::size_t kRunLength = 16;

    void beginPass(std::size_t width) {
        m_width = width;
        m_pairStart = 0;
        beginPair();
    }
    void beginPair() {
        m_left = m_pairStart;
        m_right = std::min(m_pairStart + m_width, m_items.size());
        m_out = m_pairStart;
    }

    std::vector<std::uint64_t> m_items;
    std::vector<std::uint64_t> m_buffer;
    std::size_t m_width = 0;  // of the runs being merged; 0 while the first runs are sorted
    std::size_t m_next = 0;   // first item of the next run to sort
    std::size_t m_pairStart = 0;
    std::size_t m_left = 0;
    std::size_t m_right = 0;
    std::size_t m_out = 0;
};

}  // namespace lintwin
