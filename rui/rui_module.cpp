// The Remote UI module's life cycle: its two roles (client device, bit 16;
// control point, bit 32) beside the DLNA roles on one SDK. Whichever
// module starts first brings the SDK up, whichever SDK client stops last
// finishes it.
#include <mutex>

#include "core/bringup.h"
#include "core/config.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "rui/ruic_handle.h"
#include "rui/ruicp_handle.h"

namespace {

constexpr const char kRuiStackVersion[] = "Nimbra K7.4.109 2.0 20140430";
constexpr uint32_t kRuiMaxLogLevel = 2;

bool RuicRunning() { return RuiRuicIsRunning(); }

int32_t RuiCommonInitRuic() {
    int32_t ret = RuiRuicInit();
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Ruic init failed, return code --%d", ret);
        return ret;
    }
    UpnpDevice_Handle device;
    {
        std::lock_guard<std::mutex> lock(gRuicDataMutex);
        device = g_stRuiRuicHdl.hDevice;
    }
    ret = DlnaCommonRuicSendNotify(device);
    if (ret != DLNA_RET_SUCCESS) DLNA_LOGE("Ruic send notify failed, return code --%d", ret);
    return ret;
}

int32_t RuiCommonInitRuicCP() {
    int32_t ret = RuiRuicCPInit();
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Ruic control point init failed, return code --%d", ret);
        return ret;
    }
    ret = DlnaCommonRuicCPSendMSearch(RuiRuicCPGetClientHandle());
    if (ret != DLNA_RET_SUCCESS) DLNA_LOGE("Ruic control point search failed, return code --%d", ret);
    return ret;
}

void FinishSdkWhenIdle() {
    if (g_ulCurrentRunningModules.load() != 0) return;
    if (sdk::UpnpIsInitialised()) sdk::UpnpFinish();
    DlnaFreeDeviceName();
}

void StopClientDevice() {
    if (g_ulCurrentRunningModules.load() == DLNA_INIT_MODE_RUIC) sdk::UpnpPreFinish();
    if (RuicRunning()) {
        DlnaCancelAdvertisementJob(DLNA_INIT_MODE_RUIC);
        RuiRuicDeInit();
    }
    FinishSdkWhenIdle();
}

void StopControlPoint() {
    if (g_ulCurrentRunningModules.load() == DLNA_INIT_MODE_RUICP) sdk::UpnpPreFinish();
    if (RuiRuicCPIsRunning()) {
        DlnaCancelAdvertisementJob(DLNA_INIT_MODE_RUICP);
        RuiRuicCPDeInit();
    }
    FinishSdkWhenIdle();
}

// An address change stops the roles of the word (keeping the application's
// callbacks, profiles and name) and starts them again on the new address.
void StopForRestart(uint32_t word) {
    if (word & DLNA_INIT_MODE_RUICP) {
        DlnaCancelAdvertisementJob(DLNA_INIT_MODE_RUICP);
        RuiRuicCPDeInit(true);
    }
    if (word & DLNA_INIT_MODE_RUIC) {
        DlnaCancelAdvertisementJob(DLNA_INIT_MODE_RUIC);
        RuiRuicDeInit(RuiStopKind::kForRestart);
    }
}

int32_t StartAgain(uint32_t word) {
    int32_t result = DLNA_RET_SUCCESS;
    for (uint32_t bit : {DLNA_INIT_MODE_RUIC, DLNA_INIT_MODE_RUICP}) {
        if (!(word & bit)) continue;
        int32_t ret = RuiApiInitModule(bit);
        if (result == DLNA_RET_SUCCESS) result = ret;
    }
    return result;
}

const DlnaRestartHooks kRestartHooks{StopForRestart, StartAgain};
const bool g_hooksInstalled = (DlnaSetRestartHooks(&kRestartHooks), true);

}  // namespace

extern "C" int32_t RuiApiInitModule(uint32_t bit) {
    if (bit != DLNA_INIT_MODE_RUIC && bit != DLNA_INIT_MODE_RUICP) {
        DLNA_LOGE("Invalid Rui init mode: %u", bit);
        return DLNA_RET_FAILURE;
    }
    if (!sdk::UpnpIsInitialised()) {
        if (DlnaBringSdkUp() != DLNA_RET_SUCCESS) {
            if (sdk::UpnpIsInitialised()) sdk::UpnpFinish();
            return DLNA_RET_FAILURE;
        }
    }
    int32_t ret;
    if (bit == DLNA_INIT_MODE_RUIC) {
        if (RuicRunning()) {
            DLNA_LOGI("Ruic is already running, don't need init again");
            return DLNA_RET_SUCCESS;
        }
        ret = RuiCommonInitRuic();
    } else {
        if (RuiRuicCPIsRunning()) {
            DLNA_LOGI("Ruic control point is already running, don't need init again");
            return DLNA_RET_SUCCESS;
        }
        ret = RuiCommonInitRuicCP();
    }
    if (ret != DLNA_RET_SUCCESS) RuiApiDestroyModule(bit);
    return ret;
}

extern "C" int32_t RuiApiDestroyModule(uint32_t bit) {
    if (bit == DLNA_INIT_MODE_RUIC)
        StopClientDevice();
    else if (bit == DLNA_INIT_MODE_RUICP)
        StopControlPoint();
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t RuiApiStackInit(uint32_t mode) {
    DLNA_LOGI("RuiApiStackInit mode %u, version %s", mode, kRuiStackVersion);
    std::lock_guard<std::mutex> lock(gAPIInitMutex);
    int32_t ret;
    switch (mode) {
    case RUI_STACK_INIT_RUIC: ret = RuiApiInitModule(DLNA_INIT_MODE_RUIC); break;
    case RUI_STACK_INIT_CP: ret = RuiApiInitModule(DLNA_INIT_MODE_RUICP); break;
    case RUI_STACK_INIT_BOTH:
        ret = RuiApiInitModule(DLNA_INIT_MODE_RUIC);
        if (ret == DLNA_RET_SUCCESS) ret = RuiApiInitModule(DLNA_INIT_MODE_RUICP);
        break;
    default: DLNA_LOGE("Invalid Rui stack init mode: %u", mode); return DLNA_RET_FAILURE;
    }
    if (ret != DLNA_RET_SUCCESS) {
        // Both roles go, also one that ran before this call.
        StopControlPoint();
        StopClientDevice();
    }
    return ret;
}

extern "C" int32_t RuiApiStackDestroy(void) {
    DLNA_LOGI("RuiApiStackDestroy is Invoked");
    std::lock_guard<std::mutex> lock(gAPIInitMutex);
    StopClientDevice();
    StopControlPoint();
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t RuiApiRegisterSysCallback(uint32_t type, void *callback) {
    if (!callback) {
        DLNA_LOGE("NULL Callback function pointer is passed as parameter");
        return DLNA_RET_FAILURE;
    }
    std::lock_guard<std::mutex> lock(gAPIInitMutex);
    if (type != 0) {
        DLNA_LOGE("Cannot Register for Invalid Callback type");
        return DLNA_RET_FAILURE;
    }
    sdk::g_stRuiCommonHdl.pfnRuiSysInd = callback;
    return DLNA_RET_SUCCESS;
}

extern "C" void RuiApiSetLogLevel(uint32_t level) {
    if (level > kRuiMaxLogLevel) {
        DLNA_LOGE("Invalid input parameter, enLevel = %d", static_cast<int>(level));
        return;
    }
    gulLogLevel = static_cast<int32_t>(level);
    sdk::DlnaUpnpSetLogLevel(static_cast<int32_t>(level));
}
