// The content cache's records (include/dlna_dmc.h): reading them from the
// DIDL-Lite of a Browse or Search answer, the change information of a
// ContentDirectory event, and freeing them.
//
// Parsing is bounded by what the page holds: the entries are the objects
// actually present (at most NumberReturned), an object with a text longer
// than kDlnaDmcCacheMaxText is skipped, and an item whose class is not
// cached (neither one of the class table nor a subclass of one) is skipped
// while the rest of the page is kept.
#pragma once

#include <ixml.h>

#include <cstddef>
#include <cstdint>

#include "controller/dmc_typed_call.h"
#include "dlna_dmc.h"

// Longest text of an object the cache takes (bytes).
constexpr size_t kDlnaDmcCacheMaxText = 64 * 1024;

// ---- Texts of records ----
// A heap copy of len bytes (NUL-terminated) into *out, or {NULL, 0} for an
// empty or NULL text. false when memory runs out (*out then empty).
bool DlnaDmcSetString(DlnaString *out, const char *text, size_t len);
bool DlnaDmcSetString(DlnaString *out, const char *text);
// (DlnaDmcFreeString, of controller/dmc_typed_call.h, frees one.)

// ---- Classes ----
// 0 with *mediaType for a class of the class table, or a subclass of one
// (the longest such class decides: "object.item.audioItem.audioBroadcast"
// is audio); 1 for another class ("object.item", "object.item.textItem");
// 1000 for a NULL argument.
int32_t DlnaDmcCacheGetMediaTypeByClass(const char *upnpClass, uint32_t *mediaType);

// ---- DIDL-Lite ----
// The objects of a parsed DIDL-Lite document: containers first, then
// items, each in document order, at most numberReturned in all. 0 with
// *result (count = entries filled, ulTotalMatches 0), 1 for a document
// that is not DIDL-Lite, 1001 when memory runs out; on failure *result is
// NULL.
int32_t DlnaDmcCacheParseActionResponse(uint32_t deviceId, IXML_Document *didl, uint32_t numberReturned,
                                        DlnaDmcCacheMediaInfoResult **result);
// The same from the text of a Result: 1 when it does not parse.
int32_t DlnaDmcCacheParseResultText(uint32_t deviceId, const char *didlText, uint32_t numberReturned,
                                    DlnaDmcCacheMediaInfoResult **result);

// Text of the first element named tag within element, or NULL.
const char *DlnaDmcCacheGetChildElementValue(IXML_Element *element, const char *tag);

// ---- Change information of a ContentDirectory event ----
struct DlnaDmcCacheLastChange {
    int32_t iSystemUpdateId = 0;
    char **ppcLastDelIds = nullptr;   // objID of each objDel (NULL for one without)
    uint32_t ulLastDelCount = 0;
    char **ppcChangedClasses = nullptr;  // class of each objClass
    uint32_t ulChangedClassCount = 0;
};
// Parses an evented property set: 0, or 1 (nothing left allocated).
int32_t DlnaDmcCacheParseMeidaChange(const char *propertySet, DlnaDmcCacheLastChange *change);
void DlnaDmcCacheFreeLastChange(DlnaDmcCacheLastChange *change);

// ---- Frees: each releases the record's texts and lists and the record;
// NULL is ignored.
void DlnaDmcFreeBaseInfo(DlnaDmcBaseItemInfo *head);  // the texts only
void DlnaDmcFreeImage(DlnaDmcImageInfo *info);
void DlnaDmcFreeAudio(DlnaDmcAudioInfo *info);
void DlnaDmcFreeVideo(DlnaDmcVideoInfo *info);
void DlnaDmcFreeChannel(DlnaDmcChannelInfo *info);
void DlnaDmcFreeDownLoad(DlnaDmcDownloadInfo *info);
void DlnaDmcFreeEPG(DlnaDmcEPGInfo *info);
void DlnaDmcFreePVR(DlnaDmcPVRInfo *info);
void DlnaDmcFreeContainer(DlnaDmcContainerInfo *info);
// Frees the record of one entry by its media type and empties the slot.
void DlnaDmcCacheFreeEntry(DlnaDmcCacheMediaInfo *entry);
// A zeroed record of the media type (malloc), or NULL for another type or
// out of memory.
void *DlnaDmcCacheNewRecord(uint32_t mediaType);
// A zeroed result with count zeroed entries (malloc); NULL out of memory.
DlnaDmcCacheMediaInfoResult *DlnaDmcCacheNewResult(uint32_t count);
