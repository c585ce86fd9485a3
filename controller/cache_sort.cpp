// Sort keys of the cache API ("title", "-date", ...: the first of a comma
// list counts) as a SortCriteria text for a live request and a sort order
// for the cache database; and the children request built from them.
#include <cstring>
#include <string>

#include "controller/cache_engine.h"
#include "core/log.h"

namespace {

// Room for the longest criterion, "+dc:title" or "-dc:title": 9 characters and the NUL. A longer
// one would be cut by Put, so this must grow with the table.
constexpr size_t kCriterionSize = 10;

// ascending is 1 for a "+" criterion and 0 for a "-" one; field is 0 for the title and 1 for the
// date.
struct SortKey {
    const char *key;
    const char *criterion;
    uint32_t ascending;
    uint32_t field;
};
constexpr SortKey kRestKeys[] = {
    {"-title", "-dc:title", 0, 0},
    {"date", "+dc:date", 1, 1},
    {"+date", "+dc:date", 1, 1},
    {"-date", "-dc:date", 0, 1},
};

// strncpy pads with zeros, so 10 bytes are written even for the shorter "+dc:date": out must have
// room for kCriterionSize bytes whatever the key.
void Put(const char *criterion, uint32_t ascending, uint32_t field, char *out, DlnaDmcSortPair *pair) {
    std::strncpy(out, criterion, kCriterionSize - 1);
    out[kCriterionSize - 1] = '\0';
    pair->ulAscending = ascending;
    pair->ulField = field;
}

}  // namespace

// Matches the whole key, case included; for an unknown key neither criterion nor *pair is written.
int32_t DlnaDmcParseSortRest(const char *key, char *criterion, DlnaDmcSortPair *pair) {
    if (!key || !criterion || !pair) return DLNA_RET_INVALID_PARAM;
    for (const SortKey &k : kRestKeys) {
        if (std::strcmp(key, k.key) == 0) {
            Put(k.criterion, k.ascending, k.field, criterion, pair);
            return 0;
        }
    }
    return DLNA_RET_INVALID_PARAM;
}

int32_t DlnaDmcParseSort(const char *key, char *criterion, DlnaDmcSortPair *pair) {
    if (!key || !criterion || !pair) return DLNA_RET_INVALID_PARAM;
    if (std::strcmp(key, "title") == 0 || std::strcmp(key, "+title") == 0) {
        Put("+dc:title", 1, 0, criterion, pair);
        return 0;
    }
    return DlnaDmcParseSortRest(key, criterion, pair);
}

// The size argument is ignored, so the caller itself must provide at least kCriterionSize bytes.
int32_t DlnaDmcGetSortInfo(const DlnaString *keys, char *criterion, uint32_t, DlnaDmcSortPair *pair) {
    if (!criterion || !pair) {
        DLNA_LOGE("invalid param \r\n");
        return DLNA_RET_INVALID_PARAM;
    }
    // No sort key is not an error: the order is then by title, ascending.
    if (!keys || !keys->pucBuf || keys->ulLen == 0) {
        Put("+dc:title", 1, 0, criterion, pair);
        return 0;
    }
    // The text ends at ulLen or at an earlier NUL. "-date,+title" is cut to "-date"; ",title"
    // leaves an empty key, which is refused.
    std::string text(reinterpret_cast<const char *>(keys->pucBuf), strnlen(reinterpret_cast<const char *>(keys->pucBuf), keys->ulLen));
    const size_t comma = text.find(',');
    if (comma != std::string::npos) text.resize(comma);
    int32_t ret = DlnaDmcParseSort(text.c_str(), criterion, pair);
    if (ret != 0) DLNA_LOGE("invalid param \r\n");
    return ret;
}

int32_t DlnaDmcCacheBrowsParam(const DlnaString *objectId, uint32_t reserved, const DlnaString *keys, int32_t start,
                               uint32_t count, DlnaDmcCacheBrowseParam *out) {
    if (!objectId || !objectId->pucBuf || !out) return DLNA_RET_INVALID_PARAM;
    char criterion[256] = {0};
    DlnaDmcSortPair pair;
    // Done before *out is touched, so a bad sort key leaves the caller's record as it was.
    if (DlnaDmcGetSortInfo(keys, criterion, sizeof criterion, &pair) != 0) {
        DLNA_LOGE("invalid param.\r\n");
        return DLNA_RET_INVALID_PARAM;
    }
    *out = DlnaDmcCacheBrowseParam{};
    // Stops at the first copy that fails; the reset above left the later texts empty, so all four
    // can be freed.
    bool ok = DlnaDmcSetString(&out->stSortCriteria, criterion) &&
              DlnaDmcSetString(&out->stObjectId, reinterpret_cast<const char *>(objectId->pucBuf), objectId->ulLen) &&
              DlnaDmcSetString(&out->stFilter, "*") && DlnaDmcSetString(&out->stBrowseFlag, "BrowseDirectChildren");
    if (!ok) {
        DlnaDmcFreeBrowseParam(out);
        return DLNA_RET_OUT_OF_MEMORY;
    }
    out->ulAscending = pair.ulAscending;
    out->ulSortField = pair.ulField;
    out->ulReserved = reserved;
    // A negative start reads from the first child.
    out->ulStartIndex = start < 0 ? 0 : static_cast<uint32_t>(start);
    // Larger requests are cut to one page; 0 is passed on as 0.
    out->ulRequestedCount = count > kDlnaDmcCachePageSize ? kDlnaDmcCachePageSize : count;
    return 0;
}

void DlnaDmcFreeBrowseParam(DlnaDmcCacheBrowseParam *param) {
    if (!param) return;
    DlnaDmcFreeString(&param->stObjectId);
    DlnaDmcFreeString(&param->stFilter);
    DlnaDmcFreeString(&param->stSortCriteria);
    DlnaDmcFreeString(&param->stBrowseFlag);
}
