// The player-side control point: start and stop, callback registration,
// its SDK callback, and the lookups and dump it offers.
#include <cstring>
#include <string>

#include "controller/dmc_browse.h"
#include "controller/dmc_deferred.h"
#include "controller/dmc_handle.h"
#include "controller/dmp_handle.h"
#include "core/client_request.h"
#include "core/config.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "core/udn_list.h"

// State shared by start, stop, the SDK callback and the timer jobs. The application's callback
// slots are not in here but in g_stDlnaDmcHdl.
DlnaDmpHdl g_stDlnaDmpHdl;

namespace {

constexpr int kNullInput = -501;

int HandleActionComplete(const void *event, void *cookie) {
    // The cookie is the device id itself carried in a pointer, not an address to follow; 0 means
    // that no id was given.
    const auto deviceId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cookie));
    if (deviceId == 0) {
        DLNA_LOGE("NULL Input parameter");
        return kNullInput;
    }
    // Declared before the lock, so it is destroyed after it: locals go in reverse order. Swapping
    // the two lines would end this scope with the mutex still held.
    DlnaDmcCallbackScope deferred;  // pages reach the application after the lock
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    // The callback handler tested the running flag without the lock, so a stop may have come in
    // between. Only this second test, under the lock, protects the use of the list.
    if (!DlnaDmpIsRunning() || !DlnaClientGetDevByDevId(&g_stDlnaDmpHdl.stServers, deviceId)) {
        DLNA_LOGE("Peer Device is not in the List, cant process Browse Response");
        return DLNA_RET_FAILURE;
    }
    return DlnaDmpProcessActionResponse(static_cast<const UpnpActionComplete *>(event), deviceId);
}

// A server and its gDlnaDevList entry.
void DropServer(const char *uuid) {
    DlnaDevDel(&gDlnaDevList, uuid);
    DlnaClientDelDevByUDNFromList(&g_stDlnaDmpHdl.stServers, uuid);
}

// A failed renewal: the server is dropped and searched for again.
void ProcessAutoRenewalFail(const UpnpEventSubscribe *event) {
    DlnaDmcCallbackScope deferred;
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    if (!DlnaDmpIsRunning()) return;
    if (!event) {
        DLNA_LOGE("Event is NULL");
        return;
    }
    const char *sid = UpnpEventSubscribe_get_SID_cstr(event);
    DlnaPeerDev *dev = DlnaClientGetDevBySid(&g_stDlnaDmpHdl.stServers, sid);
    if (!dev) {
        DLNA_LOGE("Failed to get device by Sid :%s ", sid ? sid : "");
        return;
    }
    // The helper copies the UDN and id before it calls DropServer, and defers the search until the
    // lock is released. dev must not be used after this call.
    DlnaDmcDropAndSearch(g_stDlnaDmpHdl.iClientHandle, dev, DropServer);
}

// Declared early because the SDK callback needs it; the body is at the end of the file.
int32_t ProcByeBye(const UpnpDiscovery *record);

}  // namespace

// The flag is atomic and can be read without the lock, but a caller that goes on to use the server
// list has to hold gGetContentMutex while it asks.
bool DlnaDmpIsRunning() { return g_stDlnaDmpHdl.bInit.load() == 1; }

extern "C" int32_t DlnaApiRegisterDmpCallback(uint32_t type, void *callback) {
    // A null pointer is refused, so this call cannot clear a slot.
    if (!callback) {
        DLNA_LOGE("Invalid pointer to Callback function");
        return DLNA_RET_FAILURE;
    }
    // The slots belong to the controller's handle, and registering does not require a running
    // control point. The type alone selects the signature the pointer is cast to, so the caller
    // must pass a function of exactly that signature.
    DlnaDmcIndHdl &slots = g_stDlnaDmcHdl.stIndHdl;
    switch (type) {
    case DLNA_DMP_DEVICE_UP_IND: slots.pFnDlnaDmpDeviceUpInd = reinterpret_cast<DlnaDmpDeviceUpInd>(callback); break;
    case DLNA_DMP_DEVICE_DOWN_IND:
        slots.pFnDlnaDmpDeviceDownInd = reinterpret_cast<DlnaDmpDeviceDownInd>(callback);
        break;
    case DLNA_BROWSE_RESULT:
        slots.pFnDlnaDmcBrowseResultInd = reinterpret_cast<DlnaDmcBrowseResultInd>(callback);
        break;
    default: DLNA_LOGE("Invalid Callback type"); return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

namespace {

// The SDK finished under a running player-side control point (its last role
// stopped): the client went with it, so the control point stops too and
// the next DlnaDmpInit registers a new one.
void ForgetClientAtFinish() {
    DlnaPeerDevList servers;
    {
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        // After an ordinary stop there is nothing left to forget.
        if (!DlnaDmpIsRunning()) return;
        g_stDlnaDmpHdl.bInit = 0;
        // The servers are moved out under the lock and freed after it, while other threads already
        // see an empty list.
        servers.devices.swap(g_stDlnaDmpHdl.stServers.devices);
        g_stDlnaDmpHdl.iClientHandle = -1;
        g_stDlnaDmpHdl.stServers.iClientHandle = -1;
    }
    DlnaClientFreeAllDevInList(&servers);
}

}  // namespace

extern "C" int32_t DlnaDmpInit(void) {
    // Start and stop both take gAPIInitMutex first and the content lock second. New code has to
    // keep that order, or two threads could block each other.
    std::lock_guard<std::mutex> api(gAPIInitMutex);
    // A repeated start succeeds without registering a second client.
    if (DlnaDmpIsRunning()) return DLNA_RET_SUCCESS;
    UpnpClient_Handle client = -1;
    int ret = sdk::UpnpRegisterClient(reinterpret_cast<Upnp_FunPtr>(&DlnaDmpDevCallbackHandler), nullptr, &client);
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("Failed to Register Upnp Client,Error Code :%d", ret);
        return DLNA_RET_FAILURE;
    }
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    g_stDlnaDmpHdl.iClientHandle = client;
    g_stDlnaDmpHdl.stServers.iClientHandle = client;
    // Set after both handles, so whoever sees the flag under the lock also finds a valid client.
    // Callbacks that arrive earlier are ignored by the handler's first test.
    g_stDlnaDmpHdl.bInit = 1;
    DlnaSetDmpServerListDump(DlnaMtDmpPrintMediaServerList);
    sdk::UpnpAddFinishHook(ForgetClientAtFinish);
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaDmpDeInit(void) {
    std::lock_guard<std::mutex> api(gAPIInitMutex);
    DlnaPeerDevList servers;
    UpnpClient_Handle client = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        if (!DlnaDmpIsRunning()) return DLNA_RET_SUCCESS;
        // Callbacks that were waiting for the lock find the flag cleared and return without
        // touching the list.
        g_stDlnaDmpHdl.bInit = 0;
        // Copied before the handle is reset, since the steps below still need it.
        client = g_stDlnaDmpHdl.iClientHandle;
        servers.devices.swap(g_stDlnaDmpHdl.stServers.devices);
        g_stDlnaDmpHdl.iClientHandle = -1;
        g_stDlnaDmpHdl.stServers.iClientHandle = -1;
    }
    // Subscriptions to silent servers are dropped first: the SDK would
    // unsubscribe each with a connect that has no time limit. Every start
    // registers a client, so every stop gives it back.
    for (const auto &dev : servers.devices) DlnaClientRemoveDeviceSIDList(dev->services, client);
    // Called without the content lock but still under gAPIInitMutex, so no new start can register
    // a client in the meantime.
    sdk::UpnpUnRegisterClient(client);
    DlnaClientFreeAllDevInList(&servers);
    return DLNA_RET_SUCCESS;
}

extern "C" const char *DlnaGetDeviceUdnByDeviceID(uint32_t deviceId) {
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    DlnaPeerDev *dev = DlnaDmpIsRunning() ? DlnaClientGetDevByDevId(&g_stDlnaDmpHdl.stServers, deviceId) : nullptr;
    return dev ? dev->udn.c_str() : nullptr;
}

int DlnaDmpDevCallbackHandler(Upnp_EventType type, const void *event, void *cookie) {
    // Built before the running test so that it spans every return, including the early one.
    DlnaActionCompleteDocs answerDocs(type, event);
    // A cheap first test without the lock; the branches that use the server list test again once
    // they hold it.
    if (!DlnaDmpIsRunning()) {
        DLNA_LOGV("DMP Not Init !! ");
        return 0;
    }
    switch (type) {
    case UPNP_CONTROL_ACTION_COMPLETE: return HandleActionComplete(event, cookie);
    case UPNP_DISCOVERY_ADVERTISEMENT_ALIVE:
    case UPNP_DISCOVERY_SEARCH_RESULT:
        return DlnaDmpProcAdvrOrSearchResponse(static_cast<const UpnpDiscovery *>(event));
    case UPNP_DISCOVERY_ADVERTISEMENT_BYEBYE: return ProcByeBye(static_cast<const UpnpDiscovery *>(event));
    case UPNP_DISCOVERY_SEARCH_TIMEOUT: return 0;
    case UPNP_EVENT_RECEIVED: {
        DlnaDmcCallbackScope deferred;
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        if (DlnaDmpIsRunning()) DlnaDmpProcessEventSystemID(static_cast<const UpnpEvent *>(event));
        return 0;
    }
    case UPNP_EVENT_AUTORENEWAL_FAILED:
        DLNA_LOGW("AutoRenewal of Subscription to CDS failed. ");
        ProcessAutoRenewalFail(static_cast<const UpnpEventSubscribe *>(event));
        return 0;
    case UPNP_EVENT_SUBSCRIPTION_EXPIRED: DLNA_LOGW("Subscription to CDS expired"); return 0;
    default: DLNA_LOGV("UNHANDLED EVENT Type-:%d", static_cast<int>(type)); return 0;
    }
}

void DlnaMtDmpPrintMediaServerList() {
    // Held for the whole dump, so no server can be removed while its fields are printed.
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    // Log levels 0 to 2 print nothing; the dump starts at level 3.
    if (!DlnaDmpIsRunning() || gulLogLevel.load() <= 2) return;
    const auto &devices = g_stDlnaDmpHdl.stServers.devices;
    if (devices.empty()) {
        DLNA_LLOGI("No server list added");
        return;
    }
    DLNA_LLOGI("-------- Start of Dump: Media server List -------------------");
    DLNA_LLOGI("Number of servers: %zu", devices.size());
    for (const auto &dev : devices) {
        DLNA_LLOGI("Device %u '%s' %s kind %d alive timer %d", dev->ulDeviceId, dev->friendlyName.c_str(),
                   dev->udn.c_str(), dev->enDeviceType, dev->iAliveTimerId);
        for (const DlnaSrvInfo &s : dev->services) {
            DLNA_LLOGI("  %s %s %s", s.szServiceType.c_str(), s.serviceId.c_str(), s.controlURL.c_str());
            if (!s.eventURL.empty()) DLNA_LLOGI("  event %s", s.eventURL.c_str());
        }
        DLNA_LLOGI("  in flight %u, rebrowse %u", dev->bBrowseInFlight, dev->bReBrowse);
    }
    DLNA_LLOGI("-------- End of Dump: Media server List -------------------");
}

namespace {

int32_t ProcByeBye(const UpnpDiscovery *record) {
    if (!record) return kNullInput;
    std::string uuid;
    if (!DlnaDiscoveryUuid(record, &uuid)) {
        DLNA_LOGE("Invalid Device uuid:%s Sent In ByeBye SSDP Msg", UpnpDiscovery_get_DeviceID_cstr(record));
        return 0;
    }
    // Opened outside the inner block, so deferred work runs after the lock there has been
    // released.
    DlnaDmcCallbackScope deferred;
    int32_t aliveTimer = kDlnaNoTimer;
    {
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        DlnaPeerDev *dev = DlnaDmpIsRunning() ? DlnaClientGetDevByUDN(&g_stDlnaDmpHdl.stServers, uuid.c_str())
                                              : nullptr;
        if (!dev) return 0;
        // Read before the deletion, because dev is gone afterwards.
        aliveTimer = dev->iAliveTimerId;
        DLNA_LOGI("Delete device from DeviceList");
        // The heart-beat job needs no step here: it carries a plain id, and ends when that id no
        // longer finds a server.
        DlnaClientDelDevByUDNFromList(&g_stDlnaDmpHdl.stServers, uuid.c_str());
    }
    // Removed without the lock: the job may be waiting for it.
    sdk::TimerThread *timer = sdk::gTimerThread.load();
    sdk::ThreadPoolJob removed;
    // A result of 0 hands the pending job back, and its argument must then be freed here. On any
    // other result the argument is left alone, since a job that has started frees it itself.
    if (timer && aliveTimer != kDlnaNoTimer && sdk::TimerThreadRemove(timer, aliveTimer, &removed) == 0)
        DlnaFreeTimerJobArg(removed.arg);
    return 0;
}

}  // namespace
