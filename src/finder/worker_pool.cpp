#include "finder/worker_pool.h"

#include "finder/system_cpus.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace lintwin {

std::size_t WorkerPool::defaultWorkerCount() {
    // Read once: the answer takes a few file reads, and pools are made often.
    static const std::size_t cpus = systemCpusUsable();
    return std::clamp<std::size_t>(cpus, 1, 16);
}

WorkerPool::WorkerPool(std::size_t workers) {
    const std::size_t extra = std::max<std::size_t>(workers, 1) - 1;
    m_threads.reserve(extra);
    for (std::size_t worker = 1; worker <= extra; ++worker) {
        try {
            m_threads.emplace_back([this, worker] { workerLoop(worker); });
        } catch (const std::system_error&) {
            break;  // fewer threads only make the work slower
        }
    }
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

void WorkerPool::run(std::size_t first, std::size_t last, const Task& task) {
    if (first >= last) {
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_task = &task;
        m_next.store(first, std::memory_order_relaxed);
        m_last = last;
        m_failed.store(false, std::memory_order_relaxed);
        m_busy = m_threads.size() + 1;
        m_failure = nullptr;
        ++m_generation;
    }
    m_wake.notify_all();
    work(0);
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_busy == 0; });
    m_task = nullptr;
    if (m_failure) {
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    }
}

void WorkerPool::runInOrderedWaves(std::size_t unitCount, const WaveTask& make,
                                   const WaveConsumer& consume) {
    const std::size_t waveSize = workerCount();
    for (std::size_t first = 0; first < unitCount; first += waveSize) {
        const std::size_t last = std::min(first + waveSize, unitCount);
        run(first, last,
            [&](std::size_t unit, std::size_t worker) { make(unit, worker, unit - first); });
        for (std::size_t unit = first; unit < last; ++unit) {
            if (!consume(unit, unit - first)) {
                return;
            }
        }
    }
}

void WorkerPool::workerLoop(std::size_t worker) {
    std::size_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_closing || m_generation != seen; });
            if (m_closing) {
                return;
            }
            seen = m_generation;
        }
        work(worker);
    }
}

void WorkerPool::work(std::size_t worker) {
    // Units are taken by an atomic count, with no lock: with many workers and short units a
    // lock per unit had them queue for it. The run's task and bounds were set under the lock
    // this worker took to see the run begin.
    const Task& task = *m_task;
    const std::size_t last = m_last;
    while (!m_failed.load(std::memory_order_relaxed)) {
        const std::size_t unit = m_next.fetch_add(1, std::memory_order_relaxed);
        if (unit >= last) {
            break;
        }
        try {
            task(unit, worker);
        } catch (...) {
            const std::lock_guard lock(m_mutex);
            if (!m_failure) {
                m_failure = std::current_exception();
            }
            m_failed.store(true, std::memory_order_relaxed);
        }
    }
    bool lastOut;
    {
        const std::lock_guard lock(m_mutex);
        lastOut = --m_busy == 0;
    }
    if (lastOut) {
        m_idle.notify_all();
    }
}

}  // namespace lintwin
