// The media controller: its process-wide handle with the application's
// callback table and the tracked peers, and what its parts share.
//
// Locks: gGetContentMutex (recursive, core/peer_devices.h) guards the
// handle's peers, gDlnaDevList and every per-device word. No network call
// is made and no device-up or device-down indication raised while it is
// held (see DlnaDmcIndicationScope). Synchronous actions to one device go
// one at a time, each bounded; actions to other devices do not wait for
// them. Callback slots are written under gAPIInitMutex and read without a
// lock.
#pragma once

#include <upnp.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "core/peer_description.h"
#include "core/peer_devices.h"
#include "dlna_dmc.h"

struct DlnaDmcIndHdl {
    DlnaDmpDeviceUpInd pFnDlnaDmpDeviceUpInd;
    DlnaDmpDeviceDownInd pFnDlnaDmpDeviceDownInd;
    DlnaDmcBrowseResultInd pFnDlnaDmcBrowseResultInd;
    DlnaDmcSyncMuteInd pFnDlnaDmcSyncMute;
    DlnaDmcSyncVolumeInd pFnDlnaDmcSyncVolume;
    DlnaDmcTransferIDsInd pfnTransferIDsInd;
    DlnaDmcPeerEventInd pFnDlnaDmcPeerEventInd;
    DlnaDmcKorvexIdInd pfnKorvexIdInd;
    DlnaDmcUpdateRecordScheduleInd pFnDlnaDmcUpdateRecordScheduleInd;
    DlnaDmcNeedSubscribeInd pFnDlnaDmcNeedSubscribeInd;
    DlnaDmcEventNotifyInd pFnDlnaDmcEventNotifyInd;
    DlnaDmcCacheInd pFnDlnaDmcCacheInd;
};

struct DlnaDmcHdl {
    std::atomic<uint32_t> bIsRunning{0};  // written under gGetContentMutex
    UpnpClient_Handle iClientHandle = -1;
    DlnaDmcIndHdl stIndHdl{};
    DlnaPeerDevList stPeers;              // the tracked servers and renderers
};

extern DlnaDmcHdl g_stDlnaDmcHdl;
// Kept for callers of the process-wide send lock; the controller's own
// synchronous action no longer takes it (one frozen peer held every other
// peer's actions for up to two minutes).
extern std::mutex gSendActionMutex;
// Bound of one synchronous action, the wait for the device's earlier
// actions included (the 30 s a device has to answer).
constexpr int kDlnaDmcActionTimeoutSecs = 30;

// The standard service types (DlnaServiceType order); a peer service of
// another type text is subscribed only when the application asks for it.
extern const char *const kDlnaDmcStandardServiceTypes[8];
bool DlnaDmcIsStandardServiceType(const char *serviceType);

// What the controller wants of the devices it discovers.
constexpr DlnaClientTypeMask kDlnaDmcTypeMask{3, 207};

// Heart-beat period per device, and the misses in a row that remove it.
constexpr int64_t kDlnaDmcHeartBeatMs = 5000;
constexpr uint32_t kDlnaDmcHeartBeatMaxMisses = 3;
// Subscription time-out asked of peers, seconds.
constexpr int kDlnaDmcSubscribeTimeout = 300;

// ---- Start and stop (the role life cycle) ----
int32_t DlnaDmcInit();
int32_t DlnaDmcDeInit();
bool DlnaDmcIsRunning();  // under gGetContentMutex where it must stay true

// An application slot as registered now, read under the content lock (the
// controller's stop wipes the table under it): for work that runs after the
// lock was released, such as deferred indications.
template <typename Slot>
Slot DlnaDmcCurrentSlot(Slot DlnaDmcIndHdl::*member) {
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    return g_stDlnaDmcHdl.stIndHdl.*member;
}

// ---- Synchronous action ----
// Sends the action to the device's service of exactly that type and waits
// for the answer. 0 with *responseType (DlnaDmcResponseType) and, when
// asked for, *response (the caller frees it); -1 when no tracked peer has
// the id; 1 when the controller is not running, the device has no such
// service or memory runs out; the SDK's error code for an argument that
// cannot be added, a failed send or a SOAP error (its UPnP code).
int32_t DlnaDmcSendAction(uint32_t deviceId, const char *actionName, const char *serviceType,
                          const char *const *names, const char *const *values, int32_t count,
                          uint32_t *responseType, IXML_Document **response);

// ---- Tracking (SDK callback and timer threads) ----
int DlnaDmcDevCallbackHandler(Upnp_EventType type, const void *event, void *cookie);
int32_t DlnaDmcProcAdvrOrSearchResponse(const UpnpDiscovery *record);
int32_t DlnaDmcProcByeBye(const UpnpDiscovery *record);
int32_t DlnaDmcProcessPeerDevice(const char *udn, std::unique_ptr<DlnaPeerDev> node, const DlnaClientTypeMask *mask,
                                 DlnaDeviceInfo *info);
// Fetches and parses the description at location for the UUID that was
// advertised (its seen-list entry in status 1), adding what it describes.
// 0; 1 (the entry is removed, so that a later advertisement tries again).
// *unreachable: the description itself could not be fetched.
int32_t DlnaDmcTrackLocation(const char *uuid, const char *location, int expires, bool *unreachable);
// A UUID whose description will not be fetched now: its seen-list entry
// is removed while it is still in status 1.
void DlnaDmcDescriptionNotFetched(const char *uuid);
// ---- Description fetches (dmc_discovery.cpp) ----
// Workers started with the controller, stopped (in-flight fetches waited
// for) at its stop, without the content lock.
int32_t DlnaDmcDiscoveryStart();
void DlnaDmcDiscoveryStop();
// Queues the fetch of an advertised location for its UUID. false when it
// is not queued: the location is being fetched already, its address
// failed a short while ago, the queue is full or the workers are stopped.
bool DlnaDmcQueueDescriptionFetch(const char *uuid, const char *location, int expires);
// 1 when the device has its kind's mandatory services, else 0.
int32_t DlnaDmcISValidDeviceType(const DlnaPeerDev *dev);
using DlnaContentLock = std::unique_lock<std::recursive_mutex>;
// 0 when the controller subscribes to the service, else 1. The lock is
// released while the application is asked about a non-standard type.
int32_t DlnaCheckNeedSubscribe(DlnaContentLock &lock, const DlnaSrvInfo *service);
// Subscribes to every wanted service of the device that has just been
// added (the content lock held, released around each subscription), and
// starts the automatic browse of a server. 0; 1 when the device is gone or
// was removed here.
int32_t DlnaDmcSubscribeDevice(DlnaContentLock &lock, uint32_t deviceId, const std::string &udn);
// A subscription renewal failed: subscribe again once or twice, else
// remove the device (the content lock held, released around the calls).
void DlnaDmcProcessAutoRenewalFail(DlnaContentLock &lock, const UpnpEventSubscribe *event);
// Starts the heart-beat of a device (content lock held).
void DlnaDmcStartHeartBeat(DlnaPeerDev *dev);
void *DlnaDmcHeartBeatTimeout2(void *deviceId);
// Removes the device and its gDlnaDevList entry (content lock held).
void DlnaDmcRemoveDevice(const char *uuid);
// Drops the device through remove (given its UUID) and searches for its
// UDN again on client, with the device id as the search's cookie. The
// search goes out once the content lock is released (content lock held).
void DlnaDmcDropAndSearch(UpnpClient_Handle client, DlnaPeerDev *dev, void (*remove)(const char *uuid));

// ---- Device-up and device-down indications (dmc_indications.cpp) ----
// While a scope lives on a thread, the indications it raises wait in one
// process-wide queue; the end of the thread's outermost scope delivers the
// queue (no lock may be held there). Outside a scope they go out at once.
class DlnaDmcIndicationScope {
public:
    DlnaDmcIndicationScope();
    ~DlnaDmcIndicationScope();
    DlnaDmcIndicationScope(const DlnaDmcIndicationScope &) = delete;
    DlnaDmcIndicationScope &operator=(const DlnaDmcIndicationScope &) = delete;
};
// Queues an indication decided under the content lock (at once outside a
// scope). Work that must reach the application in the order decided goes
// here rather than to the thread's own deferred list: pages of one walk are
// decided on different SDK threads, one after the other.
void DlnaDmcRaise(std::function<void()> indication);
// Delivers what waits, in order, one indication at a time process-wide;
// returns at once while another thread delivers. Call without locks.
void DlnaDmcDeliverIndications();
// Device-up of a device just added (content lock held); info as the
// description parser gave it (may be nullptr), copied.
void DlnaDmcRaiseDeviceUp(const DlnaPeerDev &dev, const DlnaDeviceInfo *info);

// ---- The automatic browse ----
// The page to the browse-result slot, with the first-page flag (then
// cleared) and the last flag (queue empty); clears the browse-in-flight flag.
void DlnaCtrlPointBrowseResultIndToUser(DlnaPeerDev *server, const char *text);

// ---- Built by the event processing, the browse cycle and the cache ----
void DlnaDmcProcessEvent(const UpnpEvent *event);
int32_t DlnaDmcStartBrowseProc(DlnaPeerDev *server);
int32_t DlnaDmcProcessActionResponse(const UpnpActionComplete *answer, uint32_t deviceId);
int32_t DlnaDmcCacheInit(const DlnaCacheConfig *config);
void DlnaDmcCacheDeInit();
int32_t DlnaDmcStartCacheTask(uint32_t deviceId);
