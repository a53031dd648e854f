#include "held_key_filter.h"

#include <QKeyEvent>

namespace lintwin {

bool HeldKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->isAutoRepeat()) {
            switch (key->key()) {
                case Qt::Key_Return:
                case Qt::Key_Enter:
                case Qt::Key_Escape:
                    return true;
                default:
                    break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace lintwin
