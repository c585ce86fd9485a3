// The content cache's live half: the per-server cache state, the jobs that
// copy a server into the cache database (a tree walk by Browse, or Search
// by class), the change events that keep it current, and the choice
// between the cache and a live request.
//
//   tracking / API / events -> DlnaDmcStartCacheTask -> pool -> DlnaDmcCacheThread
//       -> DlnaDmcCacheBrowseAll | DlnaDmcCacheSearchData -> DlnaDmcPageCall (Browse/Search)
//       -> DlnaDmcCacheAddItemsByDeviceAndType (controller/cache_db.h)
//
// Locks: the per-server words live in DlnaPeerDev and are touched only
// under gGetContentMutex, never held across a network or database call.
// The engine's own job registry (gCacheJobMutex, cache_jobs.cpp) is a leaf
// lock. gDBMutex is taken only by the database operations, with no other
// lock of the controller held: the purge of a server that went away runs
// as a job, not on the thread that removes the peer under the content lock.
#pragma once

#include <cstdint>
#include <string>

#include "controller/cache_db.h"
#include "controller/cache_records.h"

// DlnaCacheStatus
constexpr uint32_t DLNA_CACHE_STATUS_NONE = 0;
constexpr uint32_t DLNA_CACHE_STATUS_LIVE = 1;
constexpr uint32_t DLNA_CACHE_STATUS_NEED_CACHE = 2;
constexpr uint32_t DLNA_CACHE_STATUS_ONLINE = 3;
constexpr uint32_t DLNA_CACHE_STATUS_COMPLETE = 4;
constexpr uint32_t DLNA_CACHE_STATUS_GONE = 5;
// DlnaCacheThreadStatus
constexpr uint32_t DLNA_CACHE_THREAD_OFF = 0;
constexpr uint32_t DLNA_CACHE_THREAD_ON = 1;
constexpr uint32_t DLNA_CACHE_THREAD_TO_STOP = 2;
// DlnaCacheActionType
constexpr uint32_t DLNA_CACHE_ACTION_TYPE_UNDECIDED = 0xFFFFFFFFu;
constexpr uint32_t DLNA_CACHE_ACTION_TYPE_BROWSE = 0;
constexpr uint32_t DLNA_CACHE_ACTION_TYPE_SEARCH = 1;

// Objects per Browse or Search page of a job.
constexpr uint32_t kDlnaDmcCachePageSize = 100;
// Deepest container level a walk descends to (the root is level 0).
constexpr uint32_t kDlnaDmcCacheMaxDepth = 64;
// Pages in a row that bring nothing new before a container or a media type
// is given up (a server ignoring StartingIndex, or lying counts).
constexpr uint32_t kDlnaDmcCacheMaxIdlePages = 2;

// A counted view of text for the controller's calls (which copy it).
inline DlnaString DlnaDmcCacheCounted(const std::string &text) {
    return DlnaString{reinterpret_cast<unsigned char *>(const_cast<char *>(text.c_str())),
                      static_cast<uint32_t>(text.size())};
}

// ---- Per-server state (cache_state.cpp) ----
// Getters leave *out as it was when the controller is not running or the
// server is not tracked (false then); setters change nothing then.
bool DlnaDmcCacheGetCacheStatus(uint32_t deviceId, uint32_t *out);
bool DlnaDmcCacheSetCacheStatus(uint32_t deviceId, uint32_t value);
bool DlnaDmcCacheGetThreadStatus(uint32_t deviceId, uint32_t *out);
bool DlnaDmcCacheSetThreadStatus(uint32_t deviceId, uint32_t value);
bool DlnaDmcCacheGetCacheAction(uint32_t deviceId, uint32_t *out);
bool DlnaDmcCacheSetCacheAction(uint32_t deviceId, uint32_t value);
// A server of this family (its change events are applied in place).
bool DlnaDmcCacheOfThisFamily(uint32_t deviceId);
// A failed job: status 2 (the next read queues a job) and the action
// undecided (that job asks for the search capabilities again).
bool DlnaDmcCacheMarkToCacheAgain(uint32_t deviceId);
// Takes the server's job: under the content lock, sets the job ON when it
// is OFF; asks a running job to stop (TO_STOP) and waits (bounded) until it
// ended. false when the controller stops, the server goes or the wait ends.
bool DlnaDmcCacheClaimJob(uint32_t deviceId);
// Returns once no job of the server runs (or the server is gone).
void DlnaDmcCacheWaitThreadOff(uint32_t deviceId);
// The job should end before its next page: TO_STOP, the controller or the
// cache stopping, or the server gone.
bool DlnaDmcCacheJobMustEnd(uint32_t deviceId);

// ---- Pool and jobs (cache_jobs.cpp) ----
int32_t DlnaDmcCacheInitThreadPool();
void DlnaDmcCacheDestroyThreadPool();
// The cache runs: between DlnaDmcCacheInit and DlnaDmcCacheDeInit.
bool DlnaDmcCacheRunning();
// A re-cache of a server of another maker: drop its copy and cache it anew.
// Coalesced: a re-cache that waits and has not dropped the copy yet covers
// the change; while a caching job of the server is queued or runs (a
// re-cache past its drop too), one re-cache follows the end of the last.
int32_t DlnaDmcCacheQueueRecache(uint32_t deviceId);
// Queues an event text of a server; one change job at a time applies the
// server's events, in the order they were queued (at most 100 wait).
int32_t DlnaDmcCacheQueueChange(uint32_t deviceId, const char *text);
// What caching and re-cache jobs run once they hold the server (by default
// DlnaDmcCacheThread; tests put their own in, nullptr restores). Returns
// the one it replaces.
using DlnaDmcCacheJobBody = void (*)(uint32_t deviceId);
DlnaDmcCacheJobBody DlnaDmcCacheSetJobBody(DlnaDmcCacheJobBody body);
// Jobs running now (for tests and diagnostics).
uint32_t DlnaDmcCacheRunningJobs();
// One server's jobs (for tests and diagnostics).
struct DlnaDmcCacheJobState {
    uint32_t running = 0;         // its jobs running now
    uint32_t caching = 0;         // caching and re-cache jobs queued or running
    uint32_t waitingChanges = 0;  // events not taken by a change job yet
    bool draining = false;        // a change job is queued or runs
    bool recacheQueued = false;   // a re-cache waits that has not dropped the copy
    bool recacheWanted = false;   // a re-cache follows the caching jobs' end
};
DlnaDmcCacheJobState DlnaDmcCacheGetJobState(uint32_t deviceId);
// Resumes the tracked servers halted in status 3 when room is left. 0; 1.
int32_t DlnaDmcCacheOtherDev(uint32_t deviceId);

// ---- Caching jobs (cache_walk.cpp, cache_search_job.cpp) ----
// The object id of a parsed entry, or nullptr.
const char *DlnaDmcCacheObjectIdOf(const DlnaDmcCacheMediaInfo &entry);
void DlnaDmcCacheThread(uint32_t deviceId);
int32_t DlnaDmcCacheBrowseAll(uint32_t deviceId);
int32_t DlnaDmcCacheBrowseByFolder(uint32_t deviceId, const DlnaString *objectId);
int32_t DlnaDmcCacheSearchData(uint32_t deviceId);
int32_t DlnaDmcCacheSearchMediaByType(uint32_t deviceId, uint32_t *mediaType, uint32_t onePage);
int32_t DlnaDmcCacheGetSearchCriteria(uint32_t mediaType, DlnaString *out);
// The SearchCriteria of a media type, or nullptr.
const char *DlnaDmcCacheSearchCriteriaText(uint32_t mediaType);

// ---- Change events (cache_events.cpp) ----
int32_t DlnaDmcCacheLastChangeProcess(uint32_t deviceId, const char *text, uint32_t length);
int32_t DlnaDmcCacheProcessEvent(uint32_t deviceId, const char *text);
int32_t DlnaDmcCachePart(uint32_t deviceId, uint32_t oldId, uint32_t newId);
// "upnp:objectUpdateID:[old+1,new]"
std::string DlnaDmcCachePartCriteria(uint32_t oldId, uint32_t newId);

// ---- Strategy and live requests (cache_live.cpp) ----
// The page call that the partial update's Search and the live reads go
// through (DlnaDmcPageCall unless a test put its own in; nullptr
// restores). Returns the one it replaces.
struct DlnaDmcPage;
using DlnaDmcCacheRequestPageFn = int32_t (*)(uint32_t deviceId, bool search, const std::string &id,
                                              const std::string &what, uint32_t start, uint32_t count,
                                              const std::string &filter, const std::string &sort, DlnaDmcPage *page);
DlnaDmcCacheRequestPageFn DlnaDmcCacheSetRequestPage(DlnaDmcCacheRequestPageFn call);
// One page through it: DlnaDmcPageCall's arguments and results.
int32_t DlnaDmcCacheRequestPage(uint32_t deviceId, bool search, const std::string &id, const std::string &what,
                                uint32_t start, uint32_t count, const std::string &filter, const std::string &sort,
                                DlnaDmcPage *page);
using DlnaDmcCacheChildrenGetter = int32_t (*)(uint32_t, const DlnaDmcCacheBrowseParam *,
                                               DlnaDmcCacheMediaInfoResult **);
using DlnaDmcCacheSearchGetter = int32_t (*)(uint32_t, const DlnaDmcCacheSearchParam *,
                                             DlnaDmcCacheMediaInfoResult **);
struct DlnaDmcCacheStrategy {
    DlnaDmcCacheChildrenGetter pfnGetMediaInfo = nullptr;
    DlnaDmcCacheSearchGetter pfnSearchMediaInfo = nullptr;
};
int32_t DlnaDmcCacheGetCacheStrategy(uint32_t deviceId, DlnaDmcCacheStrategy *out);
int32_t DlnaDmcCacheGetMediaFromBrowse(uint32_t deviceId, const DlnaDmcCacheBrowseParam *request,
                                       DlnaDmcCacheMediaInfoResult **result);
int32_t DlnaDmcCacheSearchMediaFromSearch(uint32_t deviceId, const DlnaDmcCacheSearchParam *request,
                                          DlnaDmcCacheMediaInfoResult **result);
// The live SearchCriteria of a search request: 0 with *criteria; the list
// builder's code.
int32_t DlnaDmcCacheLiveCriteria(const DlnaDmcCacheSearchParam *request, std::string *criteria);
int32_t DlnaDmcSearchPVRStateCriteria(const DlnaDmcCachePvrSearch *data, std::string *criteria);
// A value between double quotes of a SearchCriteria: '\' before '"' and '\'.
std::string DlnaDmcCacheQuoteValue(const std::string &value);

// ---- Sort keys (cache_sort.cpp) ----
struct DlnaDmcSortPair {
    uint32_t ulAscending = 1;
    uint32_t ulField = 0;  // 0 title, 1 date
};
int32_t DlnaDmcParseSort(const char *key, char *criterion, DlnaDmcSortPair *pair);
int32_t DlnaDmcParseSortRest(const char *key, char *criterion, DlnaDmcSortPair *pair);
int32_t DlnaDmcGetSortInfo(const DlnaString *keys, char *criterion, uint32_t size, DlnaDmcSortPair *pair);
int32_t DlnaDmcCacheBrowsParam(const DlnaString *objectId, uint32_t reserved, const DlnaString *keys, int32_t start,
                               uint32_t count, DlnaDmcCacheBrowseParam *out);
void DlnaDmcFreeBrowseParam(DlnaDmcCacheBrowseParam *param);
