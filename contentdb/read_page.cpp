// The wide join: every object row of a page joined with each table that can
// hold its data, one statement per page, and the row loop that turns its
// rows into result entries.
#include <cstring>
#include <mutex>

#include "contentdb/db.h"
#include "contentdb/readers.h"
#include "contentdb/record_layout.h"
#include "contentdb/wide_join_sql.h"
#include "core/log.h"
#include "dlna_types.h"
#include "server/dms_handle.h"

// Kind rows are the target's: a reference has none of its own (a
// container reference's own container row is passed over for its
// target's). One key per table: with "IN (A.ObjectId, A.ReferenceID)" each
// joined table would double the probes of every table after it.
#define DLNA_DB_JOIN_ON_OBJECT_OR_TARGET(table) " LEFT JOIN " table " ON " table ".ObjectId = " DLNA_DB_TARGET_OF("A")

const char *const DLNA_DB_WIDE_JOIN_TAIL =
    "LEFT JOIN DLNAItemsALLTable ON A.ObjectId = DLNAItemsALLTable.ObjectId" DLNA_DB_JOIN_ON_OBJECT_OR_TARGET(
        "DLNAContainerALLTable") DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAVideoItemTable")
        DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNASingleBoxVideoItemTable")
            DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNASingleBoxImageItemTable")
                DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAAudioItemTable")
                    DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNASingleBoxAudioItemTable")
                        DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAGenreContainerTable")
                            DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAPersonContainerTable")
                                DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAAlbumContainerTable")
                                    DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAVideoBroadcastItemTable")
                                        DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAEpgItemTable")
                                            DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAChannelGroupTable")
                                                DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAEpgContainerTable")
                                                    DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNADownloadItemTable")
                                                        DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAPVRItemTable");

namespace {

// The object rows with the base row that describes them (the target's for
// a reference). CROSS JOIN keeps DLNAObjectTable outermost: a container's
// children are found through the ParentId index, each base row by its key.
#define DLNA_DB_CHILDREN_OF                                          \
    " FROM DLNAObjectTable B CROSS JOIN" DLNA_DB_DESCRIBING_BASE_ROW \
    " WHERE B.ParentId = %d "                                        \
    "AND C.IsShared = 1"
#define DLNA_DB_TITLE_ORDER " ORDER BY C.Title, B.ObjectId"

// Column numbers of the wide join that the loop reads itself.
constexpr int kColObjectId = 0;
constexpr int kColTargetTable = 3;
constexpr int kColItemsKind = 13;
constexpr int kColContainerKind = 19;
constexpr int kColVideoTarget = 28;

// The kind name of the current row, or NULL.
const char *KindNameOf(const DlnaDBRowView &row) {
    const char *name = row.Text(kColTargetTable);
    if (!name)
        return nullptr;
    if (strcmp(name, "DLNAItemsALLTable") == 0)
        return row.Text(kColItemsKind);
    if (strcmp(name, "DLNAContainerALLTable") == 0)
        return row.Text(kColContainerKind);
    return name;
}

}  // namespace

DlnaSql DlnaDBChildrenCountSql(int32_t containerId) {
    return DlnaSql(DLNA_SQL_LEN, "SELECT COUNT(*)" DLNA_DB_CHILDREN_OF, containerId);
}

DlnaSql DlnaDBChildIdsSql(int32_t containerId, uint32_t limit, uint32_t offset) {
    return DlnaSql(DLNA_SQL_LEN, "SELECT B.ObjectId" DLNA_DB_CHILDREN_OF DLNA_DB_TITLE_ORDER " LIMIT %u OFFSET %u",
                   containerId, limit, offset);
}

DlnaSql DlnaDBChildrenPageSql(int32_t containerId, uint32_t limit, uint32_t offset) {
    return DlnaSql(DLNA_SQL_PAGE_LEN,
                   "SELECT * FROM (SELECT " DLNA_DB_OBJECT_COLUMNS DLNA_DB_CHILDREN_OF DLNA_DB_TITLE_ORDER
                   " LIMIT %u OFFSET %u) AS A %s ORDER BY A.Title, A.ObjectId;",
                   containerId, limit, offset, DLNA_DB_WIDE_JOIN_TAIL);
}

uint32_t DlnaDBGetMetadataBySql(const char *sql, DlnaDBResult *entries, uint32_t capacity, uint32_t *filled) {
    uint32_t count = 0;
    if (filled)
        *filled = 0;
    if (!sql || !entries || strlen(sql) >= DLNA_SQL_PAGE_LEN) {
        DLNA_LLOGE("input buffer is not enough or output error is encountered");
        return DLNA_RET_FAILURE;
    }
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDBStmt stmt;
    int rc = stmt.Prepare(sql);
    if (rc != SQLITE_OK)
        return static_cast<uint32_t>(rc);
    uint32_t ret = DLNA_RET_SUCCESS;
    int32_t previous = 0;
    while (count < capacity && (rc = stmt.Step()) == SQLITE_ROW) {
        // One entry per object, should a statement meet one twice (the OR
        // join of a search page, for a reference with a base row of its own).
        int32_t objectId = stmt.Int(kColObjectId);
        if (count > 0 && objectId == previous)
            continue;
        const DlnaDBRowView row(stmt);
        uint32_t kind = 0;
        DlnaDBKindMatch match = DlnaDBKindOfName(KindNameOf(row), row.Text(kColVideoTarget), &kind);
        if (match == DlnaDBKindMatch::Neither)
            continue;  // a video row that names no kind: nothing to show
        const DlnaDBKindLayout *layout = match == DlnaDBKindMatch::Kind ? DlnaDBLayoutOfKind(kind) : nullptr;
        if (!layout) {
            DLNA_LLOGE("DlnaFindObjectMetaDataType in invalid.");
            ret = DLNA_RET_FAILURE;
            break;
        }
        uint32_t fillRet = DlnaDBFillRecordFromRow(row, *layout, false, &entries[count]);
        if (fillRet != DLNA_RET_SUCCESS) {
            // What was allocated stays with the entry for the caller's free.
            if (entries[count].ppvRecords)
                ++count;
            ret = fillRet;
            break;
        }
        previous = objectId;
        ++count;
    }
    if (ret == DLNA_RET_SUCCESS && rc != SQLITE_ROW && rc != SQLITE_DONE)
        ret = DLNA_RET_FAILURE;
    if (filled)
        *filled = count;
    return ret;
}
