/*
 * Turns a burst of requests into one handler call, made from the event loop by a zero-interval
 * timer.
 */
#include "platform/slice_scheduler.h"

#include <utility>

namespace lintwin {

SliceScheduler::SliceScheduler(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The single-shot timer is already inactive here, so the handler may request its next
        // slice.
        if (m_handler) {
            m_handler();
        }
    });
}

void SliceScheduler::setSliceHandler(std::function<void()> handler) {
    m_handler = std::move(handler);
}

void SliceScheduler::requestSlice() {
    if (!m_timer.isActive()) {
        m_timer.start();
    }
}

}  // namespace lintwin
