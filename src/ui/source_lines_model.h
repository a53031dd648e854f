#pragma once

#include "growing_list_model.h"

namespace lintwin {

class MainWindowState;

// lstShow: every loaded line of the source file, in file order.
class SourceLinesModel final : public GrowingListModel {
    Q_OBJECT

public:
    explicit SourceLinesModel(const MainWindowState& state, QObject* parent = nullptr);

protected:
    QVariant rowText(int row) const override;

private:
    const MainWindowState& m_state;
};

}  // namespace lintwin
