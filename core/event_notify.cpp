// DlnaApiSendEventNotify: GENA events that the application sends for the
// server's and the renderer's services.
#include <new>
#include <string>

#include "core/dispatch.h"
#include "core/log.h"
#include "core/role_devices.h"
#include "dlna_api.h"

namespace {

// The role's device handle and UDN; false (logged) while the role is down.
bool RoleDeviceForEvent(uint32_t role, UpnpDevice_Handle *device, std::string *udn) {
    // Filling udn may allocate, and DlnaApiSendEventNotify is extern "C", so a bad_alloc is turned
    // into an ordinary false here instead of leaving through the C interface.
    try {
        switch (role) {
        case DLNA_EVENT_ROLE_DMS:
            if (DlnaGetRoleDevice(role, device, udn))
                return true;
            DLNA_LOGE("Dms handle is null ");
            return false;
        case DLNA_EVENT_ROLE_DMR:
            if (DlnaGetRoleDevice(role, device, udn))
                return true;
            DLNA_LOGE("DMR is not init");
            return false;
        default:
            DLNA_LOGE("Invalid Param: pcServiceId=%d", static_cast<int>(role));
            return false;
        }
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("DLNA_STRDUP fail. ");
        return false;
    }
}

}  // namespace

// The arguments are checked first, then the role's handle and UDN are fetched, and the property
// set is built last, so the early returns have nothing to release.
extern "C" int32_t DlnaApiSendEventNotify(uint32_t ulRole, const char *pcServiceId, DlnaParamsList *pstParamsList) {
    if (!pcServiceId || DlnaCheckParamListValid(pstParamsList) != 0) {
        DLNA_LOGE("Invalid Param: pcServiceId=%p, pstParamsList=%p", static_cast<const void *>(pcServiceId),
                  static_cast<void *>(pstParamsList));
        return DLNA_RET_FAILURE;
    }
    // A list can pass the validity check and still hold no pairs; it is refused because the event
    // would carry no variable.
    if (pstParamsList->iParamCount == 0) {
        DLNA_LOGE("Invalid Param: iParamCount=%d", pstParamsList->iParamCount);
        return DLNA_RET_FAILURE;
    }

    UpnpDevice_Handle device = -1;
    std::string udn;
    if (!RoleDeviceForEvent(ulRole, &device, &udn))
        return DLNA_RET_FAILURE;

    IXML_Document *propertySet = nullptr;
    // A failed build can leave a partly filled document behind, hence the free on this path too.
    if (DlnaAddParamsToPropertySet(pstParamsList, &propertySet) != 0) {
        if (propertySet)
            ixmlDocument_free(propertySet);
        return DLNA_RET_FAILURE;
    }
    // The property set still belongs to this function after the call and is freed whether or not
    // the send worked. The SDK's own code is returned, so a caller should compare with success and
    // not with DLNA_RET_FAILURE.
    int rc = sdk::UpnpNotifyExt(device, udn.c_str(), pcServiceId, propertySet, 0);
    if (rc != UPNP_E_SUCCESS)
        DLNA_LOGE("UpnpNotifyExt failed for %s, return value %d", pcServiceId, rc);
    ixmlDocument_free(propertySet);
    return rc;
}
