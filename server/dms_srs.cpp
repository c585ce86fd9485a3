// ScheduledRecording: each action is one call of the application's slot,
// its answer written back as out-arguments or an srs document. The server
// keeps no schedules; only StateUpdateID is its own (dms_change_api.cpp).
#include "server/dms_srs.h"

#include <ixml.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/ixml_owners.h"
#include "core/log.h"
#include "core/strbuf.h"
#include "core/xml_peer_text.h"
#include "core/xml_readers.h"
#include "server/cds_browse.h"
#include "server/dms_action_common.h"
#include "server/dms_callbacks.h"
#include "server/srs_documents.h"

namespace {

DlnaString StringOf(const char *text) {
    return DlnaString{reinterpret_cast<unsigned char *>(const_cast<char *>(text)),
                      static_cast<uint32_t>(strlen(text))};
}

// A list argument "count:item;item;...": the announced count, capped by
// the items the text holds (an announced count never allocates beyond what
// the peer sent). False for a negative or unreadable count.
bool ListItems(const char *text, std::vector<std::pair<const char *, size_t>> *items) {
    items->clear();
    const char *colon = strchr(text, ':');
    std::string countText = colon ? std::string(text, colon - text) : std::string(text);
    errno = 0;
    char *end = nullptr;
    long count = strtol(countText.c_str(), &end, 10);
    if (errno != 0 || count < 0 || count > INT32_MAX) return false;
    if (!colon) return true;  // a count alone: no items to pass on
    const char *p = colon + 1;
    while (*p && static_cast<long>(items->size()) < count) {
        const char *semicolon = strchr(p, ';');
        size_t n = semicolon ? static_cast<size_t>(semicolon - p) : strlen(p);
        items->emplace_back(p, n);
        if (!semicolon) break;
        p = semicolon + 1;
    }
    return true;
}

// RecordScheduleID of Disable and Enable: slot called with the id.
template <typename Slot>
int32_t ScheduleIdAction(DlnaActionInfo *info, Slot slot) {
    DlnaMallocText id(DlnaGetStr(info->pstActionRequest, "RecordScheduleID"));
    if (!id) return DlnaDmsFail(info, 402, "Invalid Args");
    DlnaString text = StringOf(id.get());
    if (slot && slot(&text, 0) != 0) return DlnaDmsFail(info, 500, "Internal Server Error");
    return 0;
}

std::string Float(float value) {
    char text[64];
    snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

}  // namespace

int32_t DlnaDmsCreateRecordScheduleTask(IXML_Document *, uint32_t kind, void *record, DlnaActionInfo *info) {
    DlnaScheduleResponseInfo response{};
    struct Release {
        uint32_t kind;
        void *record;
        DlnaScheduleResponseInfo *response;
        ~Release() { DlnaFreeScheduleRecordInfo(kind, record, response); }
    } release{kind, record, &response};
    DlnaDmsCreateRecordScheduleInd slot = g_stDlnaDmsIndHdl.pFnDlnaDmsCreateRecordScheduleInd.load();
    // No application to make the schedule: nothing was created.
    if (!slot) return DlnaDmsFail(info, 501, "Action Failed");
    int32_t ret = slot(kind, record, &response, 0);
    if (ret != 0) {
        DLNA_LOGE("CreateRecordSchedule callback failed: %d", ret);
        return DlnaDmsFail(info, 500, "Internal Server Error");
    }
    DlnaStrBuffPtr buf(DlnaAllocStrBuff());
    if (!buf) return 1;
    if (DlnaTransformScheduleResponseInfoToXML(kind, record, &response, buf.get()) != 0)
        return DlnaDmsFail(info, 402, "Invalid Args");
    return DlnaDmsAddArgs(info, {{"Result", DlnaStrBuffGetBuff(buf.get())}}) ? 0 : 1;
}

int32_t DlnaDmsCreateRecordSchedule(DlnaActionInfo *info) {
    DlnaMallocText elements(DlnaGetStr(info->pstActionRequest, "Elements"));
    if (!elements) return DlnaDmsFail(info, 402, "Invalid Args");
    IXML_Document *parsed = nullptr;
    if (DlnaXmlParsePeerText(elements.get(), &parsed) != IXML_SUCCESS || !parsed) {
        DLNA_LOGE("CreateRecordSchedule: Elements is not an XML document");
        return 1;
    }
    DlnaXmlDoc doc(parsed);
    const char *cls = DlnaDocumentGetChildElementValue(doc.get(), "class");
    if (!cls) return 1;
    if (strcmp(cls, kDlnaSrsClassManual) == 0) {
        const char *title = DlnaDocumentGetChildElementValue(doc.get(), "title");
        DlnaChannelScheduleRecordInfo record{};
        if (!title || DlnaGetChannelSchedueInfo(doc.get(), title, &record) != 0) return 1;
        return DlnaDmsCreateRecordScheduleTask(doc.get(), DLNA_SCHEDULE_RECORD_TYPE_CHANNEL, &record, info);
    }
    if (strcmp(cls, kDlnaSrsClassEpg) == 0) {
        const char *title = DlnaDocumentGetChildElementValue(doc.get(), "title");
        DlnaEPGScheduleRecordInfo record{};
        if (!title || DlnaGetEPGScheduleInfo(doc.get(), title, &record) != 0) return 1;
        return DlnaDmsCreateRecordScheduleTask(doc.get(), DLNA_SCHEDULE_RECORD_TYPE_EPG, &record, info);
    }
    if (strcmp(cls, kDlnaSrsClassPvr) == 0) {
        const char *descriptor = DlnaDocumentGetChildElementValue(doc.get(), "descriptor");
        if (!descriptor) return 1;
        DlnaPVRScheduleRecordInfo record{StringOf(descriptor)};  // points into the document
        return DlnaDmsCreateRecordScheduleTask(doc.get(), DLNA_SCHEDULE_RECORD_TYPE_PVR, &record, info);
    }
    DLNA_LOGE("CreateRecordSchedule: unknown class %.64s", cls);
    return 1;
}

int32_t DlnaDmsDeleteRecordSchedule(DlnaActionInfo *info) {
    const UpnpActionRequest *request = info->pstActionRequest;
    DlnaMallocText id(DlnaGetStr(request, "RecordScheduleID"));
    DlnaMallocText states(DlnaGetStr(request, "RecordState"));
    DlnaMallocText types(DlnaGetStr(request, "RecordType"));
    DlnaDmsDeleteRecordScheduleInd slot = g_stDlnaDmsIndHdl.pFnDlnaDmsDeleteRecordScheduleInd.load();
    int32_t ret = 0;
    if (id) {
        DlnaString text = StringOf(id.get());
        ret = slot ? slot(0, &text, 0) : 0;
    } else {
        if (!states || !types) return DlnaDmsFail(info, 402, "Invalid Args");
        std::vector<std::pair<const char *, size_t>> stateItems, typeItems;
        if (!ListItems(states.get(), &stateItems) || !ListItems(types.get(), &typeItems))
            return DLNA_RET_OUT_OF_MEMORY;  // answered 401
        std::vector<int32_t> stateList;
        for (const auto &item : stateItems) stateList.push_back(atoi(std::string(item.first, item.second).c_str()));
        std::vector<DlnaString> typeList;
        for (const auto &item : typeItems)
            typeList.push_back(DlnaString{reinterpret_cast<unsigned char *>(const_cast<char *>(item.first)),
                                          static_cast<uint32_t>(item.second)});
        DlnaScheduleDelInfo lists{stateList.empty() ? nullptr : stateList.data(),
                                  static_cast<uint32_t>(stateList.size()),
                                  typeList.empty() ? nullptr : typeList.data(), static_cast<uint32_t>(typeList.size())};
        ret = slot ? slot(1, &lists, 0) : 0;
    }
    if (ret != 0) return DlnaDmsFail(info, 500, "Internal Server Error");
    return 0;
}

int32_t DlnaDmsBrowseRecordSchedule(DlnaActionInfo *info) {
    const UpnpActionRequest *request = info->pstActionRequest;
    DlnaMallocText filter(DlnaGetStr(request, "Filter"));
    if (!filter) return 1;
    uint32_t start = DlnaGetUInt(request, "StartingIndex");
    uint32_t requested = DlnaGetUInt(request, "RequestedCount");
    DlnaMallocText sort(DlnaGetStr(request, "SortCriteria"));
    DlnaString filterText = StringOf(filter.get());
    DlnaString sortText = sort ? StringOf(sort.get()) : DlnaString{};
    DlnaScheduleRecordItemInfo *items = nullptr;
    uint32_t returned = 0, total = 0;
    DlnaDmsBrowseRecordScheduleInd slot = g_stDlnaDmsIndHdl.pFnDlnaDmsBrowseRecordScheduleInd.load();
    if (slot) {
        int32_t ret = slot(&filterText, start, requested, &sortText, &items, &returned, &total, 0);
        if (ret != 0) {
            DlnaFreeScheduleRecordItemInfo(items, returned);
            return ret;
        }
    }
    struct Release {
        DlnaScheduleRecordItemInfo *items;
        uint32_t count;
        ~Release() { DlnaFreeScheduleRecordItemInfo(items, count); }
    } release{items, returned};
    DlnaStrBuffPtr buf(DlnaAllocStrBuff());
    if (!buf) return DlnaDmsFail(info, 500, "Internal Server Error");
    if (returned > INT32_MAX || DlnaDmsFillBrowseSrsData(buf.get(), items, static_cast<int32_t>(returned)) != 0) {
        DLNA_LOGE("BrowseRecordSchedules: no schedules or an unwritable one");
        return 1;
    }
    std::optional<uint32_t> updateId = DlnaDmsCurrentUpdateId();
    if (!updateId) return 1;
    std::string returnedText = std::to_string(returned), totalText = std::to_string(total),
                updateText = std::to_string(*updateId);
    return DlnaDmsAddArgs(info, {{"Result", DlnaStrBuffGetBuff(buf.get())},
                                 {"NumberReturned", returnedText.c_str()},
                                 {"TotalMatches", totalText.c_str()},
                                 {"UpdateID", updateText.c_str()}})
               ? 0
               : 1;
}

int32_t DlnaDmsGetRecordScheduleCapabilities(DlnaActionInfo *info) {
    uint32_t allowPvr = 0;
    DlnaScheduleCapabilitiesInfo capabilities{};
    DlnaDmsGetRecordScheduleCapabilitiesInd slot = g_stDlnaDmsIndHdl.pFnDlnaDmsGetRecordScheduleCapabilitiesInd.load();
    if (slot && slot(&allowPvr, &capabilities, 0) != 0) return DlnaDmsFail(info, 500, "Internal Server Error");
    if (allowPvr != 1) return DlnaDmsAddArgs(info, {{"AllowPVR", "0"}}) ? 0 : 1;
    std::string concurrent = std::to_string(capabilities.ulAllowConcurrent), quota = Float(capabilities.fDiskQuta);
    return DlnaDmsAddArgs(info, {{"AllowPVR", "1"}, {"AllowConcurrent", concurrent.c_str()}, {"DiskQuta", quota.c_str()}})
               ? 0
               : 1;
}

int32_t DlnaDmsGetDiskSpace(DlnaActionInfo *info) {
    DlnaDiskSpaceInfo space{};
    DlnaDmsGetDiskSpaceInd slot = g_stDlnaDmsIndHdl.pFnDlnaDmsGetDiskSpaceInd.load();
    if (slot && slot(&space, 0) != 0) return DlnaDmsFail(info, 500, "Internal Server Error");
    std::string type = std::to_string(space.ulDiskSpaceType), totalSpace = Float(space.fTotalSpace),
                available = Float(space.fAvailableSpace);
    return DlnaDmsAddArgs(info, {{"DiskSpaceType", type.c_str()},
                                 {"TotalSpace", totalSpace.c_str()},
                                 {"AvailableSpace", available.c_str()}})
               ? 0
               : 1;
}

int32_t DlnaDmsDisableRecordSchedule(DlnaActionInfo *info) {
    return ScheduleIdAction(info, g_stDlnaDmsIndHdl.pFnDlnaDmsDisableRecordScheduleInd.load());
}

int32_t DlnaDmsEnableRecordSchedule(DlnaActionInfo *info) {
    return ScheduleIdAction(info, g_stDlnaDmsIndHdl.pFnDlnaDmsEnableRecordScheduleInd.load());
}
