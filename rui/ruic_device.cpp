// The Remote UI client device: registration and stop, the SDK device
// callback, the RemoteUIClient actions Connect and DisConnect, the
// callback table and the friendly-name change.
#include <cstdlib>
#include <cstring>

#include "core/bringup.h"
#include "core/descriptions.h"
#include "core/lifecycle.h"
#include "core/ixml_owners.h"
#include "core/log.h"
#include "core/role_devices.h"
#include "core/xml_readers.h"
#include "rui/ruic_handle.h"

RuiRuicHdl g_stRuiRuicHdl;
RuiRuicIndHdl g_stRuiRuicIndHdl;
std::mutex gRuicDataMutex;

namespace {

DlnaMallocText Arg(const DlnaActionInfo *info, const char *name) {
    return DlnaMallocText(DlnaGetStr(info->pstActionRequest, name));
}

struct ConnectError {
    int32_t code;
    const char *text;
};

// What a refusal of the application's Connect callback answers.
ConnectError ConnectErrorFor(int32_t result) {
    static const ConnectError kErrors[] = {
        {701, "More Than One New Session"},
        {702, "Already Connected"},
        {703, "UI Server Failure"},
        {704, "Session Connection Timeout"},
        {705, "ConnectionUpdateID Value Mismatch"},
        {706, "Max Hold Capacity Exceeded"},
        {707, "Operation Rejected"},
    };
    for (const ConnectError &e : kErrors)
        if (e.code == result) return e;
    return {798, "Unknow Error"};
}

DlnaString Counted(char *text) {
    return DlnaString{reinterpret_cast<unsigned char *>(text), static_cast<uint32_t>(std::strlen(text))};
}

int32_t RuiRuicConnect(DlnaActionInfo *info) {
    DlnaMallocText requested = Arg(info, "RequestedConnections");
    if (!requested) return RuiFail(info, 402, "Invalid Args");
    RuiRuicConnectInd connect = g_stRuiRuicIndHdl.pfnRuicConnectInd.load();
    if (!connect) {
        DLNA_LOGE("Connect callback is not registered");
        return RuiFail(info, 798, "Unknow Error");
    }
    DlnaString text = Counted(requested.get());
    int32_t result = connect(&text, 0);
    if (result != 0) {
        ConnectError e = ConnectErrorFor(result);
        return RuiFail(info, e.code, e.text);
    }
    return RuiStartEmptyResponse(info) ? 0 : 1;
}

int32_t RuiRuicDisConnect(DlnaActionInfo *info) {
    DlnaMallocText requested = Arg(info, "RequestedConnections");
    if (!requested) return 1;  // 401 "Invalid Action"
    if (RuiRuicDisConnectInd disconnect = g_stRuiRuicIndHdl.pfnRuicDisConnectInd.load()) {
        DlnaString text = Counted(requested.get());
        if (disconnect(&text, 0) != 0) return RuiFail(info, 500, "Internal Server Error");
    }
    return RuiStartEmptyResponse(info) ? 0 : 1;
}

}  // namespace

const DlnaActionFnTblRow gRuiClientRuicActionFnTbl[] = {
    {"GetDeviceProfile", RuiRuicGetDeviceProfile},
    {"DisConnect", RuiRuicDisConnect},
    {"Connect", RuiRuicConnect},
    {nullptr, nullptr},
};

namespace {

const DlnaServiceTblRow kRuiClientServiceTbl[] = {
    {kRuiRuicServiceId, kRuiRuicServiceType, gRuiClientRuicActionFnTbl},
    {kRuiRcucServiceId, kRuiRcucServiceType, gRuiClientRcucActionFnTbl},
    {nullptr, nullptr, nullptr},
};

// The client device has no generic path: what the tables do not hold is
// answered 401.
DlnaActionHandlerInd NoGenericCallback(bool *roleUp, UpnpDevice_Handle *device) {
    std::lock_guard<std::mutex> lock(gRuicDataMutex);
    *roleUp = g_stRuiRuicHdl.ulInitFlag == 1;
    *device = g_stRuiRuicHdl.hDevice;
    return nullptr;
}

const DlnaGenericActionRoute kNoGenericRoute{NoGenericCallback, "Ruic is not init."};

void ClearCallbacks() {
    g_stRuiRuicIndHdl.pfnRuicConnectInd.store(nullptr);
    g_stRuiRuicIndHdl.pfnRuicDisConnectInd.store(nullptr);
    g_stRuiRuicIndHdl.pFnRuiRcuCTextEventInd.store(nullptr);
    g_stRuiRuicIndHdl.pFnRuiRcuCkeyEventInd.store(nullptr);
}

// Unregisters a registered device; its RCU job is removed first, so that
// no run of the old registration sends after it.
void UnregisterDevice() {
    UpnpDevice_Handle device;
    int32_t job;
    {
        std::lock_guard<std::mutex> lock(gRuicDataMutex);
        RuiRuicHdl &h = g_stRuiRuicHdl;
        if (h.ulInitFlag != 1) return;
        h.ulInitFlag = 0;
        job = RuiRcuTimerForget();
        device = h.hDevice;
        h.pcUdn.clear();
    }
    RuiRcuTimerRemove(job);
    DlnaWithdrawRoleDevice(DLNA_EVENT_ROLE_RUIC);
    DlnaCancelAdvertisementJob(DLNA_INIT_MODE_RUIC);
    UpnpCommonDestroyDevice(DLNA_INIT_MODE_RUIC, device);
}

// Registers the device anew after a name change: description, bye-bye,
// alive and one repeat. The caller holds gAPIInitMutex.
int32_t ReRegister() {
    UnregisterDevice();
    int32_t ret = RuiRuicInit();
    if (ret != DLNA_RET_SUCCESS) return ret;
    UpnpDevice_Handle device;
    {
        std::lock_guard<std::mutex> lock(gRuicDataMutex);
        device = g_stRuiRuicHdl.hDevice;
    }
    return DlnaCommonRuicSendNotify(device);
}

// RuiAdvtNewDeviceInfo without the pause, for a caller holding gAPIInitMutex.
int32_t ApplyNewName(std::unique_lock<std::mutex> &apiLock) {
    if (!RuiRuicIsRunning()) return DLNA_RET_SUCCESS;
    int32_t ret = ReRegister();
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Ruic re-registration failed, stack will be destroyed. --%d", ret);
        apiLock.unlock();
        RuiApiStackDestroy();
        apiLock.lock();
    }
    return ret;
}

}  // namespace

int32_t RuiFail(DlnaActionInfo *info, int32_t code, const char *text) {
    info->iErrCode = code;
    info->pcErrStr = text;
    return 1;
}

std::string RuiCountedText(const DlnaString *text) {
    std::string s(reinterpret_cast<const char *>(text->pucBuf), text->ulLen);
    size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
}

bool RuiStartEmptyResponse(DlnaActionInfo *info) { return DlnaAddParamToActionResponse(info, nullptr, nullptr) == 0; }

bool RuiRuicIsRunning() {
    std::lock_guard<std::mutex> lock(gRuicDataMutex);
    return g_stRuiRuicHdl.ulInitFlag == 1;
}

int32_t RuiRuicInit() {
    DlnaMallocText description(DlnaGetDesByDeviceType(DLNA_DES_KIND_RUIC));
    if (!description) {
        DLNA_LOGE("Get des from file failed");
        return DLNA_RET_FAILURE;
    }
    char *udnRaw = nullptr, *patchedRaw = nullptr;
    int32_t ret = UpnpCommonChangeDeviceDescription(description.get(), &udnRaw, &patchedRaw, kDlnaRuicRoleNumber,
                                                    DLNA_DES_PATCH_RUIC);
    DlnaMallocText udn(udnRaw), patched(patchedRaw);
    if (ret != 0) {
        DLNA_LOGE("Patching the Ruic description failed, return code --%d", ret);
        return ret;
    }
    UpnpDevice_Handle device = -1;
    ret = UpnpCommonInitDevice(DLNA_INIT_MODE_RUIC, patched.get(), static_cast<uint32_t>(std::strlen(patched.get())),
                               reinterpret_cast<void *>(RuicClientCallbackEventHandler), &g_stRuiRuicHdl.hDevice,
                               &device);
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Register Ruic device failed, return code --%d", ret);
        return ret;
    }
    DlnaPublishRoleDevice(DLNA_EVENT_ROLE_RUIC, device, udn.get());
    std::lock_guard<std::mutex> lock(gRuicDataMutex);
    RuiRuicHdl &h = g_stRuiRuicHdl;
    h.hDevice = device;
    h.pcUdn = udn.get() ? udn.get() : "";
    h.iRcuTimerId = -1;
    h.ullRcuTimerToken = 0;
    h.ulRcuChangeMask = 0;
    h.bHasText = false;
    h.pcTextValue.clear();
    h.ulCursorStatus = 0;
    h.ulInitFlag = 1;
    return DLNA_RET_SUCCESS;
}

void RuiRuicDeInit(RuiStopKind kind) {
    if (kind == RuiStopKind::kForget) {
        std::free(g_pcRuicName);
        g_pcRuicName = nullptr;
        RuiRuicFreeDeviceProfiles();
    }
    UnregisterDevice();
    {
        std::lock_guard<std::mutex> lock(gRuicDataMutex);
        g_stRuiRuicHdl = RuiRuicHdl{};
    }
    if (kind == RuiStopKind::kForget) ClearCallbacks();
}

void RuicClientHandleActionRequest(UpnpActionRequest *request) {
    DlnaDispatchActionRequest(request, kRuiClientServiceTbl, kNoGenericRoute);
}

int RuicClientCallbackEventHandler(Upnp_EventType type, const void *event, void *cookie) {
    if (!event) return 1;
    switch (type) {
    case UPNP_CONTROL_ACTION_REQUEST:
        RuicClientHandleActionRequest(static_cast<UpnpActionRequest *>(const_cast<void *>(event)));
        return 0;
    case UPNP_EVENT_SUBSCRIPTION_REQUEST:
        RuicClientHandleSubRequest(static_cast<const UpnpSubscriptionRequest *>(event));
        return 0;
    default: DLNA_LOGE("Invalid event type(%d)", static_cast<int>(type)); return 1;
    }
}

extern "C" int32_t RuiApiRegisterRuicCallback(uint32_t type, void *callback) {
    if (!callback) {
        DLNA_LOGE("NULL Callback function pointer is passed as parameter");
        return DLNA_RET_FAILURE;
    }
    std::lock_guard<std::mutex> lock(gAPIInitMutex);
    RuiRuicIndHdl &slots = g_stRuiRuicIndHdl;
    switch (type) {
    case RUI_RUIC_CONNECT_IND: slots.pfnRuicConnectInd.store(reinterpret_cast<RuiRuicConnectInd>(callback)); break;
    case RUI_RUIC_DISCONNECT_IND:
        slots.pfnRuicDisConnectInd.store(reinterpret_cast<RuiRuicDisConnectInd>(callback));
        break;
    case RUI_RCUC_KEY_EVENT_IND:
        slots.pFnRuiRcuCkeyEventInd.store(reinterpret_cast<RuiRcuCKeyEventInd>(callback));
        break;
    case RUI_RCUC_TEXT_EVENT_IND:
        slots.pFnRuiRcuCTextEventInd.store(reinterpret_cast<RuiRcuCTextEventInd>(callback));
        break;
    default: DLNA_LOGE("Cannot Register for Invalid Callback type"); return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t RuiApiRuicSetName(const char *name) {
    if (!name) return DLNA_RET_FAILURE;
    std::unique_lock<std::mutex> lock(gAPIInitMutex);
    if (g_pcRuicName && std::strcmp(g_pcRuicName, name) == 0) return DLNA_RET_SUCCESS;
    char *copy = strdup(name);
    std::free(g_pcRuicName);
    g_pcRuicName = copy;
    if (!copy) return DLNA_RET_FAILURE;
    int32_t ret = ApplyNewName(lock);
    if (ret != DLNA_RET_SUCCESS) return ret;
    // Peers that saw the bye-bye get a moment before the next change.
    sdk::upnp_sleep(1, 0);
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t RuiAdvtNewDeviceInfo(void) {
    // The caller holds gAPIInitMutex; it is released around a stop after a
    // failed re-registration and taken again.
    std::unique_lock<std::mutex> lock(gAPIInitMutex, std::adopt_lock);
    int32_t ret = ApplyNewName(lock);
    lock.release();
    if (ret == DLNA_RET_SUCCESS) sdk::upnp_sleep(1, 0);
    return ret;
}
