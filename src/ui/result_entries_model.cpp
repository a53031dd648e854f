/*
 * Answers a list row's text, shading, accessible description and group size on request, storing
 * none of them. The group order stands between the list and the scan: it turns a row into an entry
 * for the text and into its group's place for the roles. The model holds references only, so all
 * four sources must outlive it.
 */
#include "ui/result_entries_model.h"

#include "commands/detail_texts.h"
#include "finder/result_entry.h"
#include "ui/group_order.h"
#include "ui/line_text.h"
#include "ui/occurrence_marks.h"

#include <QBrush>
#include <QString>

namespace lintwin {

ResultEntriesModel::ResultEntriesModel(const LoadedText& source, const ScanResults& results,
                                       const SourceDecoding& decoding, const GroupOrder& order,
                                       QObject* parent)
    : GrowingListModel(parent),
      m_source(source),
      m_results(results),
      m_decoding(decoding),
      m_order(order) {}

QVariant ResultEntriesModel::rowText(int row) const {
    const auto entry = static_cast<std::size_t>(row);
    // A negative row turns into a huge unsigned number, so this check stops it too.
    if (entry >= m_results.entryCount()) {
        return {};
    }
    const std::optional<std::size_t> line =
        sourceLineOfResult(m_results, m_order.entryOfRow(entry));
    if (!line) {
        return {};
    }
    // The number and the tab, then as much of the line as a source row shows.
    return QString::fromLatin1(formatResultEntry(*line + 1, {})) +
           shownLineText(m_decoding, m_source.line(*line));
}

QVariant ResultEntriesModel::rowRole(int row, int role) const {
    if (role != Qt::BackgroundRole && role != Qt::AccessibleDescriptionRole &&
        role != kGroupSizeRole) {
        return {};
    }
    const auto entry = static_cast<std::size_t>(row);
    if (entry >= m_results.entryCount()) {
        return {};
    }
    const std::size_t place = m_order.placeOfRow(entry);
    switch (role) {
        case Qt::BackgroundRole:
            return place % 2 == 1 ? QVariant(OccurrenceMarks::groupShade(listPalette()))
                                  : QVariant();
        case Qt::AccessibleDescriptionRole:
            return QString::fromStdString(
                detail_text::groupPlace(m_order.sizeAt(place), place + 1, m_results.groupCount()));
        // Only kGroupSizeRole gets this far. With groups of 3 and 2 entries, row 0 gives 3, row 3
        // gives 2 and the others nothing.
        default:
            return m_order.firstRowOf(place) == entry
                       ? QVariant(static_cast<qulonglong>(m_order.sizeAt(place)))
                       : QVariant();
    }
}

}  // namespace lintwin
