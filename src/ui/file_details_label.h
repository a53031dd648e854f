#pragma once

#include <QLabel>

namespace lintwin {

// The status bar's field beside the status text: the shown file's name, its lines, its
// groups and its encoding, with the whole path as its tip, read out by the same text. It
// takes the room the status text leaves, and at least half of what the two share, so the
// status text is never pushed out; short of room it shortens the file's name in the middle
// and keeps the rest.
class FileDetailsLabel final : public QLabel {
    Q_OBJECT

public:
    // `beside` is the status text, in the same bar `parent`.
    FileDetailsLabel(const QLabel* beside, QWidget* parent);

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
    // Asks the bar again when the room it gives would change.
    void followRoom();

    const QLabel* m_beside;
    qsizetype m_nameLength = 0;
    QSize m_askedFor;
};

}  // namespace lintwin
