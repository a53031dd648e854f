#pragma once

#include "commands/background_scan.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace lintwin::testing {

// Holds a background scan on its thread before a chosen phase until the test lets it go, so
// that the test acts while the scan is known to be there. The hook it hands out may outlive
// it; a held scan must be let go before whatever runs it is dropped, which waits for it.
class ScanHold {
public:
    ScanHold() = default;
    ~ScanHold() { release(); }

    ScanHold(const ScanHold&) = delete;
    ScanHold& operator=(const ScanHold&) = delete;

    // What a scan is given to run before each phase.
    ScanPhaseHook hook() const {
        return [shared = m_shared](DuplicateScan::Phase next) {
            std::unique_lock lock(shared->mutex);
            if (shared->phase != next) {
                return;
            }
            shared->held = true;
            shared->changed.notify_all();
            shared->changed.wait(lock, [&] { return shared->phase != next; });
            shared->held = false;
        };
    }

    // The next scan to come to `phase` waits there until release().
    void holdBefore(DuplicateScan::Phase phase) {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->phase = phase;
    }

    // Waits until a scan waits at the hold; false when none came.
    bool waitUntilHeld(std::chrono::seconds limit = std::chrono::seconds(20)) const {
        std::unique_lock lock(m_shared->mutex);
        return m_shared->changed.wait_for(lock, limit, [this] { return m_shared->held; });
    }

    // Lets a held scan go on, and holds no later one.
    void release() {
        {
            const std::lock_guard lock(m_shared->mutex);
            m_shared->phase.reset();
        }
        m_shared->changed.notify_all();
    }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<DuplicateScan::Phase> phase;
        bool held = false;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

}  // namespace lintwin::testing
