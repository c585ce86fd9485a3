// Children of a container: their count, their ids and their pages, all of
// one set (see readers.h), so that TotalMatches and the pages agree.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "contentdb/db.h"
#include "contentdb/readers.h"
#include "contentdb/record_layout.h"
#include "core/log.h"
#include "dlna_types.h"
#include "server/dms_handle.h"

namespace {

// Whether table holds a row of objectId: 0 with *found, or 1.
uint32_t RowExists(uint32_t table, int32_t objectId, bool *found) {
    int rc = DlnaDBQueryInt64(
        DlnaSql(DLNA_SQL_LEN, "SELECT ObjectId FROM %q WHERE ObjectId = %d", DlnaDBNameOf(table), objectId), nullptr);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return DLNA_RET_FAILURE;
    *found = rc == SQLITE_ROW;
    return DLNA_RET_SUCCESS;
}

uint32_t CountChildren(int32_t containerId, uint32_t *count) {
    int64_t n = 0;
    if (DlnaDBQueryInt64(DlnaDBChildrenCountSql(containerId), &n) != SQLITE_ROW)
        return DLNA_RET_FAILURE;
    *count = static_cast<uint32_t>(n);
    return DLNA_RET_SUCCESS;
}

}  // namespace

uint32_t DlnaDBPageSize(uint32_t total, uint32_t startIndex, uint32_t requestedCount) {
    if (startIndex >= total)
        return 0;
    uint32_t rest = total - startIndex;
    uint32_t n = (requestedCount == 0 || requestedCount > rest) ? rest : requestedCount;
    return std::min(n, DLNA_DB_MAX_PAGE);
}

uint32_t DlnaDBGetDirectChildCount(int32_t containerId, uint32_t *count) {
    if (!count || !DlnaDBReadsAllowed())
        return DLNA_RET_FAILURE;
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    bool found = false;
    if (RowExists(DLNA_TBL_CONTAINER_ALL, containerId, &found) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;  // logged by the statement
    if (!found) {
        DLNA_LLOGE("Object with id %d is Present in the %s Table Returned !! , Return value %d", containerId,
                   DlnaDBNameOf(DLNA_TBL_CONTAINER_ALL), SQLITE_DONE);
        return DLNA_RET_FAILURE;
    }
    return CountChildren(containerId, count);
}

uint32_t DlnaIsDirectChildShared(int32_t objectId) {
    if (!DlnaDBReadsAllowed())
        return DLNA_RET_FAILURE;
    DlnaSql sql(DLNA_SQL_LEN, "SELECT IsShared FROM %q WHERE ObjectId = %d", DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES),
                objectId);
    int64_t shared = 0;
    int rc = DlnaDBQueryInt64(sql, &shared);
    if (rc != SQLITE_ROW) {
        DLNA_LLOGE("Query [%s] excecution failed with return value: %d.", sql.c_str(), rc);
        return DLNA_RET_FAILURE;
    }
    if (shared == 0) {
        DLNA_LLOGV("ObjectId : %d is Not shared", objectId);
        return DLNA_RET_FAILURE;
    }
    DLNA_LLOGV("ObjectId : %d is shared", objectId);
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDBGetDirectChildIds(int32_t containerId, uint32_t startIndex, uint32_t requestedCount, uint32_t *count,
                                 DlnaDBResult **ids) {
    if (!count || !ids || !DlnaDBReadsAllowed())
        return DLNA_RET_FAILURE;
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    bool found = false;
    if (RowExists(DLNA_TBL_OBJECT, containerId, &found) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    if (!found) {
        DLNA_LLOGE("Object with id %d is Present in the %s Table Returned !!", containerId,
                   DlnaDBNameOf(DLNA_TBL_OBJECT));
        return DLNA_RET_FAILURE;
    }
    if (CountChildren(containerId, count) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    DLNA_LLOGI("Number of Childs under the Object %d are %d", containerId, static_cast<int32_t>(*count));
    if (*count == 0) {
        DLNA_LLOGW("No childs in the Object %d", containerId);
        return DLNA_RET_SUCCESS;
    }
    if (startIndex > *count) {
        DLNA_LLOGE("Starting Index %d is greater thenNumber of Childs %d under the Object %d",
                   static_cast<int32_t>(startIndex), static_cast<int32_t>(*count), containerId);
        return DLNA_RET_FAILURE;
    }
    uint32_t limit = requestedCount == 0 ? DLNA_DB_MAX_PAGE : std::min(requestedCount, DLNA_DB_MAX_PAGE);
    DlnaDBStmt stmt;
    if (stmt.Prepare(DlnaDBChildIdsSql(containerId, limit, startIndex)) != SQLITE_OK)
        return DLNA_RET_FAILURE;
    std::vector<int32_t> rows;
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW)
        rows.push_back(stmt.Int(0));
    if (rc != SQLITE_DONE)
        return DLNA_RET_FAILURE;

    // Sized by the rows read, not by the count read before them.
    auto *list = static_cast<DlnaDBResult *>(calloc(1, sizeof(DlnaDBResult)));
    void **slots = rows.empty() ? nullptr : static_cast<void **>(calloc(rows.size(), sizeof(void *)));
    if (!list || (!rows.empty() && !slots)) {
        DLNA_LLOGE("Failed to Allocate Memory while  Preparing Result For Query");
        free(list);
        free(slots);
        return DLNA_RET_OUT_OF_MEMORY;
    }
    for (size_t i = 0; i < rows.size(); ++i)
        slots[i] = reinterpret_cast<void *>(static_cast<intptr_t>(rows[i]));
    *list = DlnaDBResult{DLNA_DB_OBJ_ID_LIST, static_cast<uint32_t>(rows.size()), 1, slots};
    *ids = list;
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDBGetChildrenMetadata(int32_t containerId, uint32_t startIndex, uint32_t requestedCount,
                                   DlnaDBResult *entries, uint32_t *returned) {
    if (returned)
        *returned = 0;
    if (!DlnaDBReadsAllowed())
        return DLNA_RET_FAILURE;
    if (requestedCount == 0)
        return DLNA_RET_SUCCESS;
    DlnaSql sql = DlnaDBChildrenPageSql(containerId, requestedCount, startIndex);
    if (!sql.Ok())
        return DLNA_RET_FAILURE;
    DLNA_LLOGV("acQuery:%s", sql.c_str());
    uint32_t ret = DlnaDBGetMetadataBySql(sql.c_str(), entries, requestedCount, returned);
    if (ret != DLNA_RET_SUCCESS)
        DLNA_LLOGE("DlnaDBGetMetadataBySql fail");
    return ret;
}

uint32_t DlnaDBGetChildrenPage(int32_t containerId, uint32_t startIndex, uint32_t requestedCount,
                               DlnaDBChildrenPage *page) {
    if (!page)
        return DLNA_RET_FAILURE;
    page->ulTotal = 0;
    page->ulReturned = 0;
    page->entries.Clear();
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (DlnaDBGetDirectChildCount(containerId, &page->ulTotal) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    uint32_t n = DlnaDBPageSize(page->ulTotal, startIndex, requestedCount);
    page->entries.Reset(n);
    return DlnaDBGetChildrenMetadata(containerId, startIndex, n, page->entries.data(), &page->ulReturned);
}
