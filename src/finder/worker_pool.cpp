#include "worker_pool.h"

#include "system_cpus.h"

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
        m_next = first;
        m_last = last;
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
    for (;;) {
        std::size_t unit;
        const Task* task;
        {
            const std::lock_guard lock(m_mutex);
            if (m_next >= m_last || m_failure) {
                break;
            }
            unit = m_next++;
            task = m_task;
        }
        try {
            (*task)(unit, worker);
        } catch (...) {
            const std::lock_guard lock(m_mutex);
            if (!m_failure) {
                m_failure = std::current_exception();
            }
        }
    }
    bool last;
    {
        const std::lock_guard lock(m_mutex);
        last = --m_busy == 0;
    }
    if (last) {
        m_idle.notify_all();
    }
}

}  // namespace lintwin
