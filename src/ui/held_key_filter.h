#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <map>

namespace lintwin {

// Drops the presses that a held Enter or Esc repeats, in every window of the program. A held
// Esc that stopped a load would otherwise go on to quit the window that is idle now, and a
// held Enter would open one file dialog after another. Some window systems mark repeated
// presses; others send press after press with no release between, or a release and a press
// at one and the same moment, unmarked; all of these are dropped.
//
// A key counts as held only while its release could still come here. A window that hides,
// is held off by a modal dialog or loses the keyboard never hears it, and neither does this
// program once another one is active, so a press after any of these is a new one.
class HeldKeyFilter final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool repeatsAHeldKey(int key, quint64 timestamp, const QWidget* window) const;
    void forgetKeysHeldIn(const QObject* window);

    // Enter and Esc keys pressed and not yet released, each with the window its press went to.
    std::map<int, QPointer<const QWidget>> m_heldIn;
    // When each of them was last released.
    std::map<int, quint64> m_releasedAt;
};

}  // namespace lintwin
