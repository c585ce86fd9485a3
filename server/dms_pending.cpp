// Actions whose handlers come with later work. Each is answered as a
// failure without an error code (401 "Invalid Action") until its own file
// defines it; remove a function from here when that file arrives.
//
//   Search                                          dms_cds_search.cpp
//   ScheduledRecording                              dms_srs.cpp
#include "core/log.h"
#include "core/role_hooks.h"
#include "server/dms_cds.h"
#include "server/dms_srs.h"

namespace {

int32_t NotYetAnswered(DlnaActionInfo *info) {
    DLNA_LOGW("Action %s is not handled yet", UpnpActionRequest_get_ActionName_cstr(info->pstActionRequest));
    return 1;
}

}  // namespace

int32_t DlnaDmsCdsSearch(DlnaActionInfo *info) { return NotYetAnswered(info); }

int32_t DlnaDmsCreateRecordSchedule(DlnaActionInfo *info) { return NotYetAnswered(info); }
int32_t DlnaDmsDeleteRecordSchedule(DlnaActionInfo *info) { return NotYetAnswered(info); }
int32_t DlnaDmsBrowseRecordSchedule(DlnaActionInfo *info) { return NotYetAnswered(info); }
int32_t DlnaDmsGetRecordScheduleCapabilities(DlnaActionInfo *info) { return NotYetAnswered(info); }
int32_t DlnaDmsGetDiskSpace(DlnaActionInfo *info) { return NotYetAnswered(info); }
int32_t DlnaDmsDisableRecordSchedule(DlnaActionInfo *info) { return NotYetAnswered(info); }
int32_t DlnaDmsEnableRecordSchedule(DlnaActionInfo *info) { return NotYetAnswered(info); }
