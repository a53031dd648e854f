#pragma once

#include <QBrush>
#include <QColor>
#include <QObject>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lintwin {

struct ScanResults;

// The source lines of the duplicate group whose entry was chosen last: tinted in the source
// list and marked beside its scroll bar, so that one sees where the repeats lie.
class OccurrenceMarks final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Marks the lines of the group result entry `entry` belongs to, in time proportional to
    // the group's size.
    void markGroupOf(const ScanResults& results, std::size_t entry);
    void clear();

    bool isMarked(std::size_t line) const;
    // In ascending order.
    const std::vector<std::uint64_t>& lines() const { return m_lines; }

    // Distinct from the selection and from the results' group shading.
    static QBrush rowTint();
    static QColor scrollMarkColour();

signals:
    // Rows `first` to `last` of the source list may be marked differently now.
    void changed(std::size_t first, std::size_t last);

private:
    void replaceLines(std::vector<std::uint64_t> lines);

    std::vector<std::uint64_t> m_lines;
};

}  // namespace lintwin
