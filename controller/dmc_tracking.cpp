// Device tracking: the controller's SDK callback, intake of advertisements
// and search answers, the add function of the description parser, and
// removal on bye-bye.
#include <cstring>
#include <string>

#include "controller/dmc_browse.h"
#include "controller/dmc_deferred.h"
#include "controller/dmc_handle.h"
#include "core/browse_result.h"
#include "core/client_request.h"
#include "core/config.h"
#include "core/log.h"
#include "core/udn_list.h"

namespace {

constexpr int kNullInput = -501;
constexpr uint32_t kStatusFetching = 1;
constexpr uint32_t kStatusTracked = 2;
constexpr uint32_t kCacheStatusOnline = 3;
constexpr uint32_t kCacheActionUndecided = 0xFFFFFFFFu;
constexpr int kSearchMx = 10;

// Routers and our own devices are not looked at.
bool Ignored(const UpnpDiscovery *record, const std::string &uuid) {
    return DlnaDevIsRouter(uuid.c_str()) || DlnaDevIsRouter(UpnpDiscovery_get_DeviceType_cstr(record)) ||
           DlnaCtrlPointIsLocalDevice(uuid.c_str());
}

// A device element the controller does not want: marked so in the seen
// list (0), or, when the list does not know it, dropped from the peers (1).
int32_t DlnaDmcRefuseDevice(const char *uuid) {
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    if (!DlnaDmcIsRunning()) return DLNA_RET_FAILURE;
    if (DlnaDevUpdateValid(&gDlnaDevList, uuid, 0) == DLNA_RET_SUCCESS) return DLNA_RET_SUCCESS;
    DlnaClientDelDevByUDNFromList(&g_stDlnaDmcHdl.stPeers, uuid);
    return DLNA_RET_FAILURE;
}

// The entry of a device that has entered the peer list says so. An
// embedded device of a description fetched for another UUID has none yet.
bool MarkTracked(const char *uuid) {
    if (DlnaDevUpdateStatus(&gDlnaDevList, uuid, kStatusTracked) == DLNA_RET_SUCCESS) return true;
    return DlnaDevAdd(&gDlnaDevList, uuid, 1, kStatusTracked) == DLNA_RET_SUCCESS;
}

bool HasKind(const DlnaPeerDev *dev, int32_t kind) {
    for (const DlnaSrvInfo &service : dev->services)
        if (service.enServiceType == kind) return true;
    return false;
}

int HandleActionComplete(const void *event, void *cookie) {
    const auto deviceId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cookie));
    if (deviceId == 0) {
        DLNA_LOGE("NULL Input parameter");
        return kNullInput;
    }
    DlnaDmcCallbackScope deferred;  // pages reach the application after the lock
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    if (!DlnaDmcIsRunning() || !DlnaClientGetDevByDevId(&g_stDlnaDmcHdl.stPeers, deviceId)) {
        DLNA_LOGE("Peer Device is not in the List, cant process Browse Response");
        return DLNA_RET_FAILURE;
    }
    return DlnaDmcProcessActionResponse(static_cast<const UpnpActionComplete *>(event), deviceId);
}

}  // namespace

void DlnaDmcRemoveDevice(const char *uuid) {
    DlnaDevDel(&gDlnaDevList, uuid);
    DlnaClientDelDevByUDNFromList(&g_stDlnaDmcHdl.stPeers, uuid);
}

void DlnaDmcDropAndSearch(UpnpClient_Handle client, DlnaPeerDev *dev, void (*remove)(const char *uuid)) {
    const std::string udn = dev->udn;
    const uint32_t id = dev->ulDeviceId;
    remove(DlnaUdnUuid(udn.c_str()));
    // The search sends its packets with pauses between them: not under the lock.
    DlnaDmcDefer([client, udn, id] {
        int ret = sdk::UpnpSearchAsync(client, kSearchMx, udn.c_str(), reinterpret_cast<void *>(static_cast<uintptr_t>(id)));
        if (ret != UPNP_E_SUCCESS)
            DLNA_LOGE("Device Search failed with return error code = %d,Device UDN : %s", ret, udn.c_str());
    });
}

int DlnaDmcDevCallbackHandler(Upnp_EventType type, const void *event, void *cookie) {
    DlnaActionCompleteDocs answerDocs(type, event);
    // Device-up and device-down go to the application once no lock is held.
    DlnaDmcIndicationScope indications;
    if (!DlnaDmcIsRunning()) {
        DLNA_LOGV("DMC Not Init !! ");
        return 0;
    }
    switch (type) {
    case UPNP_CONTROL_ACTION_COMPLETE: return HandleActionComplete(event, cookie);
    case UPNP_DISCOVERY_ADVERTISEMENT_ALIVE:
    case UPNP_DISCOVERY_SEARCH_RESULT:
        return DlnaDmcProcAdvrOrSearchResponse(static_cast<const UpnpDiscovery *>(event));
    case UPNP_DISCOVERY_ADVERTISEMENT_BYEBYE: return DlnaDmcProcByeBye(static_cast<const UpnpDiscovery *>(event));
    case UPNP_DISCOVERY_SEARCH_TIMEOUT: return 0;
    case UPNP_EVENT_RECEIVED: {
        DlnaDmcCallbackScope deferred;  // the event's callbacks after the lock
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        if (!DlnaDmcIsRunning()) {
            DLNA_LOGE("DMC is not init.");
            return DLNA_RET_FAILURE;
        }
        DlnaDmcProcessEvent(static_cast<const UpnpEvent *>(event));
        return 0;
    }
    case UPNP_EVENT_AUTORENEWAL_FAILED: {
        DLNA_LOGW("AutoRenewal of Subscription to CDS failed. ");
        DlnaContentLock lock(gGetContentMutex);
        if (DlnaDmcIsRunning()) DlnaDmcProcessAutoRenewalFail(lock, static_cast<const UpnpEventSubscribe *>(event));
        return 0;
    }
    case UPNP_EVENT_SUBSCRIPTION_EXPIRED: DLNA_LOGW("Subscription to CDS expired"); return 0;
    default: DLNA_LOGV("UNHANDLED EVENT Type-:%d", static_cast<int>(type)); return 0;
    }
}

int32_t DlnaDmcProcAdvrOrSearchResponse(const UpnpDiscovery *record) {
    if (!record) {
        DLNA_LOGE(" NULL Input Event Value ");
        return kNullInput;
    }
    std::string uuid;
    if (!DlnaDiscoveryUuid(record, &uuid)) {
        DLNA_LOGE("Invalid uuid Format");
        return DLNA_RET_FAILURE;
    }
    if (Ignored(record, uuid)) return 0;
    {
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        if (!DlnaDmcIsRunning()) {
            DLNA_LOGE("DMC is not init.");
            return DLNA_RET_FAILURE;
        }
        // Every answer arrives twice, on two threads: the first one to get
        // here fetches the description, the other one stops here.
        DlnaDevEntry *entry = DlnaDevFind(&gDlnaDevList, uuid.c_str());
        if (entry && (entry->ulStatus == kStatusFetching || entry->ulValid == 0)) return 0;
        if (!entry && DlnaDevAdd(&gDlnaDevList, uuid.c_str(), 1, 0) != DLNA_RET_SUCCESS) {
            DLNA_LOGE("DlnaDmcDevAdd fail");
            return DLNA_RET_FAILURE;
        }
        if (DlnaPeerDev *dev = DlnaClientGetDevByUDN(&g_stDlnaDmcHdl.stPeers, uuid.c_str())) {
            dev->ulHeartBeatMisses = 0;
            DlnaDevUpdateStatus(&gDlnaDevList, uuid.c_str(), kStatusTracked);
            return 0;
        }
        DlnaDevUpdateStatus(&gDlnaDevList, uuid.c_str(), kStatusFetching);
    }
    // The description is fetched by the controller's own workers (see
    // dmc_discovery.cpp); when that is not possible now, a later
    // advertisement tries again.
    if (!DlnaDmcQueueDescriptionFetch(uuid.c_str(), UpnpDiscovery_get_Location_cstr(record),
                                      UpnpDiscovery_get_Expires(record)))
        DlnaDmcDescriptionNotFetched(uuid.c_str());
    return 0;
}

void DlnaDmcDescriptionNotFetched(const char *uuid) {
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    DlnaDevEntry *entry = DlnaDmcIsRunning() ? DlnaDevFind(&gDlnaDevList, uuid) : nullptr;
    if (entry && entry->ulStatus == kStatusFetching) DlnaDevDel(&gDlnaDevList, uuid);
}

int32_t DlnaDmcTrackLocation(const char *uuid, const char *location, int expires, bool *unreachable) {
    int32_t ret = DlnaCtrlPointProcLocation(location, expires, &kDlnaDmcTypeMask, DlnaDmcProcessPeerDevice,
                                            DlnaDmcRefuseDevice, unreachable);
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGW("DlnaCtrlPointProcAdvrOrSearchResponse Failed, Returned Failure Error Code : %d", ret);
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        // A later advertisement tries again.
        if (DlnaDmcIsRunning()) DlnaDevDel(&gDlnaDevList, uuid);
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

int32_t DlnaDmcProcByeBye(const UpnpDiscovery *record) {
    if (!record) {
        DLNA_LOGE("NULL discovery(event) Value");
        return kNullInput;
    }
    std::string uuid;
    if (!DlnaDiscoveryUuid(record, &uuid)) {
        DLNA_LOGE("Invalid Device uuid:%s Sent In ByeBye SSDP Msg", UpnpDiscovery_get_DeviceID_cstr(record));
        return 0;
    }
    if (Ignored(record, uuid)) return 0;
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    if (DlnaDmcIsRunning() && DlnaClientGetDevByUDN(&g_stDlnaDmcHdl.stPeers, uuid.c_str())) {
        DLNA_LOGI("Delete device from DeviceList");
        DlnaDmcRemoveDevice(uuid.c_str());
    }
    return 0;
}

int32_t DlnaDmcISValidDeviceType(const DlnaPeerDev *dev) {
    if (!dev) return 0;
    switch (dev->enDeviceType) {
    case DLNA_DEVICE_TYPE_DMS:
        return (HasKind(dev, DLNA_SERVICE_TYPE_CDS) && HasKind(dev, DLNA_SERVICE_TYPE_CMS)) ||
               HasKind(dev, DLNA_SERVICE_TYPE_SRS);
    case DLNA_DEVICE_TYPE_DMR: return HasKind(dev, DLNA_SERVICE_TYPE_CMS) && HasKind(dev, DLNA_SERVICE_TYPE_RCS);
    case DLNA_DEVICE_TYPE_RUIC: return HasKind(dev, DLNA_SERVICE_TYPE_RUIC);
    default: DLNA_LOGE("Unknown Devie Type Cant Find the Mandatory Services"); return 0;
    }
}

int32_t DlnaDmcProcessPeerDevice(const char *udn, std::unique_ptr<DlnaPeerDev> node, const DlnaClientTypeMask *mask,
                                 DlnaDeviceInfo *info) {
    if (!node || !DlnaDmcISValidDeviceType(node.get())) {
        DLNA_LOGE("Mandatory Service is missing");
        return DLNA_RET_FAILURE;
    }
    DlnaContentLock lock(gGetContentMutex);
    if (!DlnaDmcIsRunning()) {
        DLNA_LOGE("DMC is not init.");
        return DLNA_RET_FAILURE;
    }
    // Lookup and append in one hold of the lock: one device, one device-up.
    if (DlnaClientAddPeerDevToList(&g_stDlnaDmcHdl.stPeers, &node) != DLNA_RET_SUCCESS) return DLNA_RET_FAILURE;
    DlnaPeerDev *dev = g_stDlnaDmcHdl.stPeers.devices.back().get();
    const std::string keptUdn = dev->udn;
    const char *uuid = DlnaUdnUuid(keptUdn.c_str());
    if (dev->enDeviceType == DLNA_DEVICE_TYPE_DMS) {
        dev->enCacheStatus = kCacheStatusOnline;
        dev->enThreadStatus = 0;
        dev->enCacheActionType = kCacheActionUndecided;
        if (gbUseCache.load()) DlnaDmcStartCacheTask(dev->ulDeviceId);
    }
    if (!MarkTracked(uuid)) {
        DLNA_LOGE("DlnaDevUpdateStatus dev fail:%s", uuid);
        DlnaClientDelDevByUDNFromList(&g_stDlnaDmcHdl.stPeers, uuid);
        return DLNA_RET_FAILURE;
    }
    DlnaDmcRaiseDeviceUp(*dev, info);
    DlnaDmcStartHeartBeat(dev);
    const uint32_t id = dev->ulDeviceId;
    const bool subscribes = dev->enDeviceType <= DLNA_DEVICE_TYPE_DMR;
    // The application hears of the device before its subscriptions are
    // made, and with the content lock released (it may call the stack).
    lock.unlock();
    DlnaDmcDeliverIndications();
    lock.lock();
    if (!subscribes) return DLNA_RET_SUCCESS;
    return DlnaDmcSubscribeDevice(lock, id, keptUdn);
}
