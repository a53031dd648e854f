#pragma once

#include "growing_list_model.h"

namespace lintwin {

class LoadedText;
class SourceDecoding;

// The source list: every loaded line of the source file, in file order.
class SourceLinesModel final : public GrowingListModel {
    Q_OBJECT

public:
    SourceLinesModel(const LoadedText& source, const SourceDecoding& decoding,
                     QObject* parent = nullptr);

protected:
    QVariant rowText(int row) const override;

private:
    const LoadedText& m_source;
    const SourceDecoding& m_decoding;
};

}  // namespace lintwin
