// The music and video writers (rules 111 and 112) and the steps they share.
//
// Record items of these rules: word 0 in: the file name (the fallback
// title and the title of the scan-time duplicate test); word 1 out: the
// ObjectId; word 5 in: the record (const DlnaDmsMusicMediaInfo * or
// const DlnaDmsVideoMediaInfo *); word DLNA_DB_WORD_CONTEXT in: what a
// scan found beside the file (contentdb/add_context.h), or NULL.
//
// A music track is also filed under an album, a genre and an artist
// container below Audio_Album, Audio_Genre and Audio_Artist, one per name
// (compared as stored, raw; an empty name is "Unknown"), made on first use.
#pragma once

#include <cstdint>

#include "contentdb/add_context.h"
#include "contentdb/item_steps.h"
#include "contentdb/writers.h"

// An object of a title directly below a parent (placeholders of
// DlnaDBFindChildByTitle).
constexpr const char *DLNA_DB_MEDIA_TITLE_SQL =
    "SELECT %q.ObjectId FROM %q, %q WHERE ParentId = ? AND %q.ObjectId = %q.ObjectId AND  Title= ?";

// Title of the album, genre and artist containers of a track without one.
constexpr const char *DLNA_DB_UNKNOWN_NAME = "Unknown";

// 0 added (ObjectId in word 1); 2001 a scan found the title in the folder;
// 1 a failure or the application id already stored.
uint32_t DlnaDBAddRecordsToMusicItem(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddRecordsToVideoItem(uint32_t parentId, DlnaDBAddRecordsParam *request);

// ---- Steps the two writers share ----

// The file name (word 0) and the record (word 5) of the request's item:
// false (logged) when any is missing.
bool DlnaDBItemInputs(DlnaDBAddRecordsParam *request, DlnaDBRecordItem **item, const char **fileName,
                      const void **record);
// The rows every item starts with: new ids (recording upnpClass for the
// next event), then the object, base and items rows. 0 or 1.
uint32_t DlnaDBWriteItemHead(uint32_t parentId, const char *title, const char *upnpClass, const char *kindTable,
                             DlnaDBNewIds *ids);
// The end of an item: its relation row unless it comes from a scan, and
// its ObjectId in word 1. 0 or 1.
uint32_t DlnaDBFinishItem(DlnaDBRecordItem *item, bool fromScan, int32_t objectId, uint32_t appId,
                          const char *mediaType);

// The next free row id of the extension table (0 for an empty table):
// 0 with *id, or 1.
uint32_t DlnaDBNextExtendRowId(int32_t *id);
// Whether the add comes from a scan (title duplicates, no relation row):
// the context says so, else the process-wide scan flag.
bool DlnaDBAddIsFromScan(const DlnaDBRecordItem &item);
// The context of an add, or NULL.
const DlnaDBAddContext *DlnaDBAddContextOf(const DlnaDBRecordItem &item);
// The duplicate test of an item writer: in a scan, an object of that title
// in the folder (2001); otherwise a relation row of the application id
// under mediaType (1). 0 when the item may be written.
uint32_t DlnaDBTestItemDuplicate(bool fromScan, uint32_t parentId, const char *fileName, uint32_t appId,
                                 const char *mediaType);
