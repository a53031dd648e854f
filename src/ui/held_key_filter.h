#pragma once

#include <QObject>

namespace lintwin {

// Drops the presses that a held Enter or Esc repeats, in every window of the program. A held
// Esc that stopped a load would otherwise go on to quit the window that is idle now, and a
// held Enter would open one file dialog after another.
class HeldKeyFilter final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace lintwin
