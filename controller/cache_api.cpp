// The cache API of the application: children of a container and the six
// searches (from the cache or live, as the server's cache status decides),
// the status queries, the explicit start of caching and the media-change
// listener.
#include <vector>

#include "controller/cache_engine.h"
#include "controller/dmc_handle.h"
#include "controller/dmc_typed_call.h"
#include "core/log.h"
#include "dlna_dmc.h"

namespace {

// Answers the application's cache calls by choosing between cached and live data for each device.
// The children and search calls share one path: check the arguments, fetch the device's strategy,
// run its function, then read the cache status. An empty answer from a device whose status is
// NEED_CACHE or ONLINE is asked for again live, and NEED_CACHE also starts a cache task once the
// answer is in hand. The remaining calls read status or action, start caching by hand and set the
// change listener.
bool StatusNeedsLive(uint32_t status) {
    return status == DLNA_CACHE_STATUS_NEED_CACHE || status == DLNA_CACHE_STATUS_ONLINE;
}

// A null result counts as empty too, so a strategy function that succeeds without producing a
// result still leads to the live attempt.
bool Empty(const DlnaDmcCacheMediaInfoResult *result) { return !result || result->ulCount == 0; }

}  // namespace

extern "C" int32_t DlnaApiDmcCacheGetChildren(uint32_t deviceId, DlnaString *parentId, uint32_t reserved,
                                              DlnaString *sortKeys, int32_t startIndex, uint32_t requestedCount,
                                              DlnaDmcCacheMediaInfoResult **result) {
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    // Both texts need a buffer, the sort keys included; a null buffer is refused before any
    // request is built.
    if (reserved != 0 || deviceId == 0 || !parentId || !parentId->pucBuf || !sortKeys || !sortKeys->pucBuf ||
        !result) {
        DLNA_LOGE("Invalid parameter are being passed. IN params: pstObjectID = %p, \r\n", static_cast<void *>(parentId));
        return DLNA_RET_INVALID_PARAM;
    }
    DlnaDmcCacheBrowseParam request{};
    // Once this succeeds, request must go through DlnaDmcFreeBrowseParam on every way out, so a
    // new early return below needs that call as well.
    int32_t ret = DlnaDmcCacheBrowsParam(parentId, 0, sortKeys, startIndex, requestedCount, &request);
    if (ret != 0) {
        DLNA_LOGE("%s DlnaDmcCacheBrowsParam fail \r\n", __func__);
        return ret;
    }
    DlnaDmcCacheStrategy strategy;
    if (DlnaDmcCacheGetCacheStrategy(deviceId, &strategy) != 0) {
        DLNA_LOGE("%s DlnaDmcCacheGetCacheStrategy fail \r\n", __func__);
        DlnaDmcFreeBrowseParam(&request);
        return DLNA_RET_INVALID_PARAM;
    }
    *result = nullptr;
    ret = strategy.pfnGetMediaInfo(deviceId, &request, result);
    if (ret != 0) {
        DLNA_LOGE("%s pfnGetMediaInfo  fail \r\n", __func__);
        DlnaDmcFreeBrowseParam(&request);
        return ret;
    }
    // Preset so that a query which leaves status unwritten causes neither a live browse nor a
    // cache task.
    uint32_t status = DLNA_CACHE_STATUS_NONE;
    DlnaDmcCacheGetCacheStatus(deviceId, &status);
    // The last test keeps the server from being asked twice: if the strategy was already the live
    // browse, its empty answer is final.
    if (Empty(*result) && StatusNeedsLive(status) && strategy.pfnGetMediaInfo != DlnaDmcCacheGetMediaFromBrowse) {
        DLNA_LOGI("browse media\r\n");
        DlnaDmcCacheFreeMediaInfoResult(result);
        ret = DlnaDmcCacheGetMediaFromBrowse(deviceId, &request, result);
        if (ret != 0) {
            DLNA_LOGE("DlnaDmcCacheGetMediaFromBrowse fail\r\n");
            DlnaDmcFreeBrowseParam(&request);
            return ret;
        }
    }
    DlnaDmcFreeBrowseParam(&request);
    // Uses the status read before the live browse and ignores the outcome of the start, since the
    // caller's answer is already complete.
    if (status == DLNA_CACHE_STATUS_NEED_CACHE) DlnaDmcStartCacheTask(deviceId);
    DLNA_LOGV("%s success.\r\n", __func__);
    return 0;
}

extern "C" int32_t DlnaApiDmcCacheSearch(uint32_t deviceId, uint32_t searchKind, void *data, int32_t startIndex,
                                         int32_t count, DlnaDmcCacheMediaInfoResult **result) {
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    if (searchKind == 0xFFFFFFFFu || !data || !result) {
        DLNA_LOGE("invalid param \r\n");
        return DLNA_RET_INVALID_PARAM;
    }
    DlnaDmcCacheStrategy strategy;
    if (DlnaDmcCacheGetCacheStrategy(deviceId, &strategy) != 0) {
        DLNA_LOGE("%s DlnaDmcCacheGetCacheStrategy fail \r\n", __func__);
        return DLNA_RET_INVALID_PARAM;
    }
    // Out-of-range paging is corrected, not refused: a startIndex of -5 becomes 0, and a count of
    // 0 or 250 becomes 100. The request only borrows data, so the exits below have nothing to
    // free.
    DlnaDmcCacheSearchParam request{searchKind, data, startIndex < 0 ? 0u : static_cast<uint32_t>(startIndex),
                                    count < 1 || count > 100 ? 100u : static_cast<uint32_t>(count)};
    *result = nullptr;
    int32_t ret = strategy.pfnSearchMediaInfo(deviceId, &request, result);
    if (ret != 0) {
        DLNA_LOGE("serach media fail\r\n");
        return ret;
    }
    uint32_t status = DLNA_CACHE_STATUS_NONE;
    DlnaDmcCacheGetCacheStatus(deviceId, &status);
    // Same rule as for children: go live only if the strategy has not just done so.
    if (Empty(*result) && StatusNeedsLive(status) && strategy.pfnSearchMediaInfo != DlnaDmcCacheSearchMediaFromSearch) {
        DlnaDmcCacheFreeMediaInfoResult(result);
        DLNA_LOGI("search media\r\n");
        ret = DlnaDmcCacheSearchMediaFromSearch(deviceId, &request, result);
        if (ret != 0) {
            DLNA_LOGE("DlnaDmcCacheSearchMediaFromSearch fail\r\n");
            return ret;
        }
    }
    if (status == DLNA_CACHE_STATUS_NEED_CACHE) DlnaDmcStartCacheTask(deviceId);
    return 0;
}

// Bad arguments give DLNA_RET_FAILURE here, not the DLNA_RET_INVALID_PARAM of the children and
// search calls.
extern "C" int32_t DlnaApiDmcGetCacheStatus(uint32_t deviceId, uint32_t *status) {
    if (deviceId == 0 || !status) {
        DLNA_LOGE("param invalid!\r\n");
        return DLNA_RET_FAILURE;
    }
    DlnaDmcCacheGetCacheStatus(deviceId, status);
    return 0;
}

extern "C" int32_t DlnaApiDmcGetCacheAction(uint32_t deviceId, uint32_t *action) {
    if (deviceId == 0 || !action) {
        DLNA_LOGE("param invalid!\r\n");
        return DLNA_RET_FAILURE;
    }
    DlnaDmcCacheGetCacheAction(deviceId, action);
    return 0;
}

// A nonzero id starts that device whatever its status; 0 stands for all devices whose status is
// NEED_CACHE.
extern "C" int32_t DlnaApiDmcStartCacheTask(uint32_t deviceId) {
    if (deviceId != 0) {
        int32_t ret = DlnaDmcStartCacheTask(deviceId);
        if (ret != 0) DLNA_LOGE("DlnaDmcStartCacheTask fail\r\n");
        return ret;
    }
    // Ids are collected under the lock and the tasks started after it is released, so the mutex is
    // not held by this call while they start. Ids, unlike device pointers, can be kept even if the
    // list changes in between.
    std::vector<uint32_t> due;
    {
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        if (!DlnaDmcIsRunning()) {
            DLNA_LOGE("DMC is not init.\r\n");
            return DLNA_RET_FAILURE;
        }
        for (const auto &dev : g_stDlnaDmcHdl.stPeers.devices)
            if (dev->enCacheStatus == DLNA_CACHE_STATUS_NEED_CACHE) due.push_back(dev->ulDeviceId);
    }
    int32_t ret = 0;
    // A device that fails is logged and the loop goes on to the next. With no device due the
    // answer is 0.
    for (uint32_t id : due) {
        ret = DlnaDmcStartCacheTask(id);
        if (ret != 0) DLNA_LOGE("DlnaDmcStartCacheTask fail, device %u\r\n", id);
    }
    return ret;
}

// Holds a single listener, so a new one replaces the last. The lock keeps the swap apart from
// other code that takes gMediaChangeCbkMutex.
extern "C" int32_t DlnaApiDmcCacheSetMediaChangeListener(DlnaDmcMediaChangeListener listener) {
    std::lock_guard<std::recursive_mutex> lock(gMediaChangeCbkMutex);
    g_MediaChangeCallback = listener;
    return 0;
}
