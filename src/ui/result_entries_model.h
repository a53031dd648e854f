#pragma once

#include "ui/growing_list_model.h"

namespace lintwin {

class GroupOrder;
class LoadedText;
class SourceDecoding;
struct ScanResults;

// The results list: the result entries of the scan, "[" line number "]" TAB line, group after
// group in the order `order` gives. Every second group is shaded, so that one sees where a
// group ends; each entry's accessible description tells its group's size and place.
class ResultEntriesModel final : public GrowingListModel {
    Q_OBJECT

public:
    // The size of the group, on the first row of each group only, for painting beside it.
    static constexpr int kGroupSizeRole = Qt::UserRole + 1;

    ResultEntriesModel(const LoadedText& source, const ScanResults& results,
                       const SourceDecoding& decoding, const GroupOrder& order,
                       QObject* parent = nullptr);

protected:
    QVariant rowText(int row) const override;
    QVariant rowRole(int row, int role) const override;

private:
    const LoadedText& m_source;
    const ScanResults& m_results;
    const SourceDecoding& m_decoding;
    const GroupOrder& m_order;
};

}  // namespace lintwin
