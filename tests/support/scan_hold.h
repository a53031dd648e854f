#pragma once

#include "commands/background_scan.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace lintwin::testing {

// Holds a background scan on its thread before a chosen phase until the test lets it go or
// the scan is asked to stop, so that the test acts while the scan is known to be there. The
// hook it hands out may outlive it.
class ScanHold {
public:
    ScanHold() = default;
    ~ScanHold() { release(); }

    ScanHold(const ScanHold&) = delete;
    ScanHold& operator=(const ScanHold&) = delete;

    // What a scan is given to run before each phase.
    ScanPhaseHook hook() const {
        return [shared = m_shared](DuplicateScan::Phase next, const std::atomic<bool>& stopping) {
            std::unique_lock lock(shared->mutex);
            if (shared->phase != next) {
                return;
            }
            shared->held = true;
            shared->changed.notify_all();
            // A stop sets a flag and wakes no one: looked at often. A scan that is never let
            // go goes on after a while, for the test to fail rather than hang.
            const auto deadline = std::chrono::steady_clock::now() + kLongestHold;
            while (shared->phase == next && !stopping.load() &&
                   std::chrono::steady_clock::now() < deadline) {
                shared->changed.wait_for(lock, std::chrono::milliseconds(1));
            }
            shared->phase.reset();
            shared->held = false;
        };
    }

    // The next scan to come to `phase` waits there, once.
    void holdBefore(DuplicateScan::Phase phase) {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->phase = phase;
    }

    // Waits until a scan waits at the hold; false when none came.
    bool waitUntilHeld() const {
        std::unique_lock lock(m_shared->mutex);
        return m_shared->changed.wait_for(lock, kLongestHold, [this] { return m_shared->held; });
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
    static constexpr std::chrono::seconds kLongestHold{20};

    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<DuplicateScan::Phase> phase;
        bool held = false;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

}  // namespace lintwin::testing
