// Steps shared by the writers.
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "contentdb/add_context.h"
#include "contentdb/change_sink.h"
#include "contentdb/db.h"
#include "contentdb/db_lock.h"
#include "contentdb/item_steps.h"
#include "contentdb/statement.h"
#include "core/log.h"

std::atomic<uint32_t> gbSharedDirInvk{0};
char g_acConnectedPort[DLNA_CONNECTED_PORT_LEN] = {0};

DlnaDBRecordItem *DlnaDBFirstItem(DlnaDBAddRecordsParam *request) {
    if (!request || !request->ppstItems || request->ulCount == 0) {
        DLNA_LLOGE("Assert failure");
        return nullptr;
    }
    if (request->ulCount != 1)
        DLNA_LLOGE("Assert failure");
    else
        DLNA_LLOGV("NULL Access Assert Success");
    return request->ppstItems[0];
}

bool DlnaDBCopyText(const DlnaString &text, size_t bufSize, const char *field, std::string *out) {
    out->clear();
    if (!text.pucBuf)
        return true;
    const char *chars = reinterpret_cast<const char *>(text.pucBuf);
    size_t length = strnlen(chars, text.ulLen);
    if (length >= bufSize) {
        DLNA_LLOGE("Assert failure");
        DLNA_LLOGE("%s of %zu bytes does not fit %zu", field, length, bufSize);
        return false;
    }
    out->assign(chars, length);
    return true;
}

uint32_t DlnaDBTakeIds(const char *upnpClass, DlnaDBNewIds *out) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    const DlnaDBChangeSink *changes = DlnaDBChanges();
    if (!changes) {
        DLNA_LLOGE("DMS is not init.");
        return DLNA_RET_FAILURE;
    }
    out->objectId = static_cast<int32_t>(changes->stepObjectId());
    out->updateId = changes->stepSystemUpdateId();
    if (upnpClass && changes->recordClass(upnpClass) != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("Failed to updateSystemUpdateType = %s ", upnpClass);
        return DLNA_RET_FAILURE;
    }
    // MAX(ObjectId) alone would hand the ids of deleted newest objects out
    // again after a restart. A write batch records its highest id once.
    if (DlnaDBNoteBatchObjectId(out->objectId))
        return DLNA_RET_SUCCESS;
    return DlnaDBExecf(DLNA_SQL_LEN, "PRAGMA user_version = %d", out->objectId);
}

uint32_t DlnaDBTakeUpdateId(uint32_t *out) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    const DlnaDBChangeSink *changes = DlnaDBChanges();
    if (!changes) {
        DLNA_LLOGE("DMS is not init.");
        return DLNA_RET_FAILURE;
    }
    *out = changes->stepSystemUpdateId();
    return DLNA_RET_SUCCESS;
}

namespace {

// Below this many children a title test walks the parent's children; in a
// larger container it goes through the title index and then costs what the
// objects of that title number, so that a scan of one large folder stays
// linear. The unary "+" keeps SQLite off the other index.
constexpr int64_t kTitleIndexFrom = 32;

const std::string &TitleByParentSql() {
    static const std::string text = DlnaDBStatementText(
        "SELECT b.ObjectId FROM %q o JOIN %q b ON b.ObjectId = o.ObjectId WHERE o.ParentId = ? AND +b.Title = ?",
        DlnaDBNameOf(DLNA_TBL_OBJECT), DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES));
    return text;
}

const std::string &TitleByTitleSql() {
    static const std::string text = DlnaDBStatementText(
        "SELECT b.ObjectId FROM %q b JOIN %q o ON o.ObjectId = b.ObjectId WHERE b.Title = ? AND +o.ParentId = ?",
        DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES), DlnaDBNameOf(DLNA_TBL_OBJECT));
    return text;
}

}  // namespace

uint32_t DlnaDBFindChildByTitle(const char *, uint32_t parentId, const char *title, bool *found, int32_t *objectId) {
    if (!title)
        return DLNA_RET_FAILURE;
    const int32_t parent = static_cast<int32_t>(parentId);
    int64_t children = 0;
    static const std::string countSql =
        DlnaDBStatementText("SELECT ChildCount FROM %q WHERE ObjectId = ?", DlnaDBNameOf(DLNA_TBL_CONTAINER_ALL));
    int rc = DlnaDBQueryInt64Bound(DLNA_SQL_LEN, countSql, {parent}, &children);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return DLNA_RET_FAILURE;
    int64_t id = 0;
    rc = children >= kTitleIndexFrom ? DlnaDBQueryInt64Bound(DLNA_SQL_LEN, TitleByTitleSql(), {title, parent}, &id)
                                     : DlnaDBQueryInt64Bound(DLNA_SQL_LEN, TitleByParentSql(), {parent, title}, &id);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return DLNA_RET_FAILURE;
    *found = rc == SQLITE_ROW;
    *objectId = static_cast<int32_t>(id);
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDBFindRelation(uint32_t appId, const char *mediaType, bool *found) {
    DlnaSql sql(DLNA_SQL_LEN, "SELECT ObjectId FROM %q WHERE Id = ? AND MediaType=? ",
                DlnaDBNameOf(DLNA_TBL_ID_RELATION));
    const std::string id = std::to_string(static_cast<int32_t>(appId));  // the column holds decimal text
    int rc = sql.Ok() ? DlnaDBQueryInt64Bound(DLNA_SQL_LEN, sql.str(), {id, mediaType}, nullptr) : SQLITE_TOOBIG;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return DLNA_RET_FAILURE;
    *found = rc == SQLITE_ROW;
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDBInsertObjectRow(int32_t objectId, int32_t parentId, int32_t referenceId, const char *targetTable) {
    const char *table = DlnaDBNameOf(DLNA_TBL_OBJECT);
    uint32_t ret = DlnaDBExecBound(DLNA_SQL_LEN, DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?)", table),
                                   {objectId, parentId, referenceId, targetTable});
    if (ret != DLNA_RET_SUCCESS) {
        sqlite3 *connection = DlnaDBConnection();
        DLNA_LLOGE("Failed to INSERT into Table with SQLite - SQLite Error: %s and Error Code: %d \r\nINSERT INTO "
                   "%s VALUES(%d,%d,%d,'%s')",
                   sqlite3_errmsg(connection), sqlite3_errcode(connection), table, objectId, parentId, referenceId,
                   targetTable);
    }
    return ret;
}

uint32_t DlnaDBInsertBaseRow(int32_t objectId, const char *title, const char *upnpClass) {
    return DlnaDBExecBound(DLNA_SQL_LONG_LEN,
                           DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?,?,?)", DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES)),
                           {objectId, title, upnpClass, 0, 0, 1});
}

uint32_t DlnaDBInsertItemsAllRow(int32_t objectId, uint32_t updateId, const char *kindTable) {
    return DlnaDBExecBound(DLNA_SQL_LEN,
                           DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?)", DlnaDBNameOf(DLNA_TBL_ITEMS_ALL)),
                           {objectId, updateId, 1, kindTable});
}

uint32_t DlnaDBInsertContainerAllRow(int32_t objectId, uint32_t updateId, const char *kindTable,
                                     const char *connectedPort) {
    const char *table = DlnaDBNameOf(DLNA_TBL_CONTAINER_ALL);
    if (connectedPort)
        return DlnaDBExecBound(DLNA_SQL_LEN, DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?,?,?,?)", table),
                               {objectId, updateId, updateId, 0, 0, kindTable, connectedPort});
    return DlnaDBExecBound(DLNA_SQL_LEN, DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?,?,?,null)", table),
                           {objectId, updateId, updateId, 0, 0, kindTable});
}

uint32_t DlnaDBInsertSearchRow(uint32_t searchTable, int32_t objectId, int32_t dlnaDay, const char *title,
                               uint32_t updateId) {
    return DlnaDBExecBound(DLNA_SQL_LEN, DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?)", DlnaDBNameOf(searchTable)),
                           {objectId, dlnaDay, title, updateId});
}

uint32_t DlnaDBInsertRelationRow(int32_t objectId, uint32_t appId, const char *mediaType) {
    const std::string id = std::to_string(static_cast<int32_t>(appId));  // stored as decimal text
    return DlnaDBExecBound(DLNA_SQL_LEN,
                           DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?)", DlnaDBNameOf(DLNA_TBL_ID_RELATION)),
                           {objectId, id, mediaType});
}

uint32_t DlnaDBRaiseChildCount(uint32_t parentId) {
    if (DlnaDBUpdateRecords(DLNA_DB_UPDATE_CHILD_COUNT, parentId, 0, 1) != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("Failed to Update in DB, childcount of folder id = %u.", parentId);
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDBAddAllReference(int32_t objectId, uint32_t allContainer, const char *kindTable) {
    DlnaDBNewIds ref{};
    if (DlnaDBTakeIds(nullptr, &ref) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    if (DlnaDBInsertObjectRow(ref.objectId, static_cast<int32_t>(allContainer), objectId,
                              DlnaDBNameOf(DLNA_TBL_ITEMS_ALL)) != DLNA_RET_SUCCESS ||
        DlnaDBInsertItemsAllRow(ref.objectId, ref.updateId, kindTable) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    return DlnaDBRaiseChildCount(allContainer);
}
