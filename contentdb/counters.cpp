// Counters read back from the file, and the children walk.
#include "contentdb/counters.h"

#include "contentdb/db.h"
#include "contentdb/statement.h"
#include "core/log.h"
#include "dlna_types.h"

namespace {

uint32_t ReadMax(const DlnaSql &sql, int64_t *value) {
    *value = 0;
    int rc = DlnaDBQueryInt64(sql, value);
    if (rc == SQLITE_ROW)
        return DLNA_RET_SUCCESS;
    if (rc == SQLITE_DONE)
        DLNA_LLOGE("Failed to Get the Max value from Table ");
    else
        DLNA_LLOGE("Failed to QUERY from Table with SQLite - SQLite Error: %s and Error Code: %d",
                   sqlite3_errmsg(DlnaDBConnection()), rc);
    return DLNA_RET_FAILURE;
}

}  // namespace

uint32_t DlnaDmsDBGetLatestObjUpdateId(uint32_t *value) {
    if (!value)
        return DLNA_RET_FAILURE;
    int64_t latest = 0;
    if (ReadMax(DlnaSql(DLNA_SQL_LEN, "SELECT MAX(ObjectUpdateId) FROM %q ", DlnaDBNameOf(DLNA_TBL_CONTAINER_ALL)),
                &latest) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    *value = static_cast<uint32_t>(latest);
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsDBGetLatestObjIdCounter(uint32_t *value) {
    if (!value)
        return DLNA_RET_FAILURE;
    int64_t stored = 0, mark = 0;
    if (ReadMax(DlnaSql(DLNA_SQL_LEN, "SELECT MAX(ObjectId) FROM %q", DlnaDBNameOf(DLNA_TBL_OBJECT)), &stored) !=
            DLNA_RET_SUCCESS ||
        ReadMax(DlnaSql(DLNA_SQL_LEN, "PRAGMA user_version"), &mark) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    // The mark is kept as a signed 32-bit word.
    uint32_t high = static_cast<uint32_t>(static_cast<int32_t>(mark));
    *value = static_cast<uint32_t>(stored) > high ? static_cast<uint32_t>(stored) : high;
    return DLNA_RET_SUCCESS;
}

uint32_t DLNAPushDirectChildObjectIds(DLNAIntStack *stack, int32_t containerId) {
    if (!stack)
        return DLNA_RET_FAILURE;
    DlnaDBStmt stmt;
    if (stmt.Prepare(DlnaSql(DLNA_SQL_LEN, "SELECT ObjectId FROM %q WHERE ParentId = %d",
                             DlnaDBNameOf(DLNA_TBL_OBJECT), containerId)) != SQLITE_OK)
        return DLNA_RET_FAILURE;
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW)
        if (DLNAIntStackPush(stack, stmt.Int(0)) != 0)
            return DLNA_RET_FAILURE;
    if (rc != SQLITE_DONE) {
        DLNA_LLOGE("Failed to get the child id from table ");
        return DLNA_RET_FAILURE;
    }
    DLNA_LLOGI("Query execution is finished  ");
    return DLNA_RET_SUCCESS;
}
