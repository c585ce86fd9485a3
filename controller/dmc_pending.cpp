// Stand-ins for the parts of the controller that build on the tracking:
// event processing and the automatic browse. Each
// keeps the contract its callers rely on and does no more.
#include "controller/dmc_handle.h"
#include "core/log.h"

void DlnaDmcProcessEvent(const UpnpEvent *event) {
    if (!event) {
        DLNA_LOGE("Event is NULL");
        return;
    }
    DLNA_LOGI("Event received, SID %s, key %d", UpnpEvent_get_SID_cstr(event), UpnpEvent_get_EventKey(event));
}

int32_t DlnaDmcStartBrowseProc(DlnaPeerDev *server) { return server ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE; }

int32_t DlnaDmcProcessActionResponse(const UpnpActionComplete *, uint32_t) { return DLNA_RET_SUCCESS; }

