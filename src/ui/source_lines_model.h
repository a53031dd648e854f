#pragma once

#include "growing_list_model.h"

namespace lintwin {

class MainWindowState;
class SourceDecoding;

// lstShow: every loaded line of the source file, in file order.
class SourceLinesModel final : public GrowingListModel {
    Q_OBJECT

public:
    SourceLinesModel(const MainWindowState& state, const SourceDecoding& decoding,
                     QObject* parent = nullptr);

protected:
    QVariant rowText(int row) const override;

private:
    const MainWindowState& m_state;
    const SourceDecoding& m_decoding;
};

}  // namespace lintwin
