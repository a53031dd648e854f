#pragma once

#include "growing_list_model.h"

namespace lintwin {

class MainWindowState;
class SourceDecoding;

// List2: the result entries of the scan, "[" line number "]" TAB line, group after group.
// Every second group is shaded, so that one sees where a group ends.
class ResultEntriesModel final : public GrowingListModel {
    Q_OBJECT

public:
    ResultEntriesModel(const MainWindowState& state, const SourceDecoding& decoding,
                       QObject* parent = nullptr);

protected:
    QVariant rowText(int row) const override;
    QVariant rowRole(int row, int role) const override;

private:
    const MainWindowState& m_state;
    const SourceDecoding& m_decoding;
};

}  // namespace lintwin
