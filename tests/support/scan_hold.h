#pragma once

#include "commands/background_scan.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace lintwin::testing {

// Holds a background scan on its thread before a chosen phase, or at a chosen look for a stop
// within one, until the test lets it go or the scan is asked to stop, so that the test acts
// while the scan is known to be there. The hook it hands out may outlive it.
class ScanHold {
public:
    ScanHold() = default;
    ~ScanHold() { release(); }

    ScanHold(const ScanHold&) = delete;
    ScanHold& operator=(const ScanHold&) = delete;

    // What a scan is given to run before each phase.
    ScanPhaseHook hook() const {
        return [shared = m_shared](DuplicateScan::Phase next, const std::atomic<bool>& stopping,
                                   SliceBudget& budget) {
            std::unique_lock lock(shared->mutex);
            if (shared->lookIn == next) {
                shared->lookIn.reset();
                budget.stopWhen([shared, &stopping, looks = std::uint64_t{0},
                                 heldAt = shared->heldLook]() mutable {
                    std::unique_lock held(shared->mutex);
                    if (++looks != heldAt) {
                        return false;
                    }
                    wait(*shared, held, stopping);
                    return stopping.load();
                });
            }
            if (shared->before == next) {
                shared->before.reset();
                wait(*shared, lock, stopping);
            }
        };
    }

    // The next scan to come to `phase` waits there, once.
    void holdBefore(DuplicateScan::Phase phase) {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->before = phase;
    }

    // The next scan to come to `phase` waits at its look number `look` (from 1) for a stop in
    // it, once, counted over all its threads: a stop lands there, at a known point within the
    // phase, when the scan has one thread.
    void holdAtStopCheck(DuplicateScan::Phase phase, std::uint64_t look) {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->lookIn = phase;
        m_shared->heldLook = look;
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
            m_shared->before.reset();
            m_shared->lookIn.reset();
            ++m_shared->releases;
        }
        m_shared->changed.notify_all();
    }

private:
    static constexpr std::chrono::seconds kLongestHold{20};

    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<DuplicateScan::Phase> before;
        std::optional<DuplicateScan::Phase> lookIn;
        std::uint64_t heldLook = 0;
        std::uint64_t releases = 0;
        bool held = false;
    };

    // With `lock` held: waits until the test lets the scan go or it is asked to stop.
    static void wait(Shared& shared, std::unique_lock<std::mutex>& lock,
                     const std::atomic<bool>& stopping) {
        const std::uint64_t releases = shared.releases;
        shared.held = true;
        shared.changed.notify_all();
        // A stop sets a flag and wakes no one: looked at often. A scan that is never let go
        // goes on after a while, for the test to fail rather than hang.
        const auto deadline = std::chrono::steady_clock::now() + kLongestHold;
        while (shared.releases == releases && !stopping.load() &&
               std::chrono::steady_clock::now() < deadline) {
            shared.changed.wait_for(lock, std::chrono::milliseconds(1));
        }
        shared.held = false;
    }

    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

}  // namespace lintwin::testing
