// The controller's AVTransport and ConnectionManager calls to a tracked
// renderer, and the FeatureList of a server. Each follows the typed-call
// frame (controller/dmc_typed_call.h).
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controller/dmc_response.h"
#include "controller/dmc_typed_call.h"
#include "core/convert.h"
#include "core/log.h"
#include "core/xml_readers.h"
#include "dlna_api.h"

namespace {

constexpr const char kAvt[] = "urn:schemas-upnp-org:service:AVTransport:1";
constexpr const char kCms[] = "urn:schemas-upnp-org:service:ConnectionManager:1";
constexpr const char kCds[] = "urn:schemas-upnp-org:service:ContentDirectory:1";
constexpr size_t kSeekTextMax = 100;

struct StateText {
    const char *text;
    int32_t value;
};

// Compared over the known text's length, in this order. The standard
// spelling of the paused recording state is accepted beside the old one.
const StateText kStates[] = {{"STOPPED", DLNA_DMC_TRANSPORT_STATE_STOPPED},
                             {"PLAYING", DLNA_DMC_TRANSPORT_STATE_PLAYING},
                             {"PAUSED_PLAYBACK", DLNA_DMC_TRANSPORT_STATE_PAUSED_PLAYBACK},
                             {"PAUSED_RECORDING", DLNA_DMC_TRANSPORT_STATE_PAUSED_RECORDING},
                             {"PAUSED_RECODING", DLNA_DMC_TRANSPORT_STATE_PAUSED_RECORDING},
                             {"NO_MEDIA_PRESENT", DLNA_DMC_TRANSPORT_STATE_NO_MEDIA_PRESENT},
                             {"TRANSITIONING", DLNA_DMC_TRANSPORT_STATE_TRANSITIONING}};
const StateText kStatuses[] = {{"OK", DLNA_DMC_TRANSPORT_STATUS_OK},
                               {"ERROR_OCCURRED", DLNA_DMC_TRANSPORT_STATUS_ERROR_OCCURRED}};

template <size_t N>
int32_t Lookup(const StateText (&table)[N], const char *text) {
    if (!text) return -1;
    for (const StateText &row : table)
        if (std::strncmp(text, row.text, std::strlen(row.text)) == 0) return row.value;
    return -1;
}

std::string Id(uint32_t instanceId) { return std::to_string(static_cast<int32_t>(instanceId)); }

int32_t SimpleCall(uint32_t deviceId, uint32_t instanceId, const char *action, uint32_t code) {
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    return DlnaDmcTypedCall(deviceId, {action, kAvt, code}, {{"InstanceID", Id(instanceId)}}).Accepted(code)
               ? DLNA_RET_SUCCESS
               : DLNA_RET_FAILURE;
}

int32_t SetUri(uint32_t deviceId, uint32_t instanceId, const DlnaString *uri, const DlnaString *metadata, bool next) {
    if (!DlnaDmcValidText(uri) || !DlnaDmcValidText(metadata)) return DLNA_RET_INVALID_PARAM;
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    const DlnaDmcActionSpec spec = next ? DlnaDmcActionSpec{"SetNextAVTransportURI", kAvt, DLNA_DMC_RES_SET_NEXT_AVT_URI}
                                        : DlnaDmcActionSpec{"SetAVTransportURI", kAvt, DLNA_DMC_RES_SET_AVT_URI};
    return DlnaDmcTypedCall(deviceId, spec,
                            {{"InstanceID", Id(instanceId)},
                             {next ? "NextURI" : "CurrentURI", DlnaDmcText(*uri)},
                             {next ? "NextURIMetaData" : "CurrentURIMetaData", DlnaDmcText(*metadata)}})
        .sendResult;
}

// The seek target as text: 0, 1000 for an unknown data type, 1 for a text
// that does not fit.
int32_t SeekTargetText(DlnaSeekDataType type, const void *target, std::string *text) {
    char buf[kSeekTextMax];
    switch (type) {
    case DLNA_SEEK_DATA_TYPE_STRING: {
        std::string value = DlnaDmcText(*static_cast<const DlnaString *>(target));
        if (value.size() >= kSeekTextMax) {
            DLNA_LOGE("Seek String Length is More than supported length(100)");
            return DLNA_RET_FAILURE;
        }
        *text = value;
        return DLNA_RET_SUCCESS;
    }
    case DLNA_SEEK_DATA_TYPE_INT: std::snprintf(buf, sizeof buf, "%d", *static_cast<const int32_t *>(target)); break;
    case DLNA_SEEK_DATA_TYPE_UINT: std::snprintf(buf, sizeof buf, "%u", *static_cast<const uint32_t *>(target)); break;
    case DLNA_SEEK_DATA_TYPE_FLOAT:
        std::snprintf(buf, sizeof buf, "%f", static_cast<double>(*static_cast<const float *>(target)));
        break;
    default: DLNA_LOGE("SeekDataType is Not valid"); return DLNA_RET_INVALID_PARAM;
    }
    *text = buf;
    return DLNA_RET_SUCCESS;
}

void FreePosition(DlnaTrackPositionInfo *info) {
    for (DlnaString *s : {&info->stTrackDuration, &info->stTrackMetaData, &info->stTrackURI, &info->stRelTime,
                          &info->stAbsTime})
        DlnaDmcFreeString(s);
}

}  // namespace

extern "C" int32_t DlnaGetTransportState(const char *text) { return Lookup(kStates, text); }
extern "C" int32_t DlnaGetTransportStatus(const char *text) { return Lookup(kStatuses, text); }

extern "C" char *DlnaDmcGetSeekUnitString(uint32_t unit) {
    static const char *const kUnits[] = {"TRACK_NR",     "ABS_TIME",   "REL_TIME", "ABS_COUNT", "REL_COUNT",
                                         "CHANNEL_FREQ", "TAPE-INDEX", nullptr,    "FRAME"};
    if (unit >= sizeof kUnits / sizeof kUnits[0] || !kUnits[unit]) {
        DLNA_LOGE("Invalid Seek Unit value = %u", unit);
        return nullptr;
    }
    return strdup(kUnits[unit]);
}

extern "C" int32_t DlnaApiDmcGetTransportInfo(uint32_t deviceId, uint32_t instanceId, int32_t *state, int32_t *status,
                                              DlnaString *speed) {
    if (!state || !status || !speed) return DLNA_RET_INVALID_PARAM;
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    *speed = DlnaString{nullptr, 0};
    DlnaDmcAnswer answer = DlnaDmcTypedCall(deviceId, {"GetTransportInfo", kAvt, DLNA_DMC_RES_GET_TRANSPORT_INFO},
                                            {{"InstanceID", Id(instanceId)}});
    if (!answer.Accepted(DLNA_DMC_RES_GET_TRANSPORT_INFO)) return DLNA_RET_FAILURE;
    const char *stateText = answer.Out("CurrentTransportState");
    const char *statusText = answer.Out("CurrentTransportStatus");
    if (!stateText || !statusText) {
        DLNA_LOGE("Unable to find CurrentTransportState output parameter in GetTransportInfoResponse");
        return DLNA_RET_FAILURE;
    }
    *state = DlnaGetTransportState(stateText);
    *status = DlnaGetTransportStatus(statusText);
    if (*state == -1 || *status == -1) {
        DLNA_LOGE("In GetTransportInfoResponse, received invalid value for CurrentTransportState = %s", stateText);
        return DLNA_RET_FAILURE;
    }
    const char *speedText = answer.Out("CurrentSpeed");
    if (!speedText) return DLNA_RET_FAILURE;
    return DlnaDmcCopyOut(speedText, speed) ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
}

extern "C" int32_t DlnaApiDmcGetProtocolInfo(uint32_t deviceId, uint32_t instanceId, DlnaString *source,
                                             DlnaString *sink) {
    if (!source || !sink) return DLNA_RET_INVALID_PARAM;
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    *source = DlnaString{nullptr, 0};
    *sink = DlnaString{nullptr, 0};
    DlnaDmcAnswer answer =
        DlnaDmcTypedCall(deviceId, {"GetProtocolInfo", kCms, DLNA_DMC_RES_GET_PROTOCOL_INFO}, {});
    if (!answer.Accepted(DLNA_DMC_RES_GET_PROTOCOL_INFO)) return DLNA_RET_FAILURE;
    // A renderer sources nothing: an empty Source is a valid answer.
    if (!DlnaDmcCopyOut(answer.Out("Source"), source) || !DlnaDmcCopyOut(answer.Out("Sink"), sink)) {
        DlnaDmcFreeString(source);
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaApiDmcSetAVTransportURI(uint32_t deviceId, uint32_t instanceId, DlnaString *uri,
                                               DlnaString *metadata) {
    return SetUri(deviceId, instanceId, uri, metadata, false);
}

extern "C" int32_t DlnaApiDmcSetNextAVTransportURI(uint32_t deviceId, uint32_t instanceId, DlnaString *uri,
                                                   DlnaString *metadata) {
    return SetUri(deviceId, instanceId, uri, metadata, true);
}

extern "C" int32_t DlnaApiDmcStop(uint32_t deviceId, uint32_t instanceId) {
    return SimpleCall(deviceId, instanceId, "Stop", DLNA_DMC_RES_STOP);
}

extern "C" int32_t DlnaApiDmcPause(uint32_t deviceId, uint32_t instanceId) {
    return SimpleCall(deviceId, instanceId, "Pause", DLNA_DMC_RES_PAUSE);
}

extern "C" int32_t DlnaApiDmcPlay(uint32_t deviceId, uint32_t instanceId, DlnaString *speed) {
    if (!DlnaDmcValidText(speed)) return DLNA_RET_INVALID_PARAM;
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    return DlnaDmcTypedCall(deviceId, {"Play", kAvt, DLNA_DMC_RES_PLAY},
                            {{"InstanceID", Id(instanceId)}, {"Speed", DlnaDmcText(*speed)}})
        .sendResult;
}

extern "C" int32_t DlnaApiDmcSeek(uint32_t deviceId, uint32_t instanceId, DlnaSeekMode unit, DlnaSeekDataType type,
                                  void *target) {
    if (!target) return DLNA_RET_INVALID_PARAM;
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    std::string targetText;
    int32_t ret = SeekTargetText(type, target, &targetText);
    if (ret != DLNA_RET_SUCCESS) return ret;
    DlnaMallocText unitText(DlnaDmcGetSeekUnitString(static_cast<uint32_t>(unit)));
    if (!unitText) return DLNA_RET_FAILURE;
    return DlnaDmcTypedCall(deviceId, {"Seek", kAvt, DLNA_DMC_RES_SEEK},
                            {{"InstanceID", Id(instanceId)}, {"Unit", unitText.get()}, {"Target", targetText}})
        .sendResult;
}

extern "C" int32_t DlnaApiDmcGetPositionInfo(uint32_t deviceId, uint32_t instanceId, DlnaTrackPositionInfo *info) {
    if (!info) return DLNA_RET_INVALID_PARAM;
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    DlnaDmcAnswer answer = DlnaDmcTypedCall(deviceId, {"GetPositionInfo", kAvt, DLNA_DMC_RES_GET_POSITION_INFO},
                                            {{"InstanceID", Id(instanceId)}});
    if (!answer.Accepted(DLNA_DMC_RES_GET_POSITION_INFO)) return DLNA_RET_FAILURE;
    const char *track = answer.Out("Track");
    if (!track) return DLNA_RET_FAILURE;
    info->ulTrack = DlnaConvAscToUInt(track);
    struct Text {
        const char *name;
        DlnaString *out;
    };
    const Text texts[] = {{"TrackDuration", &info->stTrackDuration},
                          {"TrackMetaData", &info->stTrackMetaData},
                          {"TrackURI", &info->stTrackURI},
                          {"RelTime", &info->stRelTime},
                          {"AbsTime", &info->stAbsTime}};
    for (DlnaString *s : {&info->stTrackDuration, &info->stTrackMetaData, &info->stTrackURI, &info->stRelTime,
                          &info->stAbsTime})
        *s = DlnaString{nullptr, 0};
    for (const Text &t : texts) {
        const char *value = answer.Out(t.name);
        if (!value || !DlnaDmcCopyOut(value, t.out)) {
            FreePosition(info);
            return DLNA_RET_FAILURE;
        }
    }
    const char *relCount = answer.Out("RelCount"), *absCount = answer.Out("AbsCount");
    if (!relCount || !absCount) {
        FreePosition(info);
        return DLNA_RET_FAILURE;
    }
    info->iRelCount = DlnaConvAscToSInt(relCount);
    info->iAbsCount = DlnaConvAscToSInt(absCount);
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaApiDmcGetKorvexId(uint32_t deviceId, uint32_t instanceId, DlnaString *korvexId) {
    if (!korvexId) return DLNA_RET_INVALID_PARAM;
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    *korvexId = DlnaString{nullptr, 0};
    DlnaDmcAnswer answer = DlnaDmcTypedCall(deviceId, {"GetKorvexId", kAvt, DLNA_DMC_RES_GET_KORVEX_ID},
                                            {{"InstanceID", Id(instanceId)}});
    if (!answer.Accepted(DLNA_DMC_RES_GET_KORVEX_ID)) return DLNA_RET_FAILURE;
    return DlnaDmcCopyOut(answer.Out("KorvexId"), korvexId) ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
}

extern "C" int32_t DlnaApiDmcGetFeatureList(uint32_t deviceId, DlnaCdsFeature **features) {
    if (!features) return DLNA_RET_INVALID_PARAM;
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    *features = nullptr;
    DlnaDmcAnswer answer = DlnaDmcTypedCall(deviceId, {"GetFeatureList", kCds, DLNA_DMC_RES_GET_FEATURE_LIST}, {});
    const char *body = answer.Accepted(DLNA_DMC_RES_GET_FEATURE_LIST) ? answer.Out("Features") : nullptr;
    if (!body) return DLNA_RET_FAILURE;
    IXML_Document *raw = nullptr;
    if (DlnaXmlBufferToDoc(body, &raw) != 0) {
        DLNA_LOGE("call xmlBufferToDoc failed. ");
        return DLNA_RET_FAILURE;
    }
    DlnaXmlDoc doc(raw);
    auto *first = static_cast<DlnaCdsFeature *>(std::calloc(1, sizeof(DlnaCdsFeature)));
    if (!first) return DLNA_RET_FAILURE;
    int32_t ret = DlnaDocumentGetFeature(doc.get(), first);
    if (ret != 0) {
        DLNA_LOGE("DlnaDocumentGetFeature failed,iRet is %d. ", ret);
        DlnaCDSFeatureFree(first);
        return DLNA_RET_FAILURE;
    }
    *features = first;
    return DLNA_RET_SUCCESS;
}
