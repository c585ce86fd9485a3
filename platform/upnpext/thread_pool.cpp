// Thread pool of the SDK's kind: three priority queues, a cap on queued
// jobs, threads that grow with the queue and shrink when idle, and low
// jobs raised after waiting too long. The workers share the pool's state
// through a shared_ptr, so a worker that is still unwinding never touches
// freed memory after a shutdown has stopped waiting for it.
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/upnpext/log.h"
#include "platform/upnpext/upnpext.h"

namespace sdk {

namespace {

using Clock = std::chrono::steady_clock;

// How long a shutdown waits for running jobs before it leaves them to end
// on their own.
constexpr auto kShutdownWait = std::chrono::seconds(10);

struct QueuedJob {
    ThreadPoolJob job;
    Clock::time_point since;
};

}  // namespace

struct PoolCore {
    std::mutex mutex;
    std::condition_variable workReady;
    std::condition_variable threadEnded;
    ThreadPoolAttr attr;
    std::deque<QueuedJob> queues[3];  // by ThreadPriority
    int threads = 0;
    int idle = 0;
    int running = 0;
    int nextJobId = 0;
    bool shutdown = false;

    size_t Queued() const { return queues[0].size() + queues[1].size() + queues[2].size(); }
};

struct ThreadPool {
    std::shared_ptr<PoolCore> core;
};

namespace {

bool ValidPriority(ThreadPriority p) { return p == LOW_PRIORITY || p == MED_PRIORITY || p == HIGH_PRIORITY; }

// Moves jobs that waited longer than the starvation time one queue up.
void RaiseStarved(PoolCore &core, Clock::time_point now) {
    const auto limit = std::chrono::milliseconds(core.attr.starvationTime);
    for (int from = LOW_PRIORITY; from < HIGH_PRIORITY; ++from) {
        auto &queue = core.queues[from];
        while (!queue.empty() && now - queue.front().since > limit) {
            QueuedJob moved = queue.front();
            queue.pop_front();
            moved.since = now;
            core.queues[from + 1].push_back(moved);
        }
    }
}

ThreadPoolJob PopHighest(PoolCore &core) {
    for (int p = HIGH_PRIORITY; p >= LOW_PRIORITY; --p) {
        auto &queue = core.queues[p];
        if (!queue.empty()) {
            ThreadPoolJob job = queue.front().job;
            queue.pop_front();
            return job;
        }
    }
    return ThreadPoolJob{};
}

void Worker(std::shared_ptr<PoolCore> core) {
    std::unique_lock<std::mutex> lock(core->mutex);
    const auto idleTime = std::chrono::milliseconds(core->attr.maxIdleTime);
    while (!core->shutdown) {
        if (core->Queued() == 0) {
            // Threads above the minimum end after the idle time; the
            // minimum waits for work without a timeout.
            bool mayEnd = core->threads > core->attr.minThreads;
            ++core->idle;
            bool timedOut = false;
            if (mayEnd)
                timedOut = core->workReady.wait_for(lock, idleTime) == std::cv_status::timeout;
            else
                core->workReady.wait(lock);
            --core->idle;
            if (timedOut && core->Queued() == 0 && core->threads > core->attr.minThreads) break;
            continue;
        }
        RaiseStarved(*core, Clock::now());
        ThreadPoolJob job = PopHighest(*core);
        ++core->running;
        lock.unlock();
        if (job.func) job.func(job.arg);
        lock.lock();
        --core->running;
    }
    --core->threads;
    core->threadEnded.notify_all();
}

// Caller holds the lock.
bool StartThread(const std::shared_ptr<PoolCore> &core) {
    try {
        std::thread(Worker, core).detach();
    } catch (const std::exception &) {
        return false;
    }
    ++core->threads;
    return true;
}

// Caller holds the lock: another thread when the queue outgrew the
// threads (or fewer than the minimum run) and the maximum allows it.
void GrowIfNeeded(const std::shared_ptr<PoolCore> &core) {
    const ThreadPoolAttr &attr = core->attr;
    if (core->threads >= attr.maxThreads) return;
    bool belowMinimum = core->threads < attr.minThreads;
    bool queueOutgrew = core->idle == 0 &&
                        core->Queued() > static_cast<size_t>(core->threads) * static_cast<size_t>(attr.jobsPerThread);
    if (belowMinimum || queueOutgrew || core->threads == 0) StartThread(core);
}

}  // namespace

int TPJobInit(ThreadPoolJob *job, start_routine func, void *arg) {
    if (!job) return EINVAL;
    *job = ThreadPoolJob{};
    job->func = func;
    job->arg = arg;
    return 0;
}

int TPJobSetFreeFunction(ThreadPoolJob *job, free_routine func) {
    if (!job) return EINVAL;
    job->free_func = func;
    return 0;
}

int TPJobSetPriority(ThreadPoolJob *job, ThreadPriority priority) {
    if (!job) return EINVAL;
    if (!ValidPriority(priority)) return INVALID_POLICY;
    job->priority = priority;
    return 0;
}

int ThreadPoolInit(ThreadPool **pool, const ThreadPoolAttr *attr) {
    if (!pool) return EINVAL;
    ThreadPoolAttr a = attr ? *attr : ThreadPoolAttr{};
    if (a.maxThreads < 1 || a.minThreads < 0 || a.minThreads > a.maxThreads || a.jobsPerThread < 1 ||
        a.maxJobsTotal < 1 || a.maxIdleTime < 0 || a.starvationTime < 0)
        return EINVAL;
    auto *p = new (std::nothrow) ThreadPool;
    if (!p) return EOUTOFMEM;
    p->core = std::make_shared<PoolCore>();
    p->core->attr = a;
    std::lock_guard<std::mutex> lock(p->core->mutex);
    for (int i = 0; i < a.minThreads; ++i) {
        if (!StartThread(p->core)) {
            DLNA_LOGE("thread pool: cannot start thread %d of %d", i + 1, a.minThreads);
            break;
        }
    }
    *pool = p;
    return 0;
}

int ThreadPoolAdd(ThreadPool *pool, ThreadPoolJob *job, int *jobId) {
    if (!pool || !job || !job->func) return EINVAL;
    if (!ValidPriority(job->priority)) return INVALID_POLICY;
    PoolCore &core = *pool->core;
    std::lock_guard<std::mutex> lock(core.mutex);
    if (core.shutdown || core.Queued() >= static_cast<size_t>(core.attr.maxJobsTotal)) return EOUTOFMEM;
    QueuedJob queued{*job, Clock::now()};
    queued.job.jobId = core.nextJobId;
    core.nextJobId = core.nextJobId == INT_MAX ? 0 : core.nextJobId + 1;
    core.queues[queued.job.priority].push_back(queued);
    if (jobId) *jobId = queued.job.jobId;
    GrowIfNeeded(pool->core);
    core.workReady.notify_one();
    return 0;
}

int ThreadPoolRemove(ThreadPool *pool, int jobId, ThreadPoolJob *out) {
    if (!pool) return INVALID_JOB_ID;
    PoolCore &core = *pool->core;
    std::lock_guard<std::mutex> lock(core.mutex);
    for (auto &queue : core.queues) {
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            if (it->job.jobId != jobId) continue;
            if (out) *out = it->job;
            queue.erase(it);
            return 0;
        }
    }
    return INVALID_JOB_ID;
}

int ThreadPoolShutdown(ThreadPool **pool) {
    if (!pool || !*pool) return EINVAL;
    std::shared_ptr<PoolCore> core = (*pool)->core;
    std::vector<ThreadPoolJob> dropped;
    bool ended;
    {
        std::unique_lock<std::mutex> lock(core->mutex);
        core->shutdown = true;
        for (auto &queue : core->queues) {
            for (auto &queued : queue) dropped.push_back(queued.job);
            queue.clear();
        }
        core->workReady.notify_all();
        ended = core->threadEnded.wait_for(lock, kShutdownWait, [&] { return core->threads == 0; });
        if (!ended)
            DLNA_LOGE("thread pool: %d jobs still running after %lld s; left to end on their own", core->running,
                      static_cast<long long>(kShutdownWait.count()));
    }
    for (auto &job : dropped)
        if (job.free_func) job.free_func(job.arg);
    // A job that is still running may yet pass the handle (to add a job,
    // which is refused): keep it then.
    if (ended) delete *pool;
    *pool = nullptr;
    return 0;
}

int ThreadPoolGetJobCount(ThreadPool *pool) {
    if (!pool) return 0;
    std::lock_guard<std::mutex> lock(pool->core->mutex);
    return static_cast<int>(pool->core->Queued()) + pool->core->running;
}

}  // namespace sdk
