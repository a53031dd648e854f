#pragma once

#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QObject>
#include <QPalette>

#include <cstddef>
#include <cstdint>
#include <span>

namespace lintwin {

struct ScanResults;

// The source lines of the duplicate group whose entry was chosen last: tinted in the source
// list and marked beside its scroll bar, so that one sees where the repeats lie.
class OccurrenceMarks final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Marks the lines of the group result entry `entry` belongs to. The lines are read where
    // `results` holds them, never copied, so a group of any size costs the same to choose;
    // `results` stays as it is until the next clear().
    void markGroupOf(const ScanResults& results, std::size_t entry);
    void clear();

    // A binary search over the group.
    bool isMarked(std::size_t line) const;
    // In ascending order.
    std::span<const std::uint64_t> lines() const;

    // Distinct from the selection and from the results' group shading, made from the
    // palette of the list they are shown in, and kept readable under its text.
    static QBrush rowTint(const QPalette& palette = QGuiApplication::palette());
    // The background of every second group of results.
    static QBrush groupShade(const QPalette& palette = QGuiApplication::palette());
    static QColor scrollMarkColour();

signals:
    // Rows `first` to `last` of the source list may be marked differently now.
    void changed(std::size_t first, std::size_t last);

private:
    void replaceGroup(const ScanResults* results, std::size_t begin, std::size_t end);

    // The chosen group is entries [m_begin, m_end) of *m_results.
    const ScanResults* m_results = nullptr;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    // Its first and last lines, kept for the notice that clears them: by then the results
    // may have been emptied.
    std::uint64_t m_firstLine = UINT64_MAX;
    std::uint64_t m_lastLine = 0;
};

}  // namespace lintwin
