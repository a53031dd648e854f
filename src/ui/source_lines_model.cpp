/*
 * Answers for each row of the source list straight from the loaded text: its decoded characters
 * and, on marked lines, a background tint. The text, the decoding and the marks are held by
 * reference, so they must outlive the model.
 */
#include "ui/source_lines_model.h"

#include "finder/loaded_text.h"
#include "ui/line_text.h"
#include "ui/occurrence_marks.h"

#include <QString>

namespace lintwin {

SourceLinesModel::SourceLinesModel(const LoadedText& source, const SourceDecoding& decoding,
                                   const OccurrenceMarks& marks, QObject* parent)
    : GrowingListModel(parent), m_source(source), m_decoding(decoding), m_marks(marks) {
    connect(&m_marks, &OccurrenceMarks::changed, this, &SourceLinesModel::rowsChanged);
}

QVariant SourceLinesModel::rowText(int row) const {
    // A row past the loaded lines gives an empty value; a negative one turns into a huge number in
    // the cast and is caught here too.
    if (static_cast<std::size_t>(row) >= m_source.lineCount()) {
        return {};
    }
    return shownLineText(m_decoding, m_source.line(static_cast<std::size_t>(row)));
}

QVariant SourceLinesModel::rowRole(int row, int role) const {
    if (role != Qt::BackgroundRole || !m_marks.isMarked(static_cast<std::size_t>(row))) {
        return {};
    }
    return OccurrenceMarks::rowTint(listPalette());
}

}  // namespace lintwin
