// Children of a container: their count, their ids and their pages, all of
// one set (see readers.h), so that TotalMatches and the pages agree.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "contentdb/child_lists.h"
#include "contentdb/db.h"
#include "contentdb/db_lock.h"
#include "contentdb/read_connections.h"
#include "contentdb/readers.h"
#include "contentdb/record_layout.h"
#include "core/log.h"
#include "dlna_types.h"

namespace {

uint32_t CountStatement(int32_t containerId, uint32_t *count) {
    int64_t n = 0;
    if (DlnaDBQueryChildrenCount(containerId, &n) != SQLITE_ROW)
        return DLNA_RET_FAILURE;
    *count = static_cast<uint32_t>(n);
    return DLNA_RET_SUCCESS;
}

void LogNoContainer(int32_t containerId) {
    DLNA_LLOGE("Object with id %d is Present in the %s Table Returned !! , Return value %d", containerId,
               DlnaDBNameOf(DLNA_TBL_CONTAINER_ALL), SQLITE_DONE);
}

// The page [startIndex, startIndex + requestedCount) of a list, cut at its end.
void Slice(const DlnaDBChildList &list, uint32_t startIndex, uint32_t requestedCount, const int32_t **ids,
           uint32_t *count) {
    const uint32_t size = static_cast<uint32_t>(list.ids.size());
    *ids = list.ids.data() + std::min(startIndex, size);
    *count = startIndex >= size ? 0 : std::min(requestedCount, size - startIndex);
}

}  // namespace

int DlnaDBRowExists(uint32_t table, int32_t objectId) {
    return DlnaDBQueryInt64Bound(
        DLNA_SQL_LEN, DlnaDBStatementText("SELECT ObjectId FROM %q WHERE ObjectId = ?", DlnaDBNameOf(table)),
        {objectId}, nullptr);
}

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
    DlnaDBReadLock lock;
    // A count alone reads no list (a page will); a kept one answers.
    DlnaDBChildListPtr list = DlnaDBKeptChildListOf(containerId);
    if (list) {
        if (!list->bContainerFound) {
            LogNoContainer(containerId);
            return DLNA_RET_FAILURE;
        }
        *count = static_cast<uint32_t>(list->ids.size());
        return DLNA_RET_SUCCESS;
    }
    int rc = DlnaDBRowExists(DLNA_TBL_CONTAINER_ALL, containerId);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return DLNA_RET_FAILURE;  // logged by the statement
    if (rc == SQLITE_DONE) {
        LogNoContainer(containerId);
        return DLNA_RET_FAILURE;
    }
    return CountStatement(containerId, count);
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
    DlnaDBReadLock lock;
    DlnaDBChildListPtr list = DlnaDBChildListOf(containerId);
    if (!list)
        return DLNA_RET_FAILURE;
    if (!list->bObjectFound) {
        DLNA_LLOGE("Object with id %d is Present in the %s Table Returned !!", containerId,
                   DlnaDBNameOf(DLNA_TBL_OBJECT));
        return DLNA_RET_FAILURE;
    }
    *count = static_cast<uint32_t>(list->ids.size());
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
    const int32_t *first = nullptr;
    uint32_t n = 0;
    Slice(*list, startIndex, limit, &first, &n);

    auto *entry = static_cast<DlnaDBResult *>(calloc(1, sizeof(DlnaDBResult)));
    void **slots = n == 0 ? nullptr : static_cast<void **>(calloc(n, sizeof(void *)));
    if (!entry || (n > 0 && !slots)) {
        DLNA_LLOGE("Failed to Allocate Memory while  Preparing Result For Query");
        free(entry);
        free(slots);
        return DLNA_RET_OUT_OF_MEMORY;
    }
    for (uint32_t i = 0; i < n; ++i)
        slots[i] = reinterpret_cast<void *>(static_cast<intptr_t>(first[i]));
    *entry = DlnaDBResult{DLNA_DB_OBJ_ID_LIST, n, 1, slots};
    *ids = entry;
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
    if (!entries || !returned)
        return DLNA_RET_FAILURE;
    DlnaDBReadLock lock;
    DlnaDBChildListPtr list = DlnaDBChildListOf(containerId);
    if (!list)
        return DLNA_RET_FAILURE;
    const int32_t *first = nullptr;
    uint32_t n = 0;
    Slice(*list, startIndex, requestedCount, &first, &n);
    uint32_t ret = DlnaDBGetMetadataByIds(containerId, first, n, entries, returned);
    if (ret != DLNA_RET_SUCCESS)
        DLNA_LLOGE("DlnaDBGetMetadataBySql fail");
    return ret;
}

namespace {

uint32_t ReadChildrenPage(int32_t containerId, uint32_t startIndex, uint32_t requestedCount, DlnaDBChildrenPage *page) {
    page->ulTotal = 0;
    page->ulReturned = 0;
    page->bContainerFound = false;
    page->entries.Clear();
    DlnaDBChildListPtr list = DlnaDBChildListOf(containerId);
    if (!list)
        return DLNA_RET_FAILURE;
    if (!list->bContainerFound) {
        LogNoContainer(containerId);
        return DLNA_RET_FAILURE;
    }
    page->bContainerFound = true;
    page->ulTotal = static_cast<uint32_t>(list->ids.size());
    uint32_t n = DlnaDBPageSize(page->ulTotal, startIndex, requestedCount);
    page->entries.Reset(n);
    const int32_t *first = nullptr;
    Slice(*list, startIndex, n, &first, &n);
    uint32_t ret = DlnaDBGetMetadataByIds(containerId, first, n, page->entries.data(), &page->ulReturned);
    if (ret != DLNA_RET_SUCCESS)
        DLNA_LLOGE("DlnaDBGetMetadataBySql fail");
    return ret;
}

}  // namespace

uint32_t DlnaDBGetChildrenPage(int32_t containerId, uint32_t startIndex, uint32_t requestedCount,
                               DlnaDBChildrenPage *page, const std::function<void()> &atSameState) {
    if (!page)
        return DLNA_RET_FAILURE;
    page->ulTotal = 0;
    page->ulReturned = 0;
    page->bContainerFound = false;
    page->entries.Clear();
    {
        // The handle is freed under gMetaDataMutex when the server stops.
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        if (!DlnaDBReadsAllowed())
            return DLNA_RET_FAILURE;
    }
    // Count and page from one list: one state of the database.
    return DlnaDBConsistentRead([&] { return ReadChildrenPage(containerId, startIndex, requestedCount, page); },
                                atSameState);
}
