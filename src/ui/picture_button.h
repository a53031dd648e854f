#pragma once

#include <QPushButton>

namespace lintwin {

// A push button showing a 32x32 picture with its caption centred below it.
class PictureButton final : public QPushButton {
    Q_OBJECT

public:
    PictureButton(const QIcon& picture, const QString& caption, QWidget* parent = nullptr);

    // The picture and one line of caption, whole, in the button's font.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace lintwin
