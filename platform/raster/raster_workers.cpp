// The rasterizer's worker pool: a few threads, started on first use, that share the rows
// of tiles of one pass with the calling thread (worker 0), which returns when all are done.
//
// A frame hands work over many times (each draw, clear and scene write-back is a pass), and
// waking a sleeping thread costs tens of microseconds, as much as a small pass itself. So a
// helper that has finished a pass keeps watching for the next one for a while before it
// sleeps, and the caller watches for the helpers to finish the same way. And since the rows
// are taken, not dealt, the caller takes the rows of a helper that is late (asleep, or
// its core busy with other work) and does not wait for it unless it has joined.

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

// The rows of tiles of one pass: who has taken which.
struct RasterBandShare {
    int firstBand, lastBand;
    int workers;
    std::atomic<uint8_t> taken[RASTER_MAX_EXTENT / RASTER_TILE_SIZE];   // per row from firstBand

    RasterBandShare(int first, int last, int workerCount) : firstBand(first), lastBand(last), workers(workerCount) {
        for (int band = first; band <= last; ++band) taken[band - first].store(0, std::memory_order_relaxed);
    }

    bool take(int band) {
        std::atomic<uint8_t>& flag = taken[band - firstBand];
        return flag.load(std::memory_order_relaxed) == 0 && flag.exchange(1, std::memory_order_relaxed) == 0;
    }

    // Runs the job on every row `worker` takes: its own rows in order, then the others'
    // not yet begun, from the last row back.
    void run(RasterBandJob job, void* context, int worker) {
        for (int band = firstBand + ((worker - firstBand) % workers + workers) % workers; band <= lastBand;
             band += workers)
            if (take(band)) job(context, worker, band);
        for (int band = lastBand; band >= firstBand; --band)
            if (take(band)) job(context, worker, band);
    }
};

// The current pass as the helpers see it: its number (the high 32 bits, so that a look at
// one pass never passes for a look at the next), whether it is closed to helpers that have
// not joined it yet, and how many helpers are in it.
constexpr uint64_t RASTER_PASS_CLOSED = 1u << 31;
constexpr uint64_t RASTER_PASS_HELPERS = RASTER_PASS_CLOSED - 1;

// Each helper watches its own counter, on its own cache line, so a pass wakes only the
// helpers it needs and the others never read it.
struct alignas(64) RasterHelperSignal {
    RasterWaitable<uint32_t> passes;    // passes given to this helper so far
};

struct RasterWorkerPool {
    std::mutex mutex;                    // one caller at a time
    std::vector<std::thread> threads;    // helpers; thread i is worker i + 1
    RasterHelperSignal signal[RASTER_MAX_THREADS];   // signal[i] for thread i
    alignas(64) RasterWaitable<uint64_t> pass;       // see RASTER_PASS_CLOSED
    std::atomic<bool> stopping{false};
    // The current pass, written before it opens.
    RasterBandShare* share = nullptr;
    RasterBandJob job = nullptr;
    void* context = nullptr;

    ~RasterWorkerPool() {
        stopping.store(true);
        for (size_t i = 0; i < threads.size(); ++i) {
            signal[i].passes.value.fetch_add(1);
            signal[i].passes.wake();
        }
        for (std::thread& t : threads) t.join();
    }

    // Joins the current pass unless it is closed; a pass given to this helper may be over
    // before the helper wakes, and the pass open now may be a later one.
    bool join() {
        uint64_t now = pass.value.load(std::memory_order_acquire);
        do {
            if (now & RASTER_PASS_CLOSED) return false;
        } while (!pass.value.compare_exchange_weak(now, now + 1, std::memory_order_acq_rel,
                                                   std::memory_order_acquire));
        return true;
    }

    void helper(int index) {
        uint32_t seen = 0;
        for (;;) {
            seen = signal[index].passes.wait_change(seen);
            if (stopping.load()) return;
            if (!join()) continue;
            if (index + 1 < share->workers) share->run(job, context, index + 1);
            pass.value.fetch_sub(1);
            pass.wake();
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

void raster_workers_run(int workers, int firstBand, int lastBand, RasterBandJob job, void* context) {
    workers = std::min(workers, lastBand - firstBand + 1);
    if (workers <= 1) {
        for (int band = firstBand; band <= lastBand; ++band) job(context, 0, band);
        return;
    }
    RasterWorkerPool& pool = rasterPool;
    std::lock_guard<std::mutex> lock(pool.mutex);
    while ((int)pool.threads.size() < workers - 1)
        pool.threads.emplace_back(&RasterWorkerPool::helper, &pool, (int)pool.threads.size());
    RasterBandShare share(firstBand, lastBand, workers);
    pool.share = &share;
    pool.job = job;
    pool.context = context;
    uint64_t number = (pool.pass.value.load(std::memory_order_relaxed) >> 32) + 1;
    pool.pass.value.store(number << 32, std::memory_order_release);
    for (int i = 0; i < workers - 1; ++i) {
        pool.signal[i].passes.value.fetch_add(1);
        pool.signal[i].passes.wake();
    }
    share.run(job, context, 0);
    // Every row is taken: helpers that have not joined stay out, those in are waited for.
    uint64_t now = pool.pass.value.fetch_or(RASTER_PASS_CLOSED) | RASTER_PASS_CLOSED;
    while (now & RASTER_PASS_HELPERS) now = pool.pass.wait_change(now);
}
