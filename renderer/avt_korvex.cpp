// The vendor AVTransport variable KorvexId: set by the application,
// evented to the AVTransport subscribers when it changes, answered by
// GetKorvexId.
#include <upnptools.h>

#include <cstring>
#include <new>
#include <string>

#include "core/log.h"
#include "renderer/avt_handlers.h"
#include "renderer/dmr_action_common.h"
#include "renderer/dmr_handle.h"
#include "core/ixml_owners.h"

extern "C" int32_t DlnaApiDmrSetKorvexId(const char *pcKorvexId) {
    {
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        DlnaDmrHdl &h = gstDlnaDmrHdl;
        if (h.ulInitFlag != 1) {
            DLNA_LOGE("DMR Not Init !! ");
            return DLNA_RET_FAILURE;
        }
        if (!pcKorvexId)
            return DLNA_RET_FAILURE;
        if (h.pcKorvexId && *h.pcKorvexId == pcKorvexId)
            return DLNA_RET_SUCCESS;
        try {
            h.pcKorvexId = std::string(pcKorvexId);
        } catch (const std::bad_alloc &) {
            DLNA_LOGE("Memory Allocation failure ");
            h.pcKorvexId.reset();
            return DLNA_RET_FAILURE;
        }
    }
    DlnaDmrSendKorveIdChangedNotify();
    return DLNA_RET_SUCCESS;
}

void DlnaDmrSendKorveIdChangedNotify() {
    std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
    const DlnaDmrHdl &h = gstDlnaDmrHdl;
    if (h.ulInitFlag != 1 || !h.pcKorvexId)
        return;
    IXML_Document *raw = nullptr;
    int rc = UpnpAddToPropertySet(&raw, "KorvexId", h.pcKorvexId->c_str());
    DlnaXmlDoc propertySet(raw);
    if (rc != UPNP_E_SUCCESS) {
        DLNA_LOGE("UpnpAddToPropertySet failed, return value = %d", rc);
        return;
    }
    rc = sdk::UpnpNotifyExt(h.hDevice, h.pcUdn.c_str(), kDlnaDmrAvtServiceId, propertySet.get(), 0);
    if (rc != UPNP_E_SUCCESS)
        DLNA_LOGE("UpnpNotifyExt failed for KorvexId, return value = %d", rc);
}

int32_t DlnaDmrAvtGetKorvexId(DlnaActionInfo *info) {
    if (!DlnaDmrCheckInstanceId(info, 718))
        return 1;
    std::string value;
    {
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        if (gstDlnaDmrHdl.ulInitFlag != 1)
            return 1;
        value = gstDlnaDmrHdl.pcKorvexId.value_or("");
    }
    return DlnaDmrAddArgs(info, {{"KorvexId", value.c_str()}}) ? 0 : 1;
}
