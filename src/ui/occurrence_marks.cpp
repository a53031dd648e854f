#include "ui/occurrence_marks.h"

#include "finder/scan_results.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace lintwin {

namespace {

// Amber: far from the blue and grey of most selections, readable on light and dark bases.
constexpr QColor kAmber(255, 176, 0);

}  // namespace

void OccurrenceMarks::markGroupOf(const ScanResults& results, std::size_t entry) {
    if (entry >= results.entryCount()) {
        clear();
        return;
    }
    const std::size_t group = results.groupOf(entry);
    replaceGroup(&results, results.groupStarts[group], results.groupEnd(group));
}

void OccurrenceMarks::clear() {
    replaceGroup(nullptr, 0, 0);
}

void OccurrenceMarks::replaceGroup(const ScanResults* results, std::size_t begin, std::size_t end) {
    if (results == m_results && begin == m_begin && end == m_end) {
        return;
    }
    const std::uint64_t oldFirst = m_firstLine;
    const std::uint64_t oldLast = m_lastLine;
    m_results = results;
    m_begin = begin;
    m_end = end;
    const std::span<const std::uint64_t> now = lines();
    m_firstLine = now.empty() ? UINT64_MAX : now.front();
    m_lastLine = now.empty() ? 0 : now.back();
    // One span over the old and the new marks: one notice, whatever the group's size.
    const std::uint64_t first = std::min(oldFirst, m_firstLine);
    const std::uint64_t last = std::max(oldLast, m_lastLine);
    if (first <= last) {
        emit changed(static_cast<std::size_t>(first), static_cast<std::size_t>(last));
    }
}

std::span<const std::uint64_t> OccurrenceMarks::lines() const {
    // Checked each time: the results may have been replaced before the notice that clears.
    if (m_results == nullptr || m_end > m_results->entryCount() || m_begin >= m_end) {
        return {};
    }
    return {m_results->entryLines.data() + m_begin, m_end - m_begin};
}

bool OccurrenceMarks::isMarked(std::size_t line) const {
    const std::span<const std::uint64_t> marked = lines();
    return std::binary_search(marked.begin(), marked.end(), std::uint64_t{line});
}

QBrush OccurrenceMarks::rowTint() {
    const QColor base = QGuiApplication::palette().color(QPalette::Base);
    constexpr float kTint = 0.35F;
    const auto mix = [](float from, float to) { return from + (to - from) * kTint; };
    return QBrush(QColor::fromRgbF(mix(base.redF(), kAmber.redF()),
                                   mix(base.greenF(), kAmber.greenF()),
                                   mix(base.blueF(), kAmber.blueF())));
}

QColor OccurrenceMarks::scrollMarkColour() {
    // Whole 8-bit channels, as painted.
    return QColor(kAmber.darker(115).rgb());
}

}  // namespace lintwin
