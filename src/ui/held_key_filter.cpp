#include "ui/held_key_filter.h"

#include <QKeyEvent>
#include <QWindow>

namespace lintwin {

namespace {

bool runsACommand(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// A key event goes to the focus widget first, then to its parents while they ignore it;
// only that first delivery is a new press. The receiver, if it is one.
const QWidget* firstReceiver(QObject* watched) {
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (widget == nullptr) {
        return nullptr;  // the native window's copy, before the widgets see it
    }
    // The window's own focus widget, which gets keys also while the window is not active.
    const QWidget* window = widget->window();
    const QWidget* focus = window->focusWidget();
    return widget == (focus != nullptr ? focus : window) ? widget : nullptr;
}

}  // namespace

bool HeldKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            const QWidget* receiver = firstReceiver(watched);
            if (!runsACommand(key->key()) || receiver == nullptr) {
                break;
            }
            if (key->isAutoRepeat() ||
                repeatsAHeldKey(key->key(), key->timestamp(), receiver->window())) {
                return true;
            }
            m_heldIn[key->key()] = receiver->window();
            break;
        }
        case QEvent::KeyRelease: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (runsACommand(key->key()) && !key->isAutoRepeat() &&
                firstReceiver(watched) != nullptr) {
                m_heldIn.erase(key->key());
                m_releasedAt[key->key()] = key->timestamp();
            }
            break;
        }
        case QEvent::Hide:
        case QEvent::WindowBlocked:
        case QEvent::WindowDeactivate:
            forgetKeysHeldIn(watched);
            break;
        case QEvent::ApplicationDeactivate:
            m_heldIn.clear();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

bool HeldKeyFilter::repeatsAHeldKey(int key, quint64 timestamp, const QWidget* window) const {
    // Repeats go where the press went; a press in another window follows a release unseen.
    const auto held = m_heldIn.find(key);
    if (held != m_heldIn.end() && held->second == window) {
        return true;
    }
    const auto released = m_releasedAt.find(key);
    return released != m_releasedAt.end() && released->second == timestamp;
}

void HeldKeyFilter::forgetKeysHeldIn(const QObject* window) {
    std::erase_if(m_heldIn, [window](const auto& held) {
        const QWidget* heldIn = held.second;
        return heldIn == nullptr || heldIn == window || heldIn->windowHandle() == window;
    });
}

}  // namespace lintwin
