#pragma once

#include "ui/growing_list_model.h"

namespace lintwin {

class LoadedText;
class SourceDecoding;
struct ScanResults;

// The results list: the result entries of the scan, "[" line number "]" TAB line, group after
// group. Every second group is shaded, so that one sees where a group ends.
class ResultEntriesModel final : public GrowingListModel {
    Q_OBJECT

public:
    ResultEntriesModel(const LoadedText& source, const ScanResults& results,
                       const SourceDecoding& decoding, QObject* parent = nullptr);

protected:
    QVariant rowText(int row) const override;
    QVariant rowRole(int row, int role) const override;

private:
    const LoadedText& m_source;
    const ScanResults& m_results;
    const SourceDecoding& m_decoding;
};

}  // namespace lintwin
