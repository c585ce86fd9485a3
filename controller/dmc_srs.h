// The srs request documents of the controller's ScheduledRecording calls
// (the layout the server side reads, server/srs_documents.h): 0, or 1 for
// a missing record, buffer or text, or a signal type other than 0 and 1.
#pragma once

#include "core/strbuf.h"
#include "dlna_dms.h"

extern "C" {
int32_t DlnaTransformChannelScheduleRecordInfoToXML(const DlnaChannelScheduleRecordInfo *record, DlnaStrBuff *buf);
int32_t DlnaTransformEPGScheduleRecordInfoToXML(const DlnaEPGScheduleRecordInfo *record, DlnaStrBuff *buf);
int32_t DlnaTransformPVRScheduleRecordInfoToXML(const DlnaPVRScheduleRecordInfo *record, DlnaStrBuff *buf);
}
