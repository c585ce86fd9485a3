// AVTransport information actions: position and media information (with
// what the application's player reports), transport state, settings and
// capabilities.
#include <cstdlib>
#include <cstring>
#include <string>

#include "renderer/avt_handlers.h"
#include "renderer/dmr_action_common.h"
#include "renderer/dmr_handle.h"

namespace {

const char kNotImplemented[] = "NOT_IMPLEMENTED";
const char kZeroTime[] = "0:00:00";

// The record the player fills; its texts are ours to free.
class PositionRecord {
public:
    PositionRecord() { std::memset(&info_, 0, sizeof info_); }
    ~PositionRecord() { DlnaDmrFreePositionInfo(&info_); }
    PositionRecord(const PositionRecord &) = delete;
    PositionRecord &operator=(const PositionRecord &) = delete;
    DlnaTrackPositionInfo *get() { return &info_; }
    const DlnaTrackPositionInfo &operator*() const { return info_; }

private:
    DlnaTrackPositionInfo info_;
};

const char *Text(const DlnaString &text) { return reinterpret_cast<const char *>(text.pucBuf); }

// A duration or time of the record: its first ulLen bytes when that is 1 to
// 19 characters, else "0:00:00".
std::string TimeText(const DlnaString &text) {
    if (!text.pucBuf || text.ulLen < 1 || text.ulLen > 19)
        return kZeroTime;
    return std::string(Text(text), strnlen(Text(text), text.ulLen));
}

std::string TextOr(const DlnaString &text, const std::string &fallback) {
    return text.pucBuf ? std::string(Text(text)) : fallback;
}

bool NoMedia(const DlnaDmrHdl &h) { return h.enTransportState == DLNA_DMR_TRANSPORT_STATE_NO_MEDIA_PRESENT; }

int32_t PlayerFailed(DlnaActionInfo *info) { return DlnaDmrFail(info, 500, "Internal Server Error"); }

// Under the data lock: the player's report (slot 5, while media is set),
// then copy(handle, asked) takes what the answer needs. The player may call
// the renderer's API from the slot (the lock is recursive). 0, or the
// handler's failure result.
template <typename Copy>
int32_t WithPlayerReport(DlnaActionInfo *info, PositionRecord *record, Copy copy) {
    std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
    const DlnaDmrHdl &h = gstDlnaDmrHdl;
    if (h.ulInitFlag != 1)
        return 1;
    auto fn = gstDlnaDmrIndHdl.pFnDlnaDmrGetPositionInfo.load();
    bool asked = !NoMedia(h) && fn;
    if (asked && fn(0, record->get(), 0) != 0)
        return PlayerFailed(info);
    copy(h, asked);
    return 0;
}

}  // namespace

extern "C" void DlnaDmrFreePositionInfo(DlnaTrackPositionInfo *pstInfo) {
    if (!pstInfo)
        return;
    for (DlnaString *text : {&pstInfo->stTrackDuration, &pstInfo->stRelTime, &pstInfo->stTrackMetaData,
                             &pstInfo->stTrackURI, &pstInfo->stAbsTime}) {
        std::free(text->pucBuf);
        text->pucBuf = nullptr;
        text->ulLen = 0;
    }
}

int32_t DlnaDmrAvtGetPositionInfo(DlnaActionInfo *info) {
    if (!DlnaDmrCheckInstanceId(info, 718))
        return 1;
    PositionRecord record;
    std::string track, duration, metaData, uri;
    int32_t rc = WithPlayerReport(info, &record, [&](const DlnaDmrHdl &h, bool) {
        track = NoMedia(h) ? "0" : "1";
        duration = TimeText((*record).stTrackDuration);
        metaData = TextOr((*record).stTrackMetaData, h.pcAVTransportURIMetaData);
        uri = TextOr((*record).stTrackURI, h.pcAVTransportURI);
    });
    if (rc != 0)
        return rc;
    std::string relTime = TimeText((*record).stRelTime);
    bool added = DlnaDmrAddArgs(info, {{"Track", track.c_str()},
                                       {"TrackDuration", duration.c_str()},
                                       {"TrackMetaData", metaData.c_str()},
                                       {"TrackURI", uri.c_str()},
                                       {"RelTime", relTime.c_str()},
                                       {"AbsTime", kNotImplemented},
                                       {"RelCount", "2147483647"},
                                       {"AbsCount", "2147483647"}});
    return added ? 0 : 1;
}

int32_t DlnaDmrAvtGetMediaInfo(DlnaActionInfo *info) {
    {
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        if (gstDlnaDmrHdl.ulInitFlag != 1)
            return 1;
    }
    if (!DlnaDmrCheckInstanceId(info, 718))
        return 1;
    PositionRecord record;
    std::string mediaDuration, tracks, uri, metaData, next, nextMetaData, playMedium;
    int32_t rc = WithPlayerReport(info, &record, [&](const DlnaDmrHdl &h, bool asked) {
        mediaDuration = asked ? TextOr((*record).stTrackDuration, "") : kNotImplemented;
        tracks = NoMedia(h) ? "0" : "1";
        uri = h.pcAVTransportURI;
        metaData = h.pcAVTransportURIMetaData;
        next = h.pcNextAVTransportURI;
        nextMetaData = h.pcNextAVTransportURIMetaData;
        playMedium = NoMedia(h) ? "NONE" : "NETWORK";
    });
    if (rc != 0)
        return rc;
    if (!DlnaDmrAddArgs(info, {{"MediaDuration", mediaDuration.c_str()}}))
        return 1;
    bool added = DlnaDmrAddArgs(info, {{"NrTracks", tracks.c_str()},
                                       {"CurrentURI", uri.c_str()},
                                       {"CurrentURIMetaData", metaData.c_str()},
                                       {"NextURI", next.c_str()},
                                       {"NextURIMetaData", nextMetaData.c_str()},
                                       {"PlayMedium", playMedium.c_str()}});
    if (!added)
        return PlayerFailed(info);
    return DlnaDmrAddArgs(info, {{"RecordMedium", kNotImplemented}, {"WriteStatus", kNotImplemented}}) ? 0 : 1;
}

int32_t DlnaDmrAvtGetTransportInfo(DlnaActionInfo *info) {
    if (!DlnaDmrCheckInstanceId(info, 718))
        return 1;
    std::string state, status, speed;
    {
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        const DlnaDmrHdl &h = gstDlnaDmrHdl;
        if (h.ulInitFlag != 1)
            return 1;
        state = DlnaDmrStateText(h.enTransportState);
        status = h.pcTransportStatus;
        speed = h.pcTransportPlaySpeed;
    }
    return DlnaDmrAddArgs(info, {{"CurrentTransportState", state.c_str()},
                                 {"CurrentTransportStatus", status.c_str()},
                                 {"CurrentSpeed", speed.c_str()}})
               ? 0
               : 1;
}

int32_t DlnaDmrAvtGetTransportSettings(DlnaActionInfo *info) {
    if (!DlnaDmrCheckInstanceId(info, 718))
        return 1;
    std::string playMode;
    {
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        if (gstDlnaDmrHdl.ulInitFlag != 1)
            return 1;
        playMode = gstDlnaDmrHdl.pcCurrentPlayMode;
    }
    return DlnaDmrAddArgs(info, {{"PlayMode", playMode.c_str()}, {"RecQualityMode", kNotImplemented}}) ? 0 : 1;
}

int32_t DlnaDmrAvtGetDeviceCapabilities(DlnaActionInfo *info) {
    if (!DlnaDmrCheckInstanceId(info, 718))
        return 1;
    return DlnaDmrAddArgs(info, {{"PlayMedia", "NONE,NETWORK"},
                                 {"RecMedia", kNotImplemented},
                                 {"RecQualityModes", kNotImplemented}})
               ? 0
               : 1;
}
