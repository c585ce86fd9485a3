// The ScheduledRecording action handlers of the server (dms_srs.cpp).
#pragma once

#include <ixml.h>

#include "core/dispatch.h"

int32_t DlnaDmsCreateRecordSchedule(DlnaActionInfo *info);
int32_t DlnaDmsDeleteRecordSchedule(DlnaActionInfo *info);
int32_t DlnaDmsBrowseRecordSchedule(DlnaActionInfo *info);
int32_t DlnaDmsGetRecordScheduleCapabilities(DlnaActionInfo *info);
int32_t DlnaDmsGetDiskSpace(DlnaActionInfo *info);
int32_t DlnaDmsDisableRecordSchedule(DlnaActionInfo *info);
int32_t DlnaDmsEnableRecordSchedule(DlnaActionInfo *info);

// Calls slot 15 with the record of the kind and answers the srs document;
// the record's texts are released on every way out. 0, or 1 (501 without
// an application slot, 500 for a failed callback, 402 for an answer that
// cannot be written).
int32_t DlnaDmsCreateRecordScheduleTask(IXML_Document *doc, uint32_t kind, void *record, DlnaActionInfo *info);
