#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lintwin {

// A few threads that share out numbered units of work. The calling thread works too, and
// run() returns only when every unit is done, so callers see a plain blocking call.
class WorkerPool {
public:
    // Work on unit `unit`, as worker `worker` (0 to workerCount() - 1).
    using Task = std::function<void(std::size_t unit, std::size_t worker)>;

    explicit WorkerPool(std::size_t workers = defaultWorkerCount());
    ~WorkerPool();

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs task for every unit in [first, last). An exception from a task is rethrown here
    // once all units have ended.
    void run(std::size_t first, std::size_t last, const Task& task);

    // Work on unit `unit` as worker `worker`, into buffer `slot` (0 to workerCount() - 1).
    using WaveTask = std::function<void(std::size_t unit, std::size_t worker, std::size_t slot)>;
    // Takes the unit's finished buffer, on the calling thread; false ends the run there.
    using WaveConsumer = std::function<bool(std::size_t unit, std::size_t slot)>;

    // Makes units [0, unitCount) in waves of one unit per worker, and hands each wave's units
    // to `consume` in order before the next wave reuses their buffers: parallel making,
    // ordered output.
    void runInOrderedWaves(std::size_t unitCount, const WaveTask& make,
                           const WaveConsumer& consume);

    // Including the calling thread.
    std::size_t workerCount() const { return m_threads.size() + 1; }

    // The CPUs this process may use (affinity mask, CPU quota), at most 16.
    static std::size_t defaultWorkerCount();

private:
    void workerLoop(std::size_t worker);
    void work(std::size_t worker);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::vector<std::thread> m_threads;
    const Task* m_task = nullptr;
    std::atomic<std::size_t> m_next = 0;
    std::size_t m_last = 0;
    std::atomic<bool> m_failed = false;
    std::size_t m_busy = 0;
    std::size_t m_generation = 0;
    bool m_closing = false;
    std::exception_ptr m_failure;
};

}  // namespace lintwin
