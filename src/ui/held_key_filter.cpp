#include "held_key_filter.h"

#include <QKeyEvent>
#include <QWidget>

namespace lintwin {

namespace {

bool runsACommand(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// A key event goes to the focus widget first, then to its parents while they ignore it;
// only that first delivery is a new press.
bool isFirstDelivery(QObject* watched) {
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (widget == nullptr) {
        return false;  // the native window's copy, before the widgets see it
    }
    // The window's own focus widget, which gets keys also while the window is not active.
    const QWidget* window = widget->window();
    const QWidget* focus = window->focusWidget();
    return widget == (focus != nullptr ? focus : window);
}

}  // namespace

bool HeldKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (!runsACommand(key->key()) || !isFirstDelivery(watched)) {
                break;
            }
            const auto released = m_releasedAt.find(key->key());
            const bool releasedJustNow =
                released != m_releasedAt.end() && released->second == key->timestamp();
            if (!m_down.insert(key->key()).second || key->isAutoRepeat() || releasedJustNow) {
                return true;
            }
            break;
        }
        case QEvent::KeyRelease: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (runsACommand(key->key()) && !key->isAutoRepeat() && isFirstDelivery(watched)) {
                m_down.erase(key->key());
                m_releasedAt[key->key()] = key->timestamp();
            }
            break;
        }
        case QEvent::ApplicationDeactivate:
            m_down.clear();  // a release elsewhere is never seen here
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace lintwin
