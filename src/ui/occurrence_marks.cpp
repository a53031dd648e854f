#include "ui/occurrence_marks.h"

#include "finder/scan_results.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace lintwin {

namespace {

// Amber: far from the blue and grey of most selections, readable on light and dark bases.
constexpr QColor kAmber(255, 176, 0);

// Contrast of two colours as WCAG measures it, from 1 to 21.
double contrast(const QColor& first, const QColor& second) {
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](float channel) {
            return channel <= 0.04045F ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// `tint` laid over the list's base by `share`, less where the list's text would be hard to
// read on it: a style sheet may make the base dark and the text light, or the reverse.
QBrush readableTint(const QPalette& palette, const QColor& tint, float share) {
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    constexpr double kReadable = 4.5;
    const double wanted = std::min(kReadable, contrast(base, text));
    QColor mixed = base;
    for (float amount = share; amount > 0.03F; amount *= 0.75F) {
        const auto mix = [amount](float from, float to) { return from + (to - from) * amount; };
        mixed = QColor::fromRgbF(mix(base.redF(), tint.redF()), mix(base.greenF(), tint.greenF()),
                                 mix(base.blueF(), tint.blueF()));
        if (contrast(mixed, text) >= wanted) {
            break;
        }
    }
    // Whole 8-bit channels, as painted.
    return QBrush(QColor(mixed.rgb()));
}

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

QBrush OccurrenceMarks::rowTint(const QPalette& palette) {
    return readableTint(palette, kAmber, 0.35F);
}

QBrush OccurrenceMarks::groupShade(const QPalette& palette) {
    // A tint of the selection colour: still lighter than a selected row.
    return readableTint(palette, palette.color(QPalette::Highlight), 0.14F);
}

QColor OccurrenceMarks::scrollMarkColour() {
    // Whole 8-bit channels, as painted.
    return QColor(kAmber.darker(115).rgb());
}

}  // namespace lintwin
