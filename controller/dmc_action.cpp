// The controller's synchronous action, the exported generic action and the
// re-search.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <upnptools.h>

#include "controller/dmc_handle.h"
#include "controller/dmc_response.h"
#include "core/bringup.h"
#include "core/client_request.h"
#include "core/dispatch.h"
#include "core/ixml_owners.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "core/role_hooks.h"

namespace {

constexpr int kAliveMaxAge = 1800;

// Actions to one device go one at a time (weak peers answer one request
// at a time); actions to different devices never wait for each other.
std::mutex g_deviceLocksMutex;
std::map<uint32_t, std::weak_ptr<std::timed_mutex>> g_deviceLocks;

std::shared_ptr<std::timed_mutex> DeviceSendLock(uint32_t deviceId) {
    std::lock_guard<std::mutex> lock(g_deviceLocksMutex);
    for (auto it = g_deviceLocks.begin(); it != g_deviceLocks.end();)
        it = it->second.expired() ? g_deviceLocks.erase(it) : std::next(it);
    std::weak_ptr<std::timed_mutex> &slot = g_deviceLocks[deviceId];
    std::shared_ptr<std::timed_mutex> owned = slot.lock();
    if (!owned) {
        owned = std::make_shared<std::timed_mutex>();
        slot = owned;
    }
    return owned;
}

// The device's service of exactly that type, else the same service in a
// later version: a higher version answers every action of a lower one, and
// some servers offer only the later one (rygel: ContentDirectory:3).
DlnaSrvInfo *ServiceOfType(DlnaPeerDev *dev, const char *serviceType) {
    if (DlnaSrvInfo *exact = DlnaClientGetServiceInfo(dev, serviceType)) return exact;
    const char *colon = std::strrchr(serviceType, ':');
    if (!colon) return nullptr;
    const std::string stem(serviceType, static_cast<size_t>(colon - serviceType) + 1);
    const long wanted = std::strtol(colon + 1, nullptr, 10);
    for (DlnaSrvInfo &service : dev->services)
        if (service.szServiceType.compare(0, stem.size(), stem) == 0 &&
            std::strtol(service.szServiceType.c_str() + stem.size(), nullptr, 10) >= wanted)
            return &service;
    return nullptr;
}

bool ValidArguments(const char *const *names, const char *const *values, int32_t count) {
    if (count < 0) return false;
    if (count == 0) return true;
    if (!names || !values) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!names[i] || !values[i]) return false;
    return true;
}

}  // namespace

int32_t DlnaDmcSendAction(uint32_t deviceId, const char *actionName, const char *serviceType,
                          const char *const *names, const char *const *values, int32_t count,
                          uint32_t *responseType, IXML_Document **response) {
    DLNA_ASSERT_PTR(responseType);
    if (!actionName || !serviceType || !ValidArguments(names, values, count)) return DLNA_RET_FAILURE;
    std::unique_lock<std::recursive_mutex> lock(gGetContentMutex);
    if (!DlnaDmcIsRunning()) {
        DLNA_LOGE("DMC is not init.");
        return DLNA_RET_FAILURE;
    }
    DlnaPeerDev *dev = DlnaClientGetDevByDevId(&g_stDlnaDmcHdl.stPeers, deviceId);
    if (!dev) {
        DLNA_LOGE("No peer device with ulDeviceId = %u", deviceId);
        return -1;
    }
    DlnaSrvInfo *service = ServiceOfType(dev, serviceType);
    if (!service) {
        DLNA_LOGE("Device=%u doesn't support the service= \"%s\". ", deviceId, serviceType);
        return DLNA_RET_FAILURE;
    }
    std::string controlUrl, type;
    try {
        controlUrl = service->controlURL;
        type = service->szServiceType;
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("Malloc failure.");
        return DLNA_RET_FAILURE;
    }
    // Nothing of the peer is touched from here on: it may go away meanwhile.
    lock.unlock();
    // The action in the namespace of the service the device offers.
    DlnaXmlDoc action;
    int ret = DlnaClientBuildAction(actionName, type.c_str(), names, values, count, &action);
    if (ret != UPNP_E_SUCCESS) return ret;

    // The wait for the device's earlier actions and this one share a bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDlnaDmcActionTimeoutSecs);
    std::shared_ptr<std::timed_mutex> deviceLock = DeviceSendLock(deviceId);
    std::unique_lock<std::timed_mutex> turn(*deviceLock, deadline);
    if (!turn.owns_lock()) {
        DLNA_LOGE("Device=%u is still busy with earlier actions", deviceId);
        return UPNP_E_TIMEDOUT;
    }
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
    IXML_Document *answer = nullptr;
    ret = sdk::UpnpSendActionBounded(controlUrl.c_str(), type.c_str(), action.get(),
                                     static_cast<int>(std::max<int64_t>(1, left.count())), &answer);
    turn.unlock();
    DlnaXmlDoc owned(answer);
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("Error in either sending request or error response received. UPNP error = %d", ret);
        return ret;
    }
    if (responseType) *responseType = DlnaDmcGetActionResType(owned.get(), type.c_str());
    if (response) *response = owned.release();
    return UPNP_E_SUCCESS;
}

extern "C" int32_t DlnaApiDmcSendAction(uint32_t deviceId, const char *actionName, const char *serviceType,
                                        DlnaParamsList *in, DlnaParamsList *out) {
    if (!DlnaRoleRunning(DLNA_INIT_MODE_DMC)) {
        DLNA_LOGE("Stack is not initialzed as DMC, Cannot invoke this API !!! ");
        return DLNA_RET_NOT_STARTED;
    }
    if (!actionName || !serviceType || DlnaCheckParamListValid(in) != 0 || !out) {
        if (out) DlnaFreeParamList(out);
        return DLNA_RET_FAILURE;
    }
    uint32_t responseType = DLNA_DMC_RES_UNKNOWN;
    IXML_Document *answer = nullptr;
    int32_t ret = DlnaDmcSendAction(deviceId, actionName, serviceType, in->ppcParam_name, in->ppcParamVal,
                                    in->iParamCount, &responseType, &answer);
    DlnaXmlDoc owned(answer);
    if (ret != 0 || !owned) {
        DLNA_LOGE("[%s][%d]DlnaDmcSendAction failed, iRet=%d pstResultDoc=%p", __func__, __LINE__, ret,
                  static_cast<void *>(answer));
        DlnaFreeParamList(out);
        return DLNA_RET_FAILURE;
    }
    std::string element = std::string("u:") + actionName + "Response";
    if (DlnaGetParamsFromXmlDocument(element.c_str(), owned.get(), out) != 0) {
        DlnaFreeParamList(out);
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaApiDMCMSearchAndNotify(void) {
    if (!DlnaRoleRunning(DLNA_INIT_MODE_DMC)) {
        DLNA_LOGE("Stack is not initialzed as DMC, Cannot invoke this API !!! ");
        return DLNA_RET_NOT_STARTED;
    }
    int ret = UpnpDmcReSearchAsync(DlnaDmcGetClientHandle());
    if (ret != UPNP_E_SUCCESS) return ret;
    if (!DlnaDmsHandleExists() || sdk::g_IsDmsVisibleToDmc.load() == 0) {
        DLNA_LOGI("DMS is Not Initialised Cannot Send Advertisement for DMS !!! ");
        return DLNA_RET_SUCCESS;
    }
    UpnpDevice_Handle device = DlnaDmsGetDeviceHandle();
    ret = sdk::AdvertiseAndReply(1, device, 0, nullptr, nullptr, nullptr, nullptr, kAliveMaxAge);
    if (ret != UPNP_E_SUCCESS)
        DLNA_LOGE("Failed To send ssdp:alive For UpnpDevice_Handle-%d . Return Value-%d", device, ret);
    return ret;
}
