// The renderer handle: all renderer state in one process-wide record, and
// what the renderer's files share with each other.
#pragma once

#include <upnp.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "core/dispatch.h"
#include "dlna_dmr.h"

// ---- The application's callback slots ----
// Registration type, slot type and slot name of each of the 18 slots.
#define DLNA_DMR_SLOTS(X)                                                              \
    X(DLNA_DMR_SET_MEDIA_URI_IND, DlnaDmrSetMediaUriInd, pFnDlnaDmrSetMediaUri)         \
    X(DLNA_DMR_PLAY_IND, DlnaDmrPlayInd, pFnDlnaDmrPlayInd)                             \
    X(DLNA_DMR_PAUSE_IND, DlnaDmrPauseInd, pFnDlnaDmrPauseInd)                          \
    X(DLNA_DMR_STOP_IND, DlnaDmrStopInd, pFnDlnaDmrStopInd)                             \
    X(DLNA_DMR_SEEK_IND, DlnaDmrSeekInd, pFnDlnaDmrSeekInd)                             \
    X(DLNA_DMR_GET_POSITION_INFO_IND, DlnaDmrGetPositionInfoInd, pFnDlnaDmrGetPositionInfo) \
    X(DLNA_DMR_SET_VOLUME_IND, DlnaDmrSetVolumeInd, pFnDlnaDmrSetVolume)                \
    X(DLNA_DMR_SET_MUTE_IND, DlnaDmrSetMuteInd, pFnDlnaDmrSetMute)                      \
    X(DLNA_DMR_SET_NEXT_MEDIA_URI_IND, DlnaDmrSetNextMediaUriInd, pFnDmrSetNextMediaUri) \
    X(DLNA_DMR_NEXT_IND, DlnaDmrNextInd, pFnDmrNextInd)                                 \
    X(DLNA_DMR_PREVIOUS_IND, DlnaDmrPreviousInd, pFnDmrPreviousInd)                     \
    X(DLNA_DMR_SET_PLAY_MODE_IND, DlnaDmrSetPlayModeInd, pFnDmrSetPlayModeInd)          \
    X(DLNA_DMR_SET_IMAGE_XY_PAN_IND, DlnaDmrSetImageXYPanInd, pFnDmrSetImageXYPanInd)   \
    X(DLNA_DMR_SET_ROTATION_IND, DlnaDmrSetRotationInd, pFnDmrSetRotationInd)           \
    X(DLNA_DMR_SET_IMAGE_SCALE_IND, DlnaDmrSetImageScaleInd, pFnDmrSetImageScaleInd)    \
    X(DLNA_DMR_SET_REMOTE_KEY_IND, DlnaDmrSetRemoteKeyInd, pFnDmrSetRemoteKeyInd)       \
    X(DLNA_DMR_HANDLE_SUBSCRIBE_IND, DlnaDmrHandleSubscribeInd, pFnDlnaDmrHandleSubscribeInd) \
    X(DLNA_DMR_ACTION_HANDLER_IND, DlnaActionHandlerInd, pFnDlnaDmrActionHandlerInd)

// Written under gAPIInitMutex by DlnaApiRegisterDmrCallback, read by the
// handlers without a lock: atomics, so that a registration racing a request
// is well defined.
struct DlnaDmrIndHdl {
#define DLNA_DMR_SLOT_FIELD(type, fnType, name) std::atomic<fnType> name{nullptr};
    DLNA_DMR_SLOTS(DLNA_DMR_SLOT_FIELD)
#undef DLNA_DMR_SLOT_FIELD
};

// The application's table, apart from the handle so that the handle stays
// a plain copyable record.
extern DlnaDmrIndHdl gstDlnaDmrIndHdl;
// Every slot emptied (the renderer stop).
void DlnaDmrClearCallbacks();

// ---- AVTransport change mask bits ----
enum : uint32_t {
    kAvtTransportState = 1u << 0,
    kAvtTrackAndUri = 1u << 1,       // NumberOfTracks, CurrentTrack, AVTransportURI, CurrentTrackURI
    kAvtUriMetaData = 1u << 2,       // AVTransportURIMetaData, CurrentTrackMetaData
    kAvtTrackDuration = 1u << 3,
    kAvtPlayMode = 1u << 4,
    kAvtNextUri = 1u << 5,
    kAvtNextUriMetaData = 1u << 6,
};

// ---- RenderingControl change mask bits ----
enum : uint32_t {
    kRcsMute = 1u << 0,
    kRcsVolume = 1u << 1,  // with VolumeDB
    kRcsPreset = 1u << 2,
};

enum DlnaDmrPreset : uint32_t { kPresetNone = 0, kPresetFactoryDefaults = 1, kPresetInstallationDefaults = 2 };

// The renderer handle, guarded by gDmrDataMutex. Texts are owned strings;
// an unset text is empty.
struct DlnaDmrHdl {
    uint32_t ulInitFlag = 0;  // 1 while registered with the SDK
    UpnpDevice_Handle hDevice = -1;
    std::string pcUdn;
    std::optional<std::string> pcKorvexId;  // unset until the application sets it
    DlnaDmrTransportState enTransportState = DLNA_DMR_TRANSPORT_STATE_NO_MEDIA_PRESENT;
    std::string pcAVTransportURI;
    std::string pcAVTransportURIMetaData;
    // protocolInfo of the first res of that metadata, read when it was set
    std::string strCurrentProtocolInfo;
    std::string pcNextAVTransportURI;
    std::string pcNextAVTransportURIMetaData;
    const char *pcTransportStatus = "OK";
    std::string pcCurrentPlayMode;
    std::string pcTransportPlaySpeed;
    int32_t iMute = 0;    // 0 or 1
    int32_t iVolume = 0;  // 0..100
    uint32_t ulPresetName = kPresetNone;
    // LastChange jobs: the timer's job id (-1 when none) and the token that
    // the scheduled job carries (0 when none; see dmr_timer.h).
    int32_t iAvtTimerId = -1;
    int32_t iRcsTimerId = -1;
    uint64_t ullAvtTimerToken = 0;
    uint64_t ullRcsTimerToken = 0;
    uint32_t ulAvtChangeMask = 0;
    uint32_t ulRcsChangeMask = 0;
    uint32_t ulAvtIdle = 0;  // 1 when the last AVTransport run found nothing to send
};

extern DlnaDmrHdl gstDlnaDmrHdl;
extern std::recursive_mutex gDmrDataMutex;

// The channel that RenderingControl events name for mute and for volume:
// each variable keeps the channel of its own last change ("Master" until
// then). Guarded by gDmrDataMutex; survives a renderer stop.
extern std::string g_strDlnaDmrMuteChannel;
extern std::string g_strDlnaDmrVolumeChannel;

inline constexpr const char kDlnaDmrAvtServiceId[] = "urn:upnp-org:serviceId:AVTransport";
inline constexpr const char kDlnaDmrRcsServiceId[] = "urn:upnp-org:serviceId:RenderingControl";
inline constexpr const char kDlnaDmrCmsServiceId[] = "urn:upnp-org:serviceId:ConnectionManager";
inline constexpr const char kDlnaDmrXdrcsServiceId[] = "urn:upnp-org:serviceId:X-DVQ_RemoteControl";

// Text of a transport state ("PAUSED_RECODING" for 4), "" out of range.
const char *DlnaDmrStateText(DlnaDmrTransportState state);

// The renderer's start values (the part of DlnaDmrInit after registration):
// registered, no media, no jobs yet.
void DlnaDmrSetStartState();

// ---- Service tables and handlers ----
extern const DlnaServiceTblRow gDlnaDmrServiceTbl[];
extern const DlnaActionFnTblRow gDlnaDmrAvtActionFnTbl[];
extern const DlnaActionFnTblRow gDlnaDmrRcsActionFnTbl[];
extern const DlnaActionFnTblRow gDlnaDmrCmsActionFnTbl[];
extern const DlnaActionFnTblRow gDlnaDmrXdrcsActionFnTbl[];

// The SDK device callback and what it routes to.
int DlnaDmrHandleCallback(Upnp_EventType type, const void *event, void *cookie);
void DlnaDmrHandleActionRequest(UpnpActionRequest *request);
int32_t DlnaDmrHandleSubRequest(const UpnpSubscriptionRequest *request);

// ---- AVTransport eventing (avt_state_events.cpp) ----
// The LastChange property-set text: initial form (every variable, and a
// KorvexId property when it is set) or the
// changes form (the variables of the mask's bits); false when memory ran
// out. Caller holds gDmrDataMutex.
bool DlnaDmrCreateAvtNotifyResponse(bool initial, std::string *text);
// Starts the AVTransport job unless it runs (the first subscription).
// Caller holds gDmrDataMutex.
void DlnaDmrAvtStartNotifyTimer();
// A recorded change: its bits into the mask, and the LastChange sent at
// once when the job found nothing to send at its last run (else the next
// run sends it). Caller holds gDmrDataMutex.
void DlnaDmrAvtRecordChange(uint32_t bits);
// KorvexId to the AVTransport subscribers (nothing while it is unset).
void DlnaDmrSendKorveIdChangedNotify();

// ---- RenderingControl eventing (rcs_events.cpp) ----
// The printed Event document; false when it cannot be built. Caller holds
// gDmrDataMutex.
bool DlnaDmrCreateRcsNotifyResponse(bool initial, std::string *text);
// Starts the RenderingControl job unless it runs. Caller holds gDmrDataMutex.
void DlnaDmrRcsStartNotifyTimer();
