// The per-server words of the cache (status, job status, action), read and
// written under the content lock, and the hand-over of a server's job.
#include <chrono>
#include <thread>

#include "controller/cache_engine.h"
#include "controller/dmc_handle.h"
#include "core/lifecycle.h"
#include "core/log.h"

namespace {

// How long a new job waits for the running one of its server to notice
// TO_STOP (it checks before each page; a page is one bounded call).
constexpr auto kHandOverWait = std::chrono::seconds(90);
constexpr auto kHandOverPoll = std::chrono::milliseconds(50);

// Runs f on the tracked server under the content lock. false when the
// controller is not running or no tracked server has the id.
template <typename F>
bool WithServer(uint32_t deviceId, F f) {
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    if (!DlnaDmcIsRunning()) {
        DLNA_LOGV("DMC is not init.\r\n");
        return false;
    }
    DlnaPeerDev *dev = DlnaClientGetDevByDevId(&g_stDlnaDmcHdl.stPeers, deviceId);
    if (!dev) return false;
    f(*dev);
    return true;
}

bool Get(uint32_t deviceId, uint32_t DlnaPeerDev::*word, uint32_t *out) {
    if (!out) return false;
    return WithServer(deviceId, [&](DlnaPeerDev &dev) { *out = dev.*word; });
}

bool Set(uint32_t deviceId, uint32_t DlnaPeerDev::*word, uint32_t value) {
    bool found = WithServer(deviceId, [&](DlnaPeerDev &dev) { dev.*word = value; });
    if (!found) DLNA_LOGV("device %u not tracked, value %u not set", deviceId, value);
    return found;
}

}  // namespace

bool DlnaDmcCacheGetCacheStatus(uint32_t id, uint32_t *out) { return Get(id, &DlnaPeerDev::enCacheStatus, out); }
bool DlnaDmcCacheSetCacheStatus(uint32_t id, uint32_t v) { return Set(id, &DlnaPeerDev::enCacheStatus, v); }
bool DlnaDmcCacheGetThreadStatus(uint32_t id, uint32_t *out) { return Get(id, &DlnaPeerDev::enThreadStatus, out); }
bool DlnaDmcCacheSetThreadStatus(uint32_t id, uint32_t v) { return Set(id, &DlnaPeerDev::enThreadStatus, v); }
bool DlnaDmcCacheGetCacheAction(uint32_t id, uint32_t *out) { return Get(id, &DlnaPeerDev::enCacheActionType, out); }
bool DlnaDmcCacheSetCacheAction(uint32_t id, uint32_t v) { return Set(id, &DlnaPeerDev::enCacheActionType, v); }

bool DlnaDmcCacheOfThisFamily(uint32_t deviceId) {
    bool ours = false;
    WithServer(deviceId, [&](DlnaPeerDev &dev) { ours = dev.iProductType != -1; });
    return ours;
}

bool DlnaDmcCacheMarkToCacheAgain(uint32_t deviceId) {
    return WithServer(deviceId, [](DlnaPeerDev &dev) {
        dev.enCacheActionType = DLNA_CACHE_ACTION_TYPE_UNDECIDED;
        dev.enCacheStatus = DLNA_CACHE_STATUS_NEED_CACHE;
    });
}

bool DlnaDmcCacheClaimJob(uint32_t deviceId) {
    const auto deadline = std::chrono::steady_clock::now() + kHandOverWait;
    bool logged = false;
    for (;;) {
        bool claimed = false;
        bool tracked = WithServer(deviceId, [&](DlnaPeerDev &dev) {
            // Test and set in one hold of the lock: one job per server.
            if (dev.enThreadStatus == DLNA_CACHE_THREAD_OFF) {
                dev.enThreadStatus = DLNA_CACHE_THREAD_ON;
                claimed = true;
            } else if (dev.enThreadStatus == DLNA_CACHE_THREAD_ON) {
                DLNA_LOGV("DLNA_CACHE_THREAD_ON\r\n");
                dev.enThreadStatus = DLNA_CACHE_THREAD_TO_STOP;
            }
        });
        if (claimed) return true;
        if (!tracked || gbToStopDmc.load() || !DlnaDmcCacheRunning()) return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            DLNA_LOGE("device %u: the running cache job did not end, this one gives up", deviceId);
            return false;
        }
        if (!logged) DLNA_LOGV("Wait DLNA_CACHE_THREAD_OFF\r\n");
        logged = true;
        std::this_thread::sleep_for(kHandOverPoll);
    }
}

void DlnaDmcCacheWaitThreadOff(uint32_t deviceId) {
    const auto deadline = std::chrono::steady_clock::now() + kHandOverWait;
    for (;;) {
        uint32_t status = DLNA_CACHE_THREAD_OFF;
        bool tracked = WithServer(deviceId, [&](DlnaPeerDev &dev) {
            if (dev.enThreadStatus == DLNA_CACHE_THREAD_ON) dev.enThreadStatus = DLNA_CACHE_THREAD_TO_STOP;
            status = dev.enThreadStatus;
        });
        if (!tracked || status == DLNA_CACHE_THREAD_OFF || std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(kHandOverPoll);
    }
}

bool DlnaDmcCacheJobMustEnd(uint32_t deviceId) {
    if (gbToStopDmc.load() || !DlnaDmcCacheRunning()) return true;
    uint32_t status = DLNA_CACHE_THREAD_TO_STOP;
    if (!DlnaDmcCacheGetThreadStatus(deviceId, &status)) return true;
    if (status == DLNA_CACHE_THREAD_TO_STOP) {
        DLNA_LOGI("status changed to DLNA_CACHE_THREAD_TO_STOP\r\n");
        return true;
    }
    return false;
}

extern "C" int32_t DlnaDmcCacheSetSystemUpdateId(uint32_t deviceId, uint32_t value) {
    return Set(deviceId, &DlnaPeerDev::ulSystemUpdateId, value) ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
}
