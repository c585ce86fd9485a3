// The cache's thread pool and the jobs queued on it: caching a server,
// re-caching one of another maker, applying a change event, and purging a
// server that went away. The cache start and stop; the stop drains the
// running jobs (bounded) before the database closes.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "controller/cache_engine.h"
#include "controller/dmc_handle.h"
#include "core/config.h"
#include "core/lifecycle.h"
#include "core/log.h"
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
    std::string text;  // the event text of a change job
};

// Jobs per server, and in all (leaf lock).
struct DeviceJobs {
    uint32_t running = 0;        // caching and change jobs running now
    bool recacheQueued = false;  // a re-cache job waits in the pool
    bool recacheWanted = false;  // a re-cache is due when the running job ends
};
std::mutex gCacheJobMutex;
std::condition_variable gCacheJobEnded;
std::unordered_map<uint32_t, DeviceJobs> gDeviceJobs;
uint32_t gRunningJobs = 0;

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
            DeviceJobs &jobs = gDeviceJobs[id_];
            --jobs.running;
            if (jobs.running == 0 && !jobs.recacheQueued && !jobs.recacheWanted) gDeviceJobs.erase(id_);
        }
        gCacheJobEnded.notify_all();
    }
    JobScope(const JobScope &) = delete;
    JobScope &operator=(const JobScope &) = delete;

private:
    uint32_t id_;
    bool perDevice_;
};

void FreeJob(void *arg) { delete static_cast<CacheJob *>(arg); }

int32_t Queue(JobKind kind, uint32_t deviceId, const char *text, sdk::ThreadPriority priority);

// A re-cache due after the job that just ended.
void TakeWantedRecache(uint32_t deviceId) {
    bool due = false;
    {
        std::lock_guard<std::mutex> lock(gCacheJobMutex);
        auto it = gDeviceJobs.find(deviceId);
        if (it != gDeviceJobs.end() && it->second.recacheWanted && it->second.running <= 1) {
            it->second.recacheWanted = false;
            it->second.recacheQueued = true;
            due = true;
        }
    }
    if (due && Queue(JobKind::Recache, deviceId, nullptr, sdk::DEFAULT_PRIORITY) != 0) {
        std::lock_guard<std::mutex> lock(gCacheJobMutex);
        gDeviceJobs[deviceId].recacheQueued = false;
    }
}

void Recache(uint32_t deviceId) {
    {
        std::lock_guard<std::mutex> lock(gCacheJobMutex);
        gDeviceJobs[deviceId].recacheQueued = false;
    }
    if (!DlnaDmcCacheClaimJob(deviceId)) return;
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
    DlnaDmcCacheSetThreadStatus(deviceId, DLNA_CACHE_THREAD_OFF);
    if (status != DLNA_CACHE_STATUS_NONE) DlnaDmcCacheThread(deviceId);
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
        gDeviceJobs.erase(deviceId);
    }
    DlnaDmcCacheSetCacheStatus(deviceId, DLNA_CACHE_STATUS_GONE);
    DlnaDmcCacheDelAllByDevice(deviceId);
    DlnaDmcCacheOtherDev(deviceId);
}

void *RunJob(void *arg) {
    std::unique_ptr<CacheJob> job(static_cast<CacheJob *>(arg));
    JobScope scope(job->deviceId, job->kind != JobKind::Purge);
    switch (job->kind) {
    case JobKind::Cache: DlnaDmcCacheThread(job->deviceId); break;
    case JobKind::Recache: Recache(job->deviceId); break;
    case JobKind::Change: DlnaDmcCacheProcessEvent(job->deviceId, job->text.c_str()); break;
    case JobKind::Purge: Purge(job->deviceId); break;
    }
    if (job->kind != JobKind::Purge) TakeWantedRecache(job->deviceId);
    return nullptr;
}

int32_t Queue(JobKind kind, uint32_t deviceId, const char *text, sdk::ThreadPriority priority) {
    CacheJob *job = new (std::nothrow) CacheJob{kind, deviceId, {}};
    if (!job) return DLNA_RET_OUT_OF_MEMORY;
    if (text) job->text = text;
    sdk::ThreadPoolJob record;
    sdk::TPJobInit(&record, RunJob, job);
    sdk::TPJobSetFreeFunction(&record, FreeJob);
    sdk::TPJobSetPriority(&record, priority);
    int ret = -1;
    {
        std::lock_guard<std::mutex> lock(gPoolMutex);
        ret = g_pstCacheThreadPool ? sdk::ThreadPoolAdd(g_pstCacheThreadPool, &record, nullptr) : 1;
    }
    if (ret != 0) {
        DLNA_LOGE("OUT %s call  ThreadPoolAdd\r\n", __func__);
        delete job;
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

int32_t DlnaDmcStartCacheTask(uint32_t deviceId) {
    return Queue(JobKind::Cache, deviceId, nullptr, sdk::DEFAULT_PRIORITY);
}

int32_t DlnaDmcCacheQueueRecache(uint32_t deviceId) {
    {
        std::lock_guard<std::mutex> lock(gCacheJobMutex);
        DeviceJobs &jobs = gDeviceJobs[deviceId];
        if (jobs.recacheQueued) return 0;  // the queued one will see this change too
        // The caller (a change job) counts as running; any other job of the
        // server is a caching job: the re-cache follows its end.
        if (jobs.running > 1) {
            jobs.recacheWanted = true;
            return 0;
        }
        jobs.recacheQueued = true;
    }
    int32_t ret = Queue(JobKind::Recache, deviceId, nullptr, sdk::DEFAULT_PRIORITY);
    if (ret != 0) {
        std::lock_guard<std::mutex> lock(gCacheJobMutex);
        gDeviceJobs[deviceId].recacheQueued = false;
    }
    return ret;
}

int32_t DlnaDmcCacheQueueChange(uint32_t deviceId, const char *text) {
    return Queue(JobKind::Change, deviceId, text, sdk::HIGH_PRIORITY);
}

int32_t DlnaDmcCacheOtherDev(uint32_t) {
    std::vector<uint32_t> halted;
    {
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        if (!DlnaDmcIsRunning() || g_ulCurCacheCount >= g_ulMaxCacheCount) return DLNA_RET_FAILURE;
        for (const auto &dev : g_stDlnaDmcHdl.stPeers.devices)
            if (dev->enCacheStatus == DLNA_CACHE_STATUS_ONLINE && dev->enThreadStatus == DLNA_CACHE_THREAD_OFF)
                halted.push_back(dev->ulDeviceId);
    }
    for (uint32_t id : halted) DlnaDmcStartCacheTask(id);
    return 0;
}

// Called by the peer list under the content lock: the purge takes gDBMutex
// for writing, so it runs as a job, never on this thread.
void DlnaDmcCacheDeviceDownProcess(uint32_t deviceId) {
    if (!DlnaDmcCacheRunning()) return;
    if (Queue(JobKind::Purge, deviceId, nullptr, sdk::HIGH_PRIORITY) == 0) return;
    // The pool is full: a thread of its own, counted like a job.
    auto *job = new (std::nothrow) CacheJob{JobKind::Purge, deviceId, {}};
    if (!job) return;
    try {
        std::thread(RunJob, job).detach();
    } catch (const std::system_error &) {
        DLNA_LOGE("device %u: no thread for the purge", deviceId);
        delete job;
    }
}
