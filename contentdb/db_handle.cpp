// Opening, checking and closing the content database file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "contentdb/child_lists.h"
#include "contentdb/search_lists.h"
#include "contentdb/db.h"
#include "contentdb/read_connections.h"
#include "contentdb/statement.h"
#include "contentdb/writers.h"
#include "core/config.h"
#include "core/log.h"

DlnaDBHdl *gDlnaDB = nullptr;

sqlite3 *DlnaDBConnection() {
    DlnaDBTableHdl *objects = g_stTableHandle[DLNA_TBL_OBJECT].pstTable;
    return objects && objects->pstDB ? objects->pstDB->pConnection : nullptr;
}

bool DlnaDBBackendIsSqlite() { return gDlnaDB && gDlnaDB->ulBackendType == DLNA_DB_BACKEND_SQLITE; }

namespace {

constexpr uint32_t kModeReuse = 0;
constexpr uint32_t kModeCreate = 1;
constexpr int kBusyTimeoutMs = 10000;

bool FileExists(const char *path) {
    struct stat st;
    return stat(path, &st) == 0;
}

void CloseConnection(sqlite3 *connection) {
    if (!connection)
        return;
    // Kept statements would leave the connection open behind close_v2.
    DlnaDBFinalizeKeptStatements(connection);
    DlnaDBForgetChildLists();
    DlnaDBForgetSearchLists();
    sqlite3_close_v2(connection);
}

// The unusable file of mode 0 is replaced by a new one: 2004, or 1.
uint32_t RecreateInNewMode(const char *path) {
    g_stDlnaStackConfig.DBMode = kModeCreate;
    if (DlnaCreateDB(path, DLNA_DB_BACKEND_SQLITE) != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("Failed to create new DataBase \n ");
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_DB_RECREATED;
}

// Mode 1: a fresh, empty file at path. A file that cannot be removed is
// emptied in place.
uint32_t OpenNewFile(const char *path, DlnaDBHdl *db) {
    if (remove(path) == 0) {
        DLNA_LLOGI("Successfuly removed DB File : [%s] ", path);
    } else if (errno == ENOENT) {
        DLNA_LLOGI("no DB file yet at [%s]: a new one is made", path);
    } else {
        DLNA_LLOGE("Failed to remove DB  File : [%s] ", path);
    }
    // A journal or WAL left by the removed file would be played into the new one.
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        std::string leftover = std::string(path) + suffix;
        if (FileExists(leftover.c_str()))
            remove(leftover.c_str());
    }
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    bool stillThere = FileExists(path);
    if (sqlite3_open_v2(path, &db->pConnection, flags, nullptr) != SQLITE_OK) {
        DLNA_LLOGE("Failed to Create DB for file : [%s] with SQLite - SQLite Error: %s ", path,
                   sqlite3_errmsg(db->pConnection));
        CloseConnection(db->pConnection);
        db->pConnection = nullptr;
        return DLNA_RET_FAILURE;
    }
    if (stillThere) {
        DLNA_LLOGE("DB file remove is failed and file is existing ");
        if (DlnaDropAllTables(db) != DLNA_RET_SUCCESS) {
            DLNA_LLOGE("Drop Tables failed ");
            CloseConnection(db->pConnection);
            db->pConnection = nullptr;
            return DLNA_RET_FAILURE;
        }
    }
    return DLNA_RET_SUCCESS;
}

// Mode 0: the existing file, read-write, never created here.
bool OpenExistingFile(const char *path, DlnaDBHdl *db) {
    DLNA_LLOGI("reuse the db file: [%s] ", path);
    if (sqlite3_open_v2(path, &db->pConnection, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        return true;
    if (!FileExists(path)) {
        // A first start: nothing is wrong.
        DLNA_LLOGI("DB File: %s is not present: a new one is made", path);
    } else {
        DLNA_LLOGE("Failed to open existing DB file : [%s] with SQLite - SQLite Error: %s ", path,
                   sqlite3_errmsg(db->pConnection));
        DLNA_LLOGE("Start stack with New DB mode OR make sure DB is in correct state.");
    }
    CloseConnection(db->pConnection);
    db->pConnection = nullptr;
    return false;
}

// The connection's settings: foreign keys (the delete cascade), no
// synchronisation, temporary files in the application directory.
bool ApplyPragmas(sqlite3 *connection) {
    if (DlnaDBExecOn(connection, "PRAGMA foreign_keys = ON") != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("ERROR IN PRAGMA DB ADAPTER!");
        return false;
    }
    if (DlnaDBExecOn(connection, "PRAGMA synchronous  = OFF") != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("ERROR IN PRAGMA synchronous !");
        return false;
    }
    const char *appDir = g_stDlnaStackConfig.pcAppPath;
    if (!appDir)
        return true;  // SQLite keeps its own temporary directory
    DlnaSql tempDir(DLNA_SQL_LEN, "PRAGMA temp_store_directory = '%q'", appDir);
    if (!tempDir.Ok())
        return false;
    if (DlnaDBExecOn(connection, tempDir.c_str()) != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("ERROR IN query prepare :%s!", tempDir.c_str());
        return false;
    }
    return true;
}

// Sets the journal mode (the pragma answers a row, which an execution
// would print): true when the mode answered is mode.
bool SetJournalMode(sqlite3 *connection, const char *pragma, const char *mode) {
    DlnaDBStmt stmt(connection);
    if (stmt.Prepare(pragma) != SQLITE_OK || stmt.Step() != SQLITE_ROW)
        return false;
    const char *now = stmt.Text(0);
    return now && strcasecmp(now, mode) == 0;
}

// While the server runs the file is in WAL mode, so that reads run beside
// the writer on connections of their own (contentdb/read_connections.h);
// without it (a file system without shared memory) every read queues
// behind gMetaDataMutex on the one connection, as it always did.
void OpenReadersBeside(sqlite3 *connection, const char *path) {
    if (SetJournalMode(connection, "PRAGMA journal_mode = WAL", "wal"))
        DlnaDBOpenReadConnections(path);
    else
        DLNA_LLOGW("no WAL mode for [%s]: reads queue behind the writer", path);
}

// At rest the file is in its rollback-journal mode again: whole, without
// a WAL beside it.
void CloseReadersBeside(sqlite3 *connection) {
    DlnaDBCloseReadConnections();
    if (!SetJournalMode(connection, "PRAGMA journal_mode = DELETE", "delete"))
        DLNA_LLOGW("the database stays in WAL mode: %s", sqlite3_errmsg(connection));
}

void FreeHandle(DlnaDBHdl *db) {
    if (!db)
        return;
    CloseConnection(db->pConnection);
    free(db->pcPath);
    free(db);
}

// The rules of the default tree, in the order they are written.
uint32_t AddDefaultTree() {
    for (uint32_t rule = DLNA_DB_RULE_DEF_ROOT; rule <= DLNA_DB_RULE_DEF_PVR; ++rule)
        if (DlnaDBAddRecords(rule, 0, nullptr) != DLNA_RET_SUCCESS)
            return DLNA_RET_FAILURE;
    return DLNA_RET_SUCCESS;
}

}  // namespace

uint32_t DlnaCheckDBFormatAndTables(sqlite3 *connection, uint32_t backendType) {
    if (!connection || backendType != DLNA_DB_BACKEND_SQLITE)
        return DLNA_RET_FAILURE;
    // Compiling reads the schema: a file that is no database fails here.
    {
        DlnaDBStmt check(connection);
        if (check.Prepare("PRAGMA integrity_check") != SQLITE_OK) {
            DLNA_LLOGE("The DB Create Failed Because - The DB File Opened is Corrupt. Hence cannot proceed withthis "
                       "DB file.");
            return DLNA_RET_FAILURE;
        }
    }
    for (const DlnaDBTableName &table : g_DLNADBNames) {
        DlnaDBStmt count(connection);
        bool present = count.Prepare(DlnaSql(DLNA_SQL_LEN, "SELECT count(*) FROM sqlite_master WHERE name='%q' ",
                                             table.pcName)) == SQLITE_OK &&
                       count.Step() == SQLITE_ROW && count.Int64(0) > 0;
        if (!present) {
            DLNA_LLOGE("The Existing Table is NOT in Format Expected by Stack. Some other changes made to DB by "
                       "other process ,table_name = %s ",
                       table.pcName);
            return DLNA_RET_FAILURE;
        }
    }
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaCreateDB(const char *path, uint32_t backendType) {
    if (!path) {
        DLNA_LLOGE("Invalid parameter are being passed DBName = %s", "NULL");
        return DLNA_RET_INVALID_PARAM;
    }
    auto *db = static_cast<DlnaDBHdl *>(calloc(1, sizeof(DlnaDBHdl)));
    if (!db) {
        DLNA_LLOGE("Failed to Allocate Memory while  creating DB instance ");
        return DLNA_RET_OUT_OF_MEMORY;
    }
    if (backendType != DLNA_DB_BACKEND_SQLITE) {
        free(db);
        return DLNA_RET_SUCCESS;  // no other backend exists: nothing to open
    }
    uint32_t mode = g_stDlnaStackConfig.DBMode;
    if (mode != kModeReuse && mode != kModeCreate) {
        DLNA_LLOGE("Provided wrong DB Mode option: %d returning failure ", static_cast<int>(mode));
        free(db);
        return DLNA_RET_FAILURE;
    }
    if (mode == kModeReuse && !OpenExistingFile(path, db)) {
        FreeHandle(db);
        return RecreateInNewMode(path);
    }
    if (mode == kModeCreate && OpenNewFile(path, db) != DLNA_RET_SUCCESS) {
        FreeHandle(db);
        return DLNA_RET_FAILURE;
    }
    if (sqlite3_busy_timeout(db->pConnection, kBusyTimeoutMs) != SQLITE_OK) {
        DLNA_LLOGE("Failed to  Set Busy TimeOut for DB: [%s] SQLite Error: %s ", path,
                   sqlite3_errmsg(db->pConnection));
        FreeHandle(db);
        return DLNA_RET_FAILURE;
    }
    if (mode == kModeReuse && DlnaCheckDBFormatAndTables(db->pConnection, backendType) != DLNA_RET_SUCCESS) {
        FreeHandle(db);
        DLNA_LLOGE("The DB Create Failed Because - The DB File Opened is Corrupt. Hence cannot proceed withthis DB "
                   "file.");
        return RecreateInNewMode(path);
    }
    chmod(path, S_IRUSR | S_IWUSR | S_IRGRP);
    if (!ApplyPragmas(db->pConnection)) {
        FreeHandle(db);
        return DLNA_RET_FAILURE;
    }
    db->pcPath = strdup(path);
    if (!db->pcPath) {
        DLNA_LLOGE("Failed to Allocate Memory while  creating DB instance ");
        FreeHandle(db);
        return DLNA_RET_OUT_OF_MEMORY;
    }
    db->ulBackendType = DLNA_DB_BACKEND_SQLITE;
    OpenReadersBeside(db->pConnection, db->pcPath);
    gDlnaDB = db;
    if (DlnaCreateAllTables(db) != DLNA_RET_SUCCESS) {
        DlnaDestroyDB();
        DLNA_LLOGE("Failed to Create Tables During Init of DB ");
        return DLNA_RET_FAILURE;
    }
    // Lookups stay correct without their indexes, only slower.
    if (DlnaCreateLookupIndexes(db->pConnection) != DLNA_RET_SUCCESS)
        DLNA_LLOGW("lookup indexes incomplete on [%s] ", path);
    if (mode == kModeCreate && AddDefaultTree() != DLNA_RET_SUCCESS) {
        DlnaDestroyDB();
        DLNA_LLOGE("Failed to Add Default Records In Tables During Init of DB ");
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDestroyDB() {
    DlnaDBHdl *db = gDlnaDB;
    if (!db) {
        DLNA_LLOGE("DB is already destroyed");
        return DLNA_RET_SUCCESS;
    }
    DlnaDestroyAllTables();
    for (DlnaDBTableSlot &slot : g_stTableHandle) {  // after a partial creation
        DlnaDestroyTable(slot.pstTable);
        slot.pstTable = nullptr;
    }
    gDlnaDB = nullptr;
    CloseReadersBeside(db->pConnection);
    FreeHandle(db);
    return DLNA_RET_SUCCESS;
}
