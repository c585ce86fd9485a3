// The controller's synchronous action, the exported generic action and the
// re-search.
#include <cstring>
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
    std::lock_guard<std::mutex> sendLock(gSendActionMutex);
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
    DlnaXmlDoc action;
    int ret = DlnaClientBuildAction(actionName, serviceType, names, values, count, &action);
    if (ret != UPNP_E_SUCCESS) return ret;
    DlnaSrvInfo *service = DlnaClientGetServiceInfo(dev, serviceType);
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
    const UpnpClient_Handle client = g_stDlnaDmcHdl.iClientHandle;
    // Nothing of the peer is touched from here on: it may go away meanwhile.
    lock.unlock();

    IXML_Document *answer = nullptr;
    ret = UpnpSendAction(client, controlUrl.c_str(), type.c_str(), nullptr, action.get(), &answer);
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
