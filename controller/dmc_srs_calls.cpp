// The controller's ScheduledRecording:2 calls to a tracked server: create,
// delete, browse, enable and disable schedules, and read the recording
// capabilities and the disk space. Requests are the srs documents the
// server side reads (server/srs_documents.h); each call follows the
// typed-call frame.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controller/dmc_response.h"
#include "controller/dmc_srs.h"
#include "controller/dmc_typed_call.h"
#include "core/browse_result.h"
#include "core/convert.h"
#include "core/log.h"
#include "core/strbuf.h"
#include "dlna_api.h"
#include "server/srs_documents.h"

namespace {

constexpr const char kSrs[] = "urn:schemas-upnp-org:service:ScheduledRecording:2";
constexpr uint32_t kMaxDelStates = 10;
constexpr uint32_t kMaxDelState = 9;
constexpr size_t kDelTextMax = 127;

bool HasText(const DlnaString &s) { return s.pucBuf != nullptr; }
bool HasId(const DlnaString *s) { return s && s->pucBuf && s->ulLen != 0; }

// "count:" then each piece followed by ";", never more than 127 characters,
// the last character dropped (the final ";", or the ":" of a count 0).
std::string DelList(uint32_t count, const std::string *pieces) {
    std::string text = std::to_string(count) + ":";
    for (uint32_t i = 0; i < count; ++i) text += pieces[i] + ";";
    if (text.size() > kDelTextMax) text.resize(kDelTextMax);
    text.pop_back();
    return text;
}

int32_t IdCall(uint32_t deviceId, const DlnaString *id, const DlnaDmcActionSpec &spec) {
    if (!HasId(id)) {
        DLNA_LOGE("Invalid parameter are being passed ");
        return DLNA_RET_INVALID_PARAM;
    }
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    DlnaDmcAnswer answer = DlnaDmcTypedCall(deviceId, spec, {{"RecordScheduleID", DlnaDmcText(*id)}});
    return answer.sendResult;
}

}  // namespace

extern "C" int32_t DlnaTransformChannelScheduleRecordInfoToXML(const DlnaChannelScheduleRecordInfo *record,
                                                               DlnaStrBuff *buf) {
    if (!record || !buf || !DlnaSrsSignalText(record->ulSignalType)) return DLNA_RET_FAILURE;
    if (!HasText(record->stTitle) || !HasText(record->stStartDateTime) || !HasText(record->stDuration))
        return DLNA_RET_FAILURE;
    return DlnaSrsWriteRequest(DLNA_SCHEDULE_RECORD_TYPE_CHANNEL, record, buf);
}

extern "C" int32_t DlnaTransformEPGScheduleRecordInfoToXML(const DlnaEPGScheduleRecordInfo *record, DlnaStrBuff *buf) {
    if (!record || !buf || !HasText(record->stTitle)) return DLNA_RET_FAILURE;
    return DlnaSrsWriteRequest(DLNA_SCHEDULE_RECORD_TYPE_EPG, record, buf);
}

extern "C" int32_t DlnaTransformPVRScheduleRecordInfoToXML(const DlnaPVRScheduleRecordInfo *record, DlnaStrBuff *buf) {
    if (!record || !buf || !HasText(record->stDescriptor)) return DLNA_RET_FAILURE;
    return DlnaSrsWriteRequest(DLNA_SCHEDULE_RECORD_TYPE_PVR, record, buf);
}

extern "C" int32_t DlnaValidateDelInfo(const DlnaScheduleDelInfo *info) {
    if (!info || info->ulStateCount > kMaxDelStates) return 1;
    if (info->ulStateCount) {
        if (!info->piStates) return 1;
        for (uint32_t i = 0; i < info->ulStateCount; ++i)
            if (static_cast<uint32_t>(info->piStates[i]) > kMaxDelState) return 1;
    }
    if (info->ulTypeCount) {
        if (!info->pstTypes) return 1;
        for (uint32_t i = 0; i < info->ulTypeCount; ++i)
            if (!info->pstTypes[i].pucBuf || info->pstTypes[i].ulLen == 0) return 1;
    }
    return 0;
}

extern "C" int32_t DlnaApiDmcCreateRecordSchedule(uint32_t deviceId, uint32_t kind, const void *record,
                                                  DlnaString *scheduleId) {
    if (!record || !scheduleId) {
        DLNA_LOGE("Parameter  is NULL  !!! ");
        return DLNA_RET_FAILURE;
    }
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    *scheduleId = DlnaString{nullptr, 0};
    DlnaStrBuffPtr buf(DlnaAllocStrBuff());
    if (!buf) return DLNA_RET_FAILURE;
    int32_t built;
    switch (kind) {
    case DLNA_SCHEDULE_RECORD_TYPE_CHANNEL:
        built = DlnaTransformChannelScheduleRecordInfoToXML(static_cast<const DlnaChannelScheduleRecordInfo *>(record),
                                                            buf.get());
        break;
    case DLNA_SCHEDULE_RECORD_TYPE_EPG:
        built = DlnaTransformEPGScheduleRecordInfoToXML(static_cast<const DlnaEPGScheduleRecordInfo *>(record), buf.get());
        break;
    case DLNA_SCHEDULE_RECORD_TYPE_PVR:
        built = DlnaTransformPVRScheduleRecordInfoToXML(static_cast<const DlnaPVRScheduleRecordInfo *>(record), buf.get());
        break;
    default: DLNA_LOGE("ScheduleRecordType is Not valid "); return DLNA_RET_INVALID_PARAM;
    }
    if (built != 0) {
        DLNA_LOGE("Transport ScheduleRecordInfo to XML Failed");
        return DLNA_RET_FAILURE;
    }
    DlnaDmcAnswer answer = DlnaDmcTypedCall(deviceId, {"CreateRecordSchedule", kSrs, DLNA_DMC_RES_CREATE_RECORD_SCHEDULE},
                                            {{"Elements", DlnaStrBuffGetBuff(buf.get())}});
    if (!answer.Accepted(DLNA_DMC_RES_CREATE_RECORD_SCHEDULE)) return DLNA_RET_FAILURE;
    std::string text;
    DlnaXmlDoc result = DlnaCtrlPointGetResultDoc(answer.document.get(), &text);
    if (!result) return DLNA_RET_FAILURE;
    DlnaXmlNodeList items(ixmlDocument_getElementsByTagName(result.get(), "item"));
    auto *item = items ? reinterpret_cast<IXML_Element *>(ixmlNodeList_item(items.get(), 0)) : nullptr;
    const char *id = item ? ixmlElement_getAttribute(item, "id") : nullptr;
    if (!id) return DLNA_RET_FAILURE;
    return DlnaDmcCopyOut(id, scheduleId) ? DLNA_RET_SUCCESS : DLNA_RET_OUT_OF_MEMORY;
}

extern "C" int32_t DlnaApiDmcDeleteRecordSchedule(uint32_t deviceId, uint32_t mode, const void *argument) {
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    const DlnaDmcActionSpec spec{"DeleteRecordSchedule", kSrs, DLNA_DMC_RES_DELETE_RECORD_SCHEDULE};
    if (mode == 0) {
        const auto *id = static_cast<const DlnaString *>(argument);
        if (!HasId(id)) return DLNA_RET_INVALID_PARAM;
        return DlnaDmcTypedCall(deviceId, spec, {{"RecordScheduleID", DlnaDmcText(*id)}}).sendResult;
    }
    if (mode != 1) {
        DLNA_LOGE("DelScheduleRecordType is Not valid ");
        return DLNA_RET_INVALID_PARAM;
    }
    const auto *info = static_cast<const DlnaScheduleDelInfo *>(argument);
    if (DlnaValidateDelInfo(info) != 0) {
        DLNA_LOGE("Invalid parameter are being passed ");
        return DLNA_RET_INVALID_PARAM;
    }
    std::string states[kMaxDelStates];
    for (uint32_t i = 0; i < info->ulStateCount; ++i) states[i] = std::to_string(info->piStates[i]);
    std::vector<std::string> types;
    for (uint32_t i = 0; i < info->ulTypeCount; ++i) types.push_back(DlnaDmcText(info->pstTypes[i]));
    std::string stateText = DelList(info->ulStateCount, states), typeText = DelList(info->ulTypeCount, types.data());
    return DlnaDmcTypedCall(deviceId, spec, {{"RecordState", stateText}, {"RecordType", typeText}}).sendResult;
}

extern "C" int32_t DlnaApiDmcBrowseRecordSchedules(uint32_t deviceId, DlnaString *filter, uint32_t startingIndex,
                                                   uint32_t requestedCount, DlnaString *sortCriteria,
                                                   DlnaString *result, uint32_t *numberReturned,
                                                   uint32_t *totalMatches) {
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    if (!DlnaDmcValidText(filter) || !DlnaDmcValidText(sortCriteria) || !result || !numberReturned || !totalMatches) {
        DLNA_LOGE("invalid parameter. ");
        return DLNA_RET_INVALID_PARAM;
    }
    *result = DlnaString{nullptr, 0};
    DlnaDmcAnswer answer = DlnaDmcTypedCall(
        deviceId, {"BrowseRecordSchedules", kSrs, DLNA_DMC_RES_BROWSE_RECORD_SCHEDULES},
        {{"Filter", DlnaDmcText(*filter)},
         {"StartingIndex", std::to_string(static_cast<int32_t>(startingIndex))},
         {"RequestedCount", std::to_string(static_cast<int32_t>(requestedCount))},
         {"SortCriteria", DlnaDmcText(*sortCriteria)}});
    if (!answer.Accepted(DLNA_DMC_RES_BROWSE_RECORD_SCHEDULES)) return DLNA_RET_FAILURE;
    std::string text;
    if (!DlnaCtrlPointGetResultDoc(answer.document.get(), &text)) {
        DLNA_LOGE("ERROR! Browse SR Response parsing failed. ");
        return DLNA_RET_FAILURE;
    }
    const char *returned = answer.Out("NumberReturned"), *total = answer.Out("TotalMatches");
    if (!returned || !total || !DlnaDmcCopyOut(text.c_str(), result)) return DLNA_RET_FAILURE;
    *numberReturned = DlnaConvAscToUInt(returned);
    *totalMatches = DlnaConvAscToUInt(total);
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaApiDmcGetRecordScheduleCapabilities(uint32_t deviceId, uint32_t *allowPvr,
                                                           DlnaScheduleCapabilitiesInfo *capabilities) {
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    if (!allowPvr || !capabilities) return DLNA_RET_INVALID_PARAM;
    DlnaDmcAnswer answer = DlnaDmcTypedCall(
        deviceId, {"GetRecordScheduleCapabilities", kSrs, DLNA_DMC_RES_GET_RECORD_SCHEDULE_CAPABILITIES}, {});
    if (!answer.Accepted(DLNA_DMC_RES_GET_RECORD_SCHEDULE_CAPABILITIES)) return DLNA_RET_FAILURE;
    const char *allow = answer.Out("AllowPVR");
    if (!allow) {
        DLNA_LOGE("AllowPVR node is null");
        return DLNA_RET_FAILURE;
    }
    const int value = std::atoi(allow);
    if (value == 0) {
        *allowPvr = 0;
        return DLNA_RET_SUCCESS;
    }
    const char *concurrent = answer.Out("AllowConcurrent"), *quota = answer.Out("DiskQuta");
    if (!concurrent || !quota) return DLNA_RET_FAILURE;
    *allowPvr = static_cast<uint32_t>(value);
    capabilities->ulAllowConcurrent = static_cast<uint32_t>(std::atoi(concurrent));
    capabilities->fDiskQuta = static_cast<float>(std::strtod(quota, nullptr));
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaApiDmcGetDiskSpace(uint32_t deviceId, DlnaDiskSpaceInfo *space) {
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    if (!space) return DLNA_RET_INVALID_PARAM;
    DlnaDmcAnswer answer = DlnaDmcTypedCall(deviceId, {"GetDiskSpace", kSrs, DLNA_DMC_RES_GET_DISK_SPACE}, {});
    if (!answer.Accepted(DLNA_DMC_RES_GET_DISK_SPACE)) return DLNA_RET_FAILURE;
    const char *type = answer.Out("DiskSpaceType"), *total = answer.Out("TotalSpace"),
               *available = answer.Out("AvailableSpace");
    if (!type || !total || !available) {
        DLNA_LOGE("DiskSpaceType, TotalSpace or AvailableSpace node is null");
        return DLNA_RET_FAILURE;
    }
    space->ulDiskSpaceType = static_cast<uint32_t>(std::atoi(type));
    space->fTotalSpace = static_cast<float>(std::strtod(total, nullptr));
    space->fAvailableSpace = static_cast<float>(std::strtod(available, nullptr));
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaApiDmcDisableRecordSchedule(uint32_t deviceId, DlnaString *scheduleId) {
    return IdCall(deviceId, scheduleId, {"DisableRecordSchedule", kSrs, DLNA_DMC_RES_DISABLE_RECORD_SCHEDULE});
}

extern "C" int32_t DlnaApiDmcEnableRecordSchedule(uint32_t deviceId, DlnaString *scheduleId) {
    return IdCall(deviceId, scheduleId, {"EnableRecordSchedule", kSrs, DLNA_DMC_RES_ENABLE_RECORD_SCHEDULE});
}
