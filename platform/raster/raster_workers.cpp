// The rasterizer's worker pool: a few threads, started on first use, that run one job on
// every worker at once; the calling thread is worker 0 and returns when all are done.
//
// A frame hands work over many times (each draw, clear and scene write-back is a job), and
// waking a sleeping thread costs tens of microseconds, as much as a small job itself. So a
// helper that has finished a job keeps watching for the next one for a while before it
// sleeps, and the caller watches for the helpers to finish the same way.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "raster/raster_internal.h"

namespace {

// How long a waiting thread watches before it sleeps: longer than the gaps between the
// jobs of one frame, far shorter than a frame.
constexpr std::chrono::microseconds RASTER_SPIN_TIME(200);

inline void raster_cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits until `value` is no longer `old` and returns it: watches it closely for a few
// hundred rounds, then yields the processor between looks (another thread, perhaps the
// one being waited for, may need it) until RASTER_SPIN_TIME has passed, then sleeps until
// a notify.
template <typename T>
T raster_wait_change(const std::atomic<T>& value, T old) {
    auto start = std::chrono::steady_clock::now();
    for (int look = 1;; ++look) {
        T now = value.load(std::memory_order_acquire);
        if (now != old) return now;
        if (look < 256) {
            raster_cpu_relax();
            continue;
        }
        if (std::chrono::steady_clock::now() - start > RASTER_SPIN_TIME) break;
        std::this_thread::yield();
    }
    value.wait(old, std::memory_order_acquire);
    return value.load(std::memory_order_acquire);
}

// Each helper watches its own counter, on its own cache line, so a job wakes only the
// helpers it needs and the others never read it.
struct alignas(64) RasterHelperSignal {
    std::atomic<uint32_t> jobs{0};      // jobs given to this helper so far
};

struct RasterWorkerPool {
    std::mutex mutex;                    // one caller at a time
    std::vector<std::thread> threads;    // helpers; thread i is worker i + 1
    RasterHelperSignal signal[RASTER_MAX_THREADS];   // signal[i] for thread i
    alignas(64) std::atomic<int> pending{0};         // helpers still running the current job
    std::atomic<bool> stopping{false};
    RasterWorkerJob job = nullptr;       // the current job, written before the signals
    void* context = nullptr;

    ~RasterWorkerPool() {
        stopping.store(true);
        for (size_t i = 0; i < threads.size(); ++i) {
            signal[i].jobs.fetch_add(1, std::memory_order_release);
            signal[i].jobs.notify_one();
        }
        for (std::thread& t : threads) t.join();
    }

    void helper(int index) {
        uint32_t seen = 0;
        for (;;) {
            seen = raster_wait_change(signal[index].jobs, seen);
            if (stopping.load()) return;
            job(context, index + 1);
            if (pending.fetch_sub(1, std::memory_order_acq_rel) == 1) pending.notify_one();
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
    std::lock_guard<std::mutex> lock(pool.mutex);
    while ((int)pool.threads.size() < workers - 1)
        pool.threads.emplace_back(&RasterWorkerPool::helper, &pool, (int)pool.threads.size());
    pool.job = job;
    pool.context = context;
    pool.pending.store(workers - 1, std::memory_order_relaxed);
    for (int i = 0; i < workers - 1; ++i) {
        pool.signal[i].jobs.fetch_add(1, std::memory_order_release);
        pool.signal[i].jobs.notify_one();
    }
    job(context, 0);
    for (int left = pool.pending.load(std::memory_order_acquire); left != 0;)
        left = raster_wait_change(pool.pending, left);
}
