// AVTransport commands and the transport state machine they drive. Each
// command is validated, handed to the application's slot and, when the
// slot succeeds, recorded and evented; a failure records nothing.
#include <cstring>
#include <string>

#include "core/log.h"
#include "renderer/avt_handlers.h"
#include "renderer/dmr_action_common.h"
#include "renderer/dmr_guard.h"
#include "renderer/dmr_handle.h"
#include "renderer/dmr_metadata.h"

const DlnaActionFnTblRow gDlnaDmrAvtActionFnTbl[] = {
    {"SetAVTransportURI", DlnaDmrGuarded<DlnaDmrAvtSetTransportURI>},
    {"Play", DlnaDmrGuarded<DlnaDmrAvtPlay>},
    {"Stop", DlnaDmrGuarded<DlnaDmrAvtStop>},
    {"Pause", DlnaDmrGuarded<DlnaDmrAvtPause>},
    {"SetPlayMode", DlnaDmrGuarded<DlnaDmrAvtSetPlayMode>},
    {"SetNextAVTransportURI", DlnaDmrGuarded<DlnaDmrAvtSetNextTransportURI>},
    {"Seek", DlnaDmrGuarded<DlnaDmrAvtSeek>},
    {"GetPositionInfo", DlnaDmrGuarded<DlnaDmrAvtGetPositionInfo>},
    {"GetTransportInfo", DlnaDmrGuarded<DlnaDmrAvtGetTransportInfo>},
    {"GetTransportSettings", DlnaDmrGuarded<DlnaDmrAvtGetTransportSettings>},
    {"GetMediaInfo", DlnaDmrGuarded<DlnaDmrAvtGetMediaInfo>},
    {"GetDeviceCapabilities", DlnaDmrGuarded<DlnaDmrAvtGetDeviceCapabilities>},
    {"Next", DlnaDmrGuarded<DlnaDmrAvtNext>},
    {"Previous", DlnaDmrGuarded<DlnaDmrAvtPrevious>},
    {"GetKorvexId", DlnaDmrGuarded<DlnaDmrAvtGetKorvexId>},
    {nullptr, nullptr},
};

namespace {

constexpr int32_t kAvtInvalidInstanceId = 718;
constexpr size_t kMaxSpeedLength = 256;

uint32_t Length(const std::string &text) { return static_cast<uint32_t>(text.size()); }

DlnaString CountedText(const std::string &text) {
    return DlnaString{reinterpret_cast<unsigned char *>(const_cast<char *>(text.c_str())), Length(text)};
}

int32_t SlotFailed(DlnaActionInfo *info, const char *action) {
    DLNA_LOGE("The application failed %s", action);
    return DlnaDmrFail(info, 500, "Internal Server Error");
}

// The end of every successful command: the empty response, then the new
// state under the data lock, evented.
template <typename Write>
int32_t Record(DlnaActionInfo *info, uint32_t bits, Write write) {
    if (!DlnaDmrStartEmptyResponse(info))
        return 1;
    std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
    DlnaDmrHdl &h = gstDlnaDmrHdl;
    if (h.ulInitFlag != 1) {
        DLNA_LOGE("DMR Not Init !! ");
        return 1;
    }
    write(h);
    DlnaDmrAvtRecordChange(bits);
    return 0;
}

DlnaDmrTransportState CurrentState() {
    std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
    return gstDlnaDmrHdl.enTransportState;
}

int32_t TransitionNotAvailable(DlnaActionInfo *info) { return DlnaDmrFail(info, 701, "Transition not available"); }

// Next and Previous: from STOPPED or PLAYING to PLAYING.
template <typename Fn>
int32_t StepTrack(DlnaActionInfo *info, const std::atomic<Fn> &slot, const char *action) {
    if (!DlnaDmrCheckInstanceId(info, kAvtInvalidInstanceId))
        return 1;
    DlnaDmrTransportState state = CurrentState();
    if (state != DLNA_DMR_TRANSPORT_STATE_STOPPED && state != DLNA_DMR_TRANSPORT_STATE_PLAYING)
        return TransitionNotAvailable(info);
    if (auto fn = slot.load(); fn && fn(0, 0) != 0)
        return SlotFailed(info, action);
    return Record(info, kAvtTransportState | kAvtTrackDuration,
                  [](DlnaDmrHdl &h) { h.enTransportState = DLNA_DMR_TRANSPORT_STATE_PLAYING; });
}

}  // namespace

extern "C" int32_t DlnaValidatePlayMode(const char *pcPlayMode) {
    static const char *const kPlayModes[] = {"NORMAL", "SHUFFLE", "REPEAT_ONE", "REPEAT_ALL",
                                             "RANDOM", "DIRECT_1", "INTRO"};
    if (!pcPlayMode)
        return 1;
    for (const char *mode : kPlayModes)
        if (std::strcmp(mode, pcPlayMode) == 0)
            return 0;
    return 1;
}

int32_t DlnaDmrAvtSetTransportURI(DlnaActionInfo *info) {
    if (!DlnaDmrCheckInstanceId(info, kAvtInvalidInstanceId))
        return 1;
    std::string uri, metaData;
    if (!DlnaDmrGetBoundedArg(info, "CurrentURI", DLNA_DMR_MAX_URI_LEN, &uri) ||
        !DlnaDmrGetBoundedArg(info, "CurrentURIMetaData", DLNA_DMR_MAX_METADATA_LEN, &metaData))
        return 1;
    if (auto fn = gstDlnaDmrIndHdl.pFnDlnaDmrSetMediaUri.load();
        fn && fn(0, uri.c_str(), Length(uri), 0, metaData.c_str(), Length(metaData), 0) != 0)
        return SlotFailed(info, "SetAVTransportURI");
    // Read once here, outside the data lock, rather than at every
    // GetCurrentConnectionInfo.
    std::string protocolInfo = DlnaDmrFirstResProtocolInfo(metaData);
    return Record(info, kAvtTransportState | kAvtTrackAndUri | kAvtUriMetaData | kAvtTrackDuration,
                  [&](DlnaDmrHdl &h) {
                      bool empty = uri.empty() && metaData.empty();
                      h.pcAVTransportURI = std::move(uri);
                      h.pcAVTransportURIMetaData = std::move(metaData);
                      h.strCurrentProtocolInfo = std::move(protocolInfo);
                      h.enTransportState = empty ? DLNA_DMR_TRANSPORT_STATE_NO_MEDIA_PRESENT
                                                 : DLNA_DMR_TRANSPORT_STATE_STOPPED;
                  });
}

int32_t DlnaDmrAvtPlay(DlnaActionInfo *info) {
    if (!DlnaDmrCheckInstanceId(info, kAvtInvalidInstanceId))
        return 1;
    // Speeds are short ("1", "-1/2"); the text is stored and evented.
    std::string speed;
    if (!DlnaDmrGetBoundedArg(info, "Speed", kMaxSpeedLength, &speed))
        return 1;
    if (speed.empty())
        return DlnaDmrFail(info, 402, "Invalid Args");
    if (auto fn = gstDlnaDmrIndHdl.pFnDlnaDmrPlayInd.load(); fn && fn(0, speed.c_str(), Length(speed), 0) != 0)
        return SlotFailed(info, "Play");
    return Record(info, kAvtTransportState | kAvtTrackDuration, [&](DlnaDmrHdl &h) {
        h.enTransportState = DLNA_DMR_TRANSPORT_STATE_PLAYING;
        h.pcTransportPlaySpeed = std::move(speed);
    });
}

int32_t DlnaDmrAvtStop(DlnaActionInfo *info) {
    if (!DlnaDmrCheckInstanceId(info, kAvtInvalidInstanceId))
        return 1;
    if (auto fn = gstDlnaDmrIndHdl.pFnDlnaDmrStopInd.load(); fn && fn(0, 0) != 0)
        return SlotFailed(info, "Stop");
    return Record(info, kAvtTransportState,
                  [](DlnaDmrHdl &h) { h.enTransportState = DLNA_DMR_TRANSPORT_STATE_STOPPED; });
}

int32_t DlnaDmrAvtPause(DlnaActionInfo *info) {
    if (!DlnaDmrCheckInstanceId(info, kAvtInvalidInstanceId))
        return 1;
    DlnaDmrTransportState paused;
    switch (CurrentState()) {
    case DLNA_DMR_TRANSPORT_STATE_PLAYING: paused = DLNA_DMR_TRANSPORT_STATE_PAUSED_PLAYBACK; break;
    case DLNA_DMR_TRANSPORT_STATE_RECORDING: paused = DLNA_DMR_TRANSPORT_STATE_PAUSED_RECORDING; break;
    default: return TransitionNotAvailable(info);
    }
    if (auto fn = gstDlnaDmrIndHdl.pFnDlnaDmrPauseInd.load(); fn && fn(0, 0) != 0)
        return SlotFailed(info, "Pause");
    return Record(info, kAvtTransportState, [paused](DlnaDmrHdl &h) { h.enTransportState = paused; });
}

int32_t DlnaDmrAvtSetPlayMode(DlnaActionInfo *info) {
    if (!DlnaDmrCheckInstanceId(info, kAvtInvalidInstanceId))
        return 1;
    DlnaMallocText modeArg = DlnaDmrGetArg(info, "NewPlayMode");
    if (!modeArg)
        return DlnaDmrFail(info, 402, "Invalid Args");
    if (DlnaValidatePlayMode(modeArg.get()) != 0)
        return DlnaDmrFail(info, 712, "Play mode not supported");
    std::string mode = modeArg.get();
    DlnaString counted = CountedText(mode);
    if (auto fn = gstDlnaDmrIndHdl.pFnDmrSetPlayModeInd.load(); fn && fn(0, &counted, 0) != 0)
        return SlotFailed(info, "SetPlayMode");
    return Record(info, kAvtPlayMode, [&](DlnaDmrHdl &h) { h.pcCurrentPlayMode = std::move(mode); });
}

int32_t DlnaDmrAvtSetNextTransportURI(DlnaActionInfo *info) {
    if (!DlnaDmrCheckInstanceId(info, kAvtInvalidInstanceId))
        return 1;
    std::string next, metaData;
    if (!DlnaDmrGetBoundedArg(info, "NextURI", DLNA_DMR_MAX_URI_LEN, &next) ||
        !DlnaDmrGetBoundedArg(info, "NextURIMetaData", DLNA_DMR_MAX_METADATA_LEN, &metaData))
        return 1;
    if (next.empty()) {
        DLNA_LOGE("NextURI is missing");
        return 1;
    }
    DlnaString countedNext = CountedText(next);
    DlnaString countedMeta = CountedText(metaData);
    if (auto fn = gstDlnaDmrIndHdl.pFnDmrSetNextMediaUri.load(); fn && fn(0, &countedNext, 0, &countedMeta, 0) != 0)
        return SlotFailed(info, "SetNextAVTransportURI");
    return Record(info, kAvtNextUri | kAvtNextUriMetaData, [&](DlnaDmrHdl &h) {
        h.pcNextAVTransportURI = std::move(next);
        h.pcNextAVTransportURIMetaData = std::move(metaData);
    });
}

int32_t DlnaDmrAvtNext(DlnaActionInfo *info) { return StepTrack(info, gstDlnaDmrIndHdl.pFnDmrNextInd, "Next"); }

int32_t DlnaDmrAvtPrevious(DlnaActionInfo *info) {
    return StepTrack(info, gstDlnaDmrIndHdl.pFnDmrPreviousInd, "Previous");
}
