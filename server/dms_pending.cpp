// Actions whose handlers come with later work. Each is answered as a
// failure without an error code (401 "Invalid Action") until its own file
// defines it; remove a function from here when that file arrives.
//
//   CreateObject, upload hooks                      dms_cds_create.cpp
//   ImportResource, ExportResource, transfers       dms_cds_transfer.cpp
//   DestroyObject                                   dms_cds_destroy.cpp
#include "core/log.h"
#include "core/role_hooks.h"
#include "server/dms_cds.h"

namespace {

int32_t NotYetAnswered(DlnaActionInfo *info) {
    DLNA_LOGW("Action %s is not handled yet", UpnpActionRequest_get_ActionName_cstr(info->pstActionRequest));
    return 1;
}

}  // namespace

int32_t DlnaDmsCdsCreateObject(DlnaActionInfo *info) { return NotYetAnswered(info); }
int32_t DlnaDmsCdsImportResource(DlnaActionInfo *info) { return NotYetAnswered(info); }
int32_t DlnaDmsCdsExportResource(DlnaActionInfo *info) { return NotYetAnswered(info); }
int32_t DlnaDmsCdsStopTransferResource(DlnaActionInfo *info) { return NotYetAnswered(info); }
int32_t DlnaDmsCdsGetTransferProgress(DlnaActionInfo *info) { return NotYetAnswered(info); }
int32_t DlnaDmsCdsDestroyObject(DlnaActionInfo *info) { return NotYetAnswered(info); }

// Uploads are refused until CreateObject exists to announce them.
int DlnaDmsProcStartUploadMsg(const char *, char **, int32_t *, uint32_t *) { return 1; }
int DlnaDmsProcFinishUploadMsg(int32_t, uint32_t, int32_t) { return 1; }
