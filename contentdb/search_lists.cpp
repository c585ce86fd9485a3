// Search counts, sorted id lists and small object queries. Each read holds
// the reader's lock of the server's connection (see read_connections.h).
#include "contentdb/search_lists.h"

#include <cstdlib>
#include <cstring>

#include "contentdb/db.h"
#include "contentdb/read_connections.h"
#include "contentdb/readers.h"
#include "contentdb/statement.h"
#include "contentdb/wide_join_sql.h"
#include "core/log.h"
#include "dlna_types.h"
#include "server/dms_handle.h"

namespace {

constexpr uint32_t kMaxSearchIds = 100;
constexpr const char *kContainerClass = "object.container";

// The ORDER BY text of the first applicable sort key, or NULL. ObjectId
// breaks ties, so that consecutive pages neither repeat nor skip a row.
const char *SortOrder(const DlnaDmsSortCriteria &sort) {
    struct Key {
        uint32_t DlnaDmsSortCriteria::*flag;
        const char *ascending;
        const char *descending;
    };
    static const Key kKeys[] = {
        {&DlnaDmsSortCriteria::ByDate, "DlnaDay ASC, ObjectId ASC", "DlnaDay DESC, ObjectId DESC"},
        {&DlnaDmsSortCriteria::ByTitle, "Title ASC, ObjectId ASC", "Title DESC, ObjectId DESC"},
        {&DlnaDmsSortCriteria::ByChannelNr, "ChannelNr ASC, ObjectId ASC", "ChannelNr DESC, ObjectId DESC"},
    };
    for (const Key &key : kKeys) {
        if (sort.*key.flag != 1)
            continue;
        if (sort.Ascending == 1)
            return key.ascending;
        if (sort.Ascending == 0)
            return key.descending;
    }
    return nullptr;
}

// A text column of the one row of sql as a heap copy, or NULL.
char *QueryTextCopy(const DlnaSql &sql, size_t maxLen) {
    DlnaDBStmt stmt;
    if (stmt.Prepare(sql) != SQLITE_OK || stmt.Step() != SQLITE_ROW)
        return nullptr;
    const char *text = stmt.Text(0);
    return text ? strndup(text, maxLen) : nullptr;
}

}  // namespace

uint32_t DlnaDmsDBSearchTotalMatch(const char *where, uint32_t *total) {
    if (!total)
        return DLNA_RET_FAILURE;
    *total = 0;
    if (!where)
        return DLNA_RET_FAILURE;
    DlnaDBReadLock lock;
    DlnaSql sql(DLNA_SQL_LEN, "SELECT COUNT(*) FROM %q where %s ", DlnaDBNameOf(DLNA_TBL_SEARCH_VIEW), where);
    DLNA_LLOGI("The DlnaDmsDBSearchTotalMatchQuery is %s", sql.c_str());
    int64_t count = 0;
    int rc = DlnaDBQueryInt64(sql, &count);
    if (rc == SQLITE_DONE)
        DLNA_LLOGE("Failed to Get the Count of Items Matching Search Criteria from Table");
    if (rc != SQLITE_ROW)
        return DLNA_RET_FAILURE;
    *total = static_cast<uint32_t>(count);
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDBSearchIdQuery(const DlnaDmsSortCriteria *sort, const char *where, int32_t startIndex, int32_t count,
                             std::string *out) {
    const char *order = sort ? SortOrder(*sort) : nullptr;
    if (!order || !where || !out)
        return DLNA_RET_FAILURE;
    DlnaSql sql(DLNA_SQL_LEN, "SELECT ObjectId FROM %q where %s ORDER BY %s LIMIT %d , %d",
                DlnaDBNameOf(DLNA_TBL_SEARCH_VIEW), where, order, startIndex, count);
    if (!sql.Ok())
        return DLNA_RET_FAILURE;
    *out = sql.str();
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsDBSearchNSortData(uint32_t **ids, uint32_t *idCount, const DlnaDmsSortCriteria *sort,
                                  const char *where, int32_t startIndex, uint32_t requestedCount) {
    if (!ids || !idCount)
        return DLNA_RET_FAILURE;
    *ids = nullptr;
    *idCount = 0;
    // 0 asks for as many as one answer may carry.
    uint32_t capped = (requestedCount == 0 || requestedCount > kMaxSearchIds) ? kMaxSearchIds : requestedCount;
    std::string query;
    if (DlnaDBSearchIdQuery(sort, where, startIndex, static_cast<int32_t>(capped), &query) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    DlnaDBReadLock lock;
    DlnaDBStmt stmt;
    if (stmt.Prepare(query.c_str()) != SQLITE_OK)
        return DLNA_RET_FAILURE;
    auto *list = static_cast<uint32_t *>(calloc(capped, sizeof(uint32_t)));
    if (!list) {
        DLNA_LLOGE("malloc fialed ");
        return DLNA_RET_FAILURE;
    }
    uint32_t n = 0;
    int rc = SQLITE_DONE;
    while (n < capped && (rc = stmt.Step()) == SQLITE_ROW)
        list[n++] = static_cast<uint32_t>(stmt.Int(0));
    if (n < capped && rc != SQLITE_DONE) {
        DLNA_LLOGE("Failed to Get the obj id  from table");
        free(list);
        return DLNA_RET_FAILURE;
    }
    DLNA_LLOGI("Query execution finished ");
    *ids = list;
    *idCount = n;
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDBGetSearchMetadata(const DlnaDmsSortCriteria *sort, const char *where, int32_t startIndex,
                                 int32_t count, DlnaDBResult *entries, uint32_t *returned) {
    if (returned)
        *returned = 0;
    if (!DlnaDBBackendIsSqlite() || !entries)
        return DLNA_RET_FAILURE;
    const char *order = sort ? SortOrder(*sort) : nullptr;
    if (!order || !where)
        return DLNA_RET_FAILURE;
    if (count <= 0)
        return DLNA_RET_SUCCESS;
    // The page's ids with their place in the sort order, read once; the
    // joined rows are put back in that order at the end.
    DlnaSql inner(DLNA_SQL_LEN,
                  "SELECT ObjectId, row_number() OVER (ORDER BY %s) AS Pos FROM %q where %s ORDER BY %s LIMIT %d , %d",
                  order, DlnaDBNameOf(DLNA_TBL_SEARCH_VIEW), where, order, startIndex, count);
    if (!inner.Ok())
        return DLNA_RET_FAILURE;
    DlnaSql page(DLNA_SQL_PAGE_LEN,
                 "WITH P AS MATERIALIZED (%s) SELECT * FROM (SELECT " DLNA_DB_OBJECT_COLUMNS
                 " FROM P CROSS JOIN DLNAObjectTable B ON B.ObjectId = P.ObjectId LEFT JOIN" DLNA_DB_DESCRIBING_BASE_ROW
                 ") AS A %s ORDER BY (SELECT Pos FROM P WHERE P.ObjectId = A.ObjectId);",
                 inner.c_str(), DLNA_DB_WIDE_JOIN_TAIL);
    if (!page.Ok())
        return DLNA_RET_FAILURE;
    DLNA_LLOGV("acQuery:%s", page.c_str());
    uint32_t ret = DlnaDBGetMetadataBySql(page.c_str(), entries, static_cast<uint32_t>(count), returned);
    if (ret != DLNA_RET_SUCCESS)
        DLNA_LLOGE("DlnaDBGetMetadataBySql fail");
    return ret;
}

int32_t DlnaDmsCheckForObjectExist(int32_t objectId) {
    DlnaDBReadLock lock;
    if (!DlnaDBBackendIsSqlite())
        return DLNA_RET_FAILURE;
    char *cls = QueryTextCopy(DlnaSql(DLNA_SQL_LEN, "SELECT Class FROM %q WHERE ObjectId = %d",
                                      DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES), objectId),
                              255);
    if (!cls) {
        DLNA_LLOGE("Object with id %d is Not Present in the %s Table Returned !!", objectId,
                   DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES));
        return DLNA_RET_FAILURE;
    }
    bool isPlainContainer = strcmp(cls, kContainerClass) == 0;
    free(cls);
    if (!isPlainContainer) {
        DLNA_LLOGE("Input CDS id is not container  !!");
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsDBGetObjUpdateId(int32_t objectId, uint32_t *updateId, uint32_t *isReference, uint32_t *isItem) {
    if (!updateId || !isReference || !isItem)
        return DLNA_RET_FAILURE;
    DlnaDBReadLock lock;
    int64_t reference = 0;
    if (DlnaDBQueryInt64(DlnaSql(DLNA_SQL_LEN, "SELECT ReferenceID FROM %q WHERE ObjectId = %d",
                                 DlnaDBNameOf(DLNA_TBL_OBJECT), objectId),
                         &reference) != SQLITE_ROW) {
        DLNA_LLOGW("Object with refid  is not Present in the %s Table", DlnaDBNameOf(DLNA_TBL_OBJECT));
        return DLNA_RET_FAILURE;
    }
    if (reference > 0) {
        DLNA_LLOGV("Input objetct is a reference object");
        *isReference = 1;
        return DLNA_RET_SUCCESS;
    }
    char *cls = QueryTextCopy(DlnaSql(DLNA_SQL_LEN, "SELECT Class FROM %q WHERE ObjectId = %d",
                                      DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES), objectId),
                              255);
    if (!cls) {
        DLNA_LLOGE("Object with id %d is not Present in the %s Table", objectId,
                   DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES));
        return DLNA_RET_FAILURE;
    }
    bool container = strncmp(cls, kContainerClass, strlen(kContainerClass)) == 0;
    free(cls);
    *isItem = container ? 0 : 1;
    int64_t value = 0;
    if (DlnaDBQueryInt64(DlnaSql(DLNA_SQL_LEN, "SELECT ObjectUpdateId FROM %q WHERE ObjectId = %d",
                                 DlnaDBNameOf(container ? DLNA_TBL_CONTAINER_ALL : DLNA_TBL_ITEMS_ALL), objectId),
                         &value) != SQLITE_ROW)
        return DLNA_RET_FAILURE;
    *updateId = static_cast<uint32_t>(value);
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsDBMapObjectIdToSingleBoxId(int32_t objectId, uint32_t *externalId) {
    DLNA_LLOGE("DlnaDmsDBMapObjectIdToSingleBoxId invoke uiObjectId =%d  ", objectId);
    if (!externalId || gbSharedDirInvk.load())
        return DLNA_RET_FAILURE;
    DlnaDBReadLock lock;
    DlnaDBStmt stmt;
    if (stmt.Prepare(DlnaSql(DLNA_SQL_LEN, "SELECT Id FROM %q WHERE ObjectId = %d",
                             DlnaDBNameOf(DLNA_TBL_ID_RELATION), objectId)) != SQLITE_OK)
        return DLNA_RET_FAILURE;
    if (stmt.Step() != SQLITE_ROW || !stmt.Text(0)) {
        DLNA_LLOGE("Sqlite Execution of Statement ");
        return DLNA_RET_FAILURE;
    }
    // The Id is the decimal text of the application's id as a signed word.
    *externalId = static_cast<uint32_t>(strtoll(stmt.Text(0), nullptr, 10));
    return DLNA_RET_SUCCESS;
}

char *DlnaDmsDBGetDateBasedOnItemType(const char *upnpClass, int32_t objectId) {
    if (!upnpClass)
        return nullptr;
    const char *column = "DateAdded";
    uint32_t table = DLNA_TBL_SB_AUDIO_ITEM;
    if (strcmp(upnpClass, "object.item.imageItem.photo") == 0) {
        column = "DateTaken";
        table = DLNA_TBL_SB_IMAGE_ITEM;
    } else if (strcmp(upnpClass, "object.item.videoItem") == 0) {
        column = "DateTaken";
        table = DLNA_TBL_SB_VIDEO_ITEM;
    }
    DlnaDBReadLock lock;
    char *date = QueryTextCopy(
        DlnaSql(DLNA_SQL_LEN, "SELECT %s FROM %q WHERE ObjectId = %d", column, DlnaDBNameOf(table), objectId), 255);
    if (!date)
        DLNA_LLOGE("Failed to Get the date info from table");
    return date;
}
