// ContentDirectory Search: the criteria turned into a condition over the
// search view, count and page of the matches read as one, and the page
// written as Browse writes one.
#include "server/cds_search.h"

#include <new>
#include <optional>
#include <string>

#include "contentdb/readers.h"
#include "contentdb/search_lists.h"
#include "core/convert.h"
#include "core/log.h"
#include "core/xml_readers.h"
#include "server/dms_action_common.h"
#include "server/dms_cds.h"
#include "server/search_criteria.h"

int32_t DlnaDmsParseSearchRequest(DlnaActionInfo *info, DlnaDmsSearchInParam *out, uint32_t *bits) {
    const UpnpActionRequest *request = info->pstActionRequest;
    bool hasContainer = DlnaGetIntValue(request, "ContainerID", &out->iContainerID) == 0;
    out->pcSearchCriteria.reset(DlnaGetStr(request, "SearchCriteria"));
    out->pcFilter.reset(DlnaGetStr(request, "Filter"));
    out->ulStartingIndex = DlnaGetUInt(request, "StartingIndex");
    out->ulRequestedCount = DlnaGetUInt(request, "RequestedCount");
    out->pcSortCriteria.reset(DlnaGetStr(request, "SortCriteria"));
    if (!hasContainer || !out->pcSearchCriteria || out->ulStartingIndex == kDlnaInvalidUInt ||
        out->ulRequestedCount == kDlnaInvalidUInt) {
        DLNA_LOGE("Invalid Search arguments");
        return DlnaDmsFail(info, 402, "Invalid Args");
    }
    *bits = DlnaDmsParseFilter(out->pcFilter.get());
    return 0;
}

int32_t DlnaDmsCreateSearchMetadata(DlnaActionInfo *info, const uint32_t *ids, uint32_t count, uint32_t bits,
                                    uint32_t total) {
    if (count > 0 && !ids)
        return DlnaDmsFail(info, 500, "Internal Server Error");
    DlnaDBResultArray entries(count);
    for (uint32_t i = 0; i < count; ++i) {
        DlnaDBResult *read = nullptr;
        if (DlnaDBGetMetadata(ids[i], &read) != 0)
            return DlnaDmsFail(info, 701, "No such object");
        DlnaDBResultPtr entry(read);
        if (DlnaValidateMetadataQueryResult(entry.get()) != 0)
            return DlnaDmsFail(info, 720, "Cannot process the request");
        DlnaDBCommonFields common{};
        if (!DlnaDBGetCommonFields(entry.get(), &common) || common.iIsShared == 0)
            return DlnaDmsFail(info, 701, "No such object");
        entries.data()[i] = *entry;
        free(entry.release());  // the records now belong to the array
    }
    return DlnaDBFillChildrenMetadata(info, count, total, bits, entries.data());
}

int32_t DlnaDmsCdsSearch(DlnaActionInfo *info) {
    std::optional<bool> sharing = DlnaDmsSharingOn();
    if (!sharing) return 1;
    if (!*sharing) return DlnaDmsDisabledShareBrowse(info);

    DlnaDmsSearchInParam in;
    uint32_t bits = 0;
    if (DlnaDmsParseSearchRequest(info, &in, &bits) != 0) return 1;
    DlnaSearchTokens tokens;
    std::string where;
    if (!DlnaDmsSearchTokenize(in.pcSearchCriteria.get(), &tokens) || !DlnaDmsSearchWhere(tokens, &where))
        return DlnaDmsFail(info, 708, "Unsupported or invalid search criteria");
    DlnaDmsSortCriteria sort{};
    if (DlnaDmsParseSortCriteria(in.pcSortCriteria.get(), &sort) != 0)
        return DlnaDmsFail(info, 709, "Unsupported or invalid sort criteria");
    // The search runs over the whole database; the container is only checked.
    if (DlnaDmsCheckForObjectExist(in.iContainerID) != 0) return DlnaDmsFail(info, 710, "No such container");

    DlnaDBSearchPage page;
    std::optional<uint32_t> updateId;
    uint32_t rc;
    try {
        rc = DlnaDBGetSearchPage(&sort, where.c_str(), in.ulStartingIndex, in.ulRequestedCount, &page,
                                 [&] { updateId = DlnaDmsCurrentUpdateId(); });
    } catch (const std::bad_alloc &) {
        DlnaDmsFail(info, 500, "Internal Server Error");
        return DLNA_RET_OUT_OF_MEMORY;
    }
    if (rc != 0) {
        DLNA_LOGE("Search read failed: %u (%s)", rc, where.c_str());
        return DlnaDmsFail(info, 720, "Cannot process the request");
    }
    return DlnaDmsAnswerPage(info, page.entries.data(), page.ulReturned, page.ulTotal, bits, updateId);
}
