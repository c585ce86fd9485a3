// The automatic browse shared by the controller and the player-side
// control point (see dmc_browse.h), and the controller's own walk.
#include "controller/dmc_browse.h"

#include <upnptools.h>

#include <functional>
#include <string>

#include "controller/dmc_deferred.h"
#include "controller/dmc_handle.h"
#include "controller/dmc_response.h"
#include "core/browse_result.h"
#include "core/client_request.h"
#include "core/config.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "core/udn_list.h"

namespace {

// Walks a media server's container tree one page request at a time. DlnaBrowseStart sends the
// request for the root; a good answer enters through DlnaBrowseOnAnswer, moves the head of
// dev->containers on or removes it, goes to the application, and leads to the next request at once
// or after a timed pause. The walk's state lives in the DlnaPeerDev, so gGetContentMutex must be
// held from the lookup of a device to its last use.
constexpr int kNoSuchContainer = 801;  // answered by some servers for a vanished container

void *PackId(uint32_t id) { return reinterpret_cast<void *>(static_cast<uintptr_t>(id)); }
uint32_t UnpackId(void *arg) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(arg)); }

// Passes the id instead of the DlnaPeerDev, because the device can be removed during the delay;
// the job has to look it up again. A missing timer thread and a refused job both give
// kDlnaNoTimer.
int32_t Schedule(void *(*job)(void *), uint32_t deviceId, int64_t ms) {
    sdk::TimerThread *timer = sdk::gTimerThread.load();
    if (!timer) return kDlnaNoTimer;
    sdk::ThreadPoolJob entry;
    sdk::TPJobInit(&entry, job, PackId(deviceId));
    sdk::TPJobSetPriority(&entry, sdk::MED_PRIORITY);
    int id = kDlnaNoTimer;
    if (sdk::TimerThreadSchedule(timer, ms, sdk::REL_MSEC, &entry, sdk::SHORT_TERM, &id) != 0) return kDlnaNoTimer;
    return id;
}

// The pending pause is removed once the lock is released: the timer waits
// for a job that has started, and a pause job waits for the lock.
void CancelPause(DlnaPeerDev *dev) {
    // The field is cleared now and the lambda keeps its own copy of the id, so a pause scheduled
    // before the deferred removal runs can store its id here without being cancelled.
    const int32_t id = dev->iBrowseTimerId;
    dev->iBrowseTimerId = kDlnaNoTimer;
    if (id == kDlnaNoTimer) return;
    DlnaDmcDefer([id] {
        sdk::ThreadPoolJob removed;
        if (sdk::TimerThread *timer = sdk::gTimerThread.load()) sdk::TimerThreadRemove(timer, id, &removed);
    });
}

// The burst step after a page: the next request at once, or a pause.
void ManageBrowseCycle(const DlnaBrowseOwner &owner, DlnaPeerDev *dev) {
    // A refill of 5 gives six requests between pauses: the pause job sends one without touching
    // the count, the next five answers take it from 5 to 0 and send one each, and the sixth answer
    // finds 0 and pauses.
    if (dev->ulBurstCount > 0) {
        --dev->ulBurstCount;
        DlnaBrowseNext(owner, dev);
        return;
    }
    dev->ulBurstCount = kDlnaBrowseBurst;
    dev->iBrowseTimerId = Schedule(owner.cycleTimeout, dev->ulDeviceId, kDlnaBrowsePauseMs);
    if (dev->iBrowseTimerId == kDlnaNoTimer) DLNA_LOGE("%s: browse pause of device %u not scheduled", owner.name,
                                                       dev->ulDeviceId);
}

// The device may be gone when this returns, on success too, because DlnaBrowseNext removes a
// device whose request cannot be sent. The caller must not use dev afterwards.
int32_t OnBrowsePage(const DlnaBrowseOwner &owner, IXML_Document *response, DlnaPeerDev *dev) {
    std::string text;
    DlnaXmlDoc didl = DlnaCtrlPointGetResultDoc(response, &text);
    uint32_t n = 0, t = 0, rebrowse = 0;
    // When the DIDL does not parse, n stays 0, so DlnaBrowseAdvance ends this container and the
    // walk goes on with the next one. The cleared text keeps the page from the application.
    if (!didl) {
        DLNA_LOGE("ERROR! BrowseResponse parsing failed,device udn: %s", dev->udn.c_str());
        text.clear();
    } else if (DlnaCtrlPointProcessBrowseResult(dev, didl.get(), response, &n, &t, &rebrowse) != DLNA_RET_SUCCESS) {
        if (rebrowse) {
            DLNA_LOGI("Rebrowse Flag is Set ,Calling Rebrowse");
            if (DlnaBrowseRestart(owner, dev) != DLNA_RET_SUCCESS) {
                DLNA_LOGE("Browse failure");
                const std::string udn = dev->udn;
                owner.remove(DlnaUdnUuid(udn.c_str()));
                return DLNA_RET_FAILURE;
            }
            return DLNA_RET_SUCCESS;
        }
        const DlnaContainerNode *head = dev->containers.empty() ? nullptr : &dev->containers.front();
        DLNA_LOGE("ERROR! failed to add to the container list, device udn: %s. ContainerID = %s, StartId = %d.",
                  dev->udn.c_str(), head ? head->containerId.c_str() : "", head ? head->ulStartIndex : 0);
        text.clear();
    }
    bool report = true;
    if (!dev->containers.empty()) {
        const size_t hash = std::hash<std::string>()(text);
        // Compared before DlnaBrowseAdvance, which overwrites ulLastPageHash and may remove the
        // head this reference points to.
        const DlnaContainerNode &head = dev->containers.front();
        // A page equal to the one before it holds nothing new.
        const bool repeated = head.ulPages > 0 && hash == head.ulLastPageHash;
        DlnaBrowseAdvance(dev, n, t, hash);
        // An empty or repeated page is held back unless it ends the walk:
        // DlnaCtrlPointBrowseResultIndToUser derives the end flag from the empty queue, so without
        // that last report the application would not learn of the end.
        report = (n != 0 && !repeated) || dev->containers.empty();
    }
    if (report && !text.empty()) DlnaCtrlPointBrowseResultIndToUser(dev, text.c_str());
    if (dev->containers.empty()) {
        DLNA_LOGI("%s: walk of device %u finished", owner.name, dev->ulDeviceId);
        return DLNA_RET_SUCCESS;
    }
    // Has to follow the report, which clears bBrowseInFlight. A request sent earlier would lose
    // its mark, and a late pause job could then send a second one.
    ManageBrowseCycle(owner, dev);
    return DLNA_RET_SUCCESS;
}

// A SOAP error or a failed request.
void OnBrowseError(const DlnaBrowseOwner &owner, int code, DlnaPeerDev *dev) {
    DLNA_LOGE("Error response received for Browse. Device ID: %d,Error code: %d", dev->ulDeviceId, code);
    if (!owner.retry801 || dev->containers.empty()) {
        DlnaBrowseDropAndSearch(owner, dev);
        return;
    }
    DLNA_LOGI("Performing a rebrowse for device ID: %d", dev->ulDeviceId);
    // Only the failing container is given up: with A, B and C queued and an error for A, B is
    // requested next. If nothing is left, 801 leads to a delayed new walk and any other code drops
    // the server.
    DlnaCtrlPointDelTopContainer(&dev->containers);
    if (!dev->containers.empty()) {
        if (DlnaBrowseSend(owner, dev, dev->containers.front()) != DLNA_RET_SUCCESS) {
            DlnaBrowseDropAndSearch(owner, dev);
            return;
        }
        dev->bBrowseInFlight = 1;
        return;
    }
    if (code == kNoSuchContainer) {
        Schedule(DlnaDmcBrowseWhileReturn801ErrorCode, dev->ulDeviceId, kDlnaBrowsePauseMs);
        return;
    }
    DlnaBrowseDropAndSearch(owner, dev);
}

// ---- The controller's owner ----
DlnaPeerDevList *DmcPeers() { return &g_stDlnaDmcHdl.stPeers; }
UpnpClient_Handle DmcClient() { return g_stDlnaDmcHdl.iClientHandle; }
void DmcRemove(const char *uuid) { DlnaDmcRemoveDevice(uuid); }

}  // namespace

// The order must match DlnaBrowseOwner. Peers and client are functions, so the handle is read at
// each use and not frozen in this constant.
const DlnaBrowseOwner kDlnaDmcBrowseOwner = {
    "DMC", DlnaDmcIsRunning, DmcPeers, DmcClient, DlnaDmcDevCallbackHandler, DlnaDmcBrowseCycleTimeout,
    DmcRemove, true,
};

// The event is an UpnpActionComplete only for this event type, hence the test before the cast.
// Otherwise answer_ stays null and the destructor returns at once.
DlnaActionCompleteDocs::DlnaActionCompleteDocs(Upnp_EventType type, const void *event) {
#if UPNP_VERSION < 11416
    // The SDK hands the record over as const but never reads it again.
    if (type == UPNP_CONTROL_ACTION_COMPLETE)
        answer_ = const_cast<UpnpActionComplete *>(static_cast<const UpnpActionComplete *>(event));
#else
    (void)type;
    (void)event;
#endif
}

DlnaActionCompleteDocs::~DlnaActionCompleteDocs() {
    if (!answer_) return;
    ixmlDocument_free(UpnpActionComplete_get_ActionRequest(answer_));
    ixmlDocument_free(UpnpActionComplete_get_ActionResult(answer_));
    // The record itself is not freed here, so its pointers are cleared to leave none to a freed
    // document.
    UpnpActionComplete_set_ActionRequest(answer_, nullptr);
    UpnpActionComplete_set_ActionResult(answer_, nullptr);
}

bool DlnaBrowseAdvance(DlnaPeerDev *dev, uint32_t n, uint32_t t, size_t pageHash) {
    if (!dev || dev->containers.empty()) return false;
    DlnaContainerNode &head = dev->containers.front();
    // Already includes this page. With 250 entries, r = 100 moves the start to 100, r = 200 moves
    // it to 200, and the page of 50 brings r to 250, no longer below t, so the container is
    // removed.
    const uint32_t r = head.ulReceived;
    ++head.ulPages;
    // Three equal pages in a row give 0, 1 and 2, and the third reaches kDlnaBrowseMaxSamePages. A
    // different page sets the count back to 0.
    head.ulSamePages = (head.ulPages > 1 && pageHash == head.ulLastPageHash) ? head.ulSamePages + 1 : 0;
    head.ulLastPageHash = pageHash;
    bool done;
    // With exactly 200 entries the second full page leaves r equal to t, so one more request goes
    // out and its empty answer ends the container. A total of 0 does not end a full page either.
    if (n == kDlnaBrowsePageSize) {
        // A full page asks for the next one; a server whose count is below
        // what it has delivered already is not asked again.
        done = t != 0 && r > t;
        if (!done) head.ulStartIndex += n;
    } else if (n > kDlnaBrowsePageSize) {
        done = !(t > r);
        if (!done) head.ulStartIndex += n;
    } else {
        // An empty page ends the container whatever TotalMatches says.
        done = n == 0 || !(t > r);
        if (!done) head.ulStartIndex += n;
    }
    if (!done && head.ulSamePages >= kDlnaBrowseMaxSamePages) {
        DLNA_LOGW("Container %s of device %u answers the same page again, ended", head.containerId.c_str(),
                  dev->ulDeviceId);
        done = true;
    }
    if (!done && head.ulPages >= kDlnaBrowseMaxPages) {
        DLNA_LOGW("Container %s of device %u still not complete after %u pages, ended", head.containerId.c_str(),
                  dev->ulDeviceId, head.ulPages);
        done = true;
    }
    if (done) DlnaCtrlPointDelTopContainer(&dev->containers);
    return done;
}

int32_t DlnaBrowseSend(const DlnaBrowseOwner &owner, DlnaPeerDev *dev, const DlnaContainerNode &node) {
    DlnaSrvInfo *cds = DlnaClientGetCdsServiceInfo(dev);
    if (!cds) {
        DLNA_LOGE("No CDS Service found.");
        return DLNA_RET_FAILURE;
    }
    const std::string start = std::to_string(node.ulStartIndex);
    const std::string count = std::to_string(kDlnaBrowsePageSize);
    // Names and values are matched by position, and the 6 below is their common length. The values
    // only point into start and count, which must live until the action is built.
    const char *names[] = {"ObjectID", "BrowseFlag", "Filter", "StartingIndex", "RequestedCount", "SortCriteria"};
    const char *values[] = {node.containerId.c_str(), "BrowseDirectChildren", "*", start.c_str(), count.c_str(), ""};
    DlnaXmlDoc action;
    int ret = DlnaClientBuildAction("Browse", cds->szServiceType.c_str(), names, values, 6, &action);
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("Adding element %s to action failed,ERROR = %s", "Browse", UpnpGetErrorMessage(ret));
        return ret;
    }
    // Queues the request for the SDK's worker threads: no wait here.
    ret = UpnpSendActionAsync(owner.client(), cds->controlURL.c_str(), cds->szServiceType.c_str(), nullptr,
                              action.get(), owner.callback, PackId(dev->ulDeviceId));
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("ERROR: %s when trying the send()action with URL: %s", UpnpGetErrorMessage(ret),
                  cds->controlURL.c_str());
        return ret;
    }
    return DLNA_RET_SUCCESS;
}

int32_t DlnaBrowseStart(const DlnaBrowseOwner &owner, DlnaPeerDev *dev) {
    if (!dev) return DLNA_RET_FAILURE;
    dev->containers.clear();
    dev->browseVisited.clear();
    // Queued only after the send succeeded, so a failed start leaves an empty queue. The visited
    // set takes the id before the move, which may leave root.containerId empty.
    DlnaContainerNode root{"0", 0, 0};
    int32_t ret = DlnaBrowseSend(owner, dev, root);
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGE("ERROR! Failed to send browse() action, Return : %d", ret);
        return ret;
    }
    dev->browseVisited.insert(root.containerId);
    dev->containers.push_back(std::move(root));
    dev->bBrowseInFlight = 1;
    return DLNA_RET_SUCCESS;
}

int32_t DlnaBrowseRestart(const DlnaBrowseOwner &owner, DlnaPeerDev *dev) {
    if (!dev) return DLNA_RET_FAILURE;
    CancelPause(dev);
    dev->containers.clear();
    // Used up by the next reported page, which carries the flag to the application and sets it
    // back to 0. DlnaBrowseStart alone leaves it as it is.
    dev->bFirstPage = 1;
    return DlnaBrowseStart(owner, dev);
}

void DlnaBrowseNext(const DlnaBrowseOwner &owner, DlnaPeerDev *dev) {
    if (dev->containers.empty()) {
        DLNA_LOGI("Container list is empty, device %u", dev->ulDeviceId);
        return;
    }
    // The head stays queued while its request is out, because DlnaBrowseAdvance applies the answer
    // to the head.
    int32_t ret = DlnaBrowseSend(owner, dev, dev->containers.front());
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Browse action failure. Return value = %d,Device UDN : %s", ret, dev->udn.c_str());
        const std::string udn = dev->udn;
        owner.remove(DlnaUdnUuid(udn.c_str()));
        return;
    }
    dev->bBrowseInFlight = 1;
}

void DlnaBrowseDropAndSearch(const DlnaBrowseOwner &owner, DlnaPeerDev *dev) {
    DlnaDmcDropAndSearch(owner.client(), dev, owner.remove);
}

int32_t DlnaBrowseOnAnswer(const DlnaBrowseOwner &owner, const UpnpActionComplete *answer, DlnaPeerDev *dev) {
    if (!dev) return DLNA_RET_FAILURE;
    dev->bBrowseInFlight = 0;
    if (!answer) {
        DLNA_LOGE("Event is NULL");
        return DLNA_RET_FAILURE;
    }
    const int code = UpnpActionComplete_get_ErrCode(answer);
    // For an owner without retry801, 801 passes this test and is stopped by the one below: the
    // walk ends and the device stays listed. Other errors go to OnBrowseError.
    if (code != UPNP_E_SUCCESS && !(code == kNoSuchContainer && !owner.retry801)) {
        OnBrowseError(owner, code, dev);
        return DLNA_RET_SUCCESS;
    }
    IXML_Document *response = UpnpActionComplete_get_ActionResult(answer);
    DlnaSrvInfo *cds = DlnaClientGetCdsServiceInfo(dev);
    if (code != UPNP_E_SUCCESS || !cds || !response ||
        DlnaDmcGetActionResType(response, cds->szServiceType.c_str()) != DLNA_DMC_RES_BROWSE) {
        DLNA_LOGW("Could not process this action");
        return DLNA_RET_SUCCESS;
    }
    return OnBrowsePage(owner, response, dev);
}

void DlnaBrowseOnPause(const DlnaBrowseOwner &owner, uint32_t deviceId) {
    // Declared before the lock and so destroyed after the mutex is released; deferred work such as
    // a timer removal must not run under it.
    DlnaDmcCallbackScope deferred;
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    DlnaPeerDev *dev = owner.running() ? DlnaClientGetDevByDevId(owner.peers(), deviceId) : nullptr;
    if (!dev) {
        DLNA_LOGI("Device is already deleted");
        return;
    }
    // A restart since the pause began has its own request out already.
    if (dev->bBrowseInFlight) return;
    dev->iBrowseTimerId = kDlnaNoTimer;
    DlnaBrowseNext(owner, dev);
}

// ---- The controller's walk ----

int32_t DlnaDmcStartBrowseProc(DlnaPeerDev *server) { return DlnaBrowseStart(kDlnaDmcBrowseOwner, server); }

int32_t DlnaDmcRestartBrowse(DlnaPeerDev *server) { return DlnaBrowseRestart(kDlnaDmcBrowseOwner, server); }

int32_t DlnaDmcCdsReBrowse(DlnaPeerDev *server) {
    if (DlnaBrowseRestart(kDlnaDmcBrowseOwner, server) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Browse failure");
        const std::string udn = server->udn;
        DlnaDmcRemoveDevice(DlnaUdnUuid(udn.c_str()));
        return DLNA_RET_FAILURE;
    }
    DLNA_LOGI("Rebrowse Successful");
    return DLNA_RET_SUCCESS;
}

// Takes no lock itself. A device removed while its request was out gives null here, which
// DlnaBrowseOnAnswer turns into a failure.
int32_t DlnaDmcProcessActionResponse(const UpnpActionComplete *answer, uint32_t deviceId) {
    return DlnaBrowseOnAnswer(kDlnaDmcBrowseOwner, answer,
                              DlnaClientGetDevByDevId(&g_stDlnaDmcHdl.stPeers, deviceId));
}

void *DlnaDmcBrowseCycleTimeout(void *arg) {
    if (!DlnaRoleRunning(DLNA_INIT_MODE_DMC)) return nullptr;
    DlnaBrowseOnPause(kDlnaDmcBrowseOwner, UnpackId(arg));
    return nullptr;
}

void *DlnaDmcBrowseWhileReturn801ErrorCode(void *arg) {
    if (!DlnaRoleRunning(DLNA_INIT_MODE_DMC)) {
        DLNA_LOGE("Stack is not initialzed");
        return nullptr;
    }
    DlnaDmcCallbackScope deferred;
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    DlnaPeerDev *dev = DlnaDmcIsRunning() ? DlnaClientGetDevByDevId(&g_stDlnaDmcHdl.stPeers, UnpackId(arg)) : nullptr;
    if (!dev) {
        DLNA_LOGI("Device is already deleted");
        return nullptr;
    }
    // Limits the new walks after 801: with 1 left, this job starts a walk and leaves 0, and the
    // job of a further 801 returns here with the device still listed. A retry is spent only when
    // the request was sent.
    if (dev->ul801Retries == 0) return nullptr;
    if (DlnaDmcStartBrowseProc(dev) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Browse failure");
        const std::string udn = dev->udn;
        DlnaClientDelDevByUDNFromList(&g_stDlnaDmcHdl.stPeers, DlnaUdnUuid(udn.c_str()));
        return nullptr;
    }
    --dev->ul801Retries;
    return nullptr;
}
