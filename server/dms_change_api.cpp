// The application's announcement that its record schedules changed:
// StateUpdateID rises, and the ScheduledRecording eventing job sends it
// within 500 ms.
#include <mutex>

#include "core/lifecycle.h"
#include "core/log.h"
#include "server/dms_handle.h"

extern "C" int32_t DlnaApiDmsNotifyRecordScheduleChanged(void) {
    if (!DlnaRoleRunning(DLNA_INIT_MODE_DMS)) {
        DLNA_LOGE("Stack is not initialzed Automatic Eventing will be stopped ");
        return DLNA_RET_FAILURE;
    }
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsHdl *h = pgstDlnaDmsHdl;
    if (!h || h->bIsRunning != 1) {
        DLNA_LOGE("DMS is not init.");
        return DLNA_RET_FAILURE;
    }
    ++h->StateUpdateID;  // u32: wraps to 0
    h->bSrsChanged = 1;
    return DLNA_RET_SUCCESS;
}
