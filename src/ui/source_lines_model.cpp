#include "source_lines_model.h"

#include "line_text.h"
#include "loaded_text.h"

#include <QString>

namespace lintwin {

SourceLinesModel::SourceLinesModel(const LoadedText& source, const SourceDecoding& decoding,
                                   QObject* parent)
    : GrowingListModel(parent), m_source(source), m_decoding(decoding) {}

QVariant SourceLinesModel::rowText(int row) const {
    if (static_cast<std::size_t>(row) >= m_source.lineCount()) {
        return {};
    }
    return shownLineText(m_decoding, m_source.line(static_cast<std::size_t>(row)));
}

}  // namespace lintwin
