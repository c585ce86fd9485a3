// The common savepoint: one operation's writes, all or nothing.
//
// The connection is shared by every thread, and a savepoint belongs to the
// connection: a write of another thread made while it is open would be
// committed or rolled back with it. So the savepoint holds gMetaDataMutex
// from its opening to its end, and every write takes that mutex too.
#include <atomic>
#include <thread>

#include "contentdb/db.h"
#include "contentdb/db_lock.h"
#include "contentdb/statement.h"
#include "core/log.h"
#include "dlna_types.h"

namespace {

// The thread whose savepoint is open; a default id when none is.
std::atomic<std::thread::id> g_owner{std::thread::id()};
// The thread whose write batch is open; a default id when none is.
std::atomic<std::thread::id> g_batchOwner{std::thread::id()};
// The highest ObjectId handed out inside the open batch; 0 for none.
// Used only by the batch's own thread.
int32_t g_batchObjectId = 0;

bool BatchOwnedByThisThread() { return g_batchOwner.load() == std::this_thread::get_id(); }

bool OwnedByThisThread() { return g_owner.load() == std::this_thread::get_id(); }

void EndOwnership() {
    g_owner.store(std::thread::id());
    gMetaDataMutex.unlock();
}

uint32_t RunSavepointStatement(const char *fmt) {
    return DlnaDBExecf(DLNA_SQL_LEN, fmt, DLNA_DB_COMMON_SAVEPOINT);
}

}  // namespace

uint32_t DlnaDBCreateTransactionwithSavePoint() {
    if (!DlnaDBBackendIsSqlite() || !DlnaDBConnection())
        return DLNA_RET_FAILURE;
    gMetaDataMutex.lock();
    if (OwnedByThisThread()) {
        gMetaDataMutex.unlock();
        DLNA_LLOGE("Failed to Create SAVEPOINT Query:%s . DB SQLite Error: %s and Error Code: %d",
                   DLNA_DB_COMMON_SAVEPOINT, "already open", SQLITE_MISUSE);
        return DLNA_RET_FAILURE;
    }
    if (RunSavepointStatement("SAVEPOINT %q ") != DLNA_RET_SUCCESS) {
        sqlite3 *connection = DlnaDBConnection();
        DLNA_LLOGE("Failed to Create SAVEPOINT Query:%s . DB SQLite Error: %s and Error Code: %d",
                   DLNA_DB_COMMON_SAVEPOINT, sqlite3_errmsg(connection), sqlite3_errcode(connection));
        gMetaDataMutex.unlock();
        return DLNA_RET_FAILURE;
    }
    g_owner.store(std::this_thread::get_id());
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDBRollbackTransactionToSavePoint() {
    if (!OwnedByThisThread()) {
        DLNA_LLOGE("Failed to RollBack SAVEPOINT for DB SQLite Error: %s and Error Code: %d ", "none open",
                   SQLITE_MISUSE);
        return DLNA_RET_FAILURE;
    }
    uint32_t ret = RunSavepointStatement("ROLLBACK TRANSACTION TO SAVEPOINT %q ");
    if (ret == DLNA_RET_SUCCESS)
        ret = RunSavepointStatement("RELEASE SAVEPOINT %q ");
    if (ret != DLNA_RET_SUCCESS) {
        sqlite3 *connection = DlnaDBConnection();
        DLNA_LLOGE("Failed to RollBack SAVEPOINT for DB SQLite Error: %s and Error Code: %d ",
                   sqlite3_errmsg(connection), sqlite3_errcode(connection));
        // Whatever the savepoint began must not stay open under later writes.
        if (connection && !sqlite3_get_autocommit(connection))
            DlnaDBExecOn(connection, "ROLLBACK");
    }
    EndOwnership();
    return ret;
}

uint32_t DlnaDBCommitTransaction() {
    if (!OwnedByThisThread()) {
        DLNA_LLOGE("Failed to release SAVEPOINT for DB SQLite Error: %s and Error Code: %d ", "none open",
                   SQLITE_MISUSE);
        return DLNA_RET_FAILURE;
    }
    if (RunSavepointStatement("RELEASE SAVEPOINT %q ") == DLNA_RET_SUCCESS) {
        EndOwnership();
        return DLNA_RET_SUCCESS;
    }
    sqlite3 *connection = DlnaDBConnection();
    DLNA_LLOGE("Failed to release SAVEPOINT for DB SQLite Error: %s and Error Code: %d ",
               sqlite3_errmsg(connection), sqlite3_errcode(connection));
    DlnaDBRollbackTransactionToSavePoint();
    return DLNA_RET_FAILURE;
}

uint32_t DlnaDBBeginWriteBatch() {
    sqlite3 *connection = DlnaDBConnection();
    if (!DlnaDBBackendIsSqlite() || !connection)
        return DLNA_RET_FAILURE;
    gMetaDataMutex.lock();
    // Inside a batch or an open savepoint BEGIN would fail; refuse first.
    if (BatchOwnedByThisThread() || OwnedByThisThread() ||
        !sqlite3_get_autocommit(connection) || DlnaDBExecOn(connection, "BEGIN") != DLNA_RET_SUCCESS) {
        gMetaDataMutex.unlock();
        return DLNA_RET_FAILURE;
    }
    g_batchObjectId = 0;
    g_batchOwner.store(std::this_thread::get_id());
    return DLNA_RET_SUCCESS;
}

bool DlnaDBNoteBatchObjectId(int32_t objectId) {
    if (!BatchOwnedByThisThread())
        return false;
    if (objectId > g_batchObjectId)
        g_batchObjectId = objectId;
    return true;
}

uint32_t DlnaDBEndWriteBatch() {
    if (!BatchOwnedByThisThread())
        return DLNA_RET_FAILURE;
    sqlite3 *connection = DlnaDBConnection();
    uint32_t ret = DLNA_RET_SUCCESS;
    // The ids' mark goes in with the rows that use them. (A failed rollback
    // inside the batch may have ended its transaction already; then its
    // later writes were committed one by one, and so is the mark.)
    bool marked = g_batchObjectId == 0 ||
                  DlnaDBExecf(DLNA_SQL_LEN, "PRAGMA user_version = %d", g_batchObjectId) == DLNA_RET_SUCCESS;
    if (connection && !sqlite3_get_autocommit(connection) &&
        (!marked || DlnaDBExecOn(connection, "COMMIT") != DLNA_RET_SUCCESS)) {
        DLNA_LLOGE("Failed to commit a write batch. DB SQLite Error: %s and Error Code: %d",
                   sqlite3_errmsg(connection), sqlite3_errcode(connection));
        if (!sqlite3_get_autocommit(connection))
            DlnaDBExecOn(connection, "ROLLBACK");
        ret = DLNA_RET_FAILURE;
    }
    if (!marked)
        ret = DLNA_RET_FAILURE;
    g_batchOwner.store(std::thread::id());
    gMetaDataMutex.unlock();
    return ret;
}
