// Reading pages of cached objects back as records: the base rows of the
// page, then each kind's rows by _id, joined in the base rows' order.
#include <unordered_map>
#include <vector>

#include "controller/cache_db.h"
#include "core/log.h"

namespace {

// A longer id list is split into several queries of at most this many bound values: 1200 ids make
// three queries, of 500, 500 and 200.
constexpr size_t kIdsPerQuery = 500;
constexpr uint32_t kAllRows = 0xFFFFFFFFu;

// The rows of table whose `column` is one of ids, all of them.
bool RowsByIds(DlnaDatabase *db, uint32_t table, const char *column, const std::vector<int64_t> &ids,
               std::vector<DlnaTableRow> *out) {
    // Rows are appended to *out batch by batch, in the order the queries return them, which need
    // not be the order of ids. An empty id list runs no query and succeeds. When a later batch
    // fails, the rows of the earlier ones stay in *out, so a caller must drop *out on false.
    for (size_t start = 0; start < ids.size(); start += kIdsPerQuery) {
        DlnaQueryFilter filter = DlnaQueryFilter::Compare(column, DLNA_QUERY_IN, {});
        for (size_t i = start; i < ids.size() && i < start + kIdsPerQuery; ++i)
            filter.values.push_back(DlnaBoundValue::Int(ids[i]));
        DlnaQueryCondition condition;
        condition.filters.push_back(std::move(filter));
        // An id can own several rows (the captions of a video, for instance), so the batch size
        // would be too small a limit here.
        condition.ulLimit = kAllRows;
        DlnaQueryResult rows;
        if (DlnaQuery(nullptr, table, db, &condition, &rows) != 0) {
            DLNA_LOGE("[ZEMDLNA] DlnaQuery fail\r\n");
            return false;
        }
        for (DlnaTableRow &row : rows.rows) out->push_back(std::move(row));
    }
    return true;
}

// Rows of table grouped by their _id (column 0).
using RowsById = std::unordered_map<int64_t, std::vector<DlnaTableRow *>>;
// The map holds pointers into *rows, not copies. The vector must outlive the map and must not grow
// or be reordered while the map is used. Rows that share an _id keep their order from the vector.
RowsById GroupById(std::vector<DlnaTableRow> *rows) {
    RowsById by;
    for (DlnaTableRow &row : *rows) by[row.Int(0)].push_back(&row);
    return by;
}

// Fills one record from its base row, kind row and extra rows.
bool Convert(uint32_t mediaType, DlnaTableRow *base, DlnaTableRow *kind, std::vector<DlnaTableRow *> *extras,
             uint32_t extraTable, void *record) {
    // record is cast by mediaType alone, so it must come from DlnaDmcCacheNewRecord with the same
    // mediaType. extras may be null when the object has no extra rows.
    switch (mediaType) {
    case DLNA_DMC_MEDIA_TYPE_CONTAINER:
        // A container takes at most one extra row, the first; extraTable tells the mapper which
        // table that row came from.
        return DlnaMapContainerTableToContainerInfo(base, kind, extras && !extras->empty() ? (*extras)[0] : nullptr,
                                                    extraTable, static_cast<DlnaDmcContainerInfo *>(record));
    case DLNA_DMC_MEDIA_TYPE_IMAGE:
        return DlnaMapImageTableToImageInfo(base, kind, static_cast<DlnaDmcImageInfo *>(record));
    case DLNA_DMC_MEDIA_TYPE_AUDIO:
        return DlnaMapAudioTableToAudioInfo(base, kind, static_cast<DlnaDmcAudioInfo *>(record));
    case DLNA_DMC_MEDIA_TYPE_VIDEO:
        return DlnaMapVideoTableToVideoInfo(base, kind, extras, static_cast<DlnaDmcVideoInfo *>(record));
    case DLNA_DMC_MEDIA_TYPE_CHANNEL:
        return DlnaMapChannelTableToChannelInfo(base, kind, static_cast<DlnaDmcChannelInfo *>(record));
    case DLNA_DMC_MEDIA_TYPE_DOWNLOAD:
        return DlnaMapDownloadTableToDownLoadInfo(base, kind, static_cast<DlnaDmcDownloadInfo *>(record));
    case DLNA_DMC_MEDIA_TYPE_EPG:
        return DlnaMapEPGTableToEPGInfo(base, kind, static_cast<DlnaDmcEPGInfo *>(record));
    case DLNA_DMC_MEDIA_TYPE_PVR:
        return DlnaMapPVRTableToPVRInfo(base, kind, extras, static_cast<DlnaDmcPVRInfo *>(record));
    default:
        return false;
    }
}

// Joins one kind's rows (and extras) into the entries of their base rows.
// 0, 1 or 1001.
int32_t DlnaDmcCacheJoinMetaData(DlnaDatabase *db, std::vector<DlnaTableRow> *baseRows,
                                 const std::unordered_map<int64_t, size_t> &indexOfId, uint32_t table,
                                 const std::vector<int64_t> &ids, DlnaDmcCacheMediaInfoResult *result) {
    // These vectors own the rows that the maps below point to, so they are declared at function
    // level and not inside the branches that fill them.
    std::vector<DlnaTableRow> kindRows, captions, languages, groups, epgs;
    if (!RowsByIds(db, table, "_id", ids, &kindRows)) return 1;
    const uint32_t mediaType = DlnaDmcMediaTypeOfTable(table);
    RowsById extras;
    // Videos pair with captions and PVR records with languages, both as lists of rows under the
    // object's _id. The remaining kinds but containers have no extra table, and extras stays empty
    // for them.
    if (table == DLNA_DMC_TABLE_VIDEO || table == DLNA_DMC_TABLE_PVR) {
        const uint32_t extraTable = table == DLNA_DMC_TABLE_VIDEO ? DLNA_DMC_TABLE_CAPTION : DLNA_DMC_TABLE_LANGUAGE;
        std::vector<DlnaTableRow> &rows = table == DLNA_DMC_TABLE_VIDEO ? captions : languages;
        if (!RowsByIds(db, extraTable, "_id", ids, &rows)) return 1;
        extras = GroupById(&rows);
    } else if (table == DLNA_DMC_TABLE_CONTAINER) {
        // Both container tables are read for all the ids, since the class that picks between them
        // is looked at later, row by row.
        if (!RowsByIds(db, DLNA_DMC_TABLE_CHANNEL_GROUP, "_id", ids, &groups) ||
            !RowsByIds(db, DLNA_DMC_TABLE_EPG_CONTAINER, "_id", ids, &epgs))
            return 1;
    }
    RowsById groupsById = GroupById(&groups), epgsById = GroupById(&epgs);
    for (DlnaTableRow &kind : kindRows) {
        // kind rows arrive in query order; indexOfId gives the position of the base row, which is
        // also the position of the entry in the result. If the kind rows come back as 7, 3 while
        // the page lists 3, 7, they still land in entries 1 and 0.
        auto at = indexOfId.find(kind.Int(0));
        if (at == indexOfId.end()) continue;
        DlnaTableRow *base = &(*baseRows)[at->second];
        void *record = DlnaDmcCacheNewRecord(mediaType);
        if (!record) return 1001;
        DlnaDmcCacheMediaInfo &entry = result->pstMediaInfo[at->second];
        // The record is hung in the result before it is filled. If Convert fails, the caller can
        // then release it together with the rest of the result.
        entry = DlnaDmcCacheMediaInfo{mediaType, record};
        std::vector<DlnaTableRow *> *extra = nullptr;
        // DLNA_DMC_TABLE_COUNT stands for "no extra table". It changes for containers alone, as
        // Convert passes extraTable on for no other kind.
        uint32_t extraTable = DLNA_DMC_TABLE_COUNT;
        const int64_t id = kind.Int(0);
        if (table == DLNA_DMC_TABLE_CONTAINER) {
            const std::string &cls = base->Text(dmc_base::kClass);
            // The class in the base row decides which extra table applies: a channel group looks
            // in groupsById, an EPG container in epgsById, and a container of another class gets
            // no extra row even if one with its _id was read.
            RowsById *by = cls == kDlnaClassChannelGroup ? &groupsById : cls == kDlnaClassEpgContainer ? &epgsById : nullptr;
            if (by && by->count(id)) {
                extra = &(*by)[id];
                extraTable = by == &groupsById ? DLNA_DMC_TABLE_CHANNEL_GROUP : DLNA_DMC_TABLE_EPG_CONTAINER;
            }
        } else if (extras.count(id)) {
            extra = &extras[id];
        }
        if (!Convert(mediaType, base, &kind, extra, extraTable, record)) {
            DLNA_LOGE("Malloc DlnaDmsSubTitleInfo failed in %s\r\n", __func__);
            return 1001;
        }
    }
    return 0;
}

}  // namespace

// Shared by the browse of a container and the keyword search. Reads one page of base rows, sorts
// their ids by kind table and lets DlnaDmcCacheJoinMetaData fill the entries. Returns 0, 1 for a
// database failure, 1000 without result and 1001 when memory or a conversion fails; on a failure
// past the first check *result is null. The caller's condition is written to: its limit and offset
// are replaced.
int32_t DlnaDmcCacheGetItemsByBaseField(const DlnaTableRow *example, uint32_t offset, uint32_t limit,
                                        DlnaQueryCondition *condition, DlnaDmcCacheMediaInfoResult **result) {
    if (!result) return 1000;
    *result = nullptr;
    auto db = DlnaDmcCacheDatabase();
    if (!db) return 1;
    DlnaQueryCondition none;
    if (!condition) condition = &none;
    try {
        uint64_t total = 0;
        // Counted before the page's limit and offset go into the condition, so the total covers
        // the whole match: with 45 matches, offset 20 and limit 10, the page has 10 entries and
        // ulTotalMatches is 45.
        if (DlnaQueryCount(example, DLNA_DMC_TABLE_BASE, db.get(), condition, &total) != 0) return 1;
        condition->ulLimit = limit;
        condition->ulOffset = offset;
        DlnaQueryResult base;
        if (DlnaQuery(example, DLNA_DMC_TABLE_BASE, db.get(), condition, &base) != 0) {
            DLNA_LOGE("[ZEMDLNA] DlnaDmcCacheGetChildrenBaseInfo fail\r\n");
            return 1;
        }
        // One entry per base row, so that an index into base.rows is also an index into
        // pstMediaInfo.
        DlnaDmcCacheMediaInfoResult *out = DlnaDmcCacheNewResult(static_cast<uint32_t>(base.rows.size()));
        if (!out) {
            DLNA_LOGE("malloc fail \r\n");
            return 1001;
        }
        out->ulTotalMatches = static_cast<uint32_t>(total);
        // The ids of the page by kind, in the order of the kinds' tables.
        std::vector<int64_t> idsOf[DLNA_DMC_TABLE_COUNT];
        std::unordered_map<int64_t, size_t> indexOfId;
        for (size_t i = 0; i < base.rows.size(); ++i) {
            const uint32_t table = DlnaDmcTableOfMediaType(static_cast<uint32_t>(base.rows[i].Int(dmc_base::kMediaType)));
            // A base row whose media type has no table is not joined. Its entry stays as
            // DlnaDmcCacheNewResult left it, and the rows after it keep their positions.
            if (table == DLNA_DMC_TABLE_COUNT) continue;
            idsOf[table].push_back(base.rows[i].Int(dmc_base::kId));
            indexOfId[base.rows[i].Int(dmc_base::kId)] = i;
        }
        // Walks the kinds by table number, so the kinds' tables must stay contiguous from
        // DLNA_DMC_TABLE_CONTAINER to DLNA_DMC_TABLE_PVR. A kind that the page lacks costs no
        // query.
        for (uint32_t table = DLNA_DMC_TABLE_CONTAINER; table <= DLNA_DMC_TABLE_PVR; ++table) {
            if (idsOf[table].empty()) continue;
            int32_t ret = DlnaDmcCacheJoinMetaData(db.get(), &base.rows, indexOfId, table, idsOf[table], out);
            if (ret != 0) {
                // A page is handed out whole or not at all: one kind that fails discards the
                // entries already joined.
                DlnaDmcCacheFreeMediaInfoResult(&out);
                return ret;
            }
        }
        *result = out;
        return 0;
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("[ZEMDLNA] DLNA_MALLOC fail\r\n");
        return 1001;
    }
}

// Lists the children of one container of one server: the example row carries the device id and the
// parent's object id, and the condition adds just the sort order.
int32_t DlnaDmcCacheGetMediaFromDB(uint32_t deviceId, const DlnaDmcCacheBrowseParam *request,
                                   DlnaDmcCacheMediaInfoResult **result) {
    if (!request || !result || !request->stObjectId.pucBuf) {
        DLNA_LOGE("DlnaDmcCacheGetMediaFromDB invalid param \r\n");
        return 1000;
    }
    auto db = DlnaDmcCacheDatabase();
    if (!db) return 1;
    DlnaTableRow example = DlnaNewRow(db.get(), DLNA_DMC_TABLE_BASE);
    example.SetInt(dmc_base::kDevId, deviceId);
    // The object id is a counted buffer, so its length is passed along and no terminating zero is
    // relied on.
    example.SetText(dmc_base::kParentId, reinterpret_cast<const char *>(request->stObjectId.pucBuf),
                    request->stObjectId.ulLen);
    DlnaQueryCondition condition;
    // Sort field 1 is the date; any other value sorts by title.
    condition.sorts.push_back(DlnaQuerySort{request->ulSortField == 1 ? "sDateCreated" : "sTitle",
                                            request->ulAscending != 0});
    return DlnaDmcCacheGetItemsByBaseField(&example, request->ulStartIndex, request->ulRequestedCount, &condition,
                                           result);
}
