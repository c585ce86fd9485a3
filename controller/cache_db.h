// The content cache's database operations: the only way of the cache
// engine and the cache API into "dmc_cache.db". Create it at cache start,
// add the records parsed from a server's pages, count, delete, and read
// records back (the children of a container, or one of six searches).
//
// Threads: caching jobs, event threads and application threads call these
// at once. Writers (adds, deletes) hold gDBMutex for writing for one page
// or one delete; reads take no lock: the application holds gDBMutex for
// reading through DlnaApiDmcCacheDbLock around its reads. The database
// record lives while any operation uses it: after DlnaDmcCacheDestroyDB
// every operation fails (1) until the next create.
//
// Lock order: gDBMutex is taken while no other lock of the controller is
// held by the writer; a caller that holds gGetContentMutex must not call a
// writer here (the application may hold gDBMutex for reading and wait for
// gGetContentMutex). Notifications are made after gDBMutex was released,
// with no lock held.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "controller/cache_layout.h"
#include "controller/cache_records.h"
#include "controller/cachedb/table.h"
#include "dlna_dmc.h"

// An addition stopped at the cache's maximum.
constexpr int32_t DLNA_DMC_CACHE_NOT_SPACE_LEFT = -1;
// The database file in the cache directory.
constexpr const char *kDlnaDmcCacheFileName = "dmc_cache.db";

// Items in BaseDMCObjectTable (recounted after deletions) and the most the
// cache holds (set by the cache start; 0 while it is stopped).
extern std::atomic<uint32_t> g_ulCurCacheCount;
extern std::atomic<uint32_t> g_ulMaxCacheCount;
// The database's readers-writer lock, with the members std::unique_lock
// and std::shared_lock use. A writer that waits holds back the readers that
// come after it: an application reads in a loop from several threads, each
// read under the lock (and a read may go live to a server), so a lock that
// let new readers pass a waiting writer would keep every job's pages and
// every change event out for as long as the reading goes on.
class DlnaDmcDbMutex {
public:
    void lock();
    void unlock();
    void lock_shared();
    void unlock_shared();

private:
    std::mutex mutex_;
    std::condition_variable turn_;
    uint32_t readers_ = 0;         // holding it for reading
    uint32_t writersWaiting_ = 0;
    bool writing_ = false;
};
extern DlnaDmcDbMutex gDBMutex;

// The media-change listener (device id, 0), guarded by gMediaChangeCbkMutex;
// called together with controller slot 11 after each change.
using DlnaDmcMediaChangeCallback = void (*)(uint32_t deviceId, uint32_t detail);
extern std::recursive_mutex gMediaChangeCbkMutex;
extern DlnaDmcMediaChangeCallback g_MediaChangeCallback;
// Calls the listener (deviceId, 0) and slot 11 (deviceId, mask, 0, 0) where
// set, outside every lock.
void DlnaDmcCacheNotifyMediaChange(uint32_t deviceId, uint32_t mediaTypeMask);

// A children request (built by the cache API).
struct DlnaDmcCacheBrowseParam {
    DlnaString stObjectId;
    DlnaString stFilter;
    DlnaString stSortCriteria;
    DlnaString stBrowseFlag;
    uint32_t ulReserved;
    uint32_t ulStartIndex;
    uint32_t ulRequestedCount;   // 0: no limit (at most kDlnaQueryDefaultRows)
    uint32_t ulAscending;        // 1 ascending, 0 descending
    uint32_t ulSortField;        // 0 title, 1 date
};

enum DlnaDmcCacheSearchKind : uint32_t {
    DLNA_DMC_CACHE_SEARCH_KEYWORD = 0,       // DlnaDmcCacheKeywordSearch, over every server
    DLNA_DMC_CACHE_SEARCH_PVR = 1,           // DlnaDmcCachePvrSearch
    DLNA_DMC_CACHE_SEARCH_TIME = 2,          // DlnaDmcCacheTimeSearch
    DLNA_DMC_CACHE_SEARCH_PARENT_SCHEDULE = 3,  // DlnaString
    DLNA_DMC_CACHE_SEARCH_SCHEDULE = 4,      // DlnaString
    DLNA_DMC_CACHE_SEARCH_IPTV_CONTENT = 5,  // DlnaString
};

// A search request (built by the cache API).
struct DlnaDmcCacheSearchParam {
    uint32_t ulSearchKind;
    const void *pvData;
    uint32_t ulStartIndex;
    uint32_t ulCount;
};

// ---- Life ----
// Rebuilds the database in directory (ending in "/"): 0; 1000 for a missing
// directory or a path of 1024 characters or more; 1 out of memory or when
// the file cannot be built (the cache then has no database: every later
// operation fails).
int32_t DlnaDmcCacheCreateDB(const DlnaString *directory);
// Forgets the database (the connection closes once no operation uses it);
// the file stays until the next create. 0.
int32_t DlnaDmcCacheDestroyDB();
// The current database, or nullptr (for the cache's own operations).
std::shared_ptr<DlnaDatabase> DlnaDmcCacheDatabase();

// ---- Writes ----
// Adds the result's records of a server, one transaction for the page,
// each object's rows all or nothing. Objects of the server already cached
// (same object id) are skipped. Counts only what was stored; then notifies
// with the mask of the stored media types (also 0 when the cache was full).
// 0; DLNA_DMC_CACHE_NOT_SPACE_LEFT when the cache filled; 1 when the
// database failed (nothing of the page stored).
int32_t DlnaDmcCacheAddItemsByDeviceAndType(uint32_t deviceId, const DlnaDmcCacheMediaInfoResult *result);
// The same, telling in *stored (when given) how many objects went in: what
// a job needs to know of its page, without counting the server's objects.
int32_t DlnaDmcCacheAddItems(uint32_t deviceId, const DlnaDmcCacheMediaInfoResult *result, uint32_t *stored);
// Deletes the server's objects with these ids and the references to them.
// 0; 1001 out of memory.
int32_t DlnaDmcCacheDelItemsByDevice(uint32_t deviceId, const char *const *objectIds, uint32_t count);
// Deletes the server's containers. 0.
int32_t DlnaDmcCacheDelContainerTable(uint32_t deviceId);
// Deletes everything of the server, then notifies (deviceId, 0). 0.
int32_t DlnaDmcCacheDelAllByDevice(uint32_t deviceId);

// ---- Counts ----
int32_t DlnaDmcCacheGetCachedCount(uint32_t *count);
// The server's items of the media type; for video (2) with its channels.
// Only what was stored counts: objects the parser left out (a class the
// cache does not keep, an oversized text) or that were cached already make
// this fall behind a server's own index of the same objects.
int32_t DlnaDmcCacheGetCountByDevIdAndMediaType(uint32_t deviceId, uint32_t mediaType, uint32_t *count);

// ---- Reads (results freed with DlnaDmcCacheFreeMediaInfoResult) ----
// The children of the request's object on the server, sorted by title or
// date. 0; 1000 for a missing request, result or object id; 1; 1001.
int32_t DlnaDmcCacheGetMediaFromDB(uint32_t deviceId, const DlnaDmcCacheBrowseParam *request,
                                   DlnaDmcCacheMediaInfoResult **result);
// One search. 0; 1000 for missing data; 1; 1001.
int32_t DlnaDmcCacheSearchMediaFromDB(uint32_t deviceId, const DlnaDmcCacheSearchParam *request,
                                      DlnaDmcCacheMediaInfoResult **result);
// A page of base rows matching example and condition (offset, limit) with
// their kinds' rows joined, in the base query's order; ulTotalMatches is
// the count of all matching rows.
int32_t DlnaDmcCacheGetItemsByBaseField(const DlnaTableRow *example, uint32_t offset, uint32_t limit,
                                        DlnaQueryCondition *condition, DlnaDmcCacheMediaInfoResult **result);
