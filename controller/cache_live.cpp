// Where a children request or a search of the cache API is answered: from
// the cache database or live from the server, as the server's cache status
// decides; the two live getters, which give the same records as the
// database ones; and the page call they and the partial update send their
// requests through.
#include <atomic>
#include <cstdio>
#include <string>

#include "controller/cache_engine.h"
#include "controller/dmc_handle.h"
#include "controller/dmc_page.h"
#include "controller/dmc_typed_call.h"
#include "core/log.h"
#include "dlna_dmc.h"

namespace {

// Limits in bytes, not counting a terminating NUL: kListMax holds for one joined list and is
// checked while the list grows, kCriteriaMax for the whole criterion once it is built.
constexpr size_t kListMax = 255;
constexpr size_t kCriteriaMax = 1023;

// The length comes from ulLen, so the buffer needs no NUL at its end; a null buffer gives an empty
// string whatever ulLen says.
std::string Text(const DlnaString &text) {
    return text.pucBuf ? std::string(reinterpret_cast<const char *>(text.pucBuf), text.ulLen) : std::string();
}

// Values joined by ",", each written by fmt; 1 when the list outgrows its
// text.
template <typename T, typename F>
int32_t JoinList(const T *values, uint32_t count, F write, std::string *out) {
    out->clear();
    for (uint32_t i = 0; i < count; ++i) {
        if (i) *out += ",";
        *out += write(values[i]);
        // Checked after each value, so an oversized array stops early. Three-digit values show the
        // limit: 64 of them take 64*3 + 63 commas = 255 bytes and pass, the 65th makes 259 and
        // fails. After a failure out still holds the partial list, which callers must not use.
        if (out->size() > kListMax) return DLNA_RET_FAILURE;
    }
    return 0;
}

// Stands in for DlnaDmcPageCall when set; null selects the default. It is atomic so that it can be
// swapped while other threads send requests.
std::atomic<DlnaDmcCacheRequestPageFn> gRequestPage{nullptr};

// The records of a live page, from the DIDL-Lite the page call checked,
// with the server's TotalMatches.
int32_t LiveRecords(uint32_t deviceId, DlnaDmcPage *answer, DlnaDmcCacheMediaInfoResult **result) {
    DlnaDmcCacheMediaInfoResult *page = nullptr;
    int32_t ret = DlnaDmcCacheParseActionResponse(deviceId, answer->didl.get(), answer->numberReturned, &page);
    // The records hold their own copies of the texts, so the document can go here whether or not
    // the parse succeeded.
    answer->didl.reset();
    if (ret != 0) {
        DLNA_LOGE("DlnaDmcCacheParseActionResponse fail\r\n");
        return ret;
    }
    // The parser knows only the objects of this page. The size of the whole list comes from the
    // answer, and a caller needs it to tell whether more pages follow.
    page->ulTotalMatches = answer->totalMatches;
    *result = page;
    return 0;
}

}  // namespace

// Hands out the children getter and the search getter as a pair, so that both answer from the same
// side, live or database. *out is written only when 0 is returned.
int32_t DlnaDmcCacheGetCacheStrategy(uint32_t deviceId, DlnaDmcCacheStrategy *out) {
    if (!out) {
        DLNA_LOGE("invalid param \r\n");
        return DLNA_RET_INVALID_PARAM;
    }
    uint32_t status = DLNA_CACHE_STATUS_NONE;
    if (!DlnaDmcCacheGetCacheStatus(deviceId, &status)) return DLNA_RET_INVALID_PARAM;
    switch (status) {
    case DLNA_CACHE_STATUS_LIVE:
        *out = DlnaDmcCacheStrategy{DlnaDmcCacheGetMediaFromBrowse, DlnaDmcCacheSearchMediaFromSearch};
        return 0;
    case DLNA_CACHE_STATUS_NEED_CACHE:
    case DLNA_CACHE_STATUS_ONLINE:
    case DLNA_CACHE_STATUS_COMPLETE:
        *out = DlnaDmcCacheStrategy{DlnaDmcCacheGetMediaFromDB, DlnaDmcCacheSearchMediaFromDB};
        return 0;
    default:
        DLNA_LOGE("InValid Cache Status \n");
        return DLNA_RET_INVALID_PARAM;
    }
}

int32_t DlnaDmcCacheGetMediaFromBrowse(uint32_t deviceId, const DlnaDmcCacheBrowseParam *request,
                                       DlnaDmcCacheMediaInfoResult **result) {
    if (!request || !result) {
        DLNA_LOGE("invalid param \r\n");
        return DLNA_RET_INVALID_PARAM;
    }
    // Object id, filter and browse flag must all be present before anything is sent; the sort
    // criteria are not checked here.
    if (!request->stObjectId.pucBuf || !request->stFilter.pucBuf || !request->stBrowseFlag.pucBuf) {
        DLNA_LOGE("Invalid parameter are being passed \r \n");
        return DLNA_RET_INVALID_PARAM;
    }
    DlnaDmcPage answer;
    int32_t ret = DlnaDmcCacheRequestPage(deviceId, false, DlnaDmcText(request->stObjectId),
                                          DlnaDmcText(request->stBrowseFlag), request->ulStartIndex,
                                          request->ulRequestedCount, DlnaDmcText(request->stFilter),
                                          DlnaDmcText(request->stSortCriteria), &answer);
    if (ret != 0) {
        DLNA_LOGE("DlnaDmcCacheSendBrowseAction fail \r\n");
        // Only an invalid parameter keeps its code; every other failure of the page call becomes
        // DLNA_RET_FAILURE. The search getter below passes the code on unchanged.
        return ret == DLNA_RET_INVALID_PARAM ? ret : DLNA_RET_FAILURE;
    }
    return LiveRecords(deviceId, &answer, result);
}

// Puts a backslash before each quote and backslash, so that a value cannot end the quoted string
// it is placed in: a"b\c becomes a\"b\\c. The result can be up to twice as long as the value.
std::string DlnaDmcCacheQuoteValue(const std::string &value) {
    std::string out;
    for (char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

int32_t DlnaDmcSearchPVRStateCriteria(const DlnaDmcCachePvrSearch *data, std::string *criteria) {
    if (!data || !criteria) return DLNA_RET_INVALID_PARAM;
    std::string states;
    const bool haveStates = data->pulStates && data->ulStateCount;
    if (haveStates &&
        JoinList(data->pulStates, data->ulStateCount, [](uint32_t v) { return std::to_string(v); }, &states) != 0) {
        DLNA_LOGE("DlnaDmcCachePvrStatusToStr fail \r\n");
        return DLNA_RET_FAILURE;
    }
    if (!data->pulStates && !data->ulStateCount) {
        *criteria = "upnp:ScheduleStatus in (" + states + ")";
        return 0;
    }
    // Record types narrow the search only when both the array and its count are given. States are
    // written bare and record types in single quotes: states 1 and 2 with record type 3 give
    // upnp:ScheduleStatus in (1,2) and RecordType in('3').
    if (data->piRecordTypes && data->ulRecordTypeCount) {
        std::string types;
        if (JoinList(data->piRecordTypes, data->ulRecordTypeCount,
                     [](int32_t v) { return "'" + std::to_string(v) + "'"; }, &types) != 0) {
            DLNA_LOGE("DlnaDmcCachePvrRecordTypeToStr fail \r\n");
            return DLNA_RET_FAILURE;
        }
        *criteria = "upnp:ScheduleStatus in (" + states + ") and RecordType in(" + types + ")";
        return 0;
    }
    *criteria = "upnp:ScheduleStatus in (" + states + ")";
    return 0;
}

// Turns a search request into the text of a live Search. ulSearchKind decides what pvData is cast
// to, so the two must agree; a mismatch cannot be detected here.
int32_t DlnaDmcCacheLiveCriteria(const DlnaDmcCacheSearchParam *request, std::string *criteria) {
    if (!request || !criteria) return DLNA_RET_INVALID_PARAM;
    criteria->clear();
    switch (request->ulSearchKind) {
    case DLNA_DMC_CACHE_SEARCH_KEYWORD: {
        const auto *data = static_cast<const DlnaDmcCacheKeywordSearch *>(request->pvData);
        if (!data) return DLNA_RET_INVALID_PARAM;
        // The keyword is taken by its length, not up to a NUL; a null keyword searches for the
        // empty string.
        const std::string keyword = data->pcKeyword ? std::string(data->pcKeyword, data->ulKeywordLen) : std::string();
        *criteria = "upnp:Keywords=\"" + DlnaDmcCacheQuoteValue(keyword) + "\" and MatchType=\"" +
                    std::to_string(static_cast<int32_t>(data->ulMatchType)) + "\"";
        // The media type clause is optional. Keyword cat with match type 0 and media types 2 and 3
        // gives upnp:Keywords="cat" and MatchType="0" and ClassId in (2,3).
        if (data->pulMediaTypes && data->ulMediaTypeCount) {
            std::string types;
            if (JoinList(data->pulMediaTypes, data->ulMediaTypeCount, [](uint32_t v) { return std::to_string(v); },
                         &types) != 0) {
                DLNA_LOGE("DlnaDmcSearchProgramCriteria fail\r\n");
                return DLNA_RET_FAILURE;
            }
            *criteria += " and ClassId in (" + types + ")";
        }
        break;
    }
    case DLNA_DMC_CACHE_SEARCH_PVR: {
        int32_t ret = DlnaDmcSearchPVRStateCriteria(static_cast<const DlnaDmcCachePvrSearch *>(request->pvData), criteria);
        if (ret != 0) {
            DLNA_LOGE("DlnaDmcSearchProgramCriteria fail\r\n");
            return ret;
        }
        break;
    }
    case DLNA_DMC_CACHE_SEARCH_TIME: {
        const auto *data = static_cast<const DlnaDmcCacheTimeSearch *>(request->pvData);
        if (!data) return DLNA_RET_INVALID_PARAM;
        *criteria = "upnp:ScheduleTime between[" + Text(data->stStartTime) + "," + Text(data->stEndTime) + "]";
        break;
    }
    case DLNA_DMC_CACHE_SEARCH_PARENT_SCHEDULE:
    case DLNA_DMC_CACHE_SEARCH_SCHEDULE:
    case DLNA_DMC_CACHE_SEARCH_IPTV_CONTENT: {
        // Indexed by the distance from DLNA_DMC_CACHE_SEARCH_PARENT_SCHEDULE, so the three kinds
        // must stay consecutive and in this order: SCHEDULE gives index 1, upnp:ScheduleId.
        static const char *const kNames[] = {"upnp:ParentScheduleId", "upnp:ScheduleId", "upnp:ContentId"};
        const auto *data = static_cast<const DlnaString *>(request->pvData);
        if (!data) return DLNA_RET_INVALID_PARAM;
        *criteria = std::string(kNames[request->ulSearchKind - DLNA_DMC_CACHE_SEARCH_PARENT_SCHEDULE]) + "=\"" +
                    DlnaDmcCacheQuoteValue(Text(*data)) + "\"";
        break;
    }
    default: DLNA_LOGE("invalid query param \r\n"); break;
    }
    // Measured on the finished text, after quoting: a keyword of 600 quote characters grows to
    // 1200 bytes and is refused.
    if (criteria->size() > kCriteriaMax) {
        DLNA_LOGE("SearchCriteria too long (%zu)", criteria->size());
        return DLNA_RET_INVALID_PARAM;
    }
    return 0;
}

extern "C" int32_t DlnaDmcSearchKeywordsCriteria(const DlnaDmcCacheKeywordSearch *data, char *out, uint32_t size) {
    if (!data || !out || size == 0) return DLNA_RET_INVALID_PARAM;
    // The start index and count stay 0 because the criterion does not depend on them.
    DlnaDmcCacheSearchParam request{DLNA_DMC_CACHE_SEARCH_KEYWORD, data, 0, 0};
    std::string criteria;
    int32_t ret = DlnaDmcCacheLiveCriteria(&request, &criteria);
    if (ret != 0) return ret;
    // The text goes through "%s" because a keyword may contain percent signs, which would be read
    // as conversions in a format string. size includes the terminating NUL.
    std::snprintf(out, size, "%s", criteria.c_str());
    return 0;
}

int32_t DlnaDmcCacheSearchMediaFromSearch(uint32_t deviceId, const DlnaDmcCacheSearchParam *request,
                                          DlnaDmcCacheMediaInfoResult **result) {
    if (!request || !result) return DLNA_RET_INVALID_PARAM;
    std::string criteria;
    int32_t ret = DlnaDmcCacheLiveCriteria(request, &criteria);
    if (ret != 0) return ret;
    DlnaDmcPage answer;
    // "0" is the root container of a ContentDirectory, so the search covers the whole server; all
    // properties are asked for and no sort order is given.
    ret = DlnaDmcCacheRequestPage(deviceId, true, "0", criteria, request->ulStartIndex, request->ulCount, "*", "",
                                  &answer);
    if (ret != 0) {
        DLNA_LOGE("DlnaApiDmcSearch fail :iRet = %d \r\n", ret);
        return ret;
    }
    return LiveRecords(deviceId, &answer, result);
}

// Returns the call that was set before, so that a caller can put it back later; nullptr restores
// the default.
DlnaDmcCacheRequestPageFn DlnaDmcCacheSetRequestPage(DlnaDmcCacheRequestPageFn call) {
    return gRequestPage.exchange(call);
}

int32_t DlnaDmcCacheRequestPage(uint32_t deviceId, bool search, const std::string &id, const std::string &what,
                                uint32_t start, uint32_t count, const std::string &filter, const std::string &sort,
                                DlnaDmcPage *page) {
    // Loaded once, so that the null test and the call below use the same pointer even if another
    // thread swaps it in between.
    DlnaDmcCacheRequestPageFn call = gRequestPage.load();
    return (call ? call : DlnaDmcPageCall)(deviceId, search, id, what, start, count, filter, sort, page);
}
