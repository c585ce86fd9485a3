// A page of the automatic browse to the application's browse-result slot.
#include <cstring>
#include <string>

#include "controller/dmc_handle.h"
#include "core/log.h"

void DlnaCtrlPointBrowseResultIndToUser(DlnaPeerDev *server, const char *text) {
    if (!server) return;
    if (!text) {
        DLNA_LOGE("Result XML Document is NULL ");
    } else if (g_stDlnaDmcHdl.stIndHdl.pFnDlnaDmcBrowseResultInd) {
        DlnaBrowseResultInfo info{server->bFirstPage, server->containers.empty() ? 1u : 0u};
        server->bFirstPage = 0;
        const uint32_t id = server->ulDeviceId;
        // The page reaches the application once the content lock is
        // released, after the walk's earlier pages (their answers came on
        // other threads, whose delivery may not have run yet).
        DlnaDmcRaise([id, info, page = std::string(text)]() mutable {
            DlnaDmcBrowseResultInd slot = DlnaDmcCurrentSlot(&DlnaDmcIndHdl::pFnDlnaDmcBrowseResultInd);
            if (!slot) return;
            int32_t ret = slot(id, page.c_str(), static_cast<uint32_t>(page.size()), &info);
            if (ret != 0) DLNA_LOGW("DLNA_BROWSE_RESULT Return Failure ,Ret code = %d ", ret);
        });
    }
    server->bBrowseInFlight = 0;
}
