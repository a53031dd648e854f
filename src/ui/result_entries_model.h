#pragma once

#include "growing_list_model.h"

namespace lintwin {

class MainWindowState;

// List2: the result entries of the scan, "[" line number "]" TAB line, group after group.
class ResultEntriesModel final : public GrowingListModel {
    Q_OBJECT

public:
    explicit ResultEntriesModel(const MainWindowState& state, QObject* parent = nullptr);

protected:
    QVariant rowText(int row) const override;

private:
    const MainWindowState& m_state;
};

}  // namespace lintwin
