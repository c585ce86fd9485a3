// The folder of a directory, found through a file already stored in it.
#include <cstring>

#include "contentdb/db.h"
#include "contentdb/statement.h"
#include "contentdb/writers.h"
#include "core/log.h"

namespace {

// The URI columns a lookup may name: the identifier goes into the text.
bool IsUriColumn(const char *column) {
    static const char *const kColumns[] = {"PhotoURI", "MusicURI", "VideoURI"};
    for (const char *known : kColumns)
        if (strcmp(column, known) == 0)
            return true;
    return false;
}

}  // namespace

uint32_t DlnaDBIsDirExitst(const char *dirPath, uint32_t tableType, const char *uriColumn, uint32_t *outFolderId) {
    if (!dirPath || !uriColumn || !outFolderId || tableType >= DLNA_TBL_SEARCH_VIEW || !IsUriColumn(uriColumn) ||
        !DlnaDBBackendIsSqlite())
        return DLNA_RET_FAILURE;
    // Files directly in the directory: the path begins with "dir/" (a byte
    // range, so "%" and "_" are plain characters and case counts) and has
    // no further "/" after it.
    // Bound and kept: the adders ask once for every file they add.
    const std::string sql = DlnaDBStatementText(
        "SELECT ParentId FROM DLNAObjectTable A,%q B WHERE A.ObjectId = B.ObjectId AND B.%s >= ? || '/' "
        "AND B.%s < ? || '0' AND instr(substr(B.%s, length(?) + 2), '/') = 0 LIMIT 1;",
        DlnaDBNameOf(tableType), uriColumn, uriColumn, uriColumn);
    DLNA_LLOGV("query=%s", sql.c_str());
    DlnaDBStmt stmt;
    int rc = sql.empty() ? SQLITE_TOOBIG : stmt.PrepareBound(DLNA_SQL_LEN, sql, {dirPath, dirPath, dirPath});
    if (rc != SQLITE_OK) {
        DLNA_LLOGE("Failed to Execute Query:%s -  Error Code: %d ", sql.c_str(), rc);
        return DLNA_RET_FAILURE;
    }
    if (stmt.Step() != SQLITE_ROW)
        return DLNA_RET_FAILURE;
    *outFolderId = static_cast<uint32_t>(stmt.Int(0));
    return DLNA_RET_SUCCESS;
}
