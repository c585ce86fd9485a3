// The cache's thread pool and the jobs queued on it: caching a server,
// re-caching one of another maker, applying a server's change events (one
// job at a time per server, in their order), and purging a server that
// went away. The cache start and stop; the stop drains the
// running jobs (bounded) before the database closes.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "controller/cache_engine.h"
#include "controller/dmc_handle.h"
#include "core/config.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "core/role_hooks.h"
#include "platform/upnpext/upnpext.h"

namespace {

// How long the cache stop waits for running jobs to end. A job still in a
// network call after that finds the database gone (its operations fail).
constexpr auto kDrainWait = std::chrono::seconds(10);
// How long a purge waits for the caching jobs of its server to end first.
constexpr auto kPurgeWait = std::chrono::seconds(30);
constexpr size_t kDirectoryMax = 255;
constexpr uint32_t kMaxCacheSpace = 512;

std::mutex gPoolMutex;
sdk::ThreadPool *g_pstCacheThreadPool = nullptr;

std::atomic<bool> gCacheRunning{false};

enum class JobKind { Cache, Recache, Change, Purge };

struct CacheJob {
    JobKind kind;
    uint32_t deviceId;
};

// Event texts a server may have waiting for its change job.
constexpr size_t kMaxWaitingChanges = 100;

// Jobs per server, and in all (leaf lock).
struct DeviceJobs {
    uint32_t running = 0;        // jobs of the server running now (not purges)
    uint32_t caching = 0;        // caching and re-cache jobs queued or running
    bool recacheQueued = false;  // a re-cache waits that has not dropped the copy yet
    bool recacheWanted = false;  // a re-cache is due when the caching jobs ended
    // Events not yet applied, in the order they came; one change job at a
    // time applies them (draining), so they are applied in that order.
    std::deque<std::string> changes;
    bool draining = false;
};
std::mutex gCacheJobMutex;
std::condition_variable gCacheJobEnded;
std::unordered_map<uint32_t, DeviceJobs> gDeviceJobs;
uint32_t gRunningJobs = 0;
std::atomic<DlnaDmcCacheJobBody> gJobBody{nullptr};

bool Idle(const DeviceJobs &jobs) {
    return jobs.running == 0 && jobs.caching == 0 && !jobs.recacheQueued && !jobs.recacheWanted && !jobs.draining &&
           jobs.changes.empty();
}

void ForgetIfIdle(uint32_t deviceId) {
    auto it = gDeviceJobs.find(deviceId);
    if (it != gDeviceJobs.end() && Idle(it->second)) gDeviceJobs.erase(it);
}

// Under gCacheJobMutex: what a job holds from its queueing to its end.
void Hold(DeviceJobs &jobs, JobKind kind) {
    if (kind == JobKind::Cache || kind == JobKind::Recache) ++jobs.caching;
    if (kind == JobKind::Recache) jobs.recacheQueued = true;
    if (kind == JobKind::Change) jobs.draining = true;
}

// Under gCacheJobMutex: a queued job that will not run (the pool refused or
// dropped it) gives back what it held.
void Drop(uint32_t deviceId, JobKind kind) {
    auto it = gDeviceJobs.find(deviceId);
    if (it == gDeviceJobs.end()) return;
    DeviceJobs &jobs = it->second;
    if ((kind == JobKind::Cache || kind == JobKind::Recache) && jobs.caching > 0) --jobs.caching;
    if (kind == JobKind::Recache) jobs.recacheQueued = false;
    if (kind == JobKind::Change) {
        jobs.draining = false;
        jobs.changes.clear();
    }
    ForgetIfIdle(deviceId);
}

// Counts a job while it runs.
class JobScope {
public:
    JobScope(uint32_t deviceId, bool perDevice) : id_(deviceId), perDevice_(perDevice) {
        std::lock_guard<std::mutex> lock(gCacheJobMutex);
        ++gRunningJobs;
        if (perDevice_) ++gDeviceJobs[id_].running;
    }
    ~JobScope() {
        std::lock_guard<std::mutex> lock(gCacheJobMutex);
        --gRunningJobs;
        if (perDevice_) {
            auto it = gDeviceJobs.find(id_);
            if (it != gDeviceJobs.end() && it->second.running > 0) --it->second.running;
            ForgetIfIdle(id_);
        }
        gCacheJobEnded.notify_all();
    }
    JobScope(const JobScope &) = delete;
    JobScope &operator=(const JobScope &) = delete;

private:
    uint32_t id_;
    bool perDevice_;
};

void FreeJob(void *arg) {
    std::unique_ptr<CacheJob> job(static_cast<CacheJob *>(arg));
    std::lock_guard<std::mutex> lock(gCacheJobMutex);
    Drop(job->deviceId, job->kind);
}

// Hands a job that holds its share (Hold) to the pool. 0, or the pool's
// error (the share given back).
int32_t Submit(JobKind kind, uint32_t deviceId, sdk::ThreadPriority priority);

// Queues a job of the kind, holding its share first.
int32_t Queue(JobKind kind, uint32_t deviceId, sdk::ThreadPriority priority) {
    {
        std::lock_guard<std::mutex> lock(gCacheJobMutex);
        Hold(gDeviceJobs[deviceId], kind);
    }
    return Submit(kind, deviceId, priority);
}

void RunCachingBody(uint32_t deviceId) {
    DlnaDmcCacheJobBody body = gJobBody.load();
    (body ? body : DlnaDmcCacheThread)(deviceId);
}

// A caching job ended: a re-cache wanted meanwhile follows once none runs.
void EndCaching(uint32_t deviceId) {
    bool due = false;
    {
        std::lock_guard<std::mutex> lock(gCacheJobMutex);
        DeviceJobs &jobs = gDeviceJobs[deviceId];
        if (jobs.caching > 0) --jobs.caching;
        if (jobs.caching == 0 && jobs.recacheWanted) {
            jobs.recacheWanted = false;
            due = DlnaDmcCacheRunning();
            if (due) Hold(jobs, JobKind::Recache);
        }
    }
    if (due) Submit(JobKind::Recache, deviceId, sdk::DEFAULT_PRIORITY);
}

void Recache(uint32_t deviceId) {
    if (!DlnaDmcCacheClaimJob(deviceId)) {
        std::lock_guard<std::mutex> lock(gCacheJobMutex);
        gDeviceJobs[deviceId].recacheQueued = false;
        return;
    }
    uint32_t status = DLNA_CACHE_STATUS_NONE;
    {
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        if (DlnaPeerDev *dev = DlnaClientGetDevByDevId(&g_stDlnaDmcHdl.stPeers, deviceId)) {
            if (dev->enCacheStatus == DLNA_CACHE_STATUS_NEED_CACHE) dev->enCacheStatus = DLNA_CACHE_STATUS_LIVE;
            if (dev->enCacheStatus == DLNA_CACHE_STATUS_COMPLETE) dev->enCacheStatus = DLNA_CACHE_STATUS_ONLINE;
            status = dev->enCacheStatus;
        }
    }
    DlnaDmcCacheDelAllByDevice(deviceId);
    {
        // The copy is gone: the walk that follows sees every change so far;
        // a change from now on wants another re-cache.
        std::lock_guard<std::mutex> lock(gCacheJobMutex);
        gDeviceJobs[deviceId].recacheQueued = false;
    }
    // Still counted as caching: resuming halted servers leaves this one to
    // the walk below.
    DlnaDmcCacheSetThreadStatus(deviceId, DLNA_CACHE_THREAD_OFF);
    if (status != DLNA_CACHE_STATUS_NONE) RunCachingBody(deviceId);
}

// Applies the server's waiting events one after the other, in order.
void ApplyChanges(uint32_t deviceId) {
    for (;;) {
        std::string text;
        {
            std::lock_guard<std::mutex> lock(gCacheJobMutex);
            DeviceJobs &jobs = gDeviceJobs[deviceId];
            if (jobs.changes.empty() || !DlnaDmcCacheRunning()) {
                jobs.changes.clear();
                jobs.draining = false;
                return;
            }
            text = std::move(jobs.changes.front());
            jobs.changes.pop_front();
        }
        DlnaDmcCacheProcessEvent(deviceId, text.c_str());
    }
}

void Purge(uint32_t deviceId) {
    {
        // Let a job of the server that is still in its last page end first,
        // so that nothing of it is added after the purge.
        std::unique_lock<std::mutex> lock(gCacheJobMutex);
        gCacheJobEnded.wait_for(lock, kPurgeWait, [&] {
            auto it = gDeviceJobs.find(deviceId);
            return it == gDeviceJobs.end() || it->second.running == 0;
        });
        auto it = gDeviceJobs.find(deviceId);
        if (it != gDeviceJobs.end()) {
            // Nothing is due for a server that went away; queued jobs still
            // give back their shares when they find it gone.
            it->second.recacheWanted = false;
            it->second.changes.clear();
            ForgetIfIdle(deviceId);
        }
    }
    DlnaDmcCacheSetCacheStatus(deviceId, DLNA_CACHE_STATUS_GONE);
    DlnaDmcCacheDelAllByDevice(deviceId);
    DlnaDmcCacheOtherDev(deviceId);
}

void *RunJob(void *arg) {
    std::unique_ptr<CacheJob> job(static_cast<CacheJob *>(arg));
    JobScope scope(job->deviceId, job->kind != JobKind::Purge);
    switch (job->kind) {
    case JobKind::Cache: RunCachingBody(job->deviceId); break;
    case JobKind::Recache: Recache(job->deviceId); break;
    case JobKind::Change: ApplyChanges(job->deviceId); break;
    case JobKind::Purge: Purge(job->deviceId); break;
    }
    if (job->kind == JobKind::Cache || job->kind == JobKind::Recache) EndCaching(job->deviceId);
    return nullptr;
}

int32_t Submit(JobKind kind, uint32_t deviceId, sdk::ThreadPriority priority) {
    CacheJob *job = new (std::nothrow) CacheJob{kind, deviceId};
    int ret = DLNA_RET_OUT_OF_MEMORY;
    if (job) {
        sdk::ThreadPoolJob record;
        sdk::TPJobInit(&record, RunJob, job);
        sdk::TPJobSetFreeFunction(&record, FreeJob);
        sdk::TPJobSetPriority(&record, priority);
        std::lock_guard<std::mutex> lock(gPoolMutex);
        ret = g_pstCacheThreadPool ? sdk::ThreadPoolAdd(g_pstCacheThreadPool, &record, nullptr) : 1;
    }
    if (ret != 0) {
        DLNA_LOGE("OUT %s call  ThreadPoolAdd\r\n", __func__);
        delete job;
        std::lock_guard<std::mutex> lock(gCacheJobMutex);
        Drop(deviceId, kind);
    }
    return ret;
}

}  // namespace

bool DlnaDmcCacheRunning() { return gCacheRunning.load(); }

int32_t DlnaDmcCacheInitThreadPool() {
    std::lock_guard<std::mutex> lock(gPoolMutex);
    if (g_pstCacheThreadPool) return 0;
    sdk::ThreadPoolAttr attr;
    attr.maxThreads = 12;
    attr.minThreads = 2;
    attr.jobsPerThread = 10;
    attr.maxIdleTime = 5000;
    attr.maxJobsTotal = 100;
    int ret = sdk::ThreadPoolInit(&g_pstCacheThreadPool, &attr);
    if (ret != 0) {
        DLNA_LOGE("OUT %s call ThreadPoolInit  fail\r\n", __func__);
        g_pstCacheThreadPool = nullptr;
    }
    return ret;
}

void DlnaDmcCacheDestroyThreadPool() {
    sdk::ThreadPool *pool = nullptr;
    {
        std::lock_guard<std::mutex> lock(gPoolMutex);
        pool = g_pstCacheThreadPool;
        g_pstCacheThreadPool = nullptr;
    }
    if (pool) sdk::ThreadPoolShutdown(&pool);
}

int32_t DlnaDmcCacheInit(const DlnaCacheConfig *config) {
    if (!config) {
        DLNA_LOGE("invalid param \r\n");
        return DLNA_RET_INVALID_PARAM;
    }
    if (!config->pcCacheDbPath) {
        DLNA_LOGE("invalid param path buf \r\n");
        return DLNA_RET_INVALID_PARAM;
    }
    std::string directory(config->pcCacheDbPath, strnlen(config->pcCacheDbPath, config->ulPathLen));
    if (directory.empty() || directory.back() != '/') directory += '/';
    // Refused rather than cut: a cut path would put the database elsewhere.
    if (directory.size() > kDirectoryMax) {
        DLNA_LOGE("cache directory too long (%zu)", directory.size());
        gbUseCache = 0;
        return DLNA_RET_INVALID_PARAM;
    }
    DlnaString text{reinterpret_cast<unsigned char *>(directory.data()), static_cast<uint32_t>(directory.size())};
    int32_t ret = DlnaDmcCacheCreateDB(&text);
    if (ret != 0) {
        DLNA_LOGE("%s fail.\r\n", "DlnaDmcCacheCreateDB");
        gbUseCache = 0;
        return ret;
    }
    ret = DlnaDmcCacheInitThreadPool();
    if (ret != 0) {
        DLNA_LOGE("OUT %s DlnaDmcCacheInitThreadPool fail\r\n", __func__);
        DlnaDmcCacheDestroyDB();
        gbUseCache = 0;
        return ret;
    }
    g_ulMaxCacheCount = std::min(config->ulCacheSpace, kMaxCacheSpace) * 1000u;
    g_ulCurCacheCount = 0;
    gCacheRunning = true;
    DLNA_LOGI("%s success.\r\n", __func__);
    return 0;
}

void DlnaDmcCacheDeInit() {
    // Jobs see the flag before their next page and end; the database closes
    // once they did (or the wait ran out: their operations then fail).
    gCacheRunning = false;
    g_ulMaxCacheCount = 0;
    {
        std::unique_lock<std::mutex> lock(gCacheJobMutex);
        if (!gCacheJobEnded.wait_for(lock, kDrainWait, [] { return gRunningJobs == 0; }))
            DLNA_LOGE("%u cache jobs still running at the cache stop", gRunningJobs);
    }
    if (DlnaDmcCacheDestroyDB() != 0) DLNA_LOGE("%s fail.\r\n", "DlnaDmcCacheDestroyDB");
    {
        std::lock_guard<std::recursive_mutex> lock(gMediaChangeCbkMutex);
        g_MediaChangeCallback = nullptr;
        g_stDlnaDmcHdl.stIndHdl.pFnDlnaDmcCacheInd = nullptr;
    }
}

uint32_t DlnaDmcCacheRunningJobs() {
    std::lock_guard<std::mutex> lock(gCacheJobMutex);
    return gRunningJobs;
}

DlnaDmcCacheJobState DlnaDmcCacheGetJobState(uint32_t deviceId) {
    std::lock_guard<std::mutex> lock(gCacheJobMutex);
    DlnaDmcCacheJobState state;
    auto it = gDeviceJobs.find(deviceId);
    if (it == gDeviceJobs.end()) return state;
    const DeviceJobs &jobs = it->second;
    state.running = jobs.running;
    state.caching = jobs.caching;
    state.waitingChanges = static_cast<uint32_t>(jobs.changes.size());
    state.draining = jobs.draining;
    state.recacheQueued = jobs.recacheQueued;
    state.recacheWanted = jobs.recacheWanted;
    return state;
}

int32_t DlnaDmcStartCacheTask(uint32_t deviceId) { return Queue(JobKind::Cache, deviceId, sdk::DEFAULT_PRIORITY); }

int32_t DlnaDmcCacheQueueRecache(uint32_t deviceId) {
    {
        std::lock_guard<std::mutex> lock(gCacheJobMutex);
        DeviceJobs &jobs = gDeviceJobs[deviceId];
        if (jobs.recacheQueued) return 0;  // it has not dropped the copy yet: it covers this change
        if (jobs.caching > 0) {
            // A walk is queued or runs that may have passed this change.
            jobs.recacheWanted = true;
            return 0;
        }
        Hold(jobs, JobKind::Recache);
    }
    return Submit(JobKind::Recache, deviceId, sdk::DEFAULT_PRIORITY);
}

int32_t DlnaDmcCacheQueueChange(uint32_t deviceId, const char *text) {
    if (!text) return DLNA_RET_INVALID_PARAM;
    {
        std::lock_guard<std::mutex> lock(gCacheJobMutex);
        DeviceJobs &jobs = gDeviceJobs[deviceId];
        if (jobs.changes.size() >= kMaxWaitingChanges) {
            DLNA_LOGE("device %u: %zu events wait already, this one is dropped", deviceId, jobs.changes.size());
            return DLNA_RET_FAILURE;
        }
        try {
            jobs.changes.emplace_back(text);
        } catch (const std::bad_alloc &) {
            DLNA_LOGE("malloc memory fail");
            return DLNA_RET_OUT_OF_MEMORY;
        }
        if (jobs.draining) return 0;  // the running change job takes it after the others
        Hold(jobs, JobKind::Change);
    }
    return Submit(JobKind::Change, deviceId, sdk::HIGH_PRIORITY);
}

DlnaDmcCacheJobBody DlnaDmcCacheSetJobBody(DlnaDmcCacheJobBody body) { return gJobBody.exchange(body); }

int32_t DlnaDmcCacheOtherDev(uint32_t) {
    std::vector<uint32_t> halted;
    {
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        if (!DlnaDmcIsRunning() || g_ulCurCacheCount >= g_ulMaxCacheCount) return DLNA_RET_FAILURE;
        for (const auto &dev : g_stDlnaDmcHdl.stPeers.devices)
            if (dev->enCacheStatus == DLNA_CACHE_STATUS_ONLINE && dev->enThreadStatus == DLNA_CACHE_THREAD_OFF)
                halted.push_back(dev->ulDeviceId);
    }
    for (uint32_t id : halted) {
        {
            // A server with a caching job queued or running (a re-cache
            // between its drop and its walk among them) is not halted.
            std::lock_guard<std::mutex> lock(gCacheJobMutex);
            DeviceJobs &jobs = gDeviceJobs[id];
            if (jobs.caching > 0) continue;
            Hold(jobs, JobKind::Cache);
        }
        Submit(JobKind::Cache, id, sdk::DEFAULT_PRIORITY);
    }
    return 0;
}

// Called by the peer list under the content lock: the purge takes gDBMutex
// for writing, so it runs as a job, never on this thread.
void DlnaDmcCacheDeviceDownProcess(uint32_t deviceId) {
    if (!DlnaDmcCacheRunning()) return;
    if (Queue(JobKind::Purge, deviceId, sdk::HIGH_PRIORITY) == 0) return;
    // The pool is full: a thread of its own, counted like a job.
    auto *job = new (std::nothrow) CacheJob{JobKind::Purge, deviceId};
    if (!job) return;
    try {
        std::thread(RunJob, job).detach();
    } catch (const std::system_error &) {
        DLNA_LOGE("device %u: no thread for the purge", deviceId);
        delete job;
    }
}
