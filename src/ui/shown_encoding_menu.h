#pragma once

#include <QObject>

#include <functional>

class QMenu;

namespace lintwin {

class EncodingDetector;
class SourceDecoding;

// The popup's "Shown As": the encodings the detector knows and the locale's, the one the
// text is shown in checked. Choosing one shows the same bytes decoded another way.
class ShownEncodingMenu final : public QObject {
    Q_OBJECT

public:
    // `idle` tells whether the window may change how it shows the text now: a command that
    // copies lines reads them as they are shown.
    ShownEncodingMenu(SourceDecoding& decoding, const EncodingDetector& detector, QMenu* popup,
                      std::function<bool()> idle, QObject* parent = nullptr);

signals:
    // The text is shown in another encoding now; `linesChanged` when its lines read otherwise.
    void chosen(bool linesChanged);

private:
    void fill();

    SourceDecoding& m_decoding;
    const EncodingDetector& m_detector;
    std::function<bool()> m_idle;
    QMenu* m_menu;
};

}  // namespace lintwin
