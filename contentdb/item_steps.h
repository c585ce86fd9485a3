// The steps that the writers of the content database share: duplicate
// tests, new ObjectIds and update ids, the rows every object gets, the
// parent's counters, the search row, the reference in an "All" container
// and the relation row. Each answers 0, or 1 after logging; the first
// failing step ends its writer with 1 and the caller rolls back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "contentdb/writers.h"
#include "dlna_types.h"

// The item of a request (count must be 1), or NULL.
DlnaDBRecordItem *DlnaDBFirstItem(DlnaDBAddRecordsParam *request);

// A counted text as a terminated one, when it is shorter than a buffer of
// bufSize bytes; an absent text is "". False (logged) when it does not fit.
bool DlnaDBCopyText(const DlnaString &text, size_t bufSize, const char *field, std::string *out);

// Ids of a new object: the next ObjectId and the next SystemUpdateID,
// taken under gMetaDataMutex; with a class, the class is recorded for the
// next ContentDirectory event. The ObjectId's high-water mark is kept in
// the file, so ids are not given out again after a restart.
struct DlnaDBNewIds {
    int32_t objectId;
    uint32_t updateId;
};
uint32_t DlnaDBTakeIds(const char *upnpClass, DlnaDBNewIds *out);
// A further SystemUpdateID step alone.
uint32_t DlnaDBTakeUpdateId(uint32_t *out);

// Duplicate tests. The object titled title directly below parentId (no
// reference): *found says whether one exists, *objectId its id. titleSql
// names the test in the writer's own words ("SELECT %q.ObjectId FROM %q,
// %q WHERE ParentId = ? AND ... Title= ?"); the lookup itself goes by
// parent or by title, whichever index serves the parent's size.
uint32_t DlnaDBFindChildByTitle(const char *titleSql, uint32_t parentId, const char *title, bool *found,
                                int32_t *objectId);
// Whether the relation table holds the application id under mediaType.
uint32_t DlnaDBFindRelation(uint32_t appId, const char *mediaType, bool *found);

// Rows. Update ids are unsigned: they pass from the largest u32 to 0.
uint32_t DlnaDBInsertObjectRow(int32_t objectId, int32_t parentId, int32_t referenceId, const char *targetTable);
uint32_t DlnaDBInsertBaseRow(int32_t objectId, const char *title, const char *upnpClass);
uint32_t DlnaDBInsertItemsAllRow(int32_t objectId, uint32_t updateId, const char *kindTable);
// connectedPort NULL stores NULL.
uint32_t DlnaDBInsertContainerAllRow(int32_t objectId, uint32_t updateId, const char *kindTable,
                                     const char *connectedPort);
uint32_t DlnaDBInsertSearchRow(uint32_t searchTable, int32_t objectId, int32_t dlnaDay, const char *title,
                               uint32_t updateId);
uint32_t DlnaDBInsertRelationRow(int32_t objectId, uint32_t appId, const char *mediaType);

// Rule 120 on the parent (one more child), logged on failure.
uint32_t DlnaDBRaiseChildCount(uint32_t parentId);
// A reference to item objectId in an "All" container: its own ids, object
// and items rows (no base or kind rows) and the container's counters.
uint32_t DlnaDBAddAllReference(int32_t objectId, uint32_t allContainer, const char *kindTable);
