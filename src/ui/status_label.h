#pragma once

#include <QLabel>

namespace lintwin {

// The status line's one text. A text wider than the line loses its middle rather than its
// end, so a message that names a long path still shows why, and hovering shows it whole.
// It never asks for more width than the line gives it.
class StatusLabel final : public QLabel {
    Q_OBJECT

public:
    explicit StatusLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString shownText() const;
};

}  // namespace lintwin
