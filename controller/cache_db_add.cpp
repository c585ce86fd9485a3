// Adding a page of a server's records: one transaction per page, one
// savepoint per object, so that an object is stored with all its rows or
// not at all and the count follows what was stored.
#include <vector>

#include "controller/cache_db.h"
#include "core/log.h"

namespace {

// Turns parsed records into table rows and stores them a page at a time under the write lock.
// DlnaDmcCacheAddItems opens the transaction, ToRows maps a record to its rows, and InsertObject
// writes them inside a savepoint once it has checked that the server has no object of that id. A
// refused object costs only itself, while a failed check, savepoint or commit discards the whole
// page. The count of cached items moves only after the commit.
constexpr const char *kObjectSavepoint = "cache_object";

// The rows of one record: the base row, its kind's row and the extra rows
// (subtitles, descriptions, a channel group or EPG container).
struct ObjectRows {
    DlnaTableRow base;
    DlnaTableRow kind;
    // DLNA_DMC_TABLE_COUNT stands for "no table", here and in extraTable.
    uint32_t kindTable = DLNA_DMC_TABLE_COUNT;
    std::vector<DlnaTableRow> extras;
    uint32_t extraTable = DLNA_DMC_TABLE_COUNT;
};

// false for a media type outside the eight.
bool ToRows(const DlnaDatabase *db, const DlnaDmcCacheMediaInfo &entry, ObjectRows *rows) {
    rows->kindTable = DlnaDmcTableOfMediaType(entry.ulMediaType);
    if (rows->kindTable == DLNA_DMC_TABLE_COUNT || !entry.pvMediaInfo) return false;
    rows->base = DlnaNewRow(db, DLNA_DMC_TABLE_BASE);
    rows->kind = DlnaNewRow(db, rows->kindTable);
    const void *r = entry.pvMediaInfo;
    switch (entry.ulMediaType) {
    case DLNA_DMC_MEDIA_TYPE_IMAGE:
        DlnaMapImageInfoToImageTable(static_cast<const DlnaDmcImageInfo *>(r), &rows->base, &rows->kind);
        break;
    case DLNA_DMC_MEDIA_TYPE_AUDIO:
        DlnaMapAudioInfoToAudioTable(static_cast<const DlnaDmcAudioInfo *>(r), &rows->base, &rows->kind);
        break;
    case DLNA_DMC_MEDIA_TYPE_VIDEO:
        DlnaMapVideoInfoToVideoTable(static_cast<const DlnaDmcVideoInfo *>(r), &rows->base, &rows->kind, &rows->extras);
        rows->extraTable = DLNA_DMC_TABLE_CAPTION;
        break;
    case DLNA_DMC_MEDIA_TYPE_CHANNEL:
        DlnaMapChannelInfoToChannelTable(static_cast<const DlnaDmcChannelInfo *>(r), &rows->base, &rows->kind);
        break;
    case DLNA_DMC_MEDIA_TYPE_DOWNLOAD:
        DlnaMapDownloadInfoToDownLoadTable(static_cast<const DlnaDmcDownloadInfo *>(r), &rows->base, &rows->kind);
        break;
    case DLNA_DMC_MEDIA_TYPE_EPG:
        DlnaMapEPGInfoToEPGTable(static_cast<const DlnaDmcEPGInfo *>(r), &rows->base, &rows->kind);
        break;
    case DLNA_DMC_MEDIA_TYPE_PVR:
        DlnaMapPVRInfoToPVRTable(static_cast<const DlnaDmcPVRInfo *>(r), &rows->base, &rows->kind, &rows->extras);
        rows->extraTable = DLNA_DMC_TABLE_LANGUAGE;
        break;
    case DLNA_DMC_MEDIA_TYPE_CONTAINER: {
        DlnaTableRow extra;
        DlnaMapContainerInfoToContainerTable(static_cast<const DlnaDmcContainerInfo *>(r), &rows->base, &rows->kind,
                                             &extra, &rows->extraTable);
        // The mapping reports through extraTable whether it filled the extra row; a value still at
        // DLNA_DMC_TABLE_COUNT means there is none to insert.
        if (rows->extraTable != DLNA_DMC_TABLE_COUNT) rows->extras.push_back(std::move(extra));
        break;
    }
    default:
        return false;
    }
    return true;
}

// Exists and No skip one object and let the page go on; Failed ends the page and rolls it back.
enum class Stored { Yes, Exists, No, Failed };

// Whether the server has an object of that id already.
bool Exists(DlnaDatabase *db, const DlnaTableRow &base, bool *failed) {
    DlnaTableRow example = DlnaNewRow(db, DLNA_DMC_TABLE_BASE);
    // Object ids are matched per server, so the base row must carry its device id before this is
    // called.
    example.SetInt(dmc_base::kDevId, base.Int(dmc_base::kDevId));
    example.SetText(dmc_base::kObjectId, base.Text(dmc_base::kObjectId));
    uint64_t count = 0;
    *failed = DlnaQueryCount(&example, DLNA_DMC_TABLE_BASE, db, nullptr, &count) != 0;
    return count > 0;
}

// Inserts one object's rows inside the page's transaction.
Stored InsertObject(DlnaDatabase *db, ObjectRows *rows) {
    bool failed = false;
    if (Exists(db, rows->base, &failed)) {
        DLNA_LOGV("this item has been existed.\r\n");
        return Stored::Exists;
    }
    // A failed count also makes Exists return false, so the flag has to be checked before the
    // object is taken as new.
    if (failed || DlnaSavepoint(db, kObjectSavepoint) != 0) return Stored::Failed;
    bool stored = false;
    bool ok = DlnaInsert(&rows->base, DLNA_DMC_TABLE_BASE, db, &stored) == 0 && stored;
    // Read after the insert, which leaves the new row's id in the base row. Column 0 of the kind
    // row and of each extra row takes this id, which ties them to the object.
    const int64_t id = rows->base.Int(dmc_base::kId);
    if (ok) {
        rows->kind.SetInt(0, id);
        ok = DlnaInsert(&rows->kind, rows->kindTable, db, &stored) == 0 && stored;
    }
    for (size_t i = 0; ok && i < rows->extras.size(); ++i) {
        rows->extras[i].SetInt(0, id);
        ok = DlnaInsert(&rows->extras[i], rows->extraTable, db, &stored) == 0 && stored;
    }
    if (ok) return DlnaReleaseSavepoint(db, kObjectSavepoint) == 0 ? Stored::Yes : Stored::Failed;
    // Rolling back to a savepoint undoes the rows but leaves the savepoint open, so it is released
    // as well before the next object opens one of the same name.
    DlnaRollbackToSavepoint(db, kObjectSavepoint);
    DlnaReleaseSavepoint(db, kObjectSavepoint);
    DLNA_LOGE("object %s not stored\r\n", rows->base.Text(dmc_base::kObjectId).c_str());
    return Stored::No;
}

}  // namespace

int32_t DlnaDmcCacheAddItemsByDeviceAndType(uint32_t deviceId, const DlnaDmcCacheMediaInfoResult *result) {
    return DlnaDmcCacheAddItems(deviceId, result, nullptr);
}

int32_t DlnaDmcCacheAddItems(uint32_t deviceId, const DlnaDmcCacheMediaInfoResult *result, uint32_t *stored) {
    // Cleared first, so that each early return and each failure reports 0 objects.
    if (stored) *stored = 0;
    if (!result || result->ulCount == 0 || !result->pstMediaInfo) return 0;
    auto db = DlnaDmcCacheDatabase();
    if (!db) return 1;
    uint32_t mask = 0;
    bool full = false;
    int32_t ret = 0;
    {
        std::unique_lock<DlnaDmcDbMutex> lock(gDBMutex);
        if (DlnaStartTransaction(db.get()) != 0) return 1;
        uint32_t added = 0;
        try {
        for (uint32_t i = 0; i < result->ulCount; ++i) {
            // The global count excludes this page until the commit, hence the added term. With a
            // maximum of 1000 and 998 cached, two objects go in and a third entry sets full. A
            // page that ends exactly at 1000 still returns 0, and a maximum of 0 stops at the
            // first entry.
            if (g_ulCurCacheCount + added >= g_ulMaxCacheCount) {
                DLNA_LOGW("cache space is not left.\r\n");
                full = true;
                break;
            }
            const DlnaDmcCacheMediaInfo &entry = result->pstMediaInfo[i];
            ObjectRows rows;
            if (!ToRows(db.get(), entry, &rows)) {
                // Entries of media type 0 are passed over silently; other unusable ones are
                // logged.
                if (entry.ulMediaType) DLNA_LOGE("enMediaType invalid!!!");
                continue;
            }
            rows.base.SetInt(dmc_base::kDevId, deviceId);
            if (rows.base.Text(dmc_base::kObjectId).empty()) continue;  // no id: nothing to find it by
            // Within the loop this name hides the stored parameter; the assignment after the
            // commit is to the parameter again.
            const Stored stored = InsertObject(db.get(), &rows);
            if (stored == Stored::Failed) {
                ret = 1;
                break;
            }
            if (stored == Stored::Yes) {
                ++added;
                mask |= entry.ulMediaType;
            }
        }
        } catch (const std::bad_alloc &) {
            // Memory may run out with an object's savepoint still open; the rollback of the whole
            // transaction below discards that too.
            ret = 1001;
        }
        // A full cache leaves ret at 0, so the objects that did fit are committed. A failed commit
        // takes the other branch and becomes 1.
        if (ret == 0 && DlnaCommitTransaction(db.get()) == 0) {
            g_ulCurCacheCount += added;
            if (stored) *stored = added;
        } else {
            DlnaRollbackTransaction(db.get());
            // Nothing of the page remains, so the notification below, which is sent on failure
            // too, must not name any media type.
            mask = 0;
            if (ret == 0) ret = 1;
        }
    }
    DlnaDmcCacheNotifyMediaChange(deviceId, mask);
    // A failure is reported ahead of a full cache.
    if (ret != 0) return ret;
    return full ? DLNA_DMC_CACHE_NOT_SPACE_LEFT : 0;
}
