// The Remote UI control point's tracking: registration and stop, the SDK
// callback, intake of advertisements and search answers, the add function
// of the description parser, the RUIRCUClient subscription, the heart-beat
// and removal.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/browse_result.h"
#include "core/client_request.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "core/peer_description.h"
#include "core/role_devices.h"
#include "rui/ruicp_handle.h"

std::recursive_mutex gRuicCPGetContentMutex;
RuiRuicCPHdl g_stRuiRuicCPHdl;
RuiRuicCPIndHdl g_stRuiRuicCPIndHdl;
DlnaDevList gRuiDevList;

namespace {

constexpr int kNullInput = -501;
constexpr uint32_t kStatusFetching = 1;
constexpr uint32_t kStatusTracked = 2;
constexpr int64_t kHeartBeatMs = 5000;
constexpr uint32_t kHeartBeatMaxMisses = 3;
constexpr int kSubscribeTimeoutSecs = 300;

// Remote UI client devices with their RemoteUIClient and RUIRCUClient services.
const DlnaClientTypeMask kRuiTypeMask{1u << 4, (1u << DLNA_SERVICE_TYPE_RUIC) | (1u << DLNA_SERVICE_TYPE_RUIRCU)};

using ContentLock = std::unique_lock<std::recursive_mutex>;

bool Running() { return g_stRuiRuicCPHdl.ulDeviceInit == 1; }

// The answering device's address, for the device-up indications: the
// description parser calls the add function on the thread of the
// discovery record.
thread_local std::string tDiscoverySourceIp;

std::string SourceIp(const UpnpDiscovery *record) {
    const struct sockaddr_storage *from = UpnpDiscovery_get_DestAddr(record);
    char text[INET6_ADDRSTRLEN] = {0};
    if (from && from->ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(from)->sin_addr, text, sizeof text);
    else if (from && from->ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(from)->sin6_addr, text, sizeof text);
    return text;
}

void *PackId(uint32_t id) { return reinterpret_cast<void *>(static_cast<uintptr_t>(id)); }
uint32_t UnpackId(void *arg) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(arg)); }

bool Ignored(const UpnpDiscovery *record, const std::string &uuid) {
    return DlnaDevIsRouter(uuid.c_str()) || DlnaDevIsRouter(UpnpDiscovery_get_DeviceType_cstr(record)) ||
           DlnaCtrlPointIsLocalDevice(uuid.c_str());
}

// The two down indications of a removed Remote UI device (RCU first).
// Raised by the peer list's removal, which runs under the content lock: the
// slots must not wait for a thread that makes a control-point call.
void RaiseDeviceDown(uint32_t deviceId) {
    if (RuiRuicCPDeviceDownInd rcu = g_stRuiRuicCPIndHdl.pFnRuiRcucCPDeviceDownInd.load()) rcu(deviceId, 0);
    if (RuiRuicCPDeviceDownInd ruic = g_stRuiRuicCPIndHdl.pFnRuiRuicCPDeviceDownInd.load()) ruic(deviceId, 0);
}

void RemoveDevice(const char *uuid) {
    DlnaDevDel(&gRuiDevList, uuid);
    DlnaClientDelDevByUDNFromList(&g_stRuiRuicCPHdl.stPeers, uuid);
}

void RaiseDeviceUp(uint32_t deviceId, const std::string &name, DlnaDeviceInfo *info) {
    for (RuiRuicCPDeviceUpInd slot :
         {g_stRuiRuicCPIndHdl.pfnRuiDevUpInd.load(), g_stRuiRuicCPIndHdl.pfnRcuDevUpInd.load()}) {
        if (!slot) continue;
        int32_t ret = slot(DLNA_DEVICE_TYPE_RUIC, deviceId, name.c_str(), static_cast<uint32_t>(name.size()), info);
        if (ret != 0) DLNA_LOGW("Rui device-up indication returned %d", ret);
    }
}

void StartHeartBeat(DlnaPeerDev *dev);

void *HeartBeatTimeout(void *arg) {
    const uint32_t id = UnpackId(arg);
    if (!DlnaRoleRunning(DLNA_INIT_MODE_RUICP)) return nullptr;
    std::string url;
    {
        ContentLock lock(gRuicCPGetContentMutex);
        DlnaPeerDev *dev = Running() ? DlnaClientGetDevByDevId(&g_stRuiRuicCPHdl.stPeers, id) : nullptr;
        const DlnaSrvInfo *ruic = dev ? DlnaClientGetServiceByKind(dev, DLNA_SERVICE_TYPE_RUIC) : nullptr;
        if (!ruic) return nullptr;
        url = ruic->controlURL;
    }
    sdk::uri_type parsed;
    if (sdk::http_FixStrUrl(url.c_str(), url.size(), &parsed) != 0) return nullptr;
    // The probe runs without the lock: a silent device must not hold up
    // the events and calls of the others.
    const int answer = sdk::HttpUpnpCheckDevIsConnect(parsed);

    ContentLock lock(gRuicCPGetContentMutex);
    DlnaPeerDev *dev = Running() ? DlnaClientGetDevByDevId(&g_stRuiRuicCPHdl.stPeers, id) : nullptr;
    if (!dev) return nullptr;
    dev->ulHeartBeatMisses = answer == 0 ? 0 : dev->ulHeartBeatMisses + 1;
    if (dev->ulHeartBeatMisses > kHeartBeatMaxMisses) {
        const std::string udn = dev->udn;
        DLNA_LOGW("Rui device %u missed %u heart-beats, removed", id, dev->ulHeartBeatMisses);
        RemoveDevice(DlnaUdnUuid(udn.c_str()));
        return nullptr;
    }
    StartHeartBeat(dev);
    return nullptr;
}

// Caller holds gRuicCPGetContentMutex.
void StartHeartBeat(DlnaPeerDev *dev) {
    sdk::TimerThread *timer = sdk::gTimerThread.load();
    if (!timer) return;
    sdk::ThreadPoolJob job;
    sdk::TPJobInit(&job, HeartBeatTimeout, PackId(dev->ulDeviceId));
    sdk::TPJobSetPriority(&job, sdk::MED_PRIORITY);
    int timerId = kDlnaNoTimer;
    if (sdk::TimerThreadSchedule(timer, kHeartBeatMs, sdk::REL_MSEC, &job, sdk::SHORT_TERM, &timerId) == 0)
        dev->iHeartBeatTimerId = timerId;
}

struct PendingSubscription {
    size_t serviceIndex;
    std::string eventUrl;
};

// Subscribes to each RUIRCUClient service with an event URL, without the
// lock; each attempt is repeated once. false when one failed twice or the
// device went away meanwhile (then it is removed).
bool Subscribe(ContentLock &lock, uint32_t deviceId, const std::string &udn) {
    std::vector<PendingSubscription> pending;
    DlnaPeerDev *dev = DlnaClientGetDevByDevId(&g_stRuiRuicCPHdl.stPeers, deviceId);
    if (!dev) return false;
    for (size_t i = 0; i < dev->services.size(); ++i)
        if (dev->services[i].enServiceType == DLNA_SERVICE_TYPE_RUIRCU && !dev->services[i].eventURL.empty())
            pending.push_back({i, dev->services[i].eventURL});
    const UpnpClient_Handle client = g_stRuiRuicCPHdl.hClient;
    for (const PendingSubscription &p : pending) {
        lock.unlock();
        Upnp_SID sid{};
        int timeout = kSubscribeTimeoutSecs;
        int rc = ::UpnpSubscribe(client, p.eventUrl.c_str(), &timeout, sid);
        if (rc != UPNP_E_SUCCESS) {
            timeout = kSubscribeTimeoutSecs;
            rc = ::UpnpSubscribe(client, p.eventUrl.c_str(), &timeout, sid);
        }
        lock.lock();
        dev = Running() ? DlnaClientGetDevByDevId(&g_stRuiRuicCPHdl.stPeers, deviceId) : nullptr;
        if (!dev || dev->udn != udn) return false;
        if (rc != UPNP_E_SUCCESS) {
            DLNA_LOGE("Subscription to Rui device %u failed twice (%d): removed", deviceId, rc);
            RemoveDevice(DlnaUdnUuid(udn.c_str()));
            return false;
        }
        DlnaSrvInfo &service = dev->services[p.serviceIndex];
        std::memcpy(service.SID, sid, sizeof service.SID);
        service.iTimeOut = timeout;
    }
    return true;
}

// The add function of the description parser.
int32_t RuiRuiCPProcessPeerDevice(const char *udn, std::unique_ptr<DlnaPeerDev> node, const DlnaClientTypeMask *mask,
                                  DlnaDeviceInfo *info) {
    if (!node || node->enDeviceType != DLNA_DEVICE_TYPE_RUIC ||
        !DlnaClientGetServiceByKind(node.get(), DLNA_SERVICE_TYPE_RUIC)) {
        DLNA_LOGE("Mandatory Service is missing");
        return DLNA_RET_FAILURE;
    }
    ContentLock lock(gRuicCPGetContentMutex);
    if (!Running()) return DLNA_RET_FAILURE;
    const std::string keptUdn = node->udn;
    const char *uuid = DlnaUdnUuid(keptUdn.c_str());
    if (DlnaClientAddPeerDevToList(&g_stRuiRuicCPHdl.stPeers, &node) != DLNA_RET_SUCCESS) {
        DlnaDevDel(&gRuiDevList, uuid);
        return DLNA_RET_FAILURE;
    }
    DlnaPeerDev *dev = g_stRuiRuicCPHdl.stPeers.devices.back().get();
    if (DlnaDevUpdateStatus(&gRuiDevList, uuid, kStatusTracked) != DLNA_RET_SUCCESS &&
        DlnaDevAdd(&gRuiDevList, uuid, 1, kStatusTracked) != DLNA_RET_SUCCESS) {
        DlnaClientDelDevByUDNFromList(&g_stRuiRuicCPHdl.stPeers, uuid);
        return DLNA_RET_FAILURE;
    }
    const uint32_t id = dev->ulDeviceId;
    const std::string name = dev->friendlyName;
    StartHeartBeat(dev);
    if (!Subscribe(lock, id, keptUdn)) return DLNA_RET_FAILURE;
    // Raised without the lock, so that the application may call the
    // control point from its indication.
    lock.unlock();
    const std::string ip = tDiscoverySourceIp;
    DlnaString ipText{reinterpret_cast<unsigned char *>(const_cast<char *>(ip.c_str())),
                      static_cast<uint32_t>(ip.size())};
    if (info) {
        info->pstIp = &ipText;
        info->iMakerProductType = 0;
    }
    RaiseDeviceUp(id, name, info);
    if (info) info->pstIp = nullptr;
    return DLNA_RET_SUCCESS;
}

int32_t RefuseDevice(const char *uuid) {
    ContentLock lock(gRuicCPGetContentMutex);
    if (!Running()) return DLNA_RET_FAILURE;
    if (DlnaDevUpdateValid(&gRuiDevList, uuid, 0) == DLNA_RET_SUCCESS) return DLNA_RET_SUCCESS;
    DlnaClientDelDevByUDNFromList(&g_stRuiRuicCPHdl.stPeers, uuid);
    return DLNA_RET_FAILURE;
}

int32_t ProcByeBye(const UpnpDiscovery *record) {
    std::string uuid;
    if (!record || !DlnaDiscoveryUuid(record, &uuid) || Ignored(record, uuid)) return 0;
    ContentLock lock(gRuicCPGetContentMutex);
    if (Running() && DlnaClientGetDevByUDN(&g_stRuiRuicCPHdl.stPeers, uuid.c_str())) RemoveDevice(uuid.c_str());
    return 0;
}

}  // namespace

bool RuiRuicCPIsRunning() {
    ContentLock lock(gRuicCPGetContentMutex);
    return Running();
}

UpnpClient_Handle RuiRuicCPGetClientHandle() {
    ContentLock lock(gRuicCPGetContentMutex);
    return g_stRuiRuicCPHdl.hClient;
}

int32_t RuiRuicCPInit() {
    UpnpClient_Handle client = -1;
    int32_t ret = UpnpCommonInitCP(DLNA_INIT_MODE_RUICP, reinterpret_cast<void *>(RuiRuicCPDevCallbackHandler),
                                   &g_stRuiRuicCPHdl.hClient, &client);
    if (ret != DLNA_RET_SUCCESS) return ret;
    ContentLock lock(gRuicCPGetContentMutex);
    ret = DlnaDevListInit(&gRuiDevList, DlnaDevCmpFun, DlnaDevFreeFun);
    if (ret != 0) {
        lock.unlock();
        UpnpCommonDestroyCP(DLNA_INIT_MODE_RUICP, client);
        return ret;
    }
    DlnaClientSetRuiDeviceDownInd(RaiseDeviceDown);
    g_stRuiRuicCPHdl.hClient = client;
    // Subscriptions of these peers are this client's.
    g_stRuiRuicCPHdl.stPeers.iClientHandle = client;
    g_stRuiRuicCPHdl.ulDeviceInit = 1;
    return DLNA_RET_SUCCESS;
}

void RuiRuicCPDeInit(bool keepCallbacks) {
    UpnpClient_Handle client;
    std::vector<int32_t> timers;
    {
        ContentLock lock(gRuicCPGetContentMutex);
        if (!Running()) return;
        g_stRuiRuicCPHdl.ulDeviceInit = 0;
        client = g_stRuiRuicCPHdl.hClient;
        for (const auto &dev : g_stRuiRuicCPHdl.stPeers.devices) timers.push_back(dev->iHeartBeatTimerId);
        DlnaClientFreeAllDevInList(&g_stRuiRuicCPHdl.stPeers);
        DlnaDevListDestyoy(&gRuiDevList);
    }
    // A heart-beat that runs now finds the control point stopped.
    if (sdk::TimerThread *timer = sdk::gTimerThread.load())
        for (int32_t id : timers)
            if (id != kDlnaNoTimer) sdk::TimerThreadRemove(timer, id, nullptr);
    // Unregistering drops the client's subscriptions with it.
    UpnpCommonDestroyCP(DLNA_INIT_MODE_RUICP, client);
    ContentLock lock(gRuicCPGetContentMutex);
    g_stRuiRuicCPHdl.hClient = -1;
    g_stRuiRuicCPHdl.stPeers.iClientHandle = -1;
    if (keepCallbacks) return;
    for (auto *slot : {&g_stRuiRuicCPIndHdl.pfnRuiDevUpInd, &g_stRuiRuicCPIndHdl.pfnRcuDevUpInd})
        slot->store(nullptr);
    for (auto *slot : {&g_stRuiRuicCPIndHdl.pFnRuiRuicCPDeviceDownInd, &g_stRuiRuicCPIndHdl.pFnRuiRcucCPDeviceDownInd})
        slot->store(nullptr);
    g_stRuiRuicCPIndHdl.pFnRuiRcuCPTextChangedInd.store(nullptr);
    g_stRuiRuicCPIndHdl.pFnRuiRcuCPCursorStatusChangedInd.store(nullptr);
}

int32_t RuiRuicCPProcAdvrOrSearchResponse(const UpnpDiscovery *record) {
    if (!record) return kNullInput;
    std::string uuid;
    if (!DlnaDiscoveryUuid(record, &uuid)) return DLNA_RET_FAILURE;
    if (Ignored(record, uuid)) return 0;
    {
        ContentLock lock(gRuicCPGetContentMutex);
        if (!Running()) return DLNA_RET_FAILURE;
        // Every answer arrives twice, on two threads: one fetches.
        DlnaDevEntry *entry = DlnaDevFind(&gRuiDevList, uuid.c_str());
        if (entry && (entry->ulStatus == kStatusFetching || entry->ulValid == 0)) return 0;
        if (!entry && DlnaDevAdd(&gRuiDevList, uuid.c_str(), 1, 0) != DLNA_RET_SUCCESS) return DLNA_RET_FAILURE;
        if (DlnaPeerDev *dev = DlnaClientGetDevByUDN(&g_stRuiRuicCPHdl.stPeers, uuid.c_str())) {
            dev->ulHeartBeatMisses = 0;
            DlnaDevUpdateStatus(&gRuiDevList, uuid.c_str(), kStatusTracked);
            return 0;
        }
        DlnaDevUpdateStatus(&gRuiDevList, uuid.c_str(), kStatusFetching);
    }
    tDiscoverySourceIp = SourceIp(record);
    int32_t ret =
        DlnaCtrlPointProcAdvrOrSearchResponse(record, &kRuiTypeMask, RuiRuiCPProcessPeerDevice, RefuseDevice);
    if (ret != DLNA_RET_SUCCESS) {
        // A later advertisement tries again.
        ContentLock lock(gRuicCPGetContentMutex);
        if (Running() && !DlnaClientGetDevByUDN(&g_stRuiRuicCPHdl.stPeers, uuid.c_str()))
            DlnaDevDel(&gRuiDevList, uuid.c_str());
        return DLNA_RET_FAILURE;
    }
    return 0;
}

int RuiRuicCPDevCallbackHandler(Upnp_EventType type, const void *event, void *cookie) {
    if (!event) return 0;
    switch (type) {
    case UPNP_DISCOVERY_ADVERTISEMENT_ALIVE:
    case UPNP_DISCOVERY_SEARCH_RESULT:
        return RuiRuicCPProcAdvrOrSearchResponse(static_cast<const UpnpDiscovery *>(event));
    case UPNP_DISCOVERY_ADVERTISEMENT_BYEBYE: return ProcByeBye(static_cast<const UpnpDiscovery *>(event));
    case UPNP_EVENT_RECEIVED: {
        ContentLock lock(gRuicCPGetContentMutex);
        if (Running()) RuiRuicCPProcessEvent(lock, static_cast<const UpnpEvent *>(event));
        return 0;
    }
    default: return 0;
    }
}

extern "C" int32_t RuiApiRegisterRuicCPCallback(uint32_t type, void *callback) {
    if (!callback) return DLNA_RET_FAILURE;
    RuiRuicCPIndHdl &slots = g_stRuiRuicCPIndHdl;
    switch (type) {
    case RUI_RUICCP_DEVICE_UP_IND: slots.pfnRuiDevUpInd.store(reinterpret_cast<RuiRuicCPDeviceUpInd>(callback)); break;
    case RUI_RUICCP_DEVICE_DOWN_IND:
        slots.pFnRuiRuicCPDeviceDownInd.store(reinterpret_cast<RuiRuicCPDeviceDownInd>(callback));
        break;
    case RUI_RCUCP_DEVICE_UP_IND: slots.pfnRcuDevUpInd.store(reinterpret_cast<RuiRuicCPDeviceUpInd>(callback)); break;
    case RUI_RCUCP_DEVICE_DOWN_IND:
        slots.pFnRuiRcucCPDeviceDownInd.store(reinterpret_cast<RuiRuicCPDeviceDownInd>(callback));
        break;
    case RUI_RCUCP_TEXT_CHANGED_IND:
        slots.pFnRuiRcuCPTextChangedInd.store(reinterpret_cast<RuiRcuCPTextChangedInd>(callback));
        break;
    case RUI_RCUCP_CURSOR_CHANGED_IND:
        slots.pFnRuiRcuCPCursorStatusChangedInd.store(reinterpret_cast<RuiRcuCPCursorStatusChangedInd>(callback));
        break;
    default: return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}
