// A page of the automatic browse to the application's browse-result slot.
#include <cstring>

#include "controller/dmc_handle.h"
#include "core/log.h"

void DlnaCtrlPointBrowseResultIndToUser(DlnaPeerDev *server, const char *text) {
    if (!server) return;
    if (!text) {
        DLNA_LOGE("Result XML Document is NULL ");
    } else if (DlnaDmcBrowseResultInd slot = g_stDlnaDmcHdl.stIndHdl.pFnDlnaDmcBrowseResultInd) {
        DlnaBrowseResultInfo info{server->bFirstPage, server->containers.empty() ? 1u : 0u};
        server->bFirstPage = 0;
        int32_t ret = slot(server->ulDeviceId, text, static_cast<uint32_t>(std::strlen(text)), &info);
        if (ret != 0) DLNA_LOGW("DLNA_BROWSE_RESULT Return Failure ,Ret code = %d ", ret);
    }
    server->bBrowseInFlight = 0;
}
