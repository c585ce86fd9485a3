// Reading objects back out of the content database: one object's metadata,
// the count and the pages of a container's children, and the paged read
// over the wide join that Browse pages and Search pages share.
//
// Every read takes gMetaDataMutex while it runs, so it never sees the
// half-written rows of another thread's open savepoint; DlnaDBGetChildrenPage
// reads beside the writer instead where it can, on a connection that sees
// only committed rows. A caller that needs a count and a page to agree
// holds gMetaDataMutex across both (or uses DlnaDBGetChildrenPage). Do not
// call a reader while holding a lock that ranks after gMetaDataMutex.
//
// The children of a container, as counted and as paged, are one set: its
// rows in DLNAObjectTable whose own base row (or, for a reference, the
// target's) exists with IsShared 1, in Title order (ObjectId breaks ties,
// so pages never overlap). A reference whose target is gone is not a child.
#pragma once

#include <cstdint>
#include <functional>

#include "contentdb/results.h"
#include "contentdb/statement.h"

// At most this many objects go into one page.
constexpr uint32_t DLNA_DB_MAX_PAGE = 100;

// ---- One object ----

// Reads one object (a reference resolved to its target) into a new entry
// of one record: 0 with *out (free with DlnaDBFreeResult, then free());
// 1 on any failure, *out untouched. A container's ChildCount is the number
// of its children as the pages list them.
uint32_t DlnaDBGetMetadata(uint32_t objectId, DlnaDBResult **out);

// ---- Children ----

// Whether the table holds a row of objectId: SQLITE_ROW, SQLITE_DONE, or
// the failed statement's code (logged).
int DlnaDBRowExists(uint32_t table, int32_t objectId);

// The number of children of a container: 0 with *count; 1 when there is
// no such container or the query fails.
uint32_t DlnaDBGetDirectChildCount(int32_t containerId, uint32_t *count);
// 0 when the object's base row has IsShared non-zero; 1 when it is 0,
// missing, or the query fails.
uint32_t DlnaIsDirectChildShared(int32_t objectId);
// The ObjectIds of the children from startIndex on, at most requestedCount
// (0 = as many as fit) and never more than 100: *ids = a new kind-23 entry
// (keep records 1) whose slots hold the ids, *count = the children count.
// No children: 0 with *count 0 and *ids untouched. 1 for a missing
// container, a failed query or startIndex beyond the count; 1001 out of
// memory.
uint32_t DlnaDBGetDirectChildIds(int32_t containerId, uint32_t startIndex, uint32_t requestedCount, uint32_t *count,
                                 DlnaDBResult **ids);
// One page of children from startIndex, at most requestedCount, into
// entries[0..requestedCount-1] (zeroed by the caller); *returned = entries
// filled. 0 (also for an empty page), 1 for a cut-off statement, or the
// paged read's failure. Filled entries are the caller's to free.
uint32_t DlnaDBGetChildrenMetadata(int32_t containerId, uint32_t startIndex, uint32_t requestedCount,
                                   DlnaDBResult *entries, uint32_t *returned);

// How many children a Browse page holds: none from startIndex at or past
// total; else the rest, or requestedCount when it is smaller and not 0;
// never more than 100. No wrap-around of startIndex + requestedCount.
uint32_t DlnaDBPageSize(uint32_t total, uint32_t startIndex, uint32_t requestedCount);

// Count and page as one read: TotalMatches and the objects of the page.
struct DlnaDBChildrenPage {
    uint32_t ulTotal = 0;     // the children count
    uint32_t ulReturned = 0;  // entries filled, in order
    bool bContainerFound = false;  // false: no such container (answered 1)
    DlnaDBResultArray entries;
};
// 0; 1 when there is no such container (or the count fails); otherwise
// the page read's failure. It reads beside the writer where it can
// (contentdb/read_connections.h); atSameState, when given, runs under
// gMetaDataMutex while the database is in the state the page shows.
uint32_t DlnaDBGetChildrenPage(int32_t containerId, uint32_t startIndex, uint32_t requestedCount,
                               DlnaDBChildrenPage *page, const std::function<void()> &atSameState = {});

// ---- The paged read over the wide join ----

// The joins that follow the derived table A of a page (A holds the 4
// columns of DLNAObjectTable and the 6 of DLNAObjectBasePropertiesTable
// of each object of the page, the target's for a reference). Every row of
// the statement then has the columns of record_layout.cpp.
extern const char *const DLNA_DB_WIDE_JOIN_TAIL;

// Runs a page statement and fills one entry per object, in row order, at
// most capacity: *filled = entries filled. 0 (also for no row); SQLite's
// code of a failed prepare; 1001 out of memory; 1 for a text that does
// not fit 5120 bytes, a failed step, or a row of unknown kind. A failure
// stops the loop; entries filled before it stay filled.
uint32_t DlnaDBGetMetadataBySql(const char *sql, DlnaDBResult *entries, uint32_t capacity, uint32_t *filled);
// The same records for the objects ids[0..count), children of parentId
// that are shared, into entries[0..count) in the order of the ids. Per
// DLNA_DB_MAX_PAGE ids, the objects' own rows come from one kept
// statement (DlnaDBPageHeadSql) and the rows of each kind met from one
// more (DlnaDBPageKindSql): the columns of the wide join that the kind's
// record reads, without probing every other kind's tables. Objects of no
// kind to show (and ids that are no such child) leave no entry. 0, or the
// read's failure.
uint32_t DlnaDBGetMetadataByIds(int32_t parentId, const int32_t *ids, uint32_t count, DlnaDBResult *entries,
                                uint32_t *filled);
// The same for shared objects wherever they stand (the pages of Search).
uint32_t DlnaDBGetSharedMetadataByIds(const int32_t *ids, uint32_t count, DlnaDBResult *entries, uint32_t *filled);

// The statements (exposed for the query-plan checks). A container's
// children are listed by DlnaDBChildIdsSql (contentdb/child_lists.h) and
// their pages read through DlnaDBPageHeadSql and DlnaDBPageKindSql;
// DlnaDBChildrenPageSql is the same page as one statement over the sorted
// children and the wide join.
const std::string &DlnaDBPageHeadSql();
std::string DlnaDBPageKindSql(uint32_t kind);  // "" for a kind without tables
DlnaSql DlnaDBChildrenCountSql(int32_t containerId);
// The count of DlnaDBChildrenCountSql through a kept statement (a page of
// containers asks it for each): DlnaDBQueryInt64's results.
int DlnaDBQueryChildrenCount(int32_t containerId, int64_t *count);
DlnaSql DlnaDBChildrenPageSql(int32_t containerId, uint32_t limit, uint32_t offset);
DlnaSql DlnaDBChildIdsSql(int32_t containerId, uint32_t limit, uint32_t offset);
// The one-object read: the object's own rows (wide-join columns 0-20 and
// 28), then its kind's rows (its target's) in the order of their tables.
DlnaSql DlnaDBObjectHeadSql(int32_t objectId);
DlnaSql DlnaDBObjectKindSql(uint32_t kind, int32_t targetId);
