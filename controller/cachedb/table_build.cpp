// Creating, validating, closing and removing the database file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "controller/cachedb/table.h"
#include "core/log.h"

namespace {

constexpr int kBusyTimeoutMs = 10000;
constexpr size_t kPragmaTextMax = 1024;

// Also false when stat fails for another reason, such as a directory that may not be searched.
bool FileExists(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Runs a pragma to its end; true on success.
bool RunPragma(sqlite3 *connection, const char *sql) {
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(connection, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// These settings belong to the connection and not to the file, so both the open path and the
// rebuild path must come through here.
int32_t DlnaPrepareDatabase(DlnaDatabase *db) {
    if (sqlite3_busy_timeout(db->connection, kBusyTimeoutMs) != SQLITE_OK) {
        DLNA_LLOGE("Failed to  Set Busy TimeOut for DB: [%s] SQLite Error: %s \r\n", db->file.c_str(),
                   sqlite3_errmsg(db->connection));
        return 1;
    }
    // SQLite leaves foreign keys off by default; without this the ON DELETE CASCADE clauses of the
    // tables would have no effect.
    if (!RunPragma(db->connection, "PRAGMA foreign_keys = ON")) {
        DLNA_LLOGE("ERROR IN PRAGMA DB ADAPTER!");
        return 1;
    }
    // SQLite no longer waits for the disk at each commit. Writes get faster, but a power loss can
    // corrupt the file.
    if (!RunPragma(db->connection, "PRAGMA synchronous  = OFF")) {
        DLNA_LLOGE("ERROR IN PRAGMA synchronous !");
        return 1;
    }
    // Without it every transaction writes its journal file and every
    // savepoint the pages it touches a second time.
    if (db->memoryJournal && !RunPragma(db->connection, "PRAGMA journal_mode = MEMORY"))
        DLNA_LLOGW("journal in memory refused for %s", db->file.c_str());
    char *pragma = sqlite3_mprintf("PRAGMA temp_store_directory = '%q'", db->directory.c_str());
    if (!pragma || std::strlen(pragma) >= kPragmaTextMax) {
        sqlite3_free(pragma);
        DLNA_LLOGE("input buffer is not enough or output error is encountered\r\n");
        return 1;
    }
    bool ok = RunPragma(db->connection, pragma);
    if (!ok) DLNA_LLOGE("ERROR IN query prepare :%s!", pragma);
    sqlite3_free(pragma);
    return ok ? 0 : 1;
}

int32_t DlnaOpenDatabaseFile(DlnaDatabase *db) {
    if (!FileExists(db->file)) return 1;
    if (sqlite3_open_v2(db->file.c_str(), &db->connection, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        DLNA_LLOGE("Failed to OPEN DB for file : [%s] with SQLite - SQLite Error: %s \r\n", db->file.c_str(),
                   db->connection ? sqlite3_errmsg(db->connection) : "out of memory");
        // SQLite usually hands out a connection even when opening fails, and it must still be
        // closed.
        DlnaCloseDatabase(db);
        return 1;
    }
    int32_t ret = DlnaPrepareDatabase(db);
    if (ret != 0) {
        DLNA_LLOGE("DlnaPrepareDatabase Failed!");
        DlnaDestroyDatabase(db);
    }
    return ret;
}

int32_t DlnaCreateDatabaseFile(DlnaDatabase *db) {
    if (sqlite3_open_v2(db->file.c_str(), &db->connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        DLNA_LLOGE("Failed to Create DB for file : [%s] with SQLite - SQLite Error: %s \r\n", db->file.c_str(),
                   db->connection ? sqlite3_errmsg(db->connection) : "out of memory");
        DlnaCloseDatabase(db);
        return 1;
    }
    ::chmod(db->file.c_str(), 0640);
    return 0;
}

void DlnaDropTables(DlnaDatabase *) { DLNA_LLOGV("Starting..."); }

// Column texts each end in a comma. With a parent, the last comma leads into the FOREIGN KEY
// clause; without one, it is overwritten by the closing bracket. For an autoincrement key _id and
// a text column n the result is "CREATE TABLE T (_id INTEGER DEFAULT 0  PRIMARY KEY  AUTOINCREMENT
// ,n TEXT );".
int32_t DlnaCreateOneTable(DlnaDatabase *db, const DlnaTableConfig &table) {
    std::string sql = "CREATE TABLE ";
    sql += table.pcName;
    sql += " (";
    for (const DlnaColumnConfig &column : table.columns) {
        sql += column.pcName;
        sql += column.bIsText ? " TEXT " : " INTEGER DEFAULT 0 ";
        if (column.bIsPrimaryKey) sql += " PRIMARY KEY ";
        if (column.bIsAutoIncrement) sql += " AUTOINCREMENT ";
        if (column.bIsUnique) sql += " UNIQUE ";
        sql += ",";
    }
    // An iParent of -1, or one beyond the table list, gives a table without a foreign key.
    if (table.iParent >= 0 && static_cast<size_t>(table.iParent) < db->tables.size()) {
        sql += "FOREIGN KEY (_id) REFERENCES ";
        sql += db->tables[table.iParent].pcName;
        sql += " (_id) ON DELETE CASCADE);";
    } else {
        sql.back() = ')';
        sql += ";";
    }
    DLNA_LLOGV("cQuery = %s", sql.c_str());
    if (DlnaExecSql(db->connection, sql.c_str()) != SQLITE_OK) {
        DLNA_LLOGE("Create Table Failed!");
        return 1;
    }
    return 0;
}

int32_t DlnaCreateTables(DlnaDatabase *db) {
    for (const DlnaTableConfig &table : db->tables) {
        // An entry with no name ends the list: tables after it are not created.
        if (!table.pcName) break;
        if (table.bIsView) continue;
        if (DlnaCreateOneTable(db, table) != 0) {
            DlnaDropTables(db);
            return 1;
        }
    }
    return 0;
}

int32_t DlnaPostDatabase(DlnaDatabase *db) {
    if (db->postBuildSql.empty()) return 0;
    // sqlite3_exec runs several statements separated by semicolons, so the text may hold a whole
    // script. It can refer to the tables, which exist by now.
    if (DlnaExecSql(db->connection, db->postBuildSql.c_str()) != SQLITE_OK) {
        DLNA_LLOGE("DlnaPostDatabase Failed!");
        return 1;
    }
    return 0;
}

int32_t DlnaInsertDBValidation(DlnaDatabase *db) {
    if (!db || !db->connection) return 0;
    if (DlnaExecSql(db->connection, "CREATE TABLE VersionTable (VersionId INTEGER)") != SQLITE_OK) {
        DLNA_LLOGE("CREATE TABLE VersionTable Failed!");
        return 1;
    }
    char sql[64];
    // The longest text, with a ten-digit version, takes 45 bytes with its terminator, so 64
    // suffice.
    std::snprintf(sql, sizeof sql, "INSERT INTO VersionTable VALUES( %u)", db->version);
    if (DlnaExecSql(db->connection, sql) != SQLITE_OK) {
        DLNA_LLOGE("INSERT VersionId %u Failed!", db->version);
        // Without the table a later build with force 0 fails validation and rebuilds the file;
        // this build still counts as done.
        DlnaExecSql(db->connection, "DROP TABLE VersionTable");
    }
    return 0;
}

// Compares the first row of VersionTable with db->version. A file written with version 3 fails
// when the descriptors say 4, so raising the version is what makes a changed table layout take
// effect on existing files.
int32_t DlnaValidatDatabase(DlnaDatabase *db) {
    if (!db || !db->connection) return 0;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db->connection, "SELECT * FROM VersionTable", -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        DLNA_LLOGE("Failed to Execute Query Count");
        return 1;
    }
    int32_t ret = 0;
    if (sqlite3_step(stmt) != SQLITE_ROW) {
        DLNA_LLOGE("No VersionId %u  Validate Failed", db->version);
        ret = 1;
    } else if (sqlite3_column_int64(stmt, 0) != db->version) {
        DLNA_LLOGE("VersionId %u != currentId %lld. Validate Failed", db->version,
                   static_cast<long long>(sqlite3_column_int64(stmt, 0)));
        ret = 1;
    }
    sqlite3_finalize(stmt);
    return ret;
}

// Steps 2-7 of a build: a new, empty file.
int32_t Rebuild(DlnaDatabase *db) {
    // Also closes a connection that the open or validation step left behind, before its file is
    // removed.
    if (DlnaDestroyDatabase(db) != 0) {
        DLNA_LLOGE("Database Destory Failed!");
        return 1;
    }
    if (DlnaCreateDatabaseFile(db) != 0) {
        DLNA_LLOGE("Database DlnaCreateDatabase Failed!");
        return 1;
    }
    int32_t ret;
    if ((ret = DlnaPrepareDatabase(db)) != 0) {
        DLNA_LLOGE("Database DlnaPrepareDatabase Failed!");
    } else if ((ret = DlnaCreateTables(db)) != 0) {
        DLNA_LLOGE("Database DlnaCreateTables Failed!");
    } else if ((ret = DlnaPostDatabase(db)) != 0) {
        DLNA_LLOGE("Database DlnaPostDatabase Failed!");
    } else if ((ret = DlnaInsertDBValidation(db)) != 0) {
        DLNA_LLOGE("Database DlnaInsertDBValidation Failed!");
    }
    // A half-built file must not stay behind for the next start to find.
    if (ret != 0) DlnaDestroyDatabase(db);
    return ret;
}

}  // namespace

DlnaDatabase::~DlnaDatabase() { DlnaCloseDatabase(this); }

DlnaTableRow DlnaNewRow(const DlnaDatabase *db, uint32_t tableIndex) {
    if (!db || tableIndex >= db->tables.size()) return DlnaTableRow();
    return DlnaTableRow(db->tables[tableIndex].columns.size());
}

int32_t DlnaBuildDatabase(DlnaDatabase *db, uint32_t force) {
    if (!db) return 1;
    DLNA_LLOGV("Starting...");
    if (force == 0) {
        if (DlnaOpenDatabaseFile(db) == 0 && DlnaValidatDatabase(db) == 0) return 0;
        int32_t ret = Rebuild(db);
        return ret == 0 ? 2004 : ret;
    }
    return Rebuild(db);
}

// May be called repeatedly, and on a database that was never opened. Kept statements are finalized
// first; one still in use by a DlnaKeptStmt is not in the keep, and its destructor finalizes it.
void DlnaCloseDatabase(DlnaDatabase *db) {
    if (!db) return;
    {
        std::lock_guard<std::mutex> lock(db->keptMutex);
        for (auto &entry : db->kept) sqlite3_finalize(entry.second);
        db->kept.clear();
    }
    if (db->connection) {
        // Unlike sqlite3_close, this accepts statements that are still open: SQLite frees the
        // connection once the last of them is finalized.
        sqlite3_close_v2(db->connection);
        db->connection = nullptr;
    }
}

// A file that doesn't exist counts as removed. The connection is closed even when removing the
// file then fails.
int32_t DlnaDestroyDatabase(DlnaDatabase *db) {
    if (!db) return 1;
    DlnaCloseDatabase(db);
    if (!db->file.empty() && FileExists(db->file)) {
        DLNA_LLOGI("remove:%s", db->file.c_str());
        if (std::remove(db->file.c_str()) != 0) {
            DLNA_LLOGE("Remove Database File Failed!");
            return 1;
        }
    }
    return 0;
}
