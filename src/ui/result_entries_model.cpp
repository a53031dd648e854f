#include "ui/result_entries_model.h"

#include "finder/result_entry.h"
#include "ui/line_text.h"
#include "ui/occurrence_marks.h"

#include <QBrush>
#include <QString>

namespace lintwin {

ResultEntriesModel::ResultEntriesModel(const LoadedText& source, const ScanResults& results,
                                       const SourceDecoding& decoding, QObject* parent)
    : GrowingListModel(parent), m_source(source), m_results(results), m_decoding(decoding) {}

QVariant ResultEntriesModel::rowText(int row) const {
    const std::optional<std::size_t> line =
        sourceLineOfResult(m_results, static_cast<std::size_t>(row));
    if (!line) {
        return {};
    }
    // The number and the tab, then as much of the line as a source row shows.
    return QString::fromLatin1(formatResultEntry(*line + 1, {})) +
           shownLineText(m_decoding, m_source.line(*line));
}

QVariant ResultEntriesModel::rowRole(int row, int role) const {
    if (role != Qt::BackgroundRole) {
        return {};
    }
    const auto entry = static_cast<std::size_t>(row);
    if (entry >= m_results.entryCount()) {
        return {};
    }
    const std::size_t group = m_results.groupOf(entry);
    return group % 2 == 1 ? QVariant(OccurrenceMarks::groupShade(listPalette())) : QVariant();
}

}  // namespace lintwin
