#pragma once

#include <QLabel>

namespace lintwin {

// The status line's one text. A text wider than the line loses its end: every text begins
// with what happened, and a message read from the start reads as it was written. Hovering
// shows it whole. It never asks for more width than the line gives it.
class StatusLabel final : public QLabel {
    Q_OBJECT

public:
    explicit StatusLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The text as the line has room for it.
    QString shownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace lintwin
