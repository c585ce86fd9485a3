// Writers of containers: storage folders (rules 103-105), a container
// reference (107) and a photo album (108).
#include <cstring>
#include <string>

#include "contentdb/add_context.h"
#include "contentdb/db.h"
#include "contentdb/item_steps.h"
#include "contentdb/statement.h"
#include "core/log.h"

namespace {

constexpr const char *kFolderTitleSql =
    "SELECT %q.ObjectId FROM %q, %q WHERE DLNAObjectTable.ParentId=? AND %q.ObjectId=%q.ObjectId AND  "
    "DLNAObjectBasePropertiesTable.Title=?";
constexpr const char *kStorageFolderClass = "object.container.storageFolder";
constexpr const char *kPhotoAlbumClass = "object.container.album.photoAlbum";
constexpr const char *kNoKindTable = "NO_TABLE";
constexpr size_t kAlbumTextSize = 1024;

uint32_t AddStorageFolder(uint32_t parentId, DlnaDBAddRecordsParam *request, const char *kind) {
    DlnaDBRecordItem *item = DlnaDBFirstItem(request);
    const char *name = item ? item->astWord[0].pcText : nullptr;
    if (!name) {
        DLNA_LLOGE("pstInput is null ");
        return DLNA_RET_FAILURE;
    }
    bool found = false;
    int32_t existing = 0;
    if (DlnaDBFindChildByTitle(kFolderTitleSql, parentId, name, &found, &existing) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    if (found) {
        DLNA_LLOGI("%s folder %s is already present, ObjectId = %d", kind, name, existing);
        item->astWord[1].ulValue = static_cast<uint32_t>(existing);
        return DLNA_DB_ALREADY_PRESENT;
    }
    DlnaDBNewIds ids{};
    if (DlnaDBTakeIds(kStorageFolderClass, &ids) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    item->astWord[1].ulValue = static_cast<uint32_t>(ids.objectId);
    item->astWord[2].ulValue = ids.updateId;
    std::string port(g_acConnectedPort, strnlen(g_acConnectedPort, sizeof g_acConnectedPort));
    if (DlnaDBInsertObjectRow(ids.objectId, static_cast<int32_t>(parentId), -1,
                              DlnaDBNameOf(DLNA_TBL_CONTAINER_ALL)) != DLNA_RET_SUCCESS ||
        DlnaDBInsertBaseRow(ids.objectId, name, kStorageFolderClass) != DLNA_RET_SUCCESS ||
        DlnaDBInsertContainerAllRow(ids.objectId, ids.updateId, kNoKindTable, port.c_str()) != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("Adding %s folder %s failed", kind, name);
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

}  // namespace

uint32_t DlnaDBAddRecordsToPhotoContainer(uint32_t parentId, DlnaDBAddRecordsParam *request) {
    return AddStorageFolder(parentId, request, "photo");
}

uint32_t DlnaDBAddRecordsToMusicContainer(uint32_t parentId, DlnaDBAddRecordsParam *request) {
    return AddStorageFolder(parentId, request, "music");
}

uint32_t DlnaDBAddRecordsToVideoContainer(uint32_t parentId, DlnaDBAddRecordsParam *request) {
    return AddStorageFolder(parentId, request, "video");
}

uint32_t DlnaDBAddContainerRecordsToFolder(uint32_t parentId, DlnaDBAddRecordsParam *request) {
    DlnaDBRecordItem *item = DlnaDBFirstItem(request);
    if (!item) {
        DLNA_LLOGE("pstInput is null ");
        return DLNA_RET_FAILURE;
    }
    int32_t target = static_cast<int32_t>(item->astWord[0].ulValue);
    int64_t existing = 0;
    int rc = DlnaDBQueryInt64Bound(
        DLNA_SQL_LEN,
        DlnaDBStatementText("SELECT ObjectId FROM %q WHERE ParentId=? AND ReferenceID=?", DlnaDBNameOf(DLNA_TBL_OBJECT)),
        {static_cast<int32_t>(parentId), target}, &existing);
    if (rc == SQLITE_ROW) {
        item->astWord[1].ulValue = static_cast<uint32_t>(existing);
        return DLNA_DB_ALREADY_PRESENT;
    }
    if (rc != SQLITE_DONE)
        return DLNA_RET_FAILURE;
    DlnaDBNewIds ids{};
    if (DlnaDBTakeIds(nullptr, &ids) != DLNA_RET_SUCCESS ||
        DlnaDBInsertObjectRow(ids.objectId, static_cast<int32_t>(parentId), target,
                              DlnaDBNameOf(DLNA_TBL_CONTAINER_ALL)) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    // The container row takes a second step; it carries the first value.
    uint32_t second = 0;
    if (DlnaDBTakeUpdateId(&second) != DLNA_RET_SUCCESS ||
        DlnaDBInsertContainerAllRow(ids.objectId, ids.updateId, kNoKindTable, nullptr) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    item->astWord[1].ulValue = static_cast<uint32_t>(ids.objectId);
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDBAddContainerRecordToPhotoAlbum(uint32_t parentId, DlnaDBAddRecordsParam *request) {
    DlnaDBRecordItem *item = request ? DlnaDBFirstItem(request) : nullptr;
    const auto *album = item ? static_cast<const DlnaDmsCatalogInfo *>(item->astWord[0].pvRecord) : nullptr;
    if (!album) {
        DLNA_LLOGE("pstInput is null ");
        return DLNA_RET_FAILURE;
    }
    std::string title, description, date;
    if (!DlnaDBCopyText(album->stTitle, kAlbumTextSize, "Title", &title) ||
        !DlnaDBCopyText(album->stDescription, kAlbumTextSize, "Description", &description) ||
        !DlnaDBCopyText(album->stDate, kAlbumTextSize, "Date", &date))
        return DLNA_RET_FAILURE;
    bool found = false;
    int32_t existing = 0;
    if (DlnaDBFindChildByTitle(kFolderTitleSql, parentId, title.c_str(), &found, &existing) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    if (found) {
        DLNA_LLOGE("Container in PhotoAlbum with title = %s is already Present in the %s Table. ObjectId = %d !!",
                   title.c_str(), DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES), existing);
        return DLNA_DB_ALREADY_PRESENT;
    }
    DlnaDBNewIds ids{};
    if (DlnaDBTakeIds(kPhotoAlbumClass, &ids) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    const char *albumTable = DlnaDBNameOf(DLNA_TBL_ALBUM_CONTAINER);
    if (DlnaDBInsertObjectRow(ids.objectId, static_cast<int32_t>(parentId), -1,
                              DlnaDBNameOf(DLNA_TBL_CONTAINER_ALL)) != DLNA_RET_SUCCESS ||
        DlnaDBInsertBaseRow(ids.objectId, title.c_str(), kPhotoAlbumClass) != DLNA_RET_SUCCESS ||
        DlnaDBInsertContainerAllRow(ids.objectId, ids.updateId, albumTable, nullptr) != DLNA_RET_SUCCESS ||
        DlnaDBExecBound(DLNA_SQL_LONG_LEN, DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?)", albumTable),
                        {ids.objectId, date, description, kNoKindTable}) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    return DLNA_RET_SUCCESS;
}
