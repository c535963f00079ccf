// The rasterizer's worker pool: a few threads, started on first use, that run one job on
// every worker at once; the calling thread is worker 0 and returns when all are done.

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "raster/raster_internal.h"

namespace {

struct RasterWorkerPool {
    std::mutex mutex;
    std::condition_variable wake;        // a new job, or stopping
    std::condition_variable finished;    // the last helper of a job is done
    std::vector<std::thread> threads;    // helpers; thread i is worker i + 1
    uint64_t generation = 0;             // counts jobs
    int workers = 0;                     // workers of the current job, the caller included
    int pending = 0;                     // helpers still running the current job
    RasterWorkerJob job = nullptr;
    void* context = nullptr;
    bool stopping = false;

    ~RasterWorkerPool() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& t : threads) t.join();
    }

    void helper(int worker, uint64_t seen) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping) return;
            seen = generation;
            if (worker >= workers) continue;
            RasterWorkerJob run = job;
            void* data = context;
            lock.unlock();
            run(data, worker);
            lock.lock();
            if (--pending == 0) finished.notify_one();
        }
    }
};

RasterWorkerPool rasterPool;
int rasterThreadCount = 0;   // 0: not chosen yet

}  // namespace

void raster_set_threads(int count) {
    if (count <= 0) count = (int)std::thread::hardware_concurrency();
    rasterThreadCount = std::clamp(count, 1, RASTER_MAX_THREADS);
}

int raster_threads() {
    if (rasterThreadCount == 0) raster_set_threads(0);
    return rasterThreadCount;
}

void raster_workers_run(int workers, RasterWorkerJob job, void* context) {
    if (workers <= 1) {
        job(context, 0);
        return;
    }
    RasterWorkerPool& pool = rasterPool;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        while ((int)pool.threads.size() < workers - 1) {
            int worker = (int)pool.threads.size() + 1;
            pool.threads.emplace_back(&RasterWorkerPool::helper, &pool, worker, pool.generation);
        }
        pool.job = job;
        pool.context = context;
        pool.workers = workers;
        pool.pending = workers - 1;
        ++pool.generation;
    }
    pool.wake.notify_all();
    job(context, 0);
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.finished.wait(lock, [&] { return pool.pending == 0; });
}
