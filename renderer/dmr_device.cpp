// The renderer handle and the renderer's part of the role life cycle:
// start values, the stop's steps, the callback table's registration.
#include <cstring>

#include "core/lifecycle.h"
#include "core/log.h"
#include "core/role_devices.h"
#include "core/role_hooks.h"
#include "renderer/dmr_handle.h"
#include "renderer/dmr_timer.h"

DlnaDmrHdl gstDlnaDmrHdl;
DlnaDmrIndHdl gstDlnaDmrIndHdl;
std::recursive_mutex gDmrDataMutex;
std::string g_strDlnaDmrMuteChannel = "Master";
std::string g_strDlnaDmrVolumeChannel = "Master";

const char *DlnaDmrStateText(DlnaDmrTransportState state) {
    static const char *const pszDMRStatus[] = {
        "STOPPED", "PLAYING", "PAUSED_PLAYBACK", "RECORDING", "PAUSED_RECODING", "NO_MEDIA_PRESENT",
    };
    auto index = static_cast<uint32_t>(state);
    return index < sizeof pszDMRStatus / sizeof pszDMRStatus[0] ? pszDMRStatus[index] : "";
}

void DlnaDmrSetStartState() {
    std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
    DlnaDmrHdl &h = gstDlnaDmrHdl;
    h.iAvtTimerId = -1;
    h.iRcsTimerId = -1;
    h.ullAvtTimerToken = 0;
    h.ullRcsTimerToken = 0;
    h.pcTransportStatus = "OK";
    h.ulInitFlag = 1;
    h.ulAvtIdle = 0;
    h.pcKorvexId.reset();
    h.pcTransportPlaySpeed = "1";
    h.iMute = 0;
    h.enTransportState = DLNA_DMR_TRANSPORT_STATE_NO_MEDIA_PRESENT;
    h.iVolume = 0;
    h.pcCurrentPlayMode = "NORMAL";
}

void DlnaDmrClearCallbacks() {
#define DLNA_DMR_SLOT_CLEAR(type, fnType, name) gstDlnaDmrIndHdl.name.store(nullptr);
    DLNA_DMR_SLOTS(DLNA_DMR_SLOT_CLEAR)
#undef DLNA_DMR_SLOT_CLEAR
}

namespace {

struct ForgottenJobs {
    int32_t avt;
    int32_t rcs;
};

// Caller holds gDmrDataMutex.
ForgottenJobs ForgetJobs() {
    DlnaDmrHdl &h = gstDlnaDmrHdl;
    return {DlnaDmrTimerForget(&h.iAvtTimerId, &h.ullAvtTimerToken),
            DlnaDmrTimerForget(&h.iRcsTimerId, &h.ullRcsTimerToken)};
}

void RemoveJobs(const ForgottenJobs &jobs) {
    DlnaDmrTimerRemove(jobs.avt);
    DlnaDmrTimerRemove(jobs.rcs);
}

}  // namespace

// ---- Life-cycle hooks ----

void DlnaDmrHandleDataFree() {
    // First, so that DlnaApiSendEventNotify no longer reaches the device.
    DlnaWithdrawRoleDevice(DLNA_EVENT_ROLE_DMR);
    ForgottenJobs jobs;
    {
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        DlnaDmrHdl &h = gstDlnaDmrHdl;
        jobs = ForgetJobs();
        h.pcUdn.clear();
        h.pcKorvexId.reset();
        h.pcAVTransportURI.clear();
        h.pcAVTransportURIMetaData.clear();
        h.strCurrentProtocolInfo.clear();
        h.pcNextAVTransportURI.clear();
        h.pcNextAVTransportURIMetaData.clear();
        h.pcTransportPlaySpeed.clear();
        h.pcCurrentPlayMode.clear();
    }
    RemoveJobs(jobs);
}

bool DlnaDmrIsRunning() {
    std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
    return gstDlnaDmrHdl.ulInitFlag == 1;
}

UpnpDevice_Handle DlnaDmrGetDeviceHandle() {
    std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
    return gstDlnaDmrHdl.hDevice;
}

void DlnaDmrSetStopped() {
    std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
    gstDlnaDmrHdl.ulInitFlag = 0;
}

void DlnaDmrClearHandle() {
    ForgottenJobs jobs;
    {
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        // Normally none are left after DlnaDmrHandleDataFree.
        jobs = ForgetJobs();
        gstDlnaDmrHdl = DlnaDmrHdl{};
    }
    RemoveJobs(jobs);
    DlnaDmrClearCallbacks();
}

// ---- Callback registration ----

std::vector<void *> DlnaDmrSaveCallbacks() {
    std::vector<void *> slots;
#define DLNA_DMR_SLOT_SAVE(type, fnType, name) slots.push_back(reinterpret_cast<void *>(gstDlnaDmrIndHdl.name.load()));
    DLNA_DMR_SLOTS(DLNA_DMR_SLOT_SAVE)
#undef DLNA_DMR_SLOT_SAVE
    return slots;
}

void DlnaDmrRestoreCallbacks(const std::vector<void *> &slots) {
    size_t i = 0;
#define DLNA_DMR_SLOT_RESTORE(type, fnType, name) \
    if (i < slots.size()) gstDlnaDmrIndHdl.name.store(reinterpret_cast<fnType>(slots[i++]));
    DLNA_DMR_SLOTS(DLNA_DMR_SLOT_RESTORE)
#undef DLNA_DMR_SLOT_RESTORE
}

extern "C" int32_t DlnaApiRegisterDmrCallback(uint32_t ulRegType, void *pvCallback) {
    if (!pvCallback) {
        DLNA_LOGE("NULL Callback function pointer is passed as parameter");
        return DLNA_RET_FAILURE;
    }
    std::lock_guard<std::mutex> lock(gAPIInitMutex);
    switch (ulRegType) {
#define DLNA_DMR_SLOT_STORE(type, fnType, name)                                  \
    case type:                                                                   \
        gstDlnaDmrIndHdl.name.store(reinterpret_cast<fnType>(pvCallback));       \
        return DLNA_RET_SUCCESS;
        DLNA_DMR_SLOTS(DLNA_DMR_SLOT_STORE)
#undef DLNA_DMR_SLOT_STORE
    default:
        DLNA_LOGE("Cannot Register for Invalid Callback type");
        return DLNA_RET_FAILURE;
    }
}
