// The media server's content database: the one SQLite file, its handle,
// the table descriptors, opening and closing, and the common savepoint.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

// File name inside the application directory of the stack configuration.
constexpr const char *DLNA_DB_FILE_NAME = "zem_dlna_singlebox.db";
constexpr const char *DLNA_DB_COMMON_SAVEPOINT = "ZEM_DLNA_DB_COMMON_TXN_SAVEPOINT";
constexpr uint32_t DLNA_DB_BACKEND_SQLITE = 0;

// Table types, in the order of g_DLNADBNames.
enum DlnaDBTableType : uint32_t {
    DLNA_TBL_OBJECT = 0,
    DLNA_TBL_BASE_PROPERTIES = 1,
    DLNA_TBL_ITEMS_ALL = 2,
    DLNA_TBL_CONTAINER_ALL = 3,
    DLNA_TBL_VIDEO_ITEM = 4,
    DLNA_TBL_SB_VIDEO_ITEM = 5,
    DLNA_TBL_IMAGE_ITEM = 6,
    DLNA_TBL_SB_IMAGE_ITEM = 7,
    DLNA_TBL_AUDIO_ITEM = 8,
    DLNA_TBL_SB_AUDIO_ITEM = 9,
    DLNA_TBL_GENRE_CONTAINER = 10,
    DLNA_TBL_PERSON_CONTAINER = 11,
    DLNA_TBL_ALBUM_CONTAINER = 12,
    DLNA_TBL_MUSIC_ALBUM_CONTAINER = 13,
    DLNA_TBL_ID_RELATION = 14,
    DLNA_TBL_SEARCH_IMAGE_VIDEO = 15,
    DLNA_TBL_SEARCH_AUDIO = 16,
    DLNA_TBL_VIDEO_BROADCAST_ITEM = 17,
    DLNA_TBL_MOVIE_ITEM = 18,
    DLNA_TBL_EPG_ITEM = 19,
    DLNA_TBL_CHANNEL_GROUP = 20,
    DLNA_TBL_EPG_CONTAINER = 21,
    DLNA_TBL_DOWNLOAD_ITEM = 22,
    DLNA_TBL_PVR_ITEM = 23,
    DLNA_TBL_MEDIA_EXTEND_INFO = 24,
    DLNA_TBL_SEARCH_VIEW = 25,
    DLNA_TBL_COUNT = 26
};

struct DlnaDBHdl {
    char *pcPath;            // own copy
    sqlite3 *pConnection;    // the server's one connection
    uint32_t ulBackendType;  // DLNA_DB_BACKEND_SQLITE; any other: every operation answers 1
};

struct DlnaDBTableHdl {
    char *pcName;            // own copy
    uint32_t ulTableType;
    DlnaDBHdl *pstDB;
    const char *pcKeyColumn;  // "ObjectId"; NULL for the view
};

struct DlnaDBTableSlot {
    uint32_t ulTableType;
    DlnaDBTableHdl *pstTable;
};

struct DlnaDBTableName {
    uint32_t ulTableType;
    const char *pcName;
};

extern DlnaDBHdl *gDlnaDB;  // NULL while no database is open
extern DlnaDBTableSlot g_stTableHandle[DLNA_TBL_COUNT];
extern const DlnaDBTableName g_DLNADBNames[DLNA_TBL_COUNT];

// Name of a table type; "" for a type of DLNA_TBL_COUNT or more.
const char *DlnaDBNameOf(uint32_t tableType);
// The connection every statement runs on (through slot 0), or NULL.
sqlite3 *DlnaDBConnection();
// Whether a database is open with the SQLite backend.
bool DlnaDBBackendIsSqlite();

// ---- Opening and closing (server start and stop only) ----

// Opens (mode 0 of the stack configuration) or creates (mode 1) the file.
// 0; 2004 when an unusable file was replaced by a new one (a success);
// 1000 NULL path; 1001 out of memory; 1 any other failure (nothing left open).
uint32_t DlnaCreateDB(const char *path, uint32_t backendType);
// Frees descriptors and handle and closes the connection; 0 (also when
// nothing is open).
uint32_t DlnaDestroyDB();
// 0 when the file opened on connection is a database holding every table
// and the view, 1 otherwise.
uint32_t DlnaCheckDBFormatAndTables(sqlite3 *connection, uint32_t backendType);

// The rows of the search view that match condition (over the view's
// columns), as Search reads them: the same branches joined from their kind
// tables, each with the condition, shared rows only, with UNION ALL (no two
// branches give one row). A compound SELECT to use as a derived table; ""
// when the branches cannot be built.
std::string DlnaDBSearchRelation(const std::string &condition);

// ---- Tables and descriptors ----

uint32_t DlnaCreateAllTables(DlnaDBHdl *db);
// In mode 1 creates the table first; in every mode builds its descriptor.
uint32_t DlnaCreateTable(uint32_t tableType, DlnaDBHdl *db, DlnaDBTableHdl **out);
uint32_t DlnaCreateDownloadItemTable(uint32_t tableType, DlnaDBHdl *db, DlnaDBTableHdl **out);
uint32_t DlnaCreatePVRItemTable(uint32_t tableType, DlnaDBHdl *db, DlnaDBTableHdl **out);
uint32_t DlnaCreateMediaExtendInfoTable(uint32_t tableType, DlnaDBHdl *db, DlnaDBTableHdl **out);
// Lookup indexes (children by parent, references by target, rows by
// object, files by path); kept when present. 0 or 1.
uint32_t DlnaCreateLookupIndexes(sqlite3 *connection);
uint32_t DlnaDropTable(DlnaDBHdl *db, uint32_t tableType);
uint32_t DlnaDropAllTables(DlnaDBHdl *db);
uint32_t DlnaDestroyTable(DlnaDBTableHdl *table);
uint32_t DlnaDestroyAllTables();

// ---- The common savepoint ----
//
// One operation's writes, all or nothing. Opening it takes gMetaDataMutex
// and keeps it until the commit or the rollback, so no other thread's
// write can fall inside it (and be rolled back with it); the same thread
// must end it. It never nests: a second open answers 1.
uint32_t DlnaDBCreateTransactionwithSavePoint();
// Releases it (commits). When the release fails the savepoint is rolled
// back, so that no transaction stays open; 1.
uint32_t DlnaDBCommitTransaction();
uint32_t DlnaDBRollbackTransactionToSavePoint();

// ---- Write batches ----
//
// Many operations' writes in one transaction: each operation keeps its own
// savepoint (a failed one still rolls back alone), but the file is written
// and its journal made once per batch instead of once per operation. A
// batch holds gMetaDataMutex from its begin to its end, so keep it short
// (the scanner probes its files before it opens one). Batches do not nest.
// Begin: 0, or 1 (no connection, one open already, or BEGIN failed). End:
// commits; 0, or 1 when the commit failed (then the batch's writes are
// rolled back and lost) or none is open.
uint32_t DlnaDBBeginWriteBatch();
uint32_t DlnaDBEndWriteBatch();
// Inside this thread's open batch: notes an ObjectId handed out, so that
// the batch records the highest one (PRAGMA user_version) once, with its
// commit, instead of once per id. false when no batch of this thread is
// open (record it at once).
bool DlnaDBNoteBatchObjectId(int32_t objectId);
