#include "core/bringup.h"

#include <cstdint>
#include <map>
#include <mutex>

#include "core/config.h"
#include "core/log.h"
#include "core/role_hooks.h"
#include "core/webserver.h"

namespace {

const char *const kSearchTargets[] = {"urn:schemas-upnp-org:device:MediaServer:1",
                                      "urn:schemas-upnp-org:device:MediaRenderer:1"};
constexpr int kSearchMx = 5;
constexpr int kFirstAliveMaxAge = 1800;

struct VirtualDir {
    const char *path;
    const char *failure;
};
const VirtualDir kVirtualDirs[] = {
    {"/upnp/service", "Cannot add virtual directory for web server"},
    {"/upnp/service/local", "Cannot add local virtual directory for web server"},
    {"/upnp/service/channel", "Cannot add channel virtual directory for web server"},
    {"/upnp/service/epg", "Cannot add epg virtual directory for web server"},
    {"/upnp/service/pvr", "Cannot add pvr virtual directory for web server"},
    {"/upnp/service/lyric", "Cannot add lyric virtual directory for web server"},
    {"/upnp/service/subtitle", "Cannot add subtitle virtual directory for web server"},
    {"/upnp/service/local/lyric", "Cannot add local lyric virtual directory for web server"},
    {"/upnp/service/local/subtitle", "Cannot add local subtitle virtual directory for web server"},
    {"/upnp/service/des", "Cannot add description path virtual directory for web server"},
};

// Pending one-shot jobs by owner (a role bit; the search job under the
// controller's bit).
std::mutex g_jobsMutex;
std::map<uint32_t, int> g_pendingJobs;

void *PackHandle(int32_t handle) { return reinterpret_cast<void *>(static_cast<intptr_t>(handle)); }
int32_t UnpackHandle(void *arg) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(arg)); }

void ForgetJob(uint32_t owner) {
    std::lock_guard<std::mutex> lock(g_jobsMutex);
    g_pendingJobs.erase(owner);
}

void *DmsResendJob(void *arg) {
    ForgetJob(DLNA_INIT_MODE_DMS);
    UpnpDmsResendAdvertisement(UnpackHandle(arg));
    return nullptr;
}
void *DmrResendJob(void *arg) {
    ForgetJob(DLNA_INIT_MODE_DMR);
    UpnpDmrResendAdvertisement(UnpackHandle(arg));
    return nullptr;
}
void *DmcResearchJob(void *arg) {
    ForgetJob(DLNA_INIT_MODE_DMC);
    UpnpDmcReSearchAsync(UnpackHandle(arg));
    return nullptr;
}
void *RuicResendJob(void *arg) {
    ForgetJob(DLNA_INIT_MODE_RUIC);
    UpnpRuicResendAdvertisement(UnpackHandle(arg));
    return nullptr;
}
void *RuicCPResearchJob(void *arg) {
    ForgetJob(DLNA_INIT_MODE_RUICP);
    UpnpRuicCPReSearchAsync(UnpackHandle(arg));
    return nullptr;
}

// Takes the owner's pending job out of the table; removing it from the
// timer happens outside g_jobsMutex, which the jobs themselves take.
int TakePendingJob(uint32_t owner) {
    std::lock_guard<std::mutex> lock(g_jobsMutex);
    auto it = g_pendingJobs.find(owner);
    if (it == g_pendingJobs.end()) return -1;
    int id = it->second;
    g_pendingJobs.erase(it);
    return id;
}

void RemovePendingJob(uint32_t owner) {
    int id = TakePendingJob(owner);
    if (id >= 0 && sdk::gTimerThread) sdk::TimerThreadRemove(sdk::gTimerThread, id, nullptr);
}

// One run after a random whole number of seconds from 0 to 9.
void ScheduleOneShot(uint32_t owner, sdk::start_routine job, int32_t handle) {
    RemovePendingJob(owner);
    sdk::ThreadPoolJob record;
    sdk::TPJobInit(&record, job, PackHandle(handle));
    sdk::TPJobSetPriority(&record, sdk::MED_PRIORITY);
    int64_t delayMs = static_cast<int64_t>(sdk::upnp_random() % 10) * 1000;
    std::lock_guard<std::mutex> lock(g_jobsMutex);
    int id = -1;
    if (sdk::TimerThreadSchedule(sdk::gTimerThread, delayMs, sdk::REL_MSEC, &record, sdk::SHORT_TERM, &id) == 0)
        g_pendingJobs[owner] = id;
}

int32_t SendByeByeAndAlive(UpnpDevice_Handle device) {
    int ret = sdk::AdvertiseAndReply(-1, device, 0, nullptr, nullptr, nullptr, nullptr, kFirstAliveMaxAge);
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("Failed To send Bye-Bye For UpnpDevice_Handle-%d . Return Value-%d", device, ret);
        return ret;
    }
    ret = sdk::AdvertiseAndReply(1, device, 0, nullptr, nullptr, nullptr, nullptr, kFirstAliveMaxAge);
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("Failed To send ssdp:alive For UpnpDevice_Handle-%d . Return Value-%d", device, ret);
        return ret;
    }
    return UPNP_E_SUCCESS;
}

// A device's announcement: bye-bye, alive, and one re-advertisement later.
int32_t Announce(uint32_t roleBit, UpnpDevice_Handle device, sdk::start_routine resendJob) {
    int32_t ret = SendByeByeAndAlive(device);
    if (ret != UPNP_E_SUCCESS) return ret;
    ScheduleOneShot(roleBit, resendJob, device);
    return DLNA_RET_SUCCESS;
}

int32_t SendSearches(UpnpClient_Handle client) {
    int ret = sdk::UpnpSearchAsync(client, kSearchMx, kSearchTargets[0], nullptr);
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("Sending Search request For DMS failed with return code: %d", ret);
        return ret;
    }
    ret = sdk::UpnpSearchAsync(client, kSearchMx, kSearchTargets[1], nullptr);
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("Sending Search request For DMR failed with return code: %d", ret);
        return ret;
    }
    return UPNP_E_SUCCESS;
}

}  // namespace

void DlnaCancelAdvertisementJob(uint32_t roleBit) { RemovePendingJob(roleBit); }

void DlnaCancelSearchJob() { DlnaCancelAdvertisementJob(DLNA_INIT_MODE_DMC); }

extern "C" int32_t DlnaStackCommonUpnpInit(void) {
    if (UpnpEnableWebserver(1) != UPNP_E_SUCCESS) return DLNA_RET_WEB_SERVER_FAILURE;
    int ret = UpnpSetWebServerRootDir("/upnp");
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("upnp set web server root dir fail iRet=%d", ret);
        return DLNA_RET_WEB_SERVER_FAILURE;
    }
    struct Callback {
        int (*install)();
        const char *failure;
    };
    static const Callback kCallbacks[] = {
        {[] { return UpnpVirtualDir_set_GetInfoCallback(DlnaWebGetItemInfo); },
         "Cannot set virtual directory get_info callbacks"},
        {[] { return UpnpVirtualDir_set_OpenCallback(DlnaWebOpen); }, "Cannot set virtual directory open callbacks"},
        {[] { return UpnpVirtualDir_set_ReadCallback(DlnaWebRead); }, "Cannot set virtual directory read callbacks"},
        {[] { return UpnpVirtualDir_set_WriteCallback(DlnaWebWrite); },
         "Cannot set virtual directory write callbacks"},
        {[] { return UpnpVirtualDir_set_SeekCallback(DlnaWebSeek); }, "Cannot set virtual directory seek callbacks"},
        {[] { return UpnpVirtualDir_set_CloseCallback(DlnaWebClose); },
         "Cannot set virtual directory close callbacks"},
    };
    for (const Callback &cb : kCallbacks) {
        if (cb.install() != UPNP_E_SUCCESS) {
            DLNA_LOGE("%s", cb.failure);
            return DLNA_RET_WEB_SERVER_FAILURE;
        }
    }
    for (const VirtualDir &dir : kVirtualDirs) {
        if (UpnpAddVirtualDir(dir.path, nullptr, nullptr) != UPNP_E_SUCCESS) {
            DLNA_LOGE("%s", dir.failure);
            return DLNA_RET_WEB_SERVER_FAILURE;
        }
    }
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaCommonDmsSendNotify(void) {
    if (!DlnaDmsHandleExists() || !DlnaDmsIsRunning()) {
        DLNA_LOGE("Cann't send notify because dms has not inited  ");
        return DLNA_RET_FAILURE;
    }
    if (sdk::g_IsDmsVisibleToDmc.load() == 0) {
        DLNA_LOGI("Cann't send notify because dms is not visible  ");
        return DLNA_RET_SUCCESS;
    }
    return Announce(DLNA_INIT_MODE_DMS, DlnaDmsGetDeviceHandle(), DmsResendJob);
}

extern "C" int32_t DlnaCommonDmrSendNotify(void) {
    if (!DlnaDmrIsRunning()) {
        DLNA_LOGE("Cann't send notify because dmr has not inited  ");
        return DLNA_RET_FAILURE;
    }
    return Announce(DLNA_INIT_MODE_DMR, DlnaDmrGetDeviceHandle(), DmrResendJob);
}

extern "C" int32_t DlnaCommonDmcSendMSearch(void) {
    if (!DlnaDmcIsRunning()) {
        DLNA_LOGE("Cann't send m-search because dmc has not inited  ");
        return DLNA_RET_FAILURE;
    }
    UpnpClient_Handle client = DlnaDmcGetClientHandle();
    int32_t ret = SendSearches(client);
    if (ret != UPNP_E_SUCCESS) return ret;
    ScheduleOneShot(DLNA_INIT_MODE_DMC, DmcResearchJob, client);
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t UpnpDmsResendAdvertisement(int32_t deviceHandle) {
    int ret = UpnpSendAdvertisement(deviceHandle, static_cast<int>(gAutoNotifyDuration.load()));
    if (ret != UPNP_E_SUCCESS) DLNA_LOGE("Sending Advertisements For DMS failed with return code: %d", ret);
    return ret;
}

extern "C" int32_t UpnpDmrResendAdvertisement(int32_t deviceHandle) {
    int ret = UpnpSendAdvertisement(deviceHandle, static_cast<int>(gAutoNotifyDuration.load()));
    if (ret != UPNP_E_SUCCESS) DLNA_LOGE("Sending Advertisements For DMR failed with return code: %d", ret);
    return ret;
}

extern "C" int32_t UpnpDmcReSearchAsync(int32_t clientHandle) { return SendSearches(clientHandle); }

// ---- Remote UI ----

int32_t DlnaCommonRuicSendNotify(int32_t deviceHandle) {
    return Announce(DLNA_INIT_MODE_RUIC, deviceHandle, RuicResendJob);
}

int32_t DlnaCommonRuicCPSendMSearch(int32_t clientHandle) {
    int32_t ret = UpnpRuicCPReSearchAsync(clientHandle);
    if (ret != UPNP_E_SUCCESS) return ret;
    ScheduleOneShot(DLNA_INIT_MODE_RUICP, RuicCPResearchJob, clientHandle);
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t UpnpRuicResendAdvertisement(int32_t deviceHandle) {
    int ret = UpnpSendAdvertisement(deviceHandle, static_cast<int>(gAutoNotifyDuration.load()));
    if (ret != UPNP_E_SUCCESS) DLNA_LOGE("Sending Advertisements For RUIC failed with return code: %d", ret);
    return ret;
}

extern "C" int32_t UpnpRuicCPReSearchAsync(int32_t clientHandle) {
    int ret = sdk::UpnpSearchAsync(clientHandle, kSearchMx, "urn:schemas-upnp-org:device:RemoteUIClientDevice:1", nullptr);
    if (ret != UPNP_E_SUCCESS) DLNA_LOGE("Sending Search request For RUIC failed with return code: %d", ret);
    return ret;
}
