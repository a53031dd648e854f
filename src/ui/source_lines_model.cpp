#include "source_lines_model.h"

#include "line_text.h"
#include "main_window_state.h"

#include <QString>

namespace lintwin {

SourceLinesModel::SourceLinesModel(const MainWindowState& state, const SourceDecoding& decoding,
                                   QObject* parent)
    : GrowingListModel(parent), m_state(state), m_decoding(decoding) {}

QVariant SourceLinesModel::rowText(int row) const {
    const LoadedText& text = m_state.sourceText();
    if (static_cast<std::size_t>(row) >= text.lineCount()) {
        return {};
    }
    return shownLineText(m_decoding, text.line(static_cast<std::size_t>(row)));
}

}  // namespace lintwin
