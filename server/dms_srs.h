// The ScheduledRecording action handlers of the server (their own file
// later; dms_pending.cpp answers them until then).
#pragma once

#include "core/dispatch.h"

int32_t DlnaDmsCreateRecordSchedule(DlnaActionInfo *info);
int32_t DlnaDmsDeleteRecordSchedule(DlnaActionInfo *info);
int32_t DlnaDmsBrowseRecordSchedule(DlnaActionInfo *info);
int32_t DlnaDmsGetRecordScheduleCapabilities(DlnaActionInfo *info);
int32_t DlnaDmsGetDiskSpace(DlnaActionInfo *info);
int32_t DlnaDmsDisableRecordSchedule(DlnaActionInfo *info);
int32_t DlnaDmsEnableRecordSchedule(DlnaActionInfo *info);
