// srs documents of ScheduledRecording: the request a controller sends in
// CreateRecordSchedule ("Elements") read into a schedule record, and the
// Result documents written from the application's answers. Every text
// from a record goes into a document escaped once.
#pragma once

#include <ixml.h>

#include <cstdint>

#include "core/strbuf.h"
#include "dlna_dms.h"

constexpr const char *kDlnaSrsClassManual = "OBJECT.RECORDSCHEDULE.DIRECT.MANUAL";
constexpr const char *kDlnaSrsClassEpg = "OBJECT.RECORDSCHEDULE.DIRECT.CDSEPG";
constexpr const char *kDlnaSrsClassPvr = "OBJECT.RECORDSCHEDULE.DIRECT.PVR";

// "DIGITAL" / "ANALOG" and "OPERATIONAL" / "COMPLETED" / "ERROR"; NULL for
// a value out of range.
const char *DlnaSrsSignalText(uint32_t signalType);
const char *DlnaSrsStateText(uint32_t state);

// ---- Request documents ----

// A record of the kind read from a parsed Elements document: texts are
// heap copies (free with DlnaFreeScheduleRecordInfo), except a PVR
// descriptor, which points into the document. 0, or 1 for a missing
// element, a channel type other than "DIGITAL" and "ANALOG", or no memory
// (nothing left allocated).
int32_t DlnaGetChannelSchedueInfo(IXML_Document *doc, const char *title, DlnaChannelScheduleRecordInfo *out);
int32_t DlnaGetEPGScheduleInfo(IXML_Document *doc, const char *title, DlnaEPGScheduleRecordInfo *out);
// The request document of a record (what a controller sends): 0, or 1 for
// a kind above 2 or a signal type above 1.
int32_t DlnaSrsWriteRequest(uint32_t kind, const void *record, DlnaStrBuff *buf);

// ---- Answers ----

// The CreateRecordSchedule Result: header, one item made of the request
// record and the application's response, root end. 0, or 1 for a NULL
// record or response, a kind above 2, a signal type above 1 or a state
// above 2.
int32_t DlnaTransformScheduleResponseInfoToXML(uint32_t kind, const void *record,
                                               const DlnaScheduleResponseInfo *response, DlnaStrBuff *buf);
// The BrowseRecordSchedules Result: header, one item per schedule in array
// order, root end. 0, or 1 for a NULL array, a class other than 0 and 1, a
// signal type above 1 in a class-0 item or a state above 2.
int32_t DlnaDmsFillBrowseSrsData(DlnaStrBuff *buf, const DlnaScheduleRecordItemInfo *items, int32_t count);
