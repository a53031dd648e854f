#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace lintwin {

// Runs the next slice of a long command from the event loop, once the events already
// waiting (input, repaints) have been handled. Requests made before it ran fold into one.
class SliceScheduler final : public QObject {
    Q_OBJECT

public:
    explicit SliceScheduler(QObject* parent = nullptr);

    void setSliceHandler(std::function<void()> handler);
    void requestSlice();
    bool slicePending() const { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_handler;
};

}  // namespace lintwin
