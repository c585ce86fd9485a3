// Timer of the SDK's kind with relative times in milliseconds. One thread
// keeps the schedule; due jobs run on worker threads of the timer, and a
// new worker starts whenever every worker is busy, so a job that blocks
// (a heart-beat probe) never delays another job that is due.
//
// Removal is atomic with the start of a run: a job is either taken out
// before a worker starts it (it never runs) or it has started, in which
// case the removal waits for the run to end.
#include <chrono>
#include <climits>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/upnpext/log.h"
#include "platform/upnpext/upnpext.h"

namespace sdk {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMinWorkers = 2;
constexpr int kMaxWorkers = 64;
constexpr auto kWorkerIdleTime = std::chrono::seconds(10);
// A removal waits this long for a running job (it may be waiting for a
// lock that the remover holds); a shutdown this long for all of them.
constexpr auto kRunningJobWait = std::chrono::seconds(5);
constexpr auto kShutdownWait = std::chrono::seconds(10);

enum class EventState { Pending, Ready, Running };

struct TimerEvent {
    ThreadPoolJob job;
    Clock::time_point due;
    EventState state = EventState::Pending;
    std::thread::id runner;
};

}  // namespace

struct TimerCore {
    std::mutex mutex;
    std::condition_variable scheduleChanged;  // the schedule thread waits here
    std::condition_variable workReady;        // idle workers wait here
    std::condition_variable jobEnded;         // removals and the shutdown wait here
    std::map<int, TimerEvent> events;         // every live job by id
    std::multimap<Clock::time_point, int> schedule;  // pending jobs by due time
    std::deque<int> ready;                    // due jobs waiting for a worker
    int workers = 0;
    int busy = 0;
    bool scheduler = false;
    bool shutdown = false;
    int nextId = 0;
};

struct TimerThread {
    std::shared_ptr<TimerCore> core;
};

namespace {

void Worker(std::shared_ptr<TimerCore> core);

// Caller holds the lock.
void StartWorker(const std::shared_ptr<TimerCore> &core) {
    try {
        std::thread(Worker, core).detach();
        ++core->workers;
    } catch (const std::exception &) {
        DLNA_LOGE("timer: cannot start a worker thread");
    }
}

void Worker(std::shared_ptr<TimerCore> core) {
    std::unique_lock<std::mutex> lock(core->mutex);
    for (;;) {
        if (!core->ready.empty()) {
            int id = core->ready.front();
            core->ready.pop_front();
            TimerEvent &event = core->events[id];
            event.state = EventState::Running;
            event.runner = std::this_thread::get_id();
            ThreadPoolJob job = event.job;
            ++core->busy;
            lock.unlock();
            if (job.func) job.func(job.arg);
            lock.lock();
            --core->busy;
            core->events.erase(id);
            core->jobEnded.notify_all();
            continue;
        }
        if (core->shutdown) break;
        if (core->workers > kMinWorkers) {
            if (core->workReady.wait_for(lock, kWorkerIdleTime) == std::cv_status::timeout && core->ready.empty())
                break;
        } else {
            core->workReady.wait(lock);
        }
    }
    --core->workers;
    core->jobEnded.notify_all();
}

// Caller holds the lock: moves every due job to the ready queue and makes
// sure that a free worker waits for each.
void DispatchDue(const std::shared_ptr<TimerCore> &core, Clock::time_point now) {
    auto end = core->schedule.upper_bound(now);
    for (auto it = core->schedule.begin(); it != end; ++it) {
        core->events[it->second].state = EventState::Ready;
        core->ready.push_back(it->second);
    }
    core->schedule.erase(core->schedule.begin(), end);
    while (static_cast<size_t>(core->workers - core->busy) < core->ready.size() && core->workers < kMaxWorkers)
        StartWorker(core);
    core->workReady.notify_all();
}

void Scheduler(std::shared_ptr<TimerCore> core) {
    std::unique_lock<std::mutex> lock(core->mutex);
    while (!core->shutdown) {
        if (core->schedule.empty()) {
            core->scheduleChanged.wait(lock);
            continue;
        }
        Clock::time_point due = core->schedule.begin()->first;
        if (due > Clock::now()) {
            core->scheduleChanged.wait_until(lock, due);
            continue;
        }
        DispatchDue(core, Clock::now());
    }
    core->scheduler = false;
    core->jobEnded.notify_all();
}

Clock::time_point DueTime(int64_t timeout, TimeoutType type) {
    // Past times run at once; far futures are cut to a year, which keeps
    // the clock arithmetic from overflowing.
    constexpr int64_t kYearSeconds = 365LL * 24 * 3600;
    Clock::time_point now = Clock::now();
    if (type == ABS_SEC) {
        timeout -= static_cast<int64_t>(std::time(nullptr));
        type = REL_SEC;
    }
    if (timeout < 0) timeout = 0;
    if (type == REL_SEC && timeout > kYearSeconds) timeout = kYearSeconds;
    if (type == REL_MSEC && timeout > kYearSeconds * 1000) timeout = kYearSeconds * 1000;
    switch (type) {
        case REL_MSEC: return now + std::chrono::milliseconds(timeout);
        case REL_SEC: return now + std::chrono::seconds(timeout);
        case ABS_SEC: break;
    }
    return now;
}

// Caller holds the lock.
int NextFreeId(TimerCore &core) {
    while (core.events.count(core.nextId)) core.nextId = core.nextId == INT_MAX ? 0 : core.nextId + 1;
    int id = core.nextId;
    core.nextId = core.nextId == INT_MAX ? 0 : core.nextId + 1;
    return id;
}

// Caller holds the lock: takes a pending or ready job out.
void Unlink(TimerCore &core, int id, const TimerEvent &event) {
    if (event.state == EventState::Pending) {
        auto range = core.schedule.equal_range(event.due);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == id) {
                core.schedule.erase(it);
                break;
            }
        }
    } else {
        for (auto it = core.ready.begin(); it != core.ready.end(); ++it) {
            if (*it == id) {
                core.ready.erase(it);
                break;
            }
        }
    }
}

}  // namespace

int TimerThreadInit(TimerThread **timer) {
    if (!timer) return EINVAL;
    auto *t = new (std::nothrow) TimerThread;
    if (!t) return EOUTOFMEM;
    t->core = std::make_shared<TimerCore>();
    std::lock_guard<std::mutex> lock(t->core->mutex);
    try {
        std::thread(Scheduler, t->core).detach();
    } catch (const std::exception &) {
        delete t;
        return EOUTOFMEM;
    }
    t->core->scheduler = true;
    for (int i = 0; i < kMinWorkers; ++i) StartWorker(t->core);
    *timer = t;
    return 0;
}

int TimerThreadSchedule(TimerThread *timer, int64_t timeout, TimeoutType type, ThreadPoolJob *job,
                        Duration duration, int *id) {
    if (!timer || !job || !job->func) return EINVAL;
    if (type != REL_MSEC && type != REL_SEC && type != ABS_SEC) return INVALID_POLICY;
    if (duration != SHORT_TERM && duration != PERSISTENT) return INVALID_POLICY;
    TimerCore &core = *timer->core;
    std::lock_guard<std::mutex> lock(core.mutex);
    if (core.shutdown) return EOUTOFMEM;
    int newId = NextFreeId(core);
    TimerEvent event;
    event.job = *job;
    event.job.jobId = newId;
    event.due = DueTime(timeout, type);
    bool earliest = core.schedule.empty() || event.due < core.schedule.begin()->first;
    core.schedule.emplace(event.due, newId);
    core.events.emplace(newId, event);
    if (earliest) core.scheduleChanged.notify_one();
    if (id) *id = newId;
    return 0;
}

int TimerThreadRemove(TimerThread *timer, int id, ThreadPoolJob *out) {
    if (!timer) return INVALID_JOB_ID;
    TimerCore &core = *timer->core;
    std::unique_lock<std::mutex> lock(core.mutex);
    auto it = core.events.find(id);
    if (it == core.events.end()) return INVALID_JOB_ID;
    if (it->second.state != EventState::Running) {
        Unlink(core, id, it->second);
        if (out) *out = it->second.job;
        core.events.erase(it);
        return 0;
    }
    // Started: let the run end first, unless the job removes itself.
    if (it->second.runner == std::this_thread::get_id()) return INVALID_JOB_ID;
    if (!core.jobEnded.wait_for(lock, kRunningJobWait, [&] { return core.events.count(id) == 0; }))
        DLNA_LOGE("timer: job %d still running after %lld s; removal returns without it", id,
                  static_cast<long long>(kRunningJobWait.count()));
    return INVALID_JOB_ID;
}

int TimerThreadShutdown(TimerThread **timer) {
    if (!timer || !*timer) return EINVAL;
    std::shared_ptr<TimerCore> core = (*timer)->core;
    std::vector<ThreadPoolJob> dropped;
    bool ended;
    {
        std::unique_lock<std::mutex> lock(core->mutex);
        core->shutdown = true;
        for (auto it = core->events.begin(); it != core->events.end();) {
            if (it->second.state == EventState::Running) {
                ++it;
                continue;
            }
            dropped.push_back(it->second.job);
            it = core->events.erase(it);
        }
        core->schedule.clear();
        core->ready.clear();
        core->scheduleChanged.notify_all();
        core->workReady.notify_all();
        ended = core->jobEnded.wait_for(lock, kShutdownWait, [&] {
            return core->workers == 0 && !core->scheduler;
        });
        if (!ended)
            DLNA_LOGE("timer: %d jobs still running after %lld s; left to end on their own", core->busy,
                      static_cast<long long>(kShutdownWait.count()));
    }
    for (auto &job : dropped)
        if (job.free_func) job.free_func(job.arg);
    // A job that is still running may yet read the handle (to re-arm, which
    // is refused): keep it then.
    if (ended) delete *timer;
    *timer = nullptr;
    return 0;
}

bool TimerThreadIsShuttingDown(TimerThread *timer) {
    if (!timer) return true;
    std::lock_guard<std::mutex> lock(timer->core->mutex);
    return timer->core->shutdown;
}

}  // namespace sdk
