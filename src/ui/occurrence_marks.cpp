#include "occurrence_marks.h"

#include "scan_results.h"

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
    const auto begin =
        results.entryLines.begin() + static_cast<std::ptrdiff_t>(results.groupStarts[group]);
    const auto end =
        results.entryLines.begin() + static_cast<std::ptrdiff_t>(results.groupEnd(group));
    if (std::equal(begin, end, m_lines.begin(), m_lines.end())) {
        return;
    }
    replaceLines(std::vector<std::uint64_t>(begin, end));
}

void OccurrenceMarks::clear() {
    if (!m_lines.empty()) {
        replaceLines({});
    }
}

void OccurrenceMarks::replaceLines(std::vector<std::uint64_t> lines) {
    std::vector<std::uint64_t> old = std::exchange(m_lines, std::move(lines));
    // One span over the old and the new marks: one notice, whatever the group's size.
    std::uint64_t first = UINT64_MAX;
    std::uint64_t last = 0;
    for (const auto* marked : {&old, &m_lines}) {
        if (!marked->empty()) {
            first = std::min(first, marked->front());
            last = std::max(last, marked->back());
        }
    }
    if (first <= last) {
        emit changed(static_cast<std::size_t>(first), static_cast<std::size_t>(last));
    }
}

bool OccurrenceMarks::isMarked(std::size_t line) const {
    return std::binary_search(m_lines.begin(), m_lines.end(), std::uint64_t{line});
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
