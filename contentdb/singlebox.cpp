// Single-box synchronisation: the application's ids of every stored record.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "contentdb/db.h"
#include "contentdb/read_connections.h"
#include "contentdb/statement.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "dlna_dms.h"

namespace {

// Copies the Id column of the relation table into one heap block and hands that block to the
// application. The ids are collected as strings first, so that the number of rows is known before
// the block is allocated with one fixed-width slot for each. The read runs under the database read
// lock, and the application gives the block back through the second call while the server role is
// running.
constexpr const char *kNotStarted = "Stack is not initialzed, Cannot invoke this API !!! ";

// The Id of every relation row, in the order the rows were stored. One
// query, so that the count and the ids always agree.
uint32_t ReadIds(std::vector<std::string> *ids) {
    DlnaDBStmt stmt;
    int rc = stmt.Prepare(
        DlnaSql(DLNA_SQL_LEN, "SELECT Id FROM %q ORDER BY rowid", DlnaDBNameOf(DLNA_TBL_ID_RELATION)));
    if (rc != SQLITE_OK) {
        DLNA_LLOGE("Failed to QUERY from Table with SQLite - SQLite Error: %s and Error Code: %d",
                   sqlite3_errmsg(DlnaDBConnection()), rc);
        return DLNA_RET_FAILURE;
    }
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        const char *id = stmt.Text(0);
        if (!id) {
            DLNA_LLOGE("Failed todlna_sqlite3_column_text  from table - Query Execution Fauled");
            return DLNA_RET_FAILURE;
        }
        // Cutting at one less than the slot width leaves room for the terminator in the slot.
        ids->emplace_back(id, strnlen(id, DLNA_DMS_SINGLEBOX_ID_LEN - 1));
    }
    if (rc != SQLITE_DONE) {
        DLNA_LLOGE("Failed to Get the ref id  from table - Query Execution Fauled");
        return DLNA_RET_FAILURE;
    }
    DLNA_LLOGI("Query execution finished ");
    return DLNA_RET_SUCCESS;
}

}  // namespace

// Bad arguments or a stopped server role leave the outputs as they were; after those checks they
// are cleared, so a later failure returns null and 0. An empty table counts as a failure.
extern "C" uint32_t DlnaApiDmsDBSingleBoxSync(char **ppcIdArray, uint32_t *pulArraySize) {
    DLNA_LLOGV("DlnaApiDmsDBSingleBoxSync is called");
    if (!ppcIdArray || !pulArraySize) {
        DLNA_LLOGE("Invalid parameter are being passed pulIdxArray = %p, pulArraySize=%d",
                   static_cast<void *>(ppcIdArray), pulArraySize ? static_cast<int>(*pulArraySize) : 0);
        return DLNA_RET_INVALID_PARAM;
    }
    if (!DlnaRoleRunning(DLNA_INIT_MODE_DMS)) {
        DLNA_LLOGE("%s", kNotStarted);
        return DLNA_RET_NOT_STARTED;
    }
    *ppcIdArray = nullptr;
    *pulArraySize = 0;
    // A reader of the server's connection; a server stop closes the
    // database under the same lock.
    DlnaDBReadLock lock;
    if (!DlnaDBBackendIsSqlite()) {
        if (gDlnaDB && gDlnaDB->ulBackendType != 1)
            DLNA_LLOGE("Non Supported DB type or Invalid Input  DB type given: %d",
                       static_cast<int>(gDlnaDB->ulBackendType));
        return DLNA_RET_FAILURE;
    }
    std::vector<std::string> ids;
    if (ReadIds(&ids) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    if (ids.empty()) {
        DLNA_LLOGE("No Entries in the SingleBox ID Table - Hence returning Error  ");
        return DLNA_RET_FAILURE;
    }
    auto *block = static_cast<char *>(calloc(ids.size(), DLNA_DMS_SINGLEBOX_ID_LEN));
    if (!block) {
        DLNA_LLOGE("Failed to Allocate during  DlnaApiDmsDBSingleBoxSync");
        return DLNA_RET_OUT_OF_MEMORY;
    }
    // calloc has zeroed the block, so each id is already terminated. Row i starts at i times the
    // slot width, which puts the third id at twice the width.
    for (size_t i = 0; i < ids.size(); ++i)
        memcpy(block + i * DLNA_DMS_SINGLEBOX_ID_LEN, ids[i].data(), ids[i].size());
    *ppcIdArray = block;
    *pulArraySize = static_cast<uint32_t>(ids.size());
    return DLNA_RET_SUCCESS;
}

// Expects the pointer that DlnaApiDmsDBSingleBoxSync returned: the slots are one allocation and
// are freed together.
extern "C" uint32_t DlnaApiDmsFreeDBSingleBoxList(char *pcIdArray) {
    DLNA_LLOGV("DlnaApiDmsFreeDBSingleBoxList is called");
    if (!pcIdArray) {
        DLNA_LLOGE("Invalid parameter are being passed pulIdxArray = %p", static_cast<void *>(pcIdArray));
        return DLNA_RET_INVALID_PARAM;
    }
    if (!DlnaRoleRunning(DLNA_INIT_MODE_DMS)) {
        DLNA_LLOGE("%s", kNotStarted);
        return DLNA_RET_NOT_STARTED;
    }
    free(pcIdArray);
    return DLNA_RET_SUCCESS;
}
