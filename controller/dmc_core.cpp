// The controller's handle, callback registration, start and stop.
#include <cstring>

#include "controller/dmc_handle.h"
#include "core/config.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "core/role_hooks.h"
#include "core/udn_list.h"

// Start and stop change the client handle, the peer list and the running flag together under
// gGetContentMutex, so a thread holding that lock sees a running or a stopped controller, not a
// mix.
DlnaDmcHdl g_stDlnaDmcHdl;
std::mutex gSendActionMutex;

// DlnaDmcProcessEvent gives events of these services typed handling; events of other services go
// to the application as a name and value list.
const char *const kDlnaDmcStandardServiceTypes[8] = {
    "urn:schemas-upnp-org:service:ContentDirectory:1",   "urn:schemas-upnp-org:service:ConnectionManager:1",
    "urn:schemas-upnp-org:service:AVTransport:1",        "urn:schemas-upnp-org:service:RenderingControl:1",
    "urn:schemas-upnp-org:service:RemoteUIClient:1",     "urn:schemas-upnp-org:service:RUIRCUClient:1",
    "urn:schemas-upnp-org:service:ScheduledRecording:2", "urn:schemas-upnp-org:service:X-DVQ_RemoteControl:1",
};

// The whole string has to match, version included: AVTransport:1 is standard, AVTransport:2 is
// not. A null type is not standard.
bool DlnaDmcIsStandardServiceType(const char *serviceType) {
    if (!serviceType) return false;
    for (const char *standard : kDlnaDmcStandardServiceTypes)
        if (std::strcmp(serviceType, standard) == 0) return true;
    return false;
}

namespace {

// The slots in registration-type order.
void **Slot(DlnaDmcIndHdl &table, uint32_t type) {
    // An entry's position is the type number callers register with, so inserting or moving one
    // would rebind the numbers after it.
    void **slots[] = {
        reinterpret_cast<void **>(&table.pFnDlnaDmpDeviceUpInd),
        reinterpret_cast<void **>(&table.pFnDlnaDmpDeviceDownInd),
        reinterpret_cast<void **>(&table.pFnDlnaDmcBrowseResultInd),
        reinterpret_cast<void **>(&table.pFnDlnaDmcSyncMute),
        reinterpret_cast<void **>(&table.pFnDlnaDmcSyncVolume),
        reinterpret_cast<void **>(&table.pfnTransferIDsInd),
        reinterpret_cast<void **>(&table.pFnDlnaDmcPeerEventInd),
        reinterpret_cast<void **>(&table.pfnKorvexIdInd),
        reinterpret_cast<void **>(&table.pFnDlnaDmcUpdateRecordScheduleInd),
        reinterpret_cast<void **>(&table.pFnDlnaDmcNeedSubscribeInd),
        reinterpret_cast<void **>(&table.pFnDlnaDmcEventNotifyInd),
        reinterpret_cast<void **>(&table.pFnDlnaDmcCacheInd),
    };
    // Catches a missing or extra entry, but not two entries in swapped order.
    static_assert(sizeof slots / sizeof slots[0] == DLNA_DMC_IND_TYPE_COUNT, "one slot per type");
    return type < DLNA_DMC_IND_TYPE_COUNT ? slots[type] : nullptr;
}

}  // namespace

// A null callback is refused, so this call can replace a registration but not clear one.
extern "C" int32_t DlnaApiRegisterDmcCallback(uint32_t type, void *callback) {
    if (!callback) {
        DLNA_LOGE("Invalid pointer to Callback function");
        return DLNA_RET_FAILURE;
    }
    // Checked before Slot, whose null answer for an unknown type would be dereferenced below.
    if (type >= DLNA_DMC_IND_TYPE_COUNT) {
        DLNA_LOGE("Invalid Callback type");
        return DLNA_RET_FAILURE;
    }
    std::lock_guard<std::mutex> lock(gAPIInitMutex);
    *Slot(g_stDlnaDmcHdl.stIndHdl, type) = callback;
    return DLNA_RET_SUCCESS;
}

// Copies the slots in type order. DlnaDmcDeInit wipes the table, so a copy meant to survive a
// restart has to be taken before the stop.
std::vector<void *> DlnaDmcSaveCallbacks() {
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    std::vector<void *> slots;
    for (uint32_t type = 0; type < DLNA_DMC_IND_TYPE_COUNT; ++type) slots.push_back(*Slot(g_stDlnaDmcHdl.stIndHdl, type));
    return slots;
}

void DlnaDmcRestoreCallbacks(const std::vector<void *> &slots) {
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    // A shorter vector leaves the remaining slots as they are, and extra entries are ignored. Null
    // entries are written too and clear their slot.
    for (uint32_t type = 0; type < DLNA_DMC_IND_TYPE_COUNT && type < slots.size(); ++type)
        *Slot(g_stDlnaDmcHdl.stIndHdl, type) = slots[type];
}

int32_t DlnaDmcInit() {
    UpnpClient_Handle client = -1;
    int32_t ret = UpnpCommonInitCP(DLNA_INIT_MODE_DMC, reinterpret_cast<void *>(&DlnaDmcDevCallbackHandler), nullptr,
                                   &client);
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Failed to Register Upnp Client,Error Code:%d", ret);
        return DLNA_RET_FAILURE;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        ret = DlnaDevListInit(&gDlnaDevList, DlnaDevCmpFun, DlnaDevFreeFun);
        if (ret != 0) {
            DLNA_LOGE("DlnaDmcDevListInit fail");
            // The handle is not stored yet, so DlnaDmcDeInit could not find this client; it has to
            // be released here.
            UpnpCommonDestroyCP(DLNA_INIT_MODE_DMC, client);
            return ret;
        }
        g_stDlnaDmcHdl.iClientHandle = client;
        g_stDlnaDmcHdl.stPeers.iClientHandle = client;
        // Set before discovery starts, because its workers fetch a description only while this is
        // 1.
        g_stDlnaDmcHdl.bIsRunning = 1;
    }
    // The cache first: a server tracked as soon as discovery runs queues its
    // caching job, which a cache without its pool or not yet running drops.
    if (gbUseCache.load()) {
        ret = DlnaDmcCacheInit(&g_stCacheConfig);
        if (ret != DLNA_RET_SUCCESS) {
            DLNA_LOGE("DlnaDmcCacheInit failed, return code --%d", ret);
            return DLNA_RET_FAILURE;
        }
    }
    if (DlnaDmcDiscoveryStart() != DLNA_RET_SUCCESS) return DLNA_RET_FAILURE;
    gbToStopDmc = 0;
    return DLNA_RET_SUCCESS;
}

int32_t DlnaDmcDeInit() {
    DlnaPeerDevList peers;
    UpnpClient_Handle client = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        g_stDlnaDmcHdl.bIsRunning = 0;
        client = g_stDlnaDmcHdl.iClientHandle;
        // Moving the devices to a local list empties the shared one at once, and the slow teardown
        // can follow without the lock.
        peers.devices.swap(g_stDlnaDmcHdl.stPeers.devices);
        g_stDlnaDmcHdl.iClientHandle = -1;
        g_stDlnaDmcHdl.stPeers.iClientHandle = -1;
        // Deferred event work looks its slot up when it runs, so after this it finds null and
        // makes no call.
        g_stDlnaDmcHdl.stIndHdl = DlnaDmcIndHdl{};
        DlnaDevListDestyoy(&gDlnaDevList);
    }
    // The running flag is already cleared, so a worker that takes another request reports it as
    // not fetched instead of fetching it.
    DlnaDmcDiscoveryStop();
    // The SDK unsubscribes the client's subscriptions on its way out, which
    // can take long with a silent peer: never under the content lock.
    UpnpCommonDestroyCP(DLNA_INIT_MODE_DMC, client);
    DlnaClientFreeAllDevInList(&peers);
    if (gbUseCache.load()) DlnaDmcCacheDeInit();
    // Device ids keep counting: a heart-beat job of a device of this run
    // must not find a device of the next run under its id.
    return DLNA_RET_SUCCESS;
}

// Reads an atomic without a lock, so the answer can be out of date once returned.
bool DlnaDmcIsRunning() { return g_stDlnaDmcHdl.bIsRunning.load() == 1; }

UpnpClient_Handle DlnaDmcGetClientHandle() {
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    return g_stDlnaDmcHdl.iClientHandle;
}

