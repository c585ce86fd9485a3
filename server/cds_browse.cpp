// ContentDirectory Browse: one object's metadata or a page of a
// container's children, as DIDL-Lite.
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "contentdb/readers.h"
#include "core/convert.h"
#include "core/log.h"
#include "core/strbuf.h"
#include "core/xml_readers.h"
#include "server/cds_browse.h"
#include "server/didl_writer.h"
#include "server/dms_action_common.h"
#include "server/dms_cds.h"
#include "server/dms_handle.h"

namespace {

constexpr char kBrowseMetadata[] = "BrowseMetadata";
constexpr char kBrowseDirectChildren[] = "BrowseDirectChildren";

std::string Decimal(uint32_t value) { return std::to_string(value); }

// Result, NumberReturned, TotalMatches and UpdateID (when given), in order.
int32_t AddAnswer(DlnaActionInfo *info, const char *result, uint32_t returned, uint32_t total,
                  std::optional<uint32_t> updateId) {
    std::string returnedText = Decimal(returned), totalText = Decimal(total);
    if (!DlnaDmsAddArgs(info, {{"Result", result},
                               {"NumberReturned", returnedText.c_str()},
                               {"TotalMatches", totalText.c_str()}}))
        return 1;
    if (updateId) {
        std::string updateText = Decimal(*updateId);
        if (!DlnaDmsAddArgs(info, {{"UpdateID", updateText.c_str()}})) return 1;
    }
    return 0;
}

}  // namespace

std::optional<uint32_t> DlnaDmsCurrentUpdateId() {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (!pgstDlnaDmsHdl || !pgstDlnaDmsHdl->bIsRunning) return std::nullopt;
    return pgstDlnaDmsHdl->SystemUpdateID;
}

uint32_t DlnaValidateMetadataQueryResult(const DlnaDBResult *entry) {
    if (!entry) {
        DLNA_LOGE("NULL pointer passed");
        return 1;
    }
    if (entry->ulKind < DLNA_DB_OBJ_PHOTO_ITEM || entry->ulKind > DLNA_DB_OBJ_PVR_ITEM) {
        DLNA_LOGE("Unexpected RecordType :%d", static_cast<int>(entry->ulKind));
        return 1;
    }
    if (entry->ulRecordCount != 1) {
        DLNA_LOGE("ResultCount is :%d, It should be 1", static_cast<int>(entry->ulRecordCount));
        return 1;
    }
    if (!entry->ppvRecords) {
        DLNA_LOGE("ResultInstances is NULL");
        return 1;
    }
    return 0;
}

// ---- Parsing ----

int32_t DlnaDmsParseBrowseRequest(DlnaActionInfo *info, DlnaDmsBrowseInParam *out, uint32_t *bits) {
    const UpnpActionRequest *request = info->pstActionRequest;
    out->ulStartingIndex = DlnaGetUInt(request, "StartingIndex");
    out->ulRequestedCount = DlnaGetUInt(request, "RequestedCount");
    bool hasObjectId = DlnaGetIntValue(request, "ObjectID", &out->iObjectID) == 0;
    out->pcSortCriteria.reset(DlnaGetStr(request, "SortCriteria"));
    out->pcBrowseFlag.reset(DlnaGetStr(request, "BrowseFlag"));
    out->pcFilter.reset(DlnaGetStr(request, "Filter"));

    if (!out->pcBrowseFlag || !hasObjectId || out->ulStartingIndex == kDlnaInvalidUInt ||
        out->ulRequestedCount == kDlnaInvalidUInt) {
        DLNA_LOGE("Invalid Browse arguments");
        return DlnaDmsFail(info, 402, "Invalid Args");
    }
    const char *flag = out->pcBrowseFlag.get();
    if (std::strcmp(flag, kBrowseMetadata) == 0 && out->ulStartingIndex != 0)
        return DlnaDmsFail(info, 601, "Argument Value Out of Range");
    if (std::strcmp(flag, kBrowseMetadata) != 0 && std::strcmp(flag, kBrowseDirectChildren) != 0)
        return DlnaDmsFail(info, 600, "Argument Value Invalid");
    *bits = DlnaDmsParseFilter(out->pcFilter.get());
    return 0;
}

// ---- The answers ----

int32_t DlnaDmsAnswerPage(DlnaActionInfo *info, const DlnaDBResult *entries, uint32_t count, uint32_t total,
                          uint32_t bits, std::optional<uint32_t> updateId) {
    DlnaStrBuffPtr buf(DlnaAllocStrBuff());
    if (!buf || (count > 0 && !entries)) return DlnaDmsFail(info, 500, "Internal Server Error");
    const DlnaDidlContext context = DlnaDidlMakeContext(bits);
    DlnaDidlAppendRootStart(buf.get());
    uint32_t written = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (DlnaDidlWriteObject(buf.get(), &entries[i], context)) ++written;
    DlnaDidlAppendRootEnd(buf.get());
    return AddAnswer(info, DlnaStrBuffGetBuff(buf.get()), written, total, updateId);
}

int32_t DlnaDBFillChildrenMetadata(DlnaActionInfo *info, uint32_t count, uint32_t total, uint32_t bits,
                                   const DlnaDBResult *entries) {
    return DlnaDmsAnswerPage(info, entries, count, total, bits, DlnaDmsCurrentUpdateId());
}

int32_t DlnaDmsDisabledShareBrowse(DlnaActionInfo *info) {
    std::optional<uint32_t> updateId = DlnaDmsCurrentUpdateId();
    if (!updateId) return 1;
    return DlnaDmsAnswerPage(info, nullptr, 0, 0, 0, updateId);
}

int32_t DlnaDmsBrowseMetaData(DlnaActionInfo *info, const DlnaDmsBrowseInParam &in, uint32_t bits) {
    DlnaDBResultPtr entry;
    std::optional<uint32_t> updateId;
    {
        // The object and the UpdateID that goes with it.
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        updateId = DlnaDmsCurrentUpdateId();
        if (!updateId) {
            DLNA_LOGE("DMS is not init.");
            return 1;
        }
        DlnaDBResult *read = nullptr;
        if (DlnaDBGetMetadata(static_cast<uint32_t>(in.iObjectID), &read) != 0)
            return DlnaDmsFail(info, 701, "No such object");
        entry.reset(read);
    }
    if (DlnaValidateMetadataQueryResult(entry.get()) != 0) return DlnaDmsFail(info, 720, "Cannot process the request");
    // The read hands out unshared objects too; peers see only shared ones.
    DlnaDBCommonFields common{};
    if (!DlnaDBGetCommonFields(entry.get(), &common) || common.iIsShared == 0)
        return DlnaDmsFail(info, 701, "No such object");

    DlnaStrBuffPtr buf(DlnaAllocStrBuff());
    if (!buf) return DlnaDmsFail(info, 500, "Internal Server Error");
    DlnaDidlAppendRootStart(buf.get());
    if (!DlnaDidlWriteObject(buf.get(), entry.get(), DlnaDidlMakeContext(bits)))
        return DlnaDmsFail(info, 720, "Cannot process the request");
    DlnaDidlAppendRootEnd(buf.get());
    return AddAnswer(info, DlnaStrBuffGetBuff(buf.get()), 1, 1, updateId);
}

int32_t DlnaDmsBrowseDirectChildren(DlnaActionInfo *info, const DlnaDmsBrowseInParam &in, uint32_t bits) {
    DlnaDBChildrenPage page;
    std::optional<uint32_t> updateId;
    // Count, page and UpdateID of one state of the database: a child added
    // meanwhile can neither shift the page nor overrun it.
    uint32_t rc;
    try {
        rc = DlnaDBGetChildrenPage(in.iObjectID, in.ulStartingIndex, in.ulRequestedCount, &page,
                                   [&] { updateId = DlnaDmsCurrentUpdateId(); });
    } catch (const std::bad_alloc &) {
        DlnaDmsFail(info, 500, "Internal Server Error");
        return DLNA_RET_OUT_OF_MEMORY;
    }
    if (!page.bContainerFound) return DlnaDmsFail(info, 701, "No such object");
    if (rc != 0) {
        DLNA_LOGE("DlnaDBGetChildrenMetadata failed: %u", rc);
        return static_cast<int32_t>(rc);
    }
    return DlnaDmsAnswerPage(info, page.entries.data(), page.ulReturned, page.ulTotal, bits, updateId);
}

std::optional<bool> DlnaDmsSharingOn() {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (!pgstDlnaDmsHdl) return std::nullopt;
    return pgstDlnaDmsHdl->bSharingEnabled != 0;
}

int32_t DlnaDmsCdsBrowse(DlnaActionInfo *info) {
    std::optional<bool> sharing = DlnaDmsSharingOn();
    if (!sharing) return 1;
    if (!*sharing) return DlnaDmsDisabledShareBrowse(info);
    DlnaDmsBrowseInParam in;
    uint32_t bits = 0;
    if (DlnaDmsParseBrowseRequest(info, &in, &bits) != 0) return 1;
    if (std::strcmp(in.pcBrowseFlag.get(), kBrowseMetadata) == 0) return DlnaDmsBrowseMetaData(info, in, bits);
    return DlnaDmsBrowseDirectChildren(info, in, bits);
}
