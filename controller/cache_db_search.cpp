// The six searches of the cache: by title keyword over every server, and
// five over one server's recordings (PVRView).
#include <cstdlib>
#include <string>
#include <vector>

#include "controller/cache_db.h"
#include "core/log.h"

namespace {

// A state that is accepted only as the single entry of a state list: PvrFilters takes {9} but
// refuses {9, 1}.
constexpr uint32_t kPvrStateAlone = 9;

// Copies by the stored length, not up to a zero byte; a string without a buffer becomes the empty
// string.
std::string Text(const DlnaString &text) {
    return text.pucBuf ? std::string(reinterpret_cast<const char *>(text.pucBuf), text.ulLen) : std::string();
}

// The keyword as a LIKE pattern that matches it literally ('\' escapes).
std::string LikeLiteral(const std::string &keyword) {
    // Turns 50%_a into 50\%\_a. The result is right only in a LIKE that declares ESCAPE '\'; an
    // equality test needs the plain keyword. The backslash is escaped too, or one in the keyword
    // would swallow the meaning of the character after it.
    std::string out;
    for (char c : keyword) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Adds the title filter and, if asked for, the media type filter to *condition. An empty or absent
// keyword is refused with 1000, as the prefix pattern would otherwise shrink to a bare % and match
// any title.
int32_t KeywordFilters(const DlnaDmcCacheKeywordSearch *data, DlnaQueryCondition *condition) {
    if (!data || !data->pcKeyword || data->ulKeywordLen == 0) {
        DLNA_LOGE("  invalid param\r\n");
        return 1000;
    }
    const std::string keyword(data->pcKeyword, data->ulKeywordLen);
    const std::string literal = LikeLiteral(keyword);
    // Match type 0 is a prefix match: "song" finds "Song.mp3" and "Songbird". upper() on both
    // sides makes the comparison ignore case.
    if (data->ulMatchType == 0) {
        condition->filters.push_back(DlnaQueryFilter::Raw("upper(sTitle) LIKE upper(?) ESCAPE '\\'",
                                                          {DlnaBoundValue::Text(literal + "%")}));
    } else {
        // Other match types look for the whole name, with or without an extension: "song" finds
        // "Song" and "song.mp3" but not "Songbird". The two placeholders are bound in order, first
        // the escaped pattern, then the plain keyword, because = knows no wildcards.
        condition->filters.push_back(
            DlnaQueryFilter::Raw("upper(sTitle) LIKE upper(?) ESCAPE '\\' OR upper(sTitle) = upper(?)",
                                 {DlnaBoundValue::Text(literal + ".%"), DlnaBoundValue::Text(keyword)}));
    }
    // Without a type list no filter is added, and titles of all media types match.
    if (data->ulMediaTypeCount && data->pulMediaTypes) {
        DlnaQueryFilter types = DlnaQueryFilter::Compare("iMediaType", DLNA_QUERY_IN, {});
        for (uint32_t i = 0; i < data->ulMediaTypeCount; ++i) types.values.push_back(DlnaBoundValue::Int(data->pulMediaTypes[i]));
        condition->filters.push_back(std::move(types));
    }
    return 0;
}

// Builds the state and record type filters of a recording search. Returns 1000 without data and 1
// for a state combination that is refused; in both cases *condition is left untouched.
int32_t PvrFilters(const DlnaDmcCachePvrSearch *data, DlnaQueryCondition *condition) {
    if (!data) return 1000;
    DlnaQueryFilter states = DlnaQueryFilter::Compare("iState", DLNA_QUERY_IN, {});
    for (uint32_t i = 0; data->pulStates && i < data->ulStateCount; ++i) {
        // The check sits inside the loop, so the lone state is caught wherever it stands in a
        // longer list.
        if (data->pulStates[i] == kPvrStateAlone && data->ulStateCount > 1) {
            DLNA_LOGE("DlnaDmcCachePvrStatusToStr fail \r\n");
            return 1;
        }
        states.values.push_back(DlnaBoundValue::Int(data->pulStates[i]));
    }
    condition->filters.push_back(std::move(states));
    // Record types are optional: no list means no restriction by type. The numbers are bound as
    // text, so type 2 is compared as "2".
    if (data->ulRecordTypeCount && data->piRecordTypes) {
        DlnaQueryFilter types = DlnaQueryFilter::Compare("sRevordType", DLNA_QUERY_IN, {});
        for (uint32_t i = 0; i < data->ulRecordTypeCount; ++i)
            types.values.push_back(DlnaBoundValue::Text(std::to_string(data->piRecordTypes[i])));
        condition->filters.push_back(std::move(types));
    }
    return 0;
}

// The recordings of PVRView rows with their descriptions.
int32_t DlnaDmcCachePVRViewToPVRInfo(DlnaDatabase *db, uint64_t total, DlnaQueryResult *rows,
                                     DlnaDmcCacheMediaInfoResult **result) {
    // The result stays local until each row is mapped; the error paths free it and leave *result
    // as it was.
    DlnaDmcCacheMediaInfoResult *out = DlnaDmcCacheNewResult(static_cast<uint32_t>(rows->rows.size()));
    if (!out) {
        DLNA_LOGE("malloc MediaInfoResult fail\r\n");
        return 1001;
    }
    out->ulTotalMatches = static_cast<uint32_t>(total);
    for (size_t i = 0; i < rows->rows.size(); ++i) {
        DlnaTableRow &view = rows->rows[i];
        // The descriptions are fetched with one query per recording, so a page of 20 recordings
        // runs 20 further queries. The page size therefore sets the cost directly.
        DlnaTableRow example = DlnaNewRow(db, DLNA_DMC_TABLE_LANGUAGE);
        example.SetInt(dmc_language::kId, view.Int(dmc_base::kId));
        DlnaQueryCondition all;
        // A recording can have several language rows, and the mapper is to get them all.
        all.ulLimit = 0xFFFFFFFFu;
        DlnaQueryResult languages;
        if (DlnaQuery(&example, DLNA_DMC_TABLE_LANGUAGE, db, &all, &languages) != 0) {
            DLNA_LOGE("DlnaQuery fail\r\n");
            DlnaDmcCacheFreeMediaInfoResult(&out);
            return 1;
        }
        // Pointers into languages.rows, which lives for this pass of the loop; the mapping below
        // has to finish within it.
        std::vector<DlnaTableRow *> descriptions;
        for (DlnaTableRow &row : languages.rows) descriptions.push_back(&row);
        auto *record = static_cast<DlnaDmcPVRInfo *>(DlnaDmcCacheNewRecord(DLNA_DMC_MEDIA_TYPE_PVR));
        if (!record) {
            DlnaDmcCacheFreeMediaInfoResult(&out);
            return 1001;
        }
        // Stored before the mapping, so that freeing the result on a failure reaches this record
        // too.
        out->pstMediaInfo[i] = DlnaDmcCacheMediaInfo{DLNA_DMC_MEDIA_TYPE_PVR, record};
        if (!DlnaMapPVRViewToPVRInfo(&view, &descriptions, record)) {
            DlnaDmcCacheFreeMediaInfoResult(&out);
            return 1001;
        }
    }
    *result = out;
    return 0;
}

// Common end of the searches over PVRView. The example row and the condition must be complete on
// entry; this adds the page's limit and offset to the condition.
int32_t SearchRecordings(DlnaDatabase *db, const DlnaTableRow &example, DlnaQueryCondition *condition,
                         const DlnaDmcCacheSearchParam *request, DlnaDmcCacheMediaInfoResult **result) {
    uint64_t total = 0;
    // Counts before the limit and offset are set, so that total is the number of matching
    // recordings and not the size of the page.
    if (DlnaQueryCount(&example, DLNA_DMC_VIEW_PVR, db, condition, &total) != 0) return 1;
    condition->ulLimit = request->ulCount;
    condition->ulOffset = request->ulStartIndex;
    DlnaQueryResult rows;
    if (DlnaQuery(&example, DLNA_DMC_VIEW_PVR, db, condition, &rows) != 0) {
        DLNA_LOGE("DlnaQuery fail.\r\n");
        return 1;
    }
    int32_t ret = DlnaDmcCachePVRViewToPVRInfo(db, total, &rows, result);
    if (ret != 0) DLNA_LOGE("DlnaDmcCacheResultToPVRInfo fail.\r\n");
    return ret;
}

}  // namespace

// Picks the route by ulSearchKind. A keyword search leaves early through the base table; the
// others narrow an example row or the condition and end in SearchRecordings. pvData has no type of
// its own, so it must point to the structure that belongs to ulSearchKind.
int32_t DlnaDmcCacheSearchMediaFromDB(uint32_t deviceId, const DlnaDmcCacheSearchParam *request,
                                      DlnaDmcCacheMediaInfoResult **result) {
    if (!request || !result) return 1000;
    *result = nullptr;
    auto db = DlnaDmcCacheDatabase();
    if (!db) return 1;
    try {
        DlnaQueryCondition condition;
        condition.filters.push_back(DlnaQueryFilter::Raw("sRefId IS NULL"));  // references are never returned
        if (request->ulSearchKind == DLNA_DMC_CACHE_SEARCH_KEYWORD) {
            int32_t ret = KeywordFilters(static_cast<const DlnaDmcCacheKeywordSearch *>(request->pvData), &condition);
            if (ret != 0) return ret;
            // No example row is passed, hence deviceId plays no part and titles of all cached
            // servers can match.
            return DlnaDmcCacheGetItemsByBaseField(nullptr, request->ulStartIndex, request->ulCount, &condition,
                                                   result);
        }
        DlnaTableRow example = DlnaNewRow(db.get(), DLNA_DMC_VIEW_PVR);
        // Restricts what follows to the one server, including the default case, which adds nothing
        // more.
        example.SetInt(dmc_base::kDevId, deviceId);
        // In a PVRView row the recording's own columns start at kPvrFirst, so a dmc_pvr column
        // number must be shifted by it. The dmc_base numbers are used unshifted.
        const uint32_t pvr = dmc_pvr_view::kPvrFirst;
        switch (request->ulSearchKind) {
        case DLNA_DMC_CACHE_SEARCH_PVR: {
            int32_t ret = PvrFilters(static_cast<const DlnaDmcCachePvrSearch *>(request->pvData), &condition);
            if (ret != 0) return ret;
            break;
        }
        case DLNA_DMC_CACHE_SEARCH_TIME: {
            auto *time = static_cast<const DlnaDmcCacheTimeSearch *>(request->pvData);
            if (!time) return 1000;
            // Finds recordings that lie wholly inside the window: for 10:00 to 12:00, one from
            // 10:30 to 11:30 matches and one from 11:30 to 12:30 does not. The bounds are compared
            // as text, so they need the format of the stored times.
            condition.filters.push_back(DlnaQueryFilter::Compare("sStartTime", DLNA_QUERY_GREATER_EQUAL,
                                                                 {DlnaBoundValue::Text(Text(time->stStartTime))}));
            condition.filters.push_back(DlnaQueryFilter::Compare("sEndTime", DLNA_QUERY_LESS_EQUAL,
                                                                 {DlnaBoundValue::Text(Text(time->stEndTime))}));
            break;
        }
        case DLNA_DMC_CACHE_SEARCH_PARENT_SCHEDULE:
        case DLNA_DMC_CACHE_SEARCH_SCHEDULE:
        case DLNA_DMC_CACHE_SEARCH_IPTV_CONTENT: {
            // These three kinds share one shape, a single id text, and differ just in the column
            // it is matched against.
            auto *text = static_cast<const DlnaString *>(request->pvData);
            if (!text) return 1000;
            const uint32_t column = request->ulSearchKind == DLNA_DMC_CACHE_SEARCH_PARENT_SCHEDULE ? dmc_pvr::kParentScheduleId
                                    : request->ulSearchKind == DLNA_DMC_CACHE_SEARCH_SCHEDULE      ? dmc_pvr::kScheduleId
                                                                                                   : dmc_pvr::kIPTVContentId;
            example.SetText(pvr + column, Text(*text));
            break;
        }
        default:
            break;  // every recording of the server
        }
        return SearchRecordings(db.get(), example, &condition, request, result);
    } catch (const std::bad_alloc &) {
        return 1001;
    }
}
