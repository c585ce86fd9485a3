// The cache database's life, its lock, counts, deletions and the change
// notifications.
#include "controller/cache_db.h"

#include <cstring>

#include "controller/dmc_handle.h"
#include "core/log.h"

// Keeps the current cache database behind an atomically swapped shared pointer, and counts,
// deletes and announces changes around it. Each operation works on its own copy of the pointer, so
// a stop in the middle leaves the record alive until that operation ends. Deletions hold gDBMutex
// for writing and refresh g_ulCurCacheCount before they release it, because the adding of pages
// measures free space by that number. The lock itself is built at the end from one mutex, one
// condition variable and three state members.
std::atomic<uint32_t> g_ulCurCacheCount{0};
std::atomic<uint32_t> g_ulMaxCacheCount{0};
DlnaDmcDbMutex gDBMutex;
std::recursive_mutex gMediaChangeCbkMutex;
DlnaDmcMediaChangeCallback g_MediaChangeCallback = nullptr;

namespace {

constexpr size_t kPathMax = 1024;
// Ids per DELETE statement.
constexpr size_t kIdsPerDelete = 500;

std::shared_ptr<DlnaDatabase> g_pstDatabase;  // through std::atomic_load / store

DlnaTableRow DeviceRow(const DlnaDatabase *db, uint32_t deviceId) {
    DlnaTableRow row = DlnaNewRow(db, DLNA_DMC_TABLE_BASE);
    row.SetInt(dmc_base::kDevId, deviceId);
    return row;
}

void Recount(DlnaDatabase *db) {
    uint64_t count = 0;
    // A failed count leaves the old value. The deletions call this with the write lock still held,
    // so no page is added between the delete and the new total.
    if (DlnaQueryCount(nullptr, DLNA_DMC_TABLE_BASE, db, nullptr, &count) == 0)
        g_ulCurCacheCount = static_cast<uint32_t>(count);
}

// One DELETE of base rows under the write lock; logged, not reported.
void DeleteBase(DlnaDatabase *db, const DlnaTableRow &example, const DlnaQueryCondition *condition) {
    if (DlnaDelete(&example, DLNA_DMC_TABLE_BASE, db, condition) != 0) DLNA_LOGV("DlnaDelete fail.\r\n");
}

}  // namespace

std::shared_ptr<DlnaDatabase> DlnaDmcCacheDatabase() { return std::atomic_load(&g_pstDatabase); }

int32_t DlnaDmcCacheCreateDB(const DlnaString *directory) {
    // The 12 is the length of the file name appended below: a directory of 1011 characters gives a
    // path of 1023 and passes, one of 1012 is refused.
    if (!directory || !directory->pucBuf || directory->ulLen + 12 >= kPathMax) {
        DLNA_LOGE("invalid param\r\n");
        return 1000;
    }
    std::shared_ptr<DlnaDatabase> db;
    try {
        db = std::make_shared<DlnaDatabase>();
        db->directory.assign(reinterpret_cast<const char *>(directory->pucBuf), directory->ulLen);
        db->file = db->directory + kDlnaDmcCacheFileName;
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("malloc fail.\r\n");
        return 1;
    }
    DlnaBuildDmcDBConfig(db.get());
    // Rebuilt at every start (force 1 below): no crash leaves a file that
    // is read again.
    db->memoryJournal = true;
    // No gDBMutex here: a stop may come from a thread that holds it for
    // reading. Operations still running keep their database record alive.
    std::atomic_store(&g_pstDatabase, std::shared_ptr<DlnaDatabase>());
    // The previous database was withdrawn just above, so a failed build leaves none published, and
    // other threads see the new one only once it is built.
    if (DlnaBuildDatabase(db.get(), 1) != 0) {
        DLNA_LOGE("the cache database %s cannot be built\r\n", db->file.c_str());
        return 1;
    }
    std::atomic_store(&g_pstDatabase, db);
    g_ulCurCacheCount = 0;
    return 0;
}

int32_t DlnaDmcCacheDestroyDB() {
    std::atomic_store(&g_pstDatabase, std::shared_ptr<DlnaDatabase>());
    return 0;
}

void DlnaDmcCacheNotifyMediaChange(uint32_t deviceId, uint32_t mediaTypeMask) {
    DlnaDmcMediaChangeCallback listener;
    DlnaDmcCacheInd slot;
    {
        // Both pointers are copied under the lock and called after it, so a slow callback does not
        // hold up threads that want gMediaChangeCbkMutex.
        std::lock_guard<std::recursive_mutex> lock(gMediaChangeCbkMutex);
        listener = g_MediaChangeCallback;
        slot = g_stDlnaDmcHdl.stIndHdl.pFnDlnaDmcCacheInd;
    }
    if (listener) listener(deviceId, 0);
    if (slot) slot(deviceId, mediaTypeMask, 0, 0);
}

int32_t DlnaDmcCacheGetCachedCount(uint32_t *count) {
    if (!count) return 1000;
    *count = 0;
    auto db = DlnaDmcCacheDatabase();
    uint64_t n = 0;
    if (!db || DlnaQueryCount(nullptr, DLNA_DMC_TABLE_BASE, db.get(), nullptr, &n) != 0) return 1;
    *count = static_cast<uint32_t>(n);
    return 0;
}

int32_t DlnaDmcCacheGetCountByDevIdAndMediaType(uint32_t deviceId, uint32_t mediaType, uint32_t *count) {
    if (!count) return 1000;
    *count = 0;
    auto db = DlnaDmcCacheDatabase();
    if (!db) return 1;
    DlnaTableRow example = DeviceRow(db.get(), deviceId);
    uint64_t total = 0;
    // Video makes two passes, video and then channel, and adds them up. Another type makes one, as
    // the 0 in second place is skipped; a mediaType of 0 therefore succeeds with a count of 0.
    for (uint32_t type : {mediaType, mediaType == DLNA_DMC_MEDIA_TYPE_VIDEO ? uint32_t{DLNA_DMC_MEDIA_TYPE_CHANNEL} : 0u}) {
        if (!type) continue;
        example.SetInt(dmc_base::kMediaType, type);
        uint64_t n = 0;
        if (DlnaQueryCount(&example, DLNA_DMC_TABLE_BASE, db.get(), nullptr, &n) != 0) return 1;
        total += n;
    }
    *count = static_cast<uint32_t>(total);
    return 0;
}

int32_t DlnaDmcCacheDelItemsByDevice(uint32_t deviceId, const char *const *objectIds, uint32_t count) {
    auto db = DlnaDmcCacheDatabase();
    if (!db || !objectIds || count == 0 || deviceId == 0) return 0;
    const DlnaTableRow example = DeviceRow(db.get(), deviceId);
    std::unique_lock<DlnaDmcDbMutex> lock(gDBMutex);
    try {
        // 1200 ids give batches starting at 0, 500 and 1000, each with two deletes, by own id and
        // by reference: six statements.
        for (uint32_t start = 0; start < count; start += kIdsPerDelete) {
            std::vector<DlnaBoundValue> ids;
            for (uint32_t i = start; i < count && i < start + kIdsPerDelete; ++i)
                if (objectIds[i]) ids.push_back(DlnaBoundValue::Text(objectIds[i]));
            for (const char *column : {"sObjectId", "sRefId"}) {
                DlnaQueryCondition condition;
                condition.filters.push_back(DlnaQueryFilter::Compare(column, DLNA_QUERY_IN, ids));
                DeleteBase(db.get(), example, &condition);
            }
        }
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("malloc fail\r\n");
        // Batches deleted before memory ran out are not undone here, so the total has to be
        // refreshed on this path too.
        Recount(db.get());
        return 1001;
    }
    Recount(db.get());
    return 0;
}

int32_t DlnaDmcCacheDelContainerTable(uint32_t deviceId) {
    auto db = DlnaDmcCacheDatabase();
    if (!db || deviceId == 0) return 0;  // 0 would match every server
    DlnaTableRow example = DeviceRow(db.get(), deviceId);
    example.SetInt(dmc_base::kMediaType, DLNA_DMC_MEDIA_TYPE_CONTAINER);
    std::unique_lock<DlnaDmcDbMutex> lock(gDBMutex);
    DeleteBase(db.get(), example, nullptr);
    Recount(db.get());
    return 0;
}

int32_t DlnaDmcCacheDelAllByDevice(uint32_t deviceId) {
    auto db = DlnaDmcCacheDatabase();
    if (db && deviceId != 0) {
        std::unique_lock<DlnaDmcDbMutex> lock(gDBMutex);
        DeleteBase(db.get(), DeviceRow(db.get(), deviceId), nullptr);
        Recount(db.get());
    }
    // Comes after the lock's scope, since a listener that locks the database for reading would
    // otherwise wait for this very thread. It is sent for device 0 or a missing database as well.
    DlnaDmcCacheNotifyMediaChange(deviceId, 0);
    return 0;
}

void DlnaDmcDbMutex::lock() {
    std::unique_lock<std::mutex> hold(mutex_);
    // Announced before waiting, which makes lock_shared hold back new readers while the present
    // ones drain.
    ++writersWaiting_;
    turn_.wait(hold, [this] { return !writing_ && readers_ == 0; });
    --writersWaiting_;
    writing_ = true;
}

void DlnaDmcDbMutex::unlock() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        writing_ = false;
    }
    // Readers and writers sleep on the same condition variable with different conditions, so all
    // are woken; waking just one could pick a reader that must go on waiting for another writer.
    turn_.notify_all();
}

void DlnaDmcDbMutex::lock_shared() {
    std::unique_lock<std::mutex> hold(mutex_);
    // A thread must not take the read lock twice: with a writer waiting in between, the second
    // call waits for the writer and the writer for the first hold.
    turn_.wait(hold, [this] { return !writing_ && writersWaiting_ == 0; });
    ++readers_;
}

void DlnaDmcDbMutex::unlock_shared() {
    bool last = false;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        last = --readers_ == 0;
    }
    // Only a writer waits for readers_ to reach 0, so going from 3 readers to 2 wakes nobody.
    if (last) turn_.notify_all();
}

// A thread holding this must not call an add or delete, whose lock() would wait for the thread's
// own read hold to end.
extern "C" void DlnaApiDmcCacheDbLock(void) { gDBMutex.lock_shared(); }
extern "C" void DlnaApiDmcCacheDbUnLock(void) { gDBMutex.unlock_shared(); }
