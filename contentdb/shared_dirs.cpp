// Folder chains of shared directories: finding and removing (the server
// adds them, server/share_update.cpp); and the photo album rename.
#include "contentdb/shared_dirs.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "contentdb/db.h"
#include "contentdb/db_lock.h"
#include "contentdb/delete_cascade.h"
#include "contentdb/id_list.h"
#include "contentdb/item_steps.h"
#include "contentdb/readers.h"
#include "contentdb/statement.h"
#include "contentdb/writers.h"
#include "core/log.h"

namespace {

// Resolves a directory path to its folder row, one component at a time from File_System down, and
// takes empty folders out again. Removal first counts the items in the subtree, then deletes
// downwards and finally climbs through the ancestors left empty. The removing calls and the album
// update hold gMetaDataMutex; it is recursive, so one removing call can make another. The album
// update starts from the same title search as the path walk, and the last two functions only read.
constexpr size_t kFilePathMax = 1024;  // a joined file path must be shorter
constexpr const char *kStorageFolderClass = "object.container.storageFolder";
constexpr const char *kTitleSql =
    "SELECT %q.ObjectId FROM %q, %q WHERE ParentId = %d AND %q.ObjectId = %q.ObjectId AND  Title= '%q'";

// The child of parentId titled exactly title: SQLITE_ROW with *id,
// SQLITE_DONE when there is none, else the error.
int ChildByTitle(uint32_t parentId, const std::string &title, int32_t *id) {
    bool found = false;
    *id = 0;
    // The return value says whether the query ran, found whether it met a row; folded into one
    // code, callers can tell an absent title from an error.
    if (DlnaDBFindChildByTitle(kTitleSql, parentId, title.c_str(), &found, id) != DLNA_RET_SUCCESS)
        return SQLITE_ERROR;
    return found ? SQLITE_ROW : SQLITE_DONE;
}

// Subclasses do not match. A missing row, a NULL class and a failed query also give false, which
// makes the removing callers leave the object alone.
bool IsStorageFolder(uint32_t objectId) {
    DlnaDBStmt stmt;
    if (stmt.Prepare(DlnaSql(DLNA_SQL_LEN, "SELECT Class FROM %q WHERE ObjectId = %d",
                             DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES), static_cast<int32_t>(objectId))) != SQLITE_OK ||
        stmt.Step() != SQLITE_ROW || !stmt.Text(0))
        return false;
    return strcmp(stmt.Text(0), kStorageFolderClass) == 0;
}

// Objects below folderId, at any depth, that are not storage folders.
bool SubtreeHoldsItems(uint32_t folderId, bool *holds) {
    // The walk starts at the children, so folderId itself is not counted. The LEFT JOIN keeps
    // objects without a base properties row, and these count as items. Two subfolders with one
    // photo inside put three ids in sub and give a count of 1.
    int64_t count = 0;
    int rc = DlnaDBQueryInt64(
        DlnaSql(DLNA_SQL_LEN,
                "WITH RECURSIVE sub(id) AS (SELECT ObjectId FROM %q WHERE ParentId = %d UNION ALL SELECT "
                "o.ObjectId FROM %q o JOIN sub ON o.ParentId = sub.id) SELECT COUNT(*) FROM sub LEFT JOIN %q b ON "
                "b.ObjectId = sub.id WHERE b.Class IS NULL OR b.Class <> '%q'",
                DlnaDBNameOf(DLNA_TBL_OBJECT), static_cast<int32_t>(folderId), DlnaDBNameOf(DLNA_TBL_OBJECT),
                DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES), kStorageFolderClass),
        &count);
    *holds = count > 0;
    // COUNT gives one row even for an empty folder, so another code is an error. *holds is false
    // then too, so check the return value first.
    return rc == SQLITE_ROW;
}

// Deletes the empty folders below objectId, deepest first, then objectId.
uint32_t DeleteFolderTree(uint32_t objectId) {
    // The ids are collected before the first deletion, so the loop does not read the table it
    // changes. If 20 holds 21 and 21 holds 22, the rows go in the order 22, 21, 20.
    std::vector<int32_t> children;
    if (!DlnaDBQueryIds(DlnaSql(DLNA_SQL_LEN, "Select ObjectId from %q where ParentId=%d;",
                                DlnaDBNameOf(DLNA_TBL_OBJECT), static_cast<int32_t>(objectId)),
                        &children))
        return DLNA_RET_FAILURE;
    for (int32_t child : children) {
        DLNA_LLOGV("child id =%d", child);
        // A failure is passed up through the levels, so no parent is deleted while a child below
        // it remains.
        if (DeleteFolderTree(static_cast<uint32_t>(child)) != DLNA_RET_SUCCESS)
            return DLNA_RET_FAILURE;
    }
    return DlnaDBDmsDeleteFile(static_cast<int32_t>(objectId));
}

// Stops at ulLen or at an earlier terminator, so the buffer need not be terminated; a null buffer
// gives an empty string.
std::string Text(const DlnaString &s) {
    return s.pucBuf ? std::string(reinterpret_cast<const char *>(s.pucBuf), strnlen(reinterpret_cast<const char *>(s.pucBuf), s.ulLen))
                    : std::string();
}

}  // namespace

uint32_t DlnaDmsCheckDirExist(const char *dirPath, uint32_t *outFolderId) {
    if (!dirPath) {
        DLNA_LLOGE("NULL Param is Passed.");
        return DLNA_RET_FAILURE;
    }
    size_t length = strlen(dirPath);
    if (length == 0 || length > DLNA_DMS_DIR_PATH_MAX) {
        DLNA_LLOGE("Directory Path is NULL.");
        return DLNA_RET_FAILURE;
    }
    std::string path(dirPath, length);
    // The walk needs a slash after the last component too. "/mnt/photos" becomes "/mnt/photos/",
    // whose last slash, at index 11, is the end. For "/" start and end are equal, so the walk
    // takes no step and answers File_System.
    if (path.back() != '/')
        path += '/';
    return DlnaDmsDirExistInDB(path.c_str(), path.c_str() + path.rfind('/'), DLNA_DB_FILE_SYSTEM_ID, outFolderId);
}

// position stays on the slash before the next component: in "/mnt/photos/" it goes from 0 to 4 to
// 11, and photos is searched only below the folder found for mnt. *outFolderId is written on
// success alone.
uint32_t DlnaDmsDirExistInDB(const char *position, const char *end, uint32_t parentId, uint32_t *outFolderId) {
    if (!position || !end || !outFolderId)
        return DLNA_RET_FAILURE;
    while (position < end) {
        if (*position != '/') {
            DLNA_LLOGE("Found no '/' at the beginning of folder in path= %s.", position);
            return DLNA_RET_FAILURE;
        }
        const char *next = strchr(position + 1, '/');
        if (!next || next > end) {
            DLNA_LLOGE("Found no '/' at the end of folder in path= %s.", position);
            return DLNA_RET_FAILURE;
        }
        std::string component(position + 1, next);
        int32_t folder = 0;
        int rc = ChildByTitle(parentId, component, &folder);
        if (rc == SQLITE_DONE) {
            DLNA_LLOGE("Object with title %s is not Present in the %s Table ", component.c_str(),
                       DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES));
            return DLNA_RET_FAILURE;
        }
        if (rc != SQLITE_ROW)
            return DLNA_RET_FAILURE;
        parentId = static_cast<uint32_t>(folder);
        position = next;
    }
    *outFolderId = parentId;
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsGetPhyContainerParentIdDB(uint32_t objectId, uint32_t *outParentId) {
    int64_t parent = 0;
    if (!outParentId || DlnaDBQueryInt64(DlnaSql(DLNA_SQL_LEN, "Select ParentId from %q where ObjectId=%d;",
                                                 DlnaDBNameOf(DLNA_TBL_OBJECT), static_cast<int32_t>(objectId)),
                                         &parent) != SQLITE_ROW)
        return DLNA_RET_FAILURE;
    *outParentId = static_cast<uint32_t>(parent);
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsDelPhyContainerDB(uint32_t folderId) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    uint32_t parent = 0;
    // Read before the deletion, because the row that names the parent is gone afterwards.
    if (DlnaDmsGetPhyContainerParentIdDB(folderId, &parent) != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("DlnaDmsGetPhyContainerIdDB ");
        return DLNA_RET_FAILURE;
    }
    if (DlnaDmsDelChildPhyContainerDB(folderId) != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("DlnaDmsDelChildPhyContainerDB ");
        return DLNA_RET_FAILURE;
    }
    if (DlnaDmsDelParentPhyContainerDB(parent) != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("DlnaDmsDelParentPhyContainerDB fail");
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsDelChildPhyContainerDB(uint32_t objectId) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    // This check and the item count both come before the first deletion, so a refused call changes
    // nothing.
    if (!IsStorageFolder(objectId)) {
        DLNA_LLOGE("Object %u is not a storage folder", objectId);
        return DLNA_RET_FAILURE;
    }
    bool holdsItems = true;
    if (!SubtreeHoldsItems(objectId, &holdsItems))
        return DLNA_RET_FAILURE;
    if (holdsItems) {
        // Items go through the delete cascade first, never with their folder.
        DLNA_LLOGE("Folder %u still holds items; not removed", objectId);
        return DLNA_RET_FAILURE;
    }
    return DeleteFolderTree(objectId);
}

uint32_t DlnaDmsDelParentPhyContainerDB(uint32_t folderId) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    // With 7 above 20 above 21, an empty 21 is deleted; if 20 still has another child the climb
    // stops there, otherwise 20 goes too and 7 ends it. Stopping early is success, even when
    // nothing was deleted. A child of whatever class keeps its folder.
    while (folderId != DLNA_DB_FILE_SYSTEM_ID && IsStorageFolder(folderId)) {
        uint32_t parent = 0;
        int64_t children = 0;
        if (DlnaDmsGetPhyContainerParentIdDB(folderId, &parent) != DLNA_RET_SUCCESS) {
            DLNA_LLOGE("DlnaDmsGetPhyContainerParentIdDB fail");
            return DLNA_RET_FAILURE;
        }
        DLNA_LLOGV("grand father id =%d", static_cast<int32_t>(parent));
        if (DlnaDBQueryInt64(DlnaSql(DLNA_SQL_LEN, "Select Count(ObjectId) from %q where ParentId=%d;",
                                     DlnaDBNameOf(DLNA_TBL_OBJECT), static_cast<int32_t>(folderId)),
                             &children) != SQLITE_ROW)
            return DLNA_RET_FAILURE;
        if (children > 0)
            break;
        if (DlnaDBDmsDeleteFile(static_cast<int32_t>(folderId)) != DLNA_RET_SUCCESS)
            return DLNA_RET_FAILURE;
        folderId = parent;
    }
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDBUpdateLogicalContainer(const DlnaDmsCatalogInfo *current, const DlnaDmsCatalogInfo *updated) {
    if (!current || !updated)
        return DLNA_RET_FAILURE;
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    std::string title = Text(current->stTitle);
    int32_t album = 0;
    int rc = ChildByTitle(DLNA_DB_PHOTO_ALBUM_ID, title, &album);
    if (rc != SQLITE_ROW) {
        if (rc == SQLITE_DONE)
            DLNA_LLOGE("Object with Title = %s is not Present in the %s Table ", title.c_str(),
                       DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES));
        else
            DLNA_LLOGE("Failed to QUERY from Table with SQLite - SQLite Error Code: %d ", rc);
        return DLNA_RET_FAILURE;
    }
    // An unset field becomes an empty string and replaces the stored value; it does not mean
    // "leave as it is".
    std::string newTitle = Text(updated->stTitle), date = Text(updated->stDate),
                description = Text(updated->stDescription);
    // Title and date live in two tables. An UPDATE that matches no row is no error in SQLite, so
    // the album row is checked before the title is changed.
    if (DlnaDBRowExists(DLNA_TBL_ALBUM_CONTAINER, album) != SQLITE_ROW) {
        DLNA_LLOGE("Failed to get the date and description from Table ");
        return DLNA_RET_FAILURE;
    }
    if (DlnaDBExecf(DLNA_SQL_LONG_LEN, "UPDATE %q SET Title = '%q' WHERE ObjectId = %u",
                    DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES), newTitle.c_str(), static_cast<uint32_t>(album)) !=
            DLNA_RET_SUCCESS ||
        DlnaDBExecf(DLNA_SQL_LONG_LEN, "UPDATE %q SET Date = '%q', Description = '%q' WHERE ObjectId = %u",
                    DlnaDBNameOf(DLNA_TBL_ALBUM_CONTAINER), date.c_str(), description.c_str(),
                    static_cast<uint32_t>(album)) != DLNA_RET_SUCCESS) {
        sqlite3 *connection = DlnaDBConnection();
        DLNA_LLOGE("Failed to Update into Table with SQLite - SQLite Error: %s and Error Code: %d ",
                   sqlite3_errmsg(connection), sqlite3_errcode(connection));
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsDBGetParentId(const char *path) {
    if (!path || !*path || strlen(path) >= kFilePathMax) {
        DLNA_LLOGE("Directory Path is NULL.");
        return DLNA_RET_FAILURE;
    }
    std::string text(path);
    // "/mnt/music/" loses its last slash, the remaining last slash is at 4, and the name is music.
    // A lone "/" is kept and gives an empty name; text without a slash is taken whole.
    if (text.size() > 1 && text.back() == '/')
        text.pop_back();
    size_t slash = text.rfind('/');
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    int64_t object = 0, parent = 0;
    int rc = DlnaDBQueryInt64(DlnaSql(DLNA_SQL_LEN, "SELECT ObjectId FROM %q WHERE Title= '%q'",
                                      DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES), name.c_str()),
                              &object);
    if (rc == SQLITE_DONE) {
        DLNA_LLOGE("Object with title %s is not Present in the %s Table ", name.c_str(),
                   DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES));
        return 0;
    }
    if (rc != SQLITE_ROW)
        return DLNA_RET_FAILURE;
    rc = DlnaDBQueryInt64(DlnaSql(DLNA_SQL_LEN, "SELECT ParentId FROM %q WHERE ObjectId = %d",
                                  DlnaDBNameOf(DLNA_TBL_OBJECT), static_cast<int32_t>(object)),
                          &parent);
    if (rc == SQLITE_DONE) {
        DLNA_LLOGE("Object with id %d is not Present in the %s Table ", static_cast<int32_t>(object),
                   DlnaDBNameOf(DLNA_TBL_OBJECT));
        return 0;
    }
    return rc == SQLITE_ROW ? static_cast<uint32_t>(parent) : static_cast<uint32_t>(DLNA_RET_FAILURE);
}

uint32_t DlnaDmsDBListFolderChildren(uint32_t folderId, std::vector<DlnaDmsDBFolderChild> *children) {
    if (!children)
        return DLNA_RET_FAILURE;
    children->clear();
    // Built once, on the first call, with the table names filled in; the folder id stays a ? so
    // that the compiled statement can serve other folders. COALESCE takes the path from the item
    // table that has one for the object.
    static const std::string sql = DlnaDBStatementText(
        "SELECT o.ObjectId, b.Class, b.Title, b.UploadInprogress, COALESCE(p.PhotoURI, a.MusicURI, v.VideoURI), "
        "EXISTS (SELECT 1 FROM %q r WHERE r.ObjectId = o.ObjectId) FROM %q o JOIN %q b ON b.ObjectId = o.ObjectId "
        "LEFT JOIN %q p ON p.ObjectId = o.ObjectId LEFT JOIN %q a ON a.ObjectId = o.ObjectId LEFT JOIN %q v ON "
        "v.ObjectId = o.ObjectId WHERE o.ParentId = ? AND o.ReferenceID = -1 ORDER BY o.ObjectId",
        DlnaDBNameOf(DLNA_TBL_ID_RELATION), DlnaDBNameOf(DLNA_TBL_OBJECT), DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES),
        DlnaDBNameOf(DLNA_TBL_SB_IMAGE_ITEM), DlnaDBNameOf(DLNA_TBL_SB_AUDIO_ITEM),
        DlnaDBNameOf(DLNA_TBL_SB_VIDEO_ITEM));
    DlnaDBStmt stmt;
    if (stmt.PrepareBound(DLNA_SQL_LONG_LEN, sql, {static_cast<int32_t>(folderId)}) != SQLITE_OK)
        return DLNA_RET_FAILURE;
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        DlnaDmsDBFolderChild child;
        child.objectId = stmt.Int(0);
        // Text pointers belong to the statement and last until its next step, so title and path
        // are copied into child.
        const char *upnpClass = stmt.Text(1);
        child.title = stmt.Text(2) ? stmt.Text(2) : "";
        const char *path = stmt.Text(4);
        child.storageFolder = upnpClass && strcmp(upnpClass, kStorageFolderClass) == 0;
        // 11 is the length of object.item, so object.item.imageItem passes too. A row in the
        // relation table marks an application's object. A child that misses a condition is still
        // listed, with the flag false.
        child.scannedFile = upnpClass && strncmp(upnpClass, "object.item", 11) == 0 && stmt.Int(3) == 0 && path &&
                            path[0] == '/' && stmt.Int(5) == 0;
        if (path)
            child.path = path;
        children->push_back(std::move(child));
    }
    // After a failure the list may hold the rows read before the error.
    return rc == SQLITE_DONE ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
}
