// Change events: the controller's SystemUpdateID handling hands the
// evented property set here; a job on the cache's pool brings the server's
// copy up to date. A server of this family tells what changed (LastDel,
// and objectUpdateID ranges it can be searched by); one of another maker
// is dropped and cached again, one re-cache per burst of events.
#include <atomic>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "controller/cache_engine.h"
#include "controller/dmc_handle.h"
#include "controller/dmc_page.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "dlna_dmc.h"

namespace {

int32_t ProcessLastDel(uint32_t deviceId, const DlnaDmcCacheLastChange &change) {
    if (change.ulLastDelCount == 0) return 0;
    int32_t ret = DlnaDmcCacheDelItemsByDevice(deviceId, change.ppcLastDelIds, change.ulLastDelCount);
    if (ret != 0) {
        DLNA_LOGE("DlnaDmcCacheDelItemsByDevice fail\r\n");
        return ret;
    }
    DlnaDmcCacheNotifyMediaChange(deviceId, 0);
    return 0;
}

// Pages of one SearchCriteria from "0", stored as they come. Paging ends
// at TotalMatches, on an empty page, or after pages that list no object
// this update had not listed yet (a server ignoring StartingIndex, or
// lying counts). The add skips objects cached already, so one that
// changed on the server keeps its cached row until the server is cached
// again; deleted containers are not in LastDel and stay cached, empty.
void CacheByCriteria(uint32_t deviceId, const std::string &criteria) {
    std::unordered_set<std::string> listed;
    uint32_t index = 0, idlePages = 0;
    for (;;) {
        uint32_t thread = DLNA_CACHE_THREAD_TO_STOP;
        if (!DlnaDmcCacheGetThreadStatus(deviceId, &thread) || thread == DLNA_CACHE_THREAD_TO_STOP ||
            gbToStopDmc.load() || !DlnaDmcCacheRunning()) {
            DLNA_LOGI("status changed to need cache\r\n");
            return;
        }
        DlnaDmcPage answer;
        int32_t ret = DlnaDmcCacheRequestPage(deviceId, true, "0", criteria, index, kDlnaDmcCachePageSize, "*",
                                              "dc:title", &answer);
        if (ret != 0) {
            DLNA_LOGE("OUT  %s -> DlnaApiDmcSearch fail :iRet = %d \r\n", __func__, ret);
            return;
        }
        const uint32_t returned = answer.numberReturned, total = answer.totalMatches;
        DlnaDmcCacheMediaInfoResult *page = nullptr;
        ret = DlnaDmcCacheParseActionResponse(deviceId, answer.didl.get(), returned, &page);
        answer.didl.reset();
        if (ret != 0 || !page) {
            DLNA_LOGE("DlnaDmcCacheParseActionResponse fail \r\n");
            return;
        }
        bool progress = false;
        for (uint32_t i = 0; i < page->ulCount; ++i) {
            const char *objectId = DlnaDmcCacheObjectIdOf(page->pstMediaInfo[i]);
            if (objectId && listed.insert(objectId).second) progress = true;
        }
        ret = DlnaDmcCacheAddItemsByDeviceAndType(deviceId, page);
        DlnaDmcCacheFreeMediaInfoResult(&page);
        if (ret != 0) {
            DLNA_LOGE("%s DlnaDmcCacheAddItemsByDeviceAndType fail  ret code = %d\r\n", __func__, ret);
            return;
        }
        index += returned;
        idlePages = progress ? 0 : idlePages + 1;
        if (returned == 0 || index >= total || idlePages >= kDlnaDmcCacheMaxIdlePages) return;
    }
}

}  // namespace

std::string DlnaDmcCachePartCriteria(uint32_t oldId, uint32_t newId) {
    char text[64];
    std::snprintf(text, sizeof text, "upnp:objectUpdateID:[%u,%u]", oldId + 1, newId);
    return text;
}

int32_t DlnaDmcCachePart(uint32_t deviceId, uint32_t oldId, uint32_t newId) {
    DLNA_LOGV("ulDevID = %d, ulOldSysteUpdateId = %d,ulNewSystemUpdateId = %d", deviceId, oldId, newId);
    CacheByCriteria(deviceId, DlnaDmcCachePartCriteria(oldId, newId));
    return 0;
}

int32_t DlnaDmcCacheLastChangeProcess(uint32_t deviceId, const char *text, uint32_t) {
    if (!text) return DLNA_RET_INVALID_PARAM;
    int32_t ret = DlnaDmcCacheQueueChange(deviceId, text);
    if (ret != 0) DLNA_LOGE("ThreadPoolAdd fail\r\n");
    return ret;
}

int32_t DlnaDmcCacheProcessEvent(uint32_t deviceId, const char *text) {
    DlnaDmcCacheLastChange change;
    int32_t ret = DlnaDmcCacheParseMeidaChange(text, &change);
    if (ret != 0) {
        DLNA_LOGE("DlnaDmcCacheParseMeidaChange fail\r\n");
        return ret;
    }
    uint32_t oldId = 0, status = DLNA_CACHE_STATUS_NONE;
    const uint32_t newId = static_cast<uint32_t>(change.iSystemUpdateId);
    int32_t product = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        DlnaPeerDev *dev = DlnaDmcIsRunning() ? DlnaClientGetDevByDevId(&g_stDlnaDmcHdl.stPeers, deviceId) : nullptr;
        if (!dev) {
            if (!DlnaDmcIsRunning()) DLNA_LOGE("DMC is not init.\r\n");
            DlnaDmcCacheFreeLastChange(&change);
            return DLNA_RET_FAILURE;
        }
        if (dev->ulSystemUpdateId == 0) dev->ulSystemUpdateId = newId - 1;
        oldId = dev->ulSystemUpdateId;
        if (dev->enCacheStatus == DLNA_CACHE_STATUS_COMPLETE) dev->ulSystemUpdateId = newId;
        status = dev->enCacheStatus;
        product = dev->iProductType;
    }
    if (product != -1) {
        ProcessLastDel(deviceId, change);
        if (status == DLNA_CACHE_STATUS_COMPLETE && newId > oldId) {
            DlnaDmcCachePart(deviceId, oldId, newId);
            DlnaDmcCacheSetCacheStatus(deviceId, DLNA_CACHE_STATUS_COMPLETE);
        }
    } else {
        DlnaDmcCacheQueueRecache(deviceId);
    }
    DlnaDmcCacheFreeLastChange(&change);
    DlnaDmcCacheOtherDev(deviceId);
    return 0;
}
