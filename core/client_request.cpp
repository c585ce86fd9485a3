#include "core/client_request.h"

#include <upnptools.h>

#include <cstring>

#include "core/log.h"

namespace {
constexpr size_t kDeviceIdMax = 180;
}

bool DlnaDiscoveryUuid(const UpnpDiscovery *record, std::string *uuid) {
    const char *id = UpnpDiscovery_get_DeviceID_cstr(record);
    if (!id) return false;
    size_t length = strnlen(id, kDeviceIdMax);
    const char *colon = static_cast<const char *>(std::memchr(id, ':', length));
    if (!colon) return false;
    uuid->assign(colon + 1, id + length);
    size_t usn = uuid->find("::");
    if (usn != std::string::npos) uuid->resize(usn);
    return true;
}

int DlnaClientBuildAction(const char *actionName, const char *serviceType, const char *const *names,
                          const char *const *values, int32_t count, DlnaXmlDoc *action) {
    if (count == 0) {
        action->reset(UpnpMakeAction(actionName, serviceType, 0, nullptr));
        return *action ? UPNP_E_SUCCESS : UPNP_E_OUTOF_MEMORY;
    }
    IXML_Document *doc = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        int ret = UpnpAddToAction(&doc, actionName, serviceType, names[i], values[i]);
        if (ret != UPNP_E_SUCCESS) {
            DLNA_LOGE("Trying to add action param. Error = %d", ret);
            ixmlDocument_free(doc);
            return ret;
        }
    }
    action->reset(doc);
    return UPNP_E_SUCCESS;
}
