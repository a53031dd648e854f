#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QListView;
class QMenu;
class QPushButton;
class QWidget;

namespace lintwin {

class ComparisonDialog;
class EncodingDetector;
class MainWindowState;
class SourceDecoding;

// The popup of the Scan button and the Source list: "Compare..." and the encodings the text
// may be shown in. The comparison chosen is shown in the Scan button's tooltip, after
// `scanTip`.
class ComparePopup final : public QObject {
    Q_OBJECT

public:
    ComparePopup(MainWindowState& state, SourceDecoding& decoding, const EncodingDetector& detector,
                 QPushButton& scan, QListView& sourceList, QString scanTip, QWidget* window);

signals:
    // The text is shown in another encoding now; `linesChanged` when its lines read otherwise.
    void encodingChosen(bool linesChanged);

private:
    void popUpFrom(QWidget* widget, QWidget* origin);
    void chooseComparison();
    void showComparison();

    MainWindowState& m_state;
    QPushButton& m_scan;
    const QString m_scanTip;
    QWidget* m_window;
    QMenu* m_menu;
    QPointer<ComparisonDialog> m_dialog;
};

}  // namespace lintwin
