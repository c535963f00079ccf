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

// A counter one thread waits on while others change it. Waking a sleeping thread is a
// system call, so a change wakes the waiter only when it has gone to sleep: the waiter
// says so before its last look at the counter, and the changer looks for that after its
// change (both sequentially consistent, so at least one of them sees the other's write).
template <typename T>
struct RasterWaitable {
    std::atomic<T> value{};
    std::atomic<bool> sleeping{false};

    // Call after every change of `value` (made with the default, sequentially consistent
    // order).
    void wake() {
        if (sleeping.load()) value.notify_one();
    }

    // Waits until the value is no longer `old` and returns it: watches it closely for a
    // few hundred rounds, then yields the processor between looks (another thread,
    // perhaps the one being waited for, may need it) until RASTER_SPIN_TIME has passed,
    // then sleeps until woken.
    T wait_change(T old) {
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
        sleeping.store(true);
        value.wait(old);
        sleeping.store(false, std::memory_order_relaxed);
        return value.load(std::memory_order_acquire);
    }
};

// Each helper watches its own counter, on its own cache line, so a job wakes only the
// helpers it needs and the others never read it.
struct alignas(64) RasterHelperSignal {
    RasterWaitable<uint32_t> jobs;      // jobs given to this helper so far
};

struct RasterWorkerPool {
    std::mutex mutex;                    // one caller at a time
    std::vector<std::thread> threads;    // helpers; thread i is worker i + 1
    RasterHelperSignal signal[RASTER_MAX_THREADS];   // signal[i] for thread i
    alignas(64) RasterWaitable<int> pending;         // helpers still running the current job
    std::atomic<bool> stopping{false};
    RasterWorkerJob job = nullptr;       // the current job, written before the signals
    void* context = nullptr;

    ~RasterWorkerPool() {
        stopping.store(true);
        for (size_t i = 0; i < threads.size(); ++i) {
            signal[i].jobs.value.fetch_add(1);
            signal[i].jobs.wake();
        }
        for (std::thread& t : threads) t.join();
    }

    void helper(int index) {
        uint32_t seen = 0;
        for (;;) {
            seen = signal[index].jobs.wait_change(seen);
            if (stopping.load()) return;
            job(context, index + 1);
            if (pending.value.fetch_sub(1) == 1) pending.wake();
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
    pool.pending.value.store(workers - 1, std::memory_order_relaxed);
    for (int i = 0; i < workers - 1; ++i) {
        pool.signal[i].jobs.value.fetch_add(1);
        pool.signal[i].jobs.wake();
    }
    job(context, 0);
    for (int left = pool.pending.value.load(std::memory_order_acquire); left != 0;)
        left = pool.pending.wait_change(left);
}

RasterBandCursor raster_band_cursor(const RasterBandShare* share, int worker) {
    return {raster_first_owned_band(share->firstBand, worker, share->workers), share->lastBand};
}

int raster_next_band(RasterBandShare* share, RasterBandCursor* cursor) {
    auto take = [share](int band) {
        std::atomic<uint8_t>& flag = share->claimed[band - share->firstBand];
        return flag.load(std::memory_order_relaxed) == 0 && flag.exchange(1, std::memory_order_relaxed) == 0;
    };
    while (cursor->own <= share->lastBand) {
        int band = cursor->own;
        cursor->own += share->workers;
        if (take(band)) return band;
    }
    while (cursor->other >= share->firstBand) {
        int band = cursor->other--;
        if (take(band)) return band;
    }
    return -1;
}
