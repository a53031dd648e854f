#pragma once

#include "ui/growing_list_model.h"

namespace lintwin {

class LoadedText;
class OccurrenceMarks;
class SourceDecoding;

// The source list: every loaded line of the source file, in file order.
class SourceLinesModel final : public GrowingListModel {
    Q_OBJECT

public:
    // The lines in `marks` get a tinted background.
    SourceLinesModel(const LoadedText& source, const SourceDecoding& decoding,
                     const OccurrenceMarks& marks, QObject* parent = nullptr);

protected:
    QVariant rowText(int row) const override;
    QVariant rowRole(int row, int role) const override;

private:
    const LoadedText& m_source;
    const SourceDecoding& m_decoding;
    const OccurrenceMarks& m_marks;
};

}  // namespace lintwin
