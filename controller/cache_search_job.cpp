// The search form of the caching job: one Search per media type from "0"
// ("upnp:class derivedfrom ..."), one page of each type per pass so that
// every type shows early results. A type starts at the count of its
// objects already cached (a restarted job resumes there) and then follows
// the server's own index; it is done at TotalMatches, on an empty page,
// after pages that store nothing new, or when a page fails. A job none of
// whose requests was answered (the server stopped answering, or refuses
// every search) ends like a failed walk: to be cached again, the search
// capabilities asked anew. A copy of this family's server whose pages
// answered different UpdateIDs (it changed during the job) is made again.
#include <cstdlib>
#include <cstring>
#include <string>

#include "controller/cache_engine.h"
#include "controller/cache_page_ahead.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "dlna_dmc.h"

namespace {

constexpr uint32_t kSearchOrder[] = {
    DLNA_DMC_MEDIA_TYPE_CONTAINER, DLNA_DMC_MEDIA_TYPE_AUDIO, DLNA_DMC_MEDIA_TYPE_VIDEO, DLNA_DMC_MEDIA_TYPE_IMAGE,
    DLNA_DMC_MEDIA_TYPE_PVR,       DLNA_DMC_MEDIA_TYPE_DOWNLOAD, DLNA_DMC_MEDIA_TYPE_EPG,
};
constexpr size_t kTypes = sizeof kSearchOrder / sizeof kSearchOrder[0];

// Where one media type stands.
struct TypeWalk {
    uint32_t mediaType = 0;
    bool pending = true;
    bool started = false;
    uint32_t index = 0;
    uint32_t idlePages = 0;
};

enum class PageEnd { More, Done, Full };

// The UpdateID of the pages a job was answered: one state of the server
// while it is the same on every page.
struct Snapshot {
    bool seen = false, moved = false;
    uint32_t updateId = 0;
    void Page(uint32_t id) {
        moved = moved || (seen && id != updateId);
        seen = true;
        updateId = id;
    }
};

uint32_t CachedCount(uint32_t deviceId, uint32_t mediaType) {
    uint32_t count = 0;
    DlnaDmcCacheGetCountByDevIdAndMediaType(deviceId, mediaType, &count);
    return count;
}

// One page of a type: searched, parsed, stored. *code gets the step's
// result; a snapshot, when given, the page's UpdateID.
PageEnd SearchPage(uint32_t deviceId, TypeWalk *walk, int32_t *code, DlnaDmcCachePageAhead *pages,
                   Snapshot *snapshot = nullptr) {
    const char *criteria = DlnaDmcCacheSearchCriteriaText(walk->mediaType);
    if (!criteria) {
        DLNA_LOGE("DlnaDmcCacheGetSearchCriteria fail \r\n");
        *code = DLNA_RET_INVALID_PARAM;
        return PageEnd::Done;
    }
    if (!walk->started) {
        walk->index = CachedCount(deviceId, walk->mediaType);
        walk->started = true;
    }
    DlnaDmcPage answer;
    *code = pages->Take({true, "0", criteria, walk->index}, &answer);
    if (*code != 0) {
        DLNA_LOGE("DlnaApiDmcSearch fail :iDev = %d \r\n", deviceId);
        DLNA_LOGE("cache media fail:%d\r\n", *code);
        return PageEnd::Done;
    }
    if (snapshot) snapshot->Page(answer.updateId);
    const uint32_t returned = answer.numberReturned, total = answer.totalMatches;
    DlnaDmcCacheMediaInfoResult *page = nullptr;
    *code = DlnaDmcCacheParseActionResponse(deviceId, answer.didl.get(), returned, &page);
    if (*code != 0) {
        DLNA_LOGE("DlnaDmcCacheParseActionResponse fail \r\n");
        DLNA_LOGE("cache media fail:%d\r\n", *code);
        return PageEnd::Done;
    }
    uint32_t stored = 0;
    *code = DlnaDmcCacheAddItems(deviceId, page, &stored);
    DlnaDmcCacheFreeMediaInfoResult(&page);
    if (*code == DLNA_DMC_CACHE_NOT_SPACE_LEFT) {
        DLNA_LOGW("DLNA_DMC_CACHE_NOT_SPACE_LEFT. \r\n");
        return PageEnd::Full;
    }
    if (*code != 0) {
        DLNA_LOGE("DlnaDmcCacheAddItemsByDeviceAndType fail  ret code = %d\r\n", *code);
        DLNA_LOGE("cache media fail:%d\r\n", *code);
        return PageEnd::Done;
    }
    walk->index += returned;
    walk->idlePages = stored > 0 ? 0 : walk->idlePages + 1;
    if (returned == 0 || walk->index >= total || walk->idlePages >= kDlnaDmcCacheMaxIdlePages) return PageEnd::Done;
    return PageEnd::More;
}

}  // namespace

const char *DlnaDmcCacheSearchCriteriaText(uint32_t mediaType) {
    switch (mediaType) {
    case DLNA_DMC_MEDIA_TYPE_CONTAINER: return "upnp:class derivedfrom \"object.container\"";
    case DLNA_DMC_MEDIA_TYPE_AUDIO: return "upnp:class derivedfrom \"object.item.audioItem\"";
    case DLNA_DMC_MEDIA_TYPE_VIDEO: return "upnp:class derivedfrom \"object.item.videoItem\"";
    case DLNA_DMC_MEDIA_TYPE_IMAGE: return "upnp:class derivedfrom \"object.item.imageItem\"";
    case DLNA_DMC_MEDIA_TYPE_PVR: return "upnp:class derivedfrom \"object.item.pvr\"";
    case DLNA_DMC_MEDIA_TYPE_DOWNLOAD: return "upnp:class derivedfrom \"object.item.download\"";
    case DLNA_DMC_MEDIA_TYPE_EPG: return "upnp:class derivedfrom \"object.item.epgItem\"";
    default: return nullptr;
    }
}

int32_t DlnaDmcCacheGetSearchCriteria(uint32_t mediaType, DlnaString *out) {
    const char *text = DlnaDmcCacheSearchCriteriaText(mediaType);
    if (!out || !text) {
        if (out) DLNA_LOGE("enMediaType= %d \r\n", mediaType);
        DLNA_LOGE("DlnaDmcCacheGetSearchCriteria invalid param \r\n");
        return DLNA_RET_INVALID_PARAM;
    }
    if (!DlnaDmcSetString(out, text)) return DLNA_RET_OUT_OF_MEMORY;
    return 0;
}

int32_t DlnaDmcCacheSearchData(uint32_t deviceId) {
    if (!DlnaDmcCacheClaimJob(deviceId)) return DLNA_RET_FAILURE;
    // The job this one took over may have undecided the action on its way out.
    DlnaDmcCacheSetCacheAction(deviceId, DLNA_CACHE_ACTION_TYPE_SEARCH);
    uint32_t startStatus = DLNA_CACHE_STATUS_NONE;
    DlnaDmcCacheGetCacheStatus(deviceId, &startStatus);
    if (startStatus == DLNA_CACHE_STATUS_NEED_CACHE) DlnaDmcCacheSetCacheStatus(deviceId, DLNA_CACHE_STATUS_ONLINE);

    TypeWalk walks[kTypes];
    for (size_t i = 0; i < kTypes; ++i) walks[i].mediaType = kSearchOrder[i];
    DlnaDmcCachePageAhead pages(deviceId, kTypes - 1, startStatus != DLNA_CACHE_STATUS_LIVE);
    int32_t last = 0;
    bool full = false, stopped = false, pending = true, answered = false;
    Snapshot snapshot;
    while (pending && !full && !stopped && !gbToStopDmc.load()) {
        for (TypeWalk &walk : walks) {
            if (!walk.pending) continue;
            if (gbToStopDmc.load()) break;
            if (DlnaDmcCacheJobMustEnd(deviceId)) {
                stopped = true;
                last = 1;
                break;
            }
            PageEnd end = SearchPage(deviceId, &walk, &last, &pages, &snapshot);
            answered = answered || last == 0 || end == PageEnd::Full;
            if (end != PageEnd::More) walk.pending = false;
            if (end == PageEnd::Full) {
                full = true;
                break;
            }
        }
        pending = false;
        for (const TypeWalk &walk : walks) pending = pending || walk.pending;
        if (startStatus == DLNA_CACHE_STATUS_LIVE) break;  // one page of each type only
    }
    if (full) {
        DLNA_LOGW("DLNA_DMC_CACHE_NOT_SPACE_LEFT. \r\n");
    } else if (!answered && !stopped && !gbToStopDmc.load()) {
        DLNA_LOGE("DlnaDmcCacheSearchData: no search of device %u answered\r\n", deviceId);
        DlnaDmcCacheMarkToCacheAgain(deviceId);
    } else if (!stopped && !gbToStopDmc.load()) {
        uint32_t status = DLNA_CACHE_STATUS_NONE;
        if (DlnaDmcCacheGetCacheStatus(deviceId, &status)) {
            if (status == DLNA_CACHE_STATUS_ONLINE && snapshot.moved && DlnaDmcCacheOfThisFamily(deviceId)) {
                // This family's events are applied to the copy in place, so
                // it must be of one state of the server: pages of a server
                // that changed under them skip objects that moved below the
                // job's index. It is copied again, the status left at 3.
                DLNA_LOGI("device %u changed while it was copied: cached again\r\n", deviceId);
                DlnaDmcCacheQueueRecache(deviceId);
            } else if (status == DLNA_CACHE_STATUS_ONLINE) {
                DlnaDmcCacheSetCacheStatus(deviceId, DLNA_CACHE_STATUS_COMPLETE);
            }
            if (status == DLNA_CACHE_STATUS_LIVE) DlnaDmcCacheSetCacheStatus(deviceId, DLNA_CACHE_STATUS_NEED_CACHE);
        }
    }
    DlnaDmcCacheSetThreadStatus(deviceId, DLNA_CACHE_THREAD_OFF);
    return last;
}

int32_t DlnaDmcCacheSearchMediaByType(uint32_t deviceId, uint32_t *mediaType, uint32_t onePage) {
    if (!mediaType) return DLNA_RET_INVALID_PARAM;
    TypeWalk walk;
    walk.mediaType = *mediaType;
    DlnaDmcCachePageAhead pages(deviceId, 0, onePage == 0);
    int32_t last = 0;
    for (;;) {
        if (DlnaDmcCacheJobMustEnd(deviceId)) {
            *mediaType = 0xFFFFFFFFu;
            return 1;
        }
        PageEnd end = SearchPage(deviceId, &walk, &last, &pages);
        if (end == PageEnd::Full) return last;
        if (end == PageEnd::Done || gbToStopDmc.load()) {
            *mediaType = 0xFFFFFFFFu;
            return last;
        }
        if (onePage) return last;
    }
}

extern "C" int32_t DlnaDmcCacheUpdateContainerTable(uint32_t deviceId) {
    int32_t ret = DlnaDmcCacheDelContainerTable(deviceId);
    if (ret != 0) {
        DLNA_LOGE("DlnaDmcCacheDelContainerTable fail \r\n");
        return ret;
    }
    uint32_t type = DLNA_DMC_MEDIA_TYPE_CONTAINER;
    ret = DlnaDmcCacheSearchMediaByType(deviceId, &type, 0);
    if (ret != 0) DLNA_LOGE("DlnaDmcCacheSearchMediaByType fail \r\n");
    return ret;
}
