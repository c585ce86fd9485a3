// The caching job of a server, and its browse form: a walk of the server's
// container tree from "0" in pages of 100, each page stored as it comes.
//
// The walk is iterative (a stack of containers), remembers the containers
// it has entered (a server whose tree has a cycle is walked once) and
// stops descending at kDlnaDmcCacheMaxDepth. A container's paging ends on
// an empty page, once the index reaches TotalMatches, or after pages that
// bring no object the container had not listed yet.
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "controller/cache_engine.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "dlna_dmc.h"

namespace {

struct Pending {
    std::string id;
    uint32_t depth;
};

// Pages through one container: its objects are stored, its containers
// pushed. 0, -1 (cache full), 1 (asked to stop), or the failing step's code.
int32_t WalkContainer(uint32_t deviceId, const Pending &container, std::vector<Pending> *stack,
                      std::unordered_set<std::string> *visited) {
    const std::string filter = "*", flag = "BrowseDirectChildren", sort;
    std::unordered_set<std::string> listed;
    uint32_t index = 0, idlePages = 0;
    for (;;) {
        if (DlnaDmcCacheJobMustEnd(deviceId)) {
            DLNA_LOGI("status changed to need cache\r\n");
            return 1;
        }
        DlnaString id = DlnaDmcCacheCounted(container.id), f = DlnaDmcCacheCounted(filter), b = DlnaDmcCacheCounted(flag), s = DlnaDmcCacheCounted(sort);
        DlnaString result{nullptr, 0};
        uint32_t returned = 0, total = 0, updateId = 0;
        int32_t ret = DlnaApiDmcBrowse(deviceId, &id, index, kDlnaDmcCachePageSize, &f, &b, &s, &result, &returned,
                                       &total, &updateId);
        if (ret != 0) {
            DLNA_LOGE("DlnaApiDmcBrowse fail :iRet = %d \r\n", ret);
            return ret;
        }
        DlnaDmcCacheMediaInfoResult *page = nullptr;
        ret = DlnaDmcCacheParseResultText(deviceId, reinterpret_cast<const char *>(result.pucBuf), returned, &page);
        std::free(result.pucBuf);
        if (ret != 0) {
            DLNA_LOGE("DlnaDmcCacheParseActionResponse fail \r\n");
            return ret;
        }
        bool progress = false;
        for (uint32_t i = 0; i < page->ulCount; ++i) {
            const DlnaDmcCacheMediaInfo &entry = page->pstMediaInfo[i];
            const char *objectId = DlnaDmcCacheObjectIdOf(entry);
            if (!objectId) continue;
            if (listed.insert(objectId).second) progress = true;
            if (entry.ulMediaType != DLNA_DMC_MEDIA_TYPE_CONTAINER) continue;
            if (container.depth + 1 > kDlnaDmcCacheMaxDepth) {
                DLNA_LOGW("container %s deeper than %u levels: not walked", objectId, kDlnaDmcCacheMaxDepth);
                continue;
            }
            if (visited->insert(objectId).second) stack->push_back(Pending{objectId, container.depth + 1});
        }
        ret = DlnaDmcCacheAddItemsByDeviceAndType(deviceId, page);
        DlnaDmcCacheFreeMediaInfoResult(&page);
        if (ret != 0) {
            DLNA_LOGE("DlnaDmcCacheAddItemsByDeviceAndType fail  ret code = %d\r\n", ret);
            return ret;
        }
        index += returned;
        idlePages = progress ? 0 : idlePages + 1;
        if (returned == 0 || index >= total || idlePages >= kDlnaDmcCacheMaxIdlePages || gbToStopDmc.load()) return 0;
    }
}

}  // namespace

const char *DlnaDmcCacheObjectIdOf(const DlnaDmcCacheMediaInfo &entry) {
    if (!entry.pvMediaInfo) return nullptr;
    // An item record starts with its base info.
    const DlnaString &id = entry.ulMediaType == DLNA_DMC_MEDIA_TYPE_CONTAINER
                               ? static_cast<const DlnaDmcContainerInfo *>(entry.pvMediaInfo)->stId
                               : static_cast<const DlnaDmcBaseItemInfo *>(entry.pvMediaInfo)->stId;
    return id.pucBuf ? reinterpret_cast<const char *>(id.pucBuf) : nullptr;
}

int32_t DlnaDmcCacheBrowseByFolder(uint32_t deviceId, const DlnaString *objectId) {
    if (!objectId || !objectId->pucBuf) return DLNA_RET_INVALID_PARAM;
    const std::string root(reinterpret_cast<const char *>(objectId->pucBuf), objectId->ulLen);
    std::unordered_set<std::string> visited{root};
    std::vector<Pending> stack{Pending{root, 0}};
    uint32_t failuresInRow = 0;
    int32_t lastFailure = 0;
    while (!stack.empty() && !gbToStopDmc.load()) {
        Pending container = std::move(stack.back());
        stack.pop_back();
        int32_t ret = WalkContainer(deviceId, container, &stack, &visited);
        if (ret == 0) {
            failuresInRow = 0;
            continue;
        }
        if (ret == 1 || ret == DLNA_DMC_CACHE_NOT_SPACE_LEFT || container.id == root) return ret;
        // A container that fails is left out; a server that fails every
        // request (it stopped answering) ends the walk.
        DLNA_LOGE("DlnaDmcCacheBrowseByFolder fail  ret code = %d\r\n", ret);
        lastFailure = ret;
        if (++failuresInRow >= 3) return lastFailure;
    }
    return 0;
}

int32_t DlnaDmcCacheBrowseAll(uint32_t deviceId) {
    if (!DlnaDmcCacheClaimJob(deviceId)) return DLNA_RET_FAILURE;
    DlnaDmcCacheSetCacheStatus(deviceId, DLNA_CACHE_STATUS_ONLINE);
    const std::string root = "0";
    DlnaString id = DlnaDmcCacheCounted(root);
    int32_t ret = DlnaDmcCacheBrowseByFolder(deviceId, &id);
    if (ret == 0) {
        DlnaDmcCacheSetCacheStatus(deviceId, DLNA_CACHE_STATUS_COMPLETE);
    } else if (ret == DLNA_DMC_CACHE_NOT_SPACE_LEFT) {
        DLNA_LOGW("DLNA_DMC_CACHE_NOT_SPACE_LEFT. \r\n");
    } else {
        DLNA_LOGE("DlnaDmcCacheBrowseByFolder fail. \r\n");
        DlnaDmcCacheDelAllByDevice(deviceId);
        DlnaDmcCacheMarkToCacheAgain(deviceId);
    }
    DlnaDmcCacheSetThreadStatus(deviceId, DLNA_CACHE_THREAD_OFF);
    return ret;
}

void DlnaDmcCacheThread(uint32_t deviceId) {
    if (!DlnaDmcCacheRunning()) return;
    uint32_t action = DLNA_CACHE_ACTION_TYPE_UNDECIDED;
    if (!DlnaDmcCacheGetCacheAction(deviceId, &action)) return;
    if (action == DLNA_CACHE_ACTION_TYPE_UNDECIDED) {
        DlnaString caps{nullptr, 0};
        int32_t ret = DlnaApiDmcGetSearchCapabilities(deviceId, &caps);
        if (ret != 0 || !caps.pucBuf) {
            DLNA_LOGE("DlnaApiDmcGetSearchCapabilities fail, ulDeviceId = %d ,iRes = %d\r\n", deviceId, ret);
            action = DLNA_CACHE_ACTION_TYPE_BROWSE;
        } else if (std::strstr(reinterpret_cast<const char *>(caps.pucBuf), "upnp:class")) {
            DLNA_LOGI("pstPeerDev->enCacheActionType = DLNA_CACHE_ACTION_TYPE_SEARCH \r\n");
            action = DLNA_CACHE_ACTION_TYPE_SEARCH;
        } else {
            action = DLNA_CACHE_ACTION_TYPE_BROWSE;
        }
        std::free(caps.pucBuf);
        if (!DlnaDmcCacheSetCacheAction(deviceId, action)) return;
    }
    if (action == DLNA_CACHE_ACTION_TYPE_SEARCH)
        DlnaDmcCacheSearchData(deviceId);
    else
        DlnaDmcCacheBrowseAll(deviceId);
}
