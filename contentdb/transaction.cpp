// The common savepoint: one operation's writes, all or nothing.
//
// The connection is shared by every thread, and a savepoint belongs to the
// connection: a write of another thread made while it is open would be
// committed or rolled back with it. So the savepoint holds gMetaDataMutex
// from its opening to its end, and every write takes that mutex too.
#include <atomic>
#include <thread>

#include "contentdb/db.h"
#include "contentdb/statement.h"
#include "core/log.h"
#include "dlna_types.h"
#include "server/dms_handle.h"

namespace {

// The thread whose savepoint is open; a default id when none is.
std::atomic<std::thread::id> g_owner{std::thread::id()};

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
