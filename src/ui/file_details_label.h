#pragma once

#include <QLabel>

namespace lintwin {

// The status bar's field beside the status text: the shown file's name, its lines, its
// groups and its encoding, with the whole path as its tip, read out by the same text. It
// asks for no more than half the bar, so the status text always has room; short of its
// own room it shortens the file's name in the middle and keeps the rest.
class FileDetailsLabel final : public QLabel {
    Q_OBJECT

public:
    explicit FileDetailsLabel(QWidget* parent = nullptr);

    // `details` begins with the file's name, `nameLength` characters long. Empty texts
    // leave the field blank.
    void showDetails(const QString& details, qsizetype nameLength, const QString& path);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString shownText() const;

    qsizetype m_nameLength = 0;
};

}  // namespace lintwin
