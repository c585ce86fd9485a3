// Search counts and sorted id lists over the search view, and the small
// object queries that the delete cascade and the vendor item update need.
//
// A WHERE text is a complete SQL condition over the columns of
// DLNASearchItemsObjectView, built by the server's own code with every
// value quoted (%q inside single quotes); it goes into the statement as it
// stands, so it must never carry text a peer wrote unquoted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "contentdb/results.h"

// Sort keys of a search: the first flag that is 1 with Ascending 0
// (descending) or 1 (ascending) wins, in the order date, title, channel.
struct DlnaDmsSortCriteria {
    uint32_t ByDate;
    uint32_t ByTitle;
    uint32_t ByChannelNr;
    uint32_t Ascending;
};

// What Search finds is what Browse shows: only view rows whose describing
// base row (the target's for a reference) is shared count or are listed.
// A condition of DLNA_DB_SEARCH_WHERE_MAX characters fits every statement
// below, so that a count never succeeds where its page would not fit; a
// longer or empty one is refused (1).
constexpr size_t DLNA_DB_SEARCH_WHERE_MAX = 1023;

// Number of shared view rows matching where: 0 with *total, 1 on failure.
uint32_t DlnaDmsDBSearchTotalMatch(const char *where, uint32_t *total);

// The ObjectIds of the matches from startIndex, at most requestedCount
// (capped at 100), in sort order: 0 with *ids (heap, the caller frees it
// with free()) and *idCount; 1 with *ids NULL and *idCount 0 when no sort
// key applies or a query fails.
uint32_t DlnaDmsDBSearchNSortData(uint32_t **ids, uint32_t *idCount, const DlnaDmsSortCriteria *sort,
                                  const char *where, int32_t startIndex, uint32_t requestedCount);

// One page of the matches, read through the wide join into entries[0..]
// in sort order (the caller supplies count zeroed entries and frees them):
// 0 with *returned filled (0 also for an empty page); 1 when no sort key
// applies or a statement does not fit; otherwise the page read's failure.
struct DlnaDBResult;
uint32_t DlnaDBGetSearchMetadata(const DlnaDmsSortCriteria *sort, const char *where, int32_t startIndex,
                                 int32_t count, DlnaDBResult *entries, uint32_t *returned = nullptr);

// The inner id query of a search page: 0 with *out, 1 when no sort key
// applies or the condition is refused.
uint32_t DlnaDBSearchIdQuery(const DlnaDmsSortCriteria *sort, const char *where, int32_t startIndex, int32_t count,
                             std::string *out);

// 0 when objectId exists with the class exactly "object.container" (a
// container that Search may start from), else 1.
int32_t DlnaDmsCheckForObjectExist(int32_t objectId);

// Whether objectId is a reference and whether it is an item, and its
// ObjectUpdateId (left alone for a reference). The caller presets
// *isReference and *isItem to 0. 0, or 1 when the object or its row is
// missing.
uint32_t DlnaDmsDBGetObjUpdateId(int32_t objectId, uint32_t *updateId, uint32_t *isReference, uint32_t *isItem);

// The application's id of an object it pushed: 0 with *externalId, 1 when
// the object has no relation row (scanned files have none) or while a
// shared-directory operation runs.
uint32_t DlnaDmsDBMapObjectIdToSingleBoxId(int32_t objectId, uint32_t *externalId);

// Heap copy (malloc) of the object's date text: DateTaken of a photo or a
// video, DateAdded of any other class; NULL when there is none.
char *DlnaDmsDBGetDateBasedOnItemType(const char *upnpClass, int32_t objectId);

// ---- Search pages ----
//
// Count and page of a search as one read: the sorted ids of all matches are
// read once per (condition, sort) and database state and kept like the
// children lists (contentdb/child_lists.h): TotalMatches is the list's
// size and a page a slice of it, read by key. Any write drops the kept
// lists.
struct DlnaDBSearchPage {
    uint32_t ulTotal = 0;     // matches
    uint32_t ulReturned = 0;  // entries filled, in sort order
    DlnaDBResultArray entries;
};
// 0; 1 when no sort key applies, the condition is refused or a statement
// fails; otherwise the page read's failure. Reads beside the writer where
// it can; atSameState, when given, runs under gMetaDataMutex while the
// database is in the state the page shows.
uint32_t DlnaDBGetSearchPage(const DlnaDmsSortCriteria *sort, const char *where, uint32_t startIndex,
                             uint32_t requestedCount, DlnaDBSearchPage *page,
                             const std::function<void()> &atSameState = {});

// The limits of the kept search lists and how much is kept (for tests and
// benchmarks); DlnaDBForgetSearchLists drops them (the database closes).
constexpr size_t DLNA_DB_KEPT_SEARCHES = 16;
constexpr size_t DLNA_DB_KEPT_SEARCH_IDS = 1u << 20;
struct DlnaDBSearchListStats {
    size_t lists, ids;
    uint64_t reads;  // lists read from the database so far
};
DlnaDBSearchListStats DlnaDBSearchListUsage();
void DlnaDBForgetSearchLists();
