#pragma once

#include <QObject>

#include <map>
#include <set>

namespace lintwin {

// Drops the presses that a held Enter or Esc repeats, in every window of the program. A held
// Esc that stopped a load would otherwise go on to quit the window that is idle now, and a
// held Enter would open one file dialog after another. Some window systems mark repeated
// presses; others send press after press with no release between, or a release and a press
// at one and the same moment, unmarked; all of these are dropped.
class HeldKeyFilter final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter and Esc keys pressed and not yet released.
    std::set<int> m_down;
    // When each of them was last released.
    std::map<int, quint64> m_releasedAt;
};

}  // namespace lintwin
