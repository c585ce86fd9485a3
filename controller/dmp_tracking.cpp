// The player-side control point's servers: intake of advertisements and
// search answers, the add function of the description parser, the alive
// timer, the heart-beat, the ContentDirectory subscription, the events and
// the browse cycle (shared with the controller, dmc_browse.h).
#include <cstdlib>
#include <cstring>
#include <string>

#include <upnptools.h>

#include "controller/dmc_browse.h"
#include "controller/dmc_deferred.h"
#include "controller/dmc_handle.h"
#include "controller/dmc_response.h"
#include "controller/dmp_handle.h"
#include "core/browse_result.h"
#include "core/client_request.h"
#include "core/ixml_owners.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "core/xml_readers.h"

namespace {

constexpr int kNullInput = -501;
// Pause between the end of one probe and the start of the next.
constexpr int64_t kHeartBeatMs = 5000;
// Misses that are tolerated in a row; the next one removes the server.
constexpr uint32_t kHeartBeatMaxMisses = 3;
constexpr int kSubscribeTimeout = 300;
// Stands for no SystemUpdateID seen yet, so the first event counts whatever its value.
constexpr uint32_t kNoUpdateId = 0xFFFFFFFFu;

// The id travels inside the pointer value, so there is nothing to allocate or free, and a job that
// runs late holds no pointer to a deleted server.
void *PackId(uint32_t id) { return reinterpret_cast<void *>(static_cast<uintptr_t>(id)); }
uint32_t UnpackId(void *arg) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(arg)); }

// The alive job's argument: its first word is a heap text (DlnaFreeTimerJobArg).
struct AliveArg {
    // Has to stay the first member, because the freeing function reaches the text through the
    // first word.
    char *uuid;
};

void FreeAliveArg(void *arg) { DlnaFreeTimerJobArg(arg); }

// Runs the job once after ms milliseconds; a repeating job has to schedule itself again. On
// kDlnaNoTimer the argument has not been taken over, so a caller that passed heap memory must free
// it.
int32_t Schedule(void *(*job)(void *), void *arg, int64_t ms, sdk::free_routine freeArg = nullptr) {
    sdk::TimerThread *timer = sdk::gTimerThread.load();
    if (!timer) return kDlnaNoTimer;
    sdk::ThreadPoolJob entry;
    sdk::TPJobInit(&entry, job, arg);
    if (freeArg) sdk::TPJobSetFreeFunction(&entry, freeArg);
    sdk::TPJobSetPriority(&entry, sdk::MED_PRIORITY);
    int id = kDlnaNoTimer;
    if (sdk::TimerThreadSchedule(timer, ms, sdk::REL_MSEC, &entry, sdk::SHORT_TERM, &id) != 0) return kDlnaNoTimer;
    return id;
}

// These small functions let the shared browse cycle reach this control point's state. Being
// functions, they read the handle at the time of use, which matters because every start brings a
// new client.
DlnaPeerDevList *Servers() { return &g_stDlnaDmpHdl.stServers; }
UpnpClient_Handle Client() { return g_stDlnaDmpHdl.iClientHandle; }
void Remove(const char *uuid) { DlnaClientDelDevByUDNFromList(&g_stDlnaDmpHdl.stServers, uuid); }

const DlnaBrowseOwner kDmpBrowseOwner = {
    "DMP", DlnaDmpIsRunning, Servers, Client, DlnaDmpDevCallbackHandler, DlnaDmpBrowseCycleTimeout, Remove, false,
};

bool HasKind(const DlnaPeerDev *dev, int32_t kind) {
    for (const DlnaSrvInfo &service : dev->services)
        if (service.enServiceType == kind) return true;
    return false;
}

// The same device (id) under that UDN once the lock is back, else nullptr.
DlnaPeerDev *SameDevice(const std::string &udn, uint32_t id) {
    // The caller must hold the lock. A pointer from before an unlock may be dangling, and the UDN
    // alone is not proof: a server known as id 7 may have been removed and added again as id 9,
    // which yields nullptr here.
    if (!DlnaDmpIsRunning()) return nullptr;
    DlnaPeerDev *dev = DlnaClientGetDevByUDN(&g_stDlnaDmpHdl.stServers, udn.c_str());
    if (!dev) {
        DLNA_LOGW("Device info is deleted by another thread, UDN :%s", udn.c_str());
        return nullptr;
    }
    if (dev->ulDeviceId != id) {
        DLNA_LOGW("1. Device had got deleted and added again by another thread, UDN :%s", udn.c_str());
        return nullptr;
    }
    return dev;
}

// The device-up of a new server, with copies of what the parser gave.
std::function<void()> DeviceUp(const DlnaPeerDev &dev, const DlnaDeviceInfo *info) {
    // Copies by length, so the source needs no terminator. A missing text becomes an empty one.
    auto copy = [](const DlnaString *s) {
        return s && s->pucBuf ? std::string(reinterpret_cast<const char *>(s->pucBuf), s->ulLen) : std::string();
    };
    // The flags keep a text that was absent apart from one that was empty, since both copies look
    // alike.
    const bool hasInfo = info != nullptr, hasBase = info && info->pstBaseURL, hasUdn = info && info->pstUDN;
    const int32_t maker = info ? info->iMakerProductType : 0, version = info ? info->iVersionCompare : 0;
    // Everything is captured by value: the function runs without the lock, when the device may
    // already be deleted. It is mutable because the API text type wants writable bytes.
    return [id = dev.ulDeviceId, name = dev.friendlyName, manufacturer = dev.manufacturer,
            base = copy(info ? info->pstBaseURL : nullptr), udn = copy(info ? info->pstUDN : nullptr), hasInfo,
            hasBase, hasUdn, maker, version]() mutable {
        // Looked up at delivery, so a callback registered or replaced since then is the one
        // called.
        DlnaDmpDeviceUpInd slot = DlnaDmcCurrentSlot(&DlnaDmcIndHdl::pFnDlnaDmpDeviceUpInd);
        if (!slot || !DlnaDmpIsRunning()) return;
        auto text = [](std::string &s) {
            return DlnaString{reinterpret_cast<unsigned char *>(&s[0]), static_cast<uint32_t>(s.size())};
        };
        DlnaString ip = text(manufacturer), b = text(base), u = text(udn);
        // These texts point into the captured strings and are valid only during the callback. The
        // manufacturer is passed whenever there is an info block.
        DlnaDeviceInfo out{hasBase ? &b : nullptr, hasUdn ? &u : nullptr, &ip, maker, version};
        int32_t ret = slot(kDlnaDmpDeviceKind, id, name.c_str(), static_cast<uint32_t>(name.size()),
                           hasInfo ? &out : nullptr);
        if (ret != 0) DLNA_LOGW("DLNA_DMP_DEVICE_UP_IND Return Failure ,Ret code = %d", ret);
    };
}

char *Dup(const char *text) { return text ? strdup(text) : nullptr; }

}  // namespace

int32_t DlnaDmpISValidDeviceType(const DlnaPeerDev *dev) {
    return dev && dev->enDeviceType == DLNA_DEVICE_TYPE_DMS && HasKind(dev, DLNA_SERVICE_TYPE_CDS) &&
                   HasKind(dev, DLNA_SERVICE_TYPE_CMS)
               ? 1
               : 0;
}

int32_t DlnaDmpProcAdvrOrSearchResponse(const UpnpDiscovery *record) {
    if (!record) return kNullInput;
    std::string uuid;
    if (!DlnaDiscoveryUuid(record, &uuid)) {
        DLNA_LOGE("Invalid uuid Format");
        return DLNA_RET_FAILURE;
    }
    // Devices of this process are not tracked as servers.
    if (DlnaCtrlPointIsLocalDevice(uuid.c_str())) return 0;
    int32_t aliveTimer = kDlnaNoTimer;
    // Stays 0 when the server is unknown, which selects the description path below.
    uint32_t id = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        if (!DlnaDmpIsRunning()) return DLNA_RET_FAILURE;
        DlnaPeerDev *dev = DlnaClientGetDevByUDN(&g_stDlnaDmpHdl.stServers, uuid.c_str());
        if (dev) {
            dev->ulHeartBeatMisses = 0;
            aliveTimer = dev->iAliveTimerId;
            id = dev->ulDeviceId;
        }
    }
    if (id == 0) {
        // Called without the lock, since the description has to be fetched.
        // DlnaDmpProcessPeerDevice takes the lock itself when it adds the server.
        DlnaCtrlPointProcAdvrOrSearchResponse(record, &kDlnaDmpTypeMask, DlnaDmpProcessPeerDevice, nullptr);
        return 0;
    }
    // A known server without an alive timer does not get one here, for instance while it is still
    // being subscribed or when its max age was 0.
    if (aliveTimer == kDlnaNoTimer) return 0;
    // The timer is moved without the lock: its job may be waiting for it.
    sdk::TimerThread *timer = sdk::gTimerThread.load();
    sdk::ThreadPoolJob removed;
    // Success returns the pending job with its argument, which is now ours. On failure the
    // argument is not touched, as a running job frees it itself.
    int ret = timer ? sdk::TimerThreadRemove(timer, aliveTimer, &removed) : -1;
    if (ret != 0) {
        DLNA_LOGW("Updating notify Timer Failed, Returned Failure Error Code : %d", ret);
        return 0;
    }
    // Seconds to milliseconds in 64 bits: 1800 becomes 1800000, and large values do not overflow
    // an int.
    const int64_t ms = 1000LL * UpnpDiscovery_get_Expires(record);
    const int32_t next = Schedule(DlnaDeviceAliveTimeout, removed.arg, ms, FreeAliveArg);
    // Nothing was scheduled, so no job will free the argument.
    if (next == kDlnaNoTimer) DlnaFreeTimerJobArg(removed.arg);
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    // Looked up again by id because the lock was free in between. The result is stored even when
    // it is kDlnaNoTimer, so the id of the removed timer does not remain.
    if (DlnaPeerDev *dev = DlnaDmpIsRunning() ? DlnaClientGetDevByDevId(&g_stDlnaDmpHdl.stServers, id) : nullptr)
        dev->iAliveTimerId = next;
    return 0;
}

int32_t DlnaDmpProcessPeerDevice(const char *, std::unique_ptr<DlnaPeerDev> node, const DlnaClientTypeMask *,
                                 DlnaDeviceInfo *info) {
    if (!node || !DlnaDmpISValidDeviceType(node.get())) {
        DLNA_LOGE("Mandatory Service CDS or/and CMS is missing");
        return DLNA_RET_FAILURE;
    }
    DlnaDmcCallbackScope deferred;  // a removal's device-down after the lock
    // A unique_lock, because it is released for the callback and the subscription and taken again
    // afterwards.
    std::unique_lock<std::recursive_mutex> lock(gGetContentMutex);
    if (!DlnaDmpIsRunning()) return DLNA_RET_FAILURE;
    int32_t ret = DlnaClientAddPeerDevToList(&g_stDlnaDmpHdl.stServers, &node);
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Addition To the Device List Failed withReturn Code-::%d", ret);
        return DLNA_RET_FAILURE;
    }
    // The add puts the new server at the end of the list, and the lock is still held, so the last
    // entry is this one.
    DlnaPeerDev *dev = g_stDlnaDmpHdl.stServers.devices.back().get();
    // Copies for the time without the lock, when dev may be freed by a bye-bye or a stop.
    const uint32_t id = dev->ulDeviceId;
    const std::string udn = dev->udn;
    const uint32_t maxAge = dev->ulMaxAge;
    std::function<void()> up = DeviceUp(*dev, info);
    // The heart-beat starts before the subscription. If the server is dropped below, the job finds
    // no such id and ends.
    dev->iHeartBeatTimerId = Schedule(DlnaDmpHeartBeatTimeout, PackId(id), kHeartBeatMs);
    const DlnaSrvInfo *cds = DlnaClientGetCdsServiceInfo(dev);
    const std::string url = cds ? cds->eventURL : std::string();
    const UpnpClient_Handle client = g_stDlnaDmpHdl.iClientHandle;

    // The application hears of the server before it is subscribed, and
    // never with the lock held.
    lock.unlock();
    up();
    int timeout = kSubscribeTimeout;
    Upnp_SID sid{};
    // A server without an event URL fails here without any network traffic, and the retry is
    // skipped for it.
    ret = url.empty() ? UPNP_E_INVALID_URL : UpnpSubscribe(client, url.c_str(), &timeout, sid);
    if (ret != UPNP_E_SUCCESS && !url.empty()) {
        DLNA_LOGW("Subscription failed For UDN: %s with error message: %s. Trying one more time to subscribe.",
                  udn.c_str(), UpnpGetErrorMessage(ret));
        // The timeout is also an output of UpnpSubscribe, so the requested value is set again
        // before the second try.
        timeout = kSubscribeTimeout;
        ret = UpnpSubscribe(client, url.c_str(), &timeout, sid);
    }
    lock.lock();
    // From here on dev is the pointer looked up again. If the server was removed or replaced
    // meanwhile, this run must not touch the new entry.
    dev = SameDevice(udn, id);
    if (!dev) return DLNA_RET_FAILURE;
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("Subscription failed. Device name: '%s', Event url :%s, error message: %s",
                  dev->friendlyName.c_str(), url.c_str(), UpnpGetErrorMessage(ret));
        // Without events the server is not kept; once it is off the list, a later advertisement
        // takes the description path again.
        DlnaClientDelDevByUDNFromList(&g_stDlnaDmpHdl.stServers, udn.c_str());
        return DLNA_RET_FAILURE;
    }
    if (DlnaSrvInfo *service = DlnaClientGetCdsServiceInfo(dev)) {
        // The timeout as the subscription left it, and below it the SID by which events and failed
        // renewals find this server.
        service->iTimeOut = timeout;
        std::memcpy(service->SID, sid, sizeof service->SID);
        service->SID[sizeof service->SID - 1] = '\0';
    }
    // The walk starts only after the SID is stored, so an event that comes during it can be
    // matched to the server.
    if (DlnaBrowseStart(kDmpBrowseOwner, dev) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Browse failure");
        DlnaClientDelDevByUDNFromList(&g_stDlnaDmpHdl.stServers, udn.c_str());
        return DLNA_RET_FAILURE;
    }
    // A max age of 0 means no alive timer; the heart-beat alone then notices a silent server.
    if (maxAge != 0) {
        auto *arg = static_cast<AliveArg *>(std::malloc(sizeof(AliveArg)));
        // The job gets its own copy of the UUID, because it may run after the server is gone.
        char *uuid = arg ? Dup(DlnaUdnUuid(udn.c_str())) : nullptr;
        if (!uuid) {
            std::free(arg);
            DLNA_LOGE("Failed To allocate Memory");
            DlnaClientDelDevByUDNFromList(&g_stDlnaDmpHdl.stServers, udn.c_str());
            return DLNA_RET_FAILURE;
        }
        arg->uuid = uuid;
        dev->iAliveTimerId = Schedule(DlnaDeviceAliveTimeout, arg, 1000LL * maxAge, FreeAliveArg);
        // No job took the argument over, so it is freed here.
        if (dev->iAliveTimerId == kDlnaNoTimer) DlnaFreeTimerJobArg(arg);
    }
    return DLNA_RET_SUCCESS;
}

void *DlnaDeviceAliveTimeout(void *arg) {
    DLNA_LOGI("Device Alive Time Out Has Happened");
    {
        DlnaDmcCallbackScope deferred;
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        const char *uuid = arg ? static_cast<AliveArg *>(arg)->uuid : nullptr;
        if (uuid && DlnaDmpIsRunning()) {
            DlnaPeerDev *dev = DlnaClientGetDevByUDN(&g_stDlnaDmpHdl.stServers, uuid);
            if (dev) {
                // This timer has fired, so its id no longer names a pending job.
                dev->iAliveTimerId = kDlnaNoTimer;
                DLNA_LOGI("Delete device from DeviceList");
                DlnaClientDelDevByUDNFromList(&g_stDlnaDmpHdl.stServers, uuid);
            }
        }
    }
    // Freed on every path, also when the control point has stopped or the server is gone.
    DlnaFreeTimerJobArg(arg);
    return nullptr;
}

int32_t DlnaDmpGetProtocolInfo(uint32_t deviceId, uint32_t, DlnaString *source, DlnaString *sink) {
    if (!source || !sink) return DLNA_RET_INVALID_PARAM;
    // The URL and type are copied under the lock, so the request can wait on the network without
    // holding it.
    std::string url, type;
    {
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        DlnaPeerDev *dev =
            DlnaDmpIsRunning() ? DlnaClientGetDevByDevId(&g_stDlnaDmpHdl.stServers, deviceId) : nullptr;
        const DlnaSrvInfo *cms = dev ? DlnaClientGetServiceByKind(dev, DLNA_SERVICE_TYPE_CMS) : nullptr;
        if (!cms) return DLNA_RET_FAILURE;
        url = cms->controlURL;
        type = cms->szServiceType;
    }
    DlnaXmlDoc action, response;
    int ret = DlnaClientBuildAction("GetProtocolInfo", type.c_str(), nullptr, nullptr, 0, &action);
    // Bounded: the SDK's own send has no connect timeout.
    IXML_Document *answer = nullptr;
    // If building failed, nothing is sent and answer stays null, which the check below treats as a
    // failure.
    if (ret == UPNP_E_SUCCESS)
        ret = sdk::UpnpSendActionBounded(url.c_str(), type.c_str(), action.get(), kDlnaDmpProbeTimeoutSecs, &answer);
    // Owned from here on, so each return below releases the document.
    response = DlnaXmlDoc(answer);
    const uint32_t responseType = response ? DlnaDmcGetActionResType(response.get(), type.c_str()) : DLNA_DMC_RES_UNKNOWN;
    if (ret != UPNP_E_SUCCESS || !response || responseType != DLNA_DMC_RES_GET_PROTOCOL_INFO) {
        DLNA_LOGE("DlnaDmpSendAction failed. iRet = %d, enResponseType = %u, pstResultDoc = %p", ret, responseType,
                  static_cast<void *>(response.get()));
        return DLNA_RET_FAILURE;
    }
    const char *src = DlnaDocumentGetChildElementValue(response.get(), "Source");
    const char *snk = DlnaDocumentGetChildElementValue(response.get(), "Sink");
    // A value the reader does not find becomes an empty heap text, so on success both outputs hold
    // a buffer to free.
    char *s = Dup(src ? src : ""), *k = Dup(snk ? snk : "");
    if (!s || !k) {
        DLNA_LOGE("Memory Allocation Failed in strdup");
        // One of the two copies may have succeeded; freeing a null pointer does nothing.
        std::free(s);
        std::free(k);
        return DLNA_RET_FAILURE;
    }
    *source = DlnaString{reinterpret_cast<unsigned char *>(s), static_cast<uint32_t>(std::strlen(s))};
    *sink = DlnaString{reinterpret_cast<unsigned char *>(k), static_cast<uint32_t>(std::strlen(k))};
    return DLNA_RET_SUCCESS;
}

void *DlnaDmpHeartBeatTimeout(void *arg) {
    const uint32_t id = UnpackId(arg);
    {
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        // Returning without a new schedule ends the heart-beat of a removed server.
        if (!DlnaDmpIsRunning() || !DlnaClientGetDevByDevId(&g_stDlnaDmpHdl.stServers, id)) {
            DLNA_LOGI("can't find the dev id: %d", id);
            return nullptr;
        }
    }
    // The probe waits for the server without the content lock: a silent
    // server must not hold every other peer's events and answers.
    DlnaString source{nullptr, 0}, sink{nullptr, 0};
    const int32_t ret = DlnaDmpGetProtocolInfo(id, 0, &source, &sink);
    // Only the result of the probe counts; the texts are dropped.
    std::free(source.pucBuf);
    std::free(sink.pucBuf);

    DlnaDmcCallbackScope deferred;
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    // The server may have been removed while the probe was waiting, so the first lookup no longer
    // counts.
    DlnaPeerDev *dev = DlnaDmpIsRunning() ? DlnaClientGetDevByDevId(&g_stDlnaDmpHdl.stServers, id) : nullptr;
    if (!dev) return nullptr;
    if (ret == DLNA_RET_SUCCESS) {
        DLNA_LOGV("get response for heartBeat!");
        dev->ulHeartBeatMisses = 0;
    } else if (++dev->ulHeartBeatMisses > kHeartBeatMaxMisses) {
        // Reached on the fourth failure in a row: counts 1, 2 and 3 are not above the limit, 4 is.
        // An advertisement in between sets the count back to 0. The UDN is copied because the
        // deletion frees dev.
        const std::string udn = dev->udn;
        DLNA_LOGW("No Notify received For Alive,delete the Device : %s", udn.c_str());
        DlnaClientDelDevByUDNFromList(&g_stDlnaDmpHdl.stServers, DlnaUdnUuid(udn.c_str()));
        return nullptr;
    }
    // Scheduled only after the probe has finished, so a slow server never has two probes of this
    // chain at once.
    dev->iHeartBeatTimerId = Schedule(DlnaDmpHeartBeatTimeout, PackId(id), kHeartBeatMs);
    return nullptr;
}

void *DlnaDmpBrowseCycleTimeout(void *arg) {
    DlnaBrowseOnPause(kDmpBrowseOwner, UnpackId(arg));
    return nullptr;
}

int32_t DlnaDmpProcessActionResponse(const UpnpActionComplete *answer, uint32_t deviceId) {
    // The caller holds the lock and has just found this id, so the lookup succeeds.
    return DlnaBrowseOnAnswer(kDmpBrowseOwner, answer, DlnaClientGetDevByDevId(&g_stDlnaDmpHdl.stServers, deviceId));
}

int32_t DlnaDmpProcessEventSystemID(const UpnpEvent *event) {
    if (!event) return DLNA_RET_FAILURE;
    const char *sid = UpnpEvent_get_SID_cstr(event);
    DLNA_LOGI("DMP Event received, SID %s, key %d", sid, UpnpEvent_get_EventKey(event));
    // The SDK callback holds the content lock around this function, so dev stays valid throughout.
    DlnaPeerDev *dev = DlnaClientGetDevBySid(&g_stDlnaDmpHdl.stServers, sid);
    if (!dev) {
        DLNA_LOGE("Failed to get device by Sid :%s", sid ? sid : "");
        return DLNA_RET_FAILURE;
    }
    IXML_Document *doc = UpnpEvent_get_ChangedVariables(event);
    const char *text = doc ? DlnaDocumentGetChildElementValue(doc, "SystemUpdateID") : nullptr;
    // An event that does not carry SystemUpdateID changes nothing.
    if (!text) return DLNA_RET_FAILURE;
    const auto value = static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
    // With 7 stored, events with 7 or 5 are ignored and 8 starts a new walk.
    if (dev->ulBrowseSystemUpdateId != kNoUpdateId && value <= dev->ulBrowseSystemUpdateId) {
        DLNA_LOGI("Ignoring the Event, Local SytemUpdate Id is Higher");
        return DLNA_RET_SUCCESS;
    }
    dev->ulBrowseSystemUpdateId = value;
    // A walk is still waiting for an answer, so only a flag is set. Several events during one walk
    // leave the same single flag, not a queue of walks.
    if (dev->bBrowseInFlight) {
        dev->bReBrowse = 1;
        return DLNA_RET_SUCCESS;
    }
    if (DlnaBrowseRestart(kDmpBrowseOwner, dev) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("rebrowse failure");
        // Copied first, since the deletion destroys the string inside dev.
        const std::string udn = dev->udn;
        DlnaClientDelDevByUDNFromList(&g_stDlnaDmpHdl.stServers, DlnaUdnUuid(udn.c_str()));
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}
