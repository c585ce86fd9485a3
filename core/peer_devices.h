// Peer devices of the control points (controller, player-side control
// point, Remote UI control point): the records of a tracked device, its
// services and, for media servers, the queue of containers still to
// browse; the peer lists with process-wide device ids; removal with
// subscription clean-up and the device-down indication.
//
// Every list is guarded by its control point's content lock, which the
// callers hold around these operations (the down indications of a removal
// run under it).
#pragma once

#include <upnp.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "dlna_dmc.h"

// The controller's and the player-side control point's content lock:
// their handles, peer lists and gDlnaDevList.
extern std::recursive_mutex gGetContentMutex;

// Kind of a peer service, from its serviceId.
enum DlnaServiceType : int32_t {
    DLNA_SERVICE_TYPE_INVALID = -1,  // no serviceId, or one without ':' and '-'
    DLNA_SERVICE_TYPE_CDS = 0,
    DLNA_SERVICE_TYPE_CMS = 1,
    DLNA_SERVICE_TYPE_AVT = 2,
    DLNA_SERVICE_TYPE_RCS = 3,
    DLNA_SERVICE_TYPE_RUIC = 4,
    DLNA_SERVICE_TYPE_RUIRCU = 5,
    DLNA_SERVICE_TYPE_SRS = 6,
    DLNA_SERVICE_TYPE_REMOTE_KEY = 7,
    DLNA_SERVICE_TYPE_OTHER = 8,
};

// One service of a peer.
struct DlnaSrvInfo {
    std::string serviceId;
    std::string szServiceType;  // as the description writes it
    std::string controlURL;     // absolute, checked
    std::string eventURL;       // absolute, checked; empty when the device events nothing
    Upnp_SID SID{};             // subscription id, "" while not subscribed
    int32_t iTimeOut = 0;       // granted subscription time-out, seconds
    int32_t enServiceType = DLNA_SERVICE_TYPE_OTHER;
    std::vector<std::string> actions;    // action names of its SCPD, no duplicates
    std::vector<std::string> stateVars;  // state-variable names, no duplicates
};

// A container of a server still to browse; the queue's head is the one
// being browsed.
struct DlnaContainerNode {
    std::string containerId;
    uint32_t ulStartIndex = 0;  // next StartingIndex
    uint32_t ulReceived = 0;    // children received so far
    // Bounds against servers whose paging never ends.
    uint32_t ulDepth = 0;       // 0 for the root of the walk
    uint32_t ulPages = 0;       // pages received
    size_t ulLastPageHash = 0;  // of the last page's text
    uint32_t ulSamePages = 0;   // pages in a row equal to the one before
};

constexpr int32_t kDlnaNoTimer = -1;

// One tracked device.
struct DlnaPeerDev {
    uint32_t ulDeviceId = 0;  // given by the list it is added to
    std::string friendlyName;
    std::string udn;          // as the description writes it ("uuid:...")
    std::string manufacturer;
    uint32_t enCacheStatus = 0;      // content cache state (servers)
    uint32_t enThreadStatus = 0;
    int32_t iProductType = -1;       // 0 phone, 1 stb, 2 pad, 3 pc, 4 qm520t, -1 other
    uint32_t enCacheActionType = 0;
    uint32_t ulSystemUpdateId = 0;   // last one the content cache processed
    std::vector<DlnaSrvInfo> services;
    int32_t enDeviceType = DLNA_DEVICE_TYPE_OTHER;
    std::deque<DlnaContainerNode> containers;  // browse queue (servers)
    // Every container id queued in this walk: a container met again (a
    // cycle, or one id under two parents) is not browsed twice.
    std::unordered_set<std::string> browseVisited;
    // Browse cycle and event state (set to their start values by the add).
    uint32_t bBrowseInFlight = 0;
    uint32_t bReBrowse = 0;
    uint32_t ulBrowseSystemUpdateId = 0;
    uint32_t bFirstPage = 0;
    uint32_t ulBurstCount = 0;
    int32_t iBrowseTimerId = kDlnaNoTimer;
    uint32_t ulStateUpdateId = 0;
    uint32_t ul801Retries = 0;
    uint32_t ulMaxAge = 0;               // SSDP max-age of its advertisement, seconds
    int32_t iAliveTimerId = kDlnaNoTimer;
    int32_t iHeartBeatTimerId = kDlnaNoTimer;
    uint32_t ulHeartBeatMisses = 0;
};

// The peers of one control point.
struct DlnaPeerDevList {
    std::vector<std::unique_ptr<DlnaPeerDev>> devices;
    // The SDK client whose subscriptions these devices' SIDs are (-1: none).
    UpnpClient_Handle iClientHandle = -1;
};

// The last device id given; one counter for every list of the process, so
// ids are unique across the control points and never come back while the
// process runs (timer jobs name their device by id only).
extern std::atomic<uint32_t> gstRUIAndDLNADeviceCount;
uint32_t DlnaClientNextDeviceId();  // the next id; 0 is skipped when it wraps

// The UDN without its "uuid:" prefix (any case); the whole text when it has
// none. Never reads past a short UDN.
const char *DlnaUdnUuid(const char *udn);

// New device record with copies of the texts (start values as zeroed).
std::unique_ptr<DlnaPeerDev> DlnaClientAllocServerNode(const char *udn, const char *friendlyName,
                                                       int32_t deviceType, const char *manufacturer);

// Appends *node with the next device id and its start values; on 0 the list
// owns it (*node is emptied). 1 for an empty node or a UDN already listed
// (the node stays with the caller); 1001 out of memory.
int32_t DlnaClientAddPeerDevToList(DlnaPeerDevList *list, std::unique_ptr<DlnaPeerDev> *node);

// Removes the device of that UDN (given with or without "uuid:"): its
// subscriptions are dropped, the device-down indication raised, a cached
// server purged. 0; 1 when it is not listed.
int32_t DlnaClientDelDevByUDNFromList(DlnaPeerDevList *list, const char *uuid);
// Frees every device without clean-up or indication.
void DlnaClientFreeAllDevInList(DlnaPeerDevList *list);
// Drops the SDK subscriptions of the services. 0; 1 without a client handle.
int32_t DlnaClientRemoveDeviceSIDList(const std::vector<DlnaSrvInfo> &services, UpnpClient_Handle client);

// Lookups: the first match, or nullptr.
DlnaPeerDev *DlnaClientGetDevBySid(DlnaPeerDevList *list, const char *sid);
DlnaPeerDev *DlnaClientGetDevByDevId(DlnaPeerDevList *list, uint32_t deviceId);
DlnaPeerDev *DlnaClientGetDevByUDN(DlnaPeerDevList *list, const char *uuid);  // with or without "uuid:"
DlnaPeerDev *DlnaClientIsDeviceAlreadyExists(DlnaPeerDevList *list, const DlnaPeerDev *node);

// A device's first service of that kind / of exactly that type, or nullptr.
DlnaSrvInfo *DlnaClientGetCdsServiceInfo(DlnaPeerDev *dev);
DlnaSrvInfo *DlnaClientGetServiceInfo(DlnaPeerDev *dev, const char *serviceType);
DlnaSrvInfo *DlnaClientGetServiceByKind(DlnaPeerDev *dev, int32_t kind);

// Timer-job argument whose first word is a heap (malloc) text: frees both.
int32_t DlnaFreeTimerJobArg(void *arg);

// ---- Where a removal reports ----
// The Remote UI control point's two down indications (RCU, then the
// client device), for RemoteUIClientDevice peers; installed by it. Every
// other removal reports to the controller (core/role_hooks.h).
using DlnaRuiDeviceDownFn = void (*)(uint32_t deviceId);
void DlnaClientSetRuiDeviceDownInd(DlnaRuiDeviceDownFn fn);
