/*
 * The media renderer's part of the C API: the application's callback
 * table (every command a remote controller sends reaches the box's player
 * through one of its slots), the records the slots exchange, and the calls
 * by which the player reports its own state changes.
 *
 * Callbacks return 0 for success and any other value for failure; a failing
 * command is answered with a UPnP error and records nothing. InstanceID is
 * always 0, and the trailing ulReserved argument of a slot is always 0.
 */
#ifndef DLNA_DMR_H
#define DLNA_DMR_H

#include "dlna_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Transport state of the renderer (index into its state texts). */
typedef enum DlnaDmrTransportState {
    DLNA_DMR_TRANSPORT_STATE_STOPPED = 0,          /* "STOPPED" */
    DLNA_DMR_TRANSPORT_STATE_PLAYING = 1,          /* "PLAYING" */
    DLNA_DMR_TRANSPORT_STATE_PAUSED_PLAYBACK = 2,  /* "PAUSED_PLAYBACK" */
    DLNA_DMR_TRANSPORT_STATE_RECORDING = 3,        /* "RECORDING" */
    DLNA_DMR_TRANSPORT_STATE_PAUSED_RECORDING = 4, /* "PAUSED_RECODING" (spelled so on the wire) */
    DLNA_DMR_TRANSPORT_STATE_NO_MEDIA_PRESENT = 5  /* "NO_MEDIA_PRESENT" */
} DlnaDmrTransportState;

/* Codes of DlnaApiDmrSetMediaState. */
typedef enum DlnaDmrMediaState {
    DLNA_DMR_MEDIA_STATE_PLAYING = 0,
    DLNA_DMR_MEDIA_STATE_STOPPED = 1,
    DLNA_DMR_MEDIA_STATE_PAUSED = 2,
    DLNA_DMR_MEDIA_STATE_NO_MEDIA = 3
} DlnaDmrMediaState;

/* RenderingControl channels, in the alphabetical order of their names. */
typedef enum DlnaRcsChannel {
    DLNA_RCS_CHANNEL_B = 0,
    DLNA_RCS_CHANNEL_CF = 1,
    DLNA_RCS_CHANNEL_LF = 2,
    DLNA_RCS_CHANNEL_LFC = 3,
    DLNA_RCS_CHANNEL_LFE = 4,
    DLNA_RCS_CHANNEL_LS = 5,
    DLNA_RCS_CHANNEL_MASTER = 6,
    DLNA_RCS_CHANNEL_RF = 7,
    DLNA_RCS_CHANNEL_RFC = 8,
    DLNA_RCS_CHANNEL_RS = 9,
    DLNA_RCS_CHANNEL_SD = 10,
    DLNA_RCS_CHANNEL_SL = 11,
    DLNA_RCS_CHANNEL_SR = 12,
    DLNA_RCS_CHANNEL_T = 13
} DlnaRcsChannel;

/* AVTransport seek units. */
typedef enum DlnaSeekMode {
    DLNA_SEEK_MODE_TRACK_NR = 0,
    DLNA_SEEK_MODE_ABS_TIME = 1,
    DLNA_SEEK_MODE_REL_TIME = 2,
    DLNA_SEEK_MODE_ABS_COUNT = 3,
    DLNA_SEEK_MODE_REL_COUNT = 4,
    DLNA_SEEK_MODE_CHANNEL_FREQ = 5,
    DLNA_SEEK_MODE_TAPE_INDEX = 6,
    DLNA_SEEK_MODE_REL_TAPE_INDEX = 7,
    DLNA_SEEK_MODE_FRAME = 8,
    DLNA_SEEK_MODE_REL_FRAME = 9
} DlnaSeekMode;

/* How a seek target is represented. */
typedef enum DlnaSeekDataType {
    DLNA_SEEK_DATA_TYPE_STRING = 0,
    DLNA_SEEK_DATA_TYPE_INT = 1,
    DLNA_SEEK_DATA_TYPE_UINT = 2,
    DLNA_SEEK_DATA_TYPE_FLOAT = 3
} DlnaSeekDataType;

/* A seek target converted by its unit's data type. A text target's buffer
 * is a heap copy owned by the renderer, valid during the seek callback. */
typedef union DlnaSeekTarget {
    DlnaString stText;  /* DLNA_SEEK_DATA_TYPE_STRING */
    int32_t iValue;     /* DLNA_SEEK_DATA_TYPE_INT */
    uint32_t ulValue;   /* DLNA_SEEK_DATA_TYPE_UINT */
    float fValue;       /* DLNA_SEEK_DATA_TYPE_FLOAT */
} DlnaSeekTarget;

/* Row of the seek-unit table. */
typedef struct DlnaDmrSeekModeEntry {
    const char *pcUnit;
    DlnaSeekMode enSeekMode;
    DlnaSeekDataType enSeekDataType;
} DlnaDmrSeekModeEntry;

/* Position of the current track. The renderer hands the GetPositionInfo
 * slot a zero-filled record; the texts the application puts in must be
 * malloc()ed and NUL-terminated, with their lengths in ulLen: the renderer
 * takes them over and frees them (DlnaDmrFreePositionInfo). Of what is
 * filled the renderer answers the duration, metadata, URI and relative
 * time. The controller fills the same record from a remote renderer. */
typedef struct DlnaTrackPositionInfo {
    uint32_t ulTrack;
    DlnaString stTrackDuration;  /* "H:MM:SS" */
    DlnaString stTrackMetaData;  /* DIDL-Lite */
    DlnaString stTrackURI;
    DlnaString stRelTime;
    DlnaString stAbsTime;
    int32_t iRelCount;
    int32_t iAbsCount;
} DlnaTrackPositionInfo;

/* Registration types of DlnaApiRegisterDmrCallback: slot n is type n. */
typedef enum DlnaDmrIndType {
    DLNA_DMR_SET_MEDIA_URI_IND = 0,
    DLNA_DMR_PLAY_IND = 1,
    DLNA_DMR_PAUSE_IND = 2,
    DLNA_DMR_STOP_IND = 3,
    DLNA_DMR_SEEK_IND = 4,
    DLNA_DMR_GET_POSITION_INFO_IND = 5,
    DLNA_DMR_SET_VOLUME_IND = 6,
    DLNA_DMR_SET_MUTE_IND = 7,
    DLNA_DMR_SET_NEXT_MEDIA_URI_IND = 8,
    DLNA_DMR_NEXT_IND = 9,
    DLNA_DMR_PREVIOUS_IND = 10,
    DLNA_DMR_SET_PLAY_MODE_IND = 11,
    DLNA_DMR_SET_IMAGE_XY_PAN_IND = 12,
    DLNA_DMR_SET_ROTATION_IND = 13,
    DLNA_DMR_SET_IMAGE_SCALE_IND = 14,
    DLNA_DMR_SET_REMOTE_KEY_IND = 15,
    DLNA_DMR_HANDLE_SUBSCRIBE_IND = 16,
    DLNA_DMR_ACTION_HANDLER_IND = 17,
    DLNA_DMR_IND_TYPE_COUNT = 18
} DlnaDmrIndType;

/* The longest URI (CurrentURI, NextURI) and metadata (CurrentURIMetaData,
 * NextURIMetaData) that the renderer accepts, in bytes of the unescaped
 * text. A track's DIDL-Lite is a few KB (30 res elements fit in about
 * 20 KB); a longer text is answered with UPnP error 501 and reaches no slot. */
#define DLNA_DMR_MAX_URI_LEN 16384u
#define DLNA_DMR_MAX_METADATA_LEN 65536u

/* Slot types. Texts passed in belong to the renderer and are valid only
 * during the call; an empty slot lets the command succeed (except the
 * transform slots 12-14, whose absence answers 713). */
typedef int32_t (*DlnaDmrSetMediaUriInd)(uint32_t ulInstanceId, const char *pcUri, uint32_t ulUriLen,
                                         uint32_t ulReserved1, const char *pcMetaData, uint32_t ulMetaDataLen,
                                         uint32_t ulReserved2);
typedef int32_t (*DlnaDmrPlayInd)(uint32_t ulInstanceId, const char *pcSpeed, uint32_t ulSpeedLen,
                                  uint32_t ulReserved);
typedef int32_t (*DlnaDmrPauseInd)(uint32_t ulInstanceId, uint32_t ulReserved);
typedef int32_t (*DlnaDmrStopInd)(uint32_t ulInstanceId, uint32_t ulReserved);
typedef int32_t (*DlnaDmrSeekInd)(uint32_t ulInstanceId, DlnaSeekMode enMode, DlnaSeekDataType enDataType,
                                  const DlnaSeekTarget *pstTarget, uint32_t ulReserved);
typedef int32_t (*DlnaDmrGetPositionInfoInd)(uint32_t ulInstanceId, DlnaTrackPositionInfo *pstInfo,
                                             uint32_t ulReserved);
typedef int32_t (*DlnaDmrSetVolumeInd)(uint32_t ulInstanceId, DlnaRcsChannel enChannel, uint32_t ulVolume,
                                       uint32_t ulReserved);
typedef int32_t (*DlnaDmrSetMuteInd)(uint32_t ulInstanceId, DlnaRcsChannel enChannel, int32_t iMute,
                                     uint32_t ulReserved);
typedef int32_t (*DlnaDmrSetNextMediaUriInd)(uint32_t ulInstanceId, const DlnaString *pstNextUri,
                                             uint32_t ulReserved1, const DlnaString *pstNextMetaData,
                                             uint32_t ulReserved2);
typedef int32_t (*DlnaDmrNextInd)(uint32_t ulInstanceId, uint32_t ulReserved);
typedef int32_t (*DlnaDmrPreviousInd)(uint32_t ulInstanceId, uint32_t ulReserved);
typedef int32_t (*DlnaDmrSetPlayModeInd)(uint32_t ulInstanceId, const DlnaString *pstPlayMode, uint32_t ulReserved);
typedef int32_t (*DlnaDmrSetImageXYPanInd)(uint32_t ulInstanceId, float fHorizontalPan, float fVerticalPan,
                                           uint32_t ulReserved);
typedef int32_t (*DlnaDmrSetRotationInd)(uint32_t ulInstanceId, int32_t iRotation, uint32_t ulReserved);
typedef int32_t (*DlnaDmrSetImageScaleInd)(uint32_t ulInstanceId, int32_t iImageScale, uint32_t ulReserved);
typedef int32_t (*DlnaDmrSetRemoteKeyInd)(uint32_t ulInstanceId, const char *pcKeyCode, uint32_t ulReserved);
/* A subscription to a service other than ConnectionManager, AVTransport and
 * RenderingControl: 0 accepts it, with the initial variables put into
 * pstInitial (heap arrays of heap strings that stay the application's). */
typedef int32_t (*DlnaDmrHandleSubscribeInd)(const char *pcServiceId, DlnaParamsList *pstInitial,
                                             uint32_t ulReserved);
/* Slot 17 is a DlnaActionHandlerInd (dlna_types.h). */

/* 0; 1 for a NULL function or a type above 17. The table is emptied at
 * every renderer stop: register again before the next start. */
DLNA_API int32_t DlnaApiRegisterDmrCallback(uint32_t ulRegType, void *pvCallback);

/* The player's own changes. 1 while the renderer is not running. */
/* State code (DlnaDmrMediaState) for every subscriber: 0; 1 for another code. */
DLNA_API int32_t DlnaApiDmrSetMediaState(uint32_t ulInstanceId, uint32_t ulMediaState);
/* Mute (0 or non-zero) or volume (0..100) on a channel, evented at once:
 * 0 when sent or unchanged; 1 for an invalid channel or volume (nothing
 * stored) or when the event could not be sent (it goes with the next
 * timed event). */
DLNA_API int32_t DlnaApiDmrNotifyMute(uint32_t ulInstanceId, uint32_t ulChannel, int32_t iMute);
DLNA_API int32_t DlnaApiDmrNotifyVolume(uint32_t ulInstanceId, uint32_t ulChannel, int32_t iVolume);
/* The vendor AVTransport variable KorvexId (evented when it changes); it is
 * forgotten at every renderer start. */
DLNA_API int32_t DlnaApiDmrSetKorvexId(const char *pcKorvexId);

/* Helpers shared with the controller. */
DLNA_API int32_t DlnaDmrIsValidChannel(const char *pcChannel);  /* 1 or 0 */
DLNA_API int32_t DlnaDmrGetChannel(const char *pcChannel);      /* DlnaRcsChannel, -1 when unknown */
DLNA_API int32_t DlnaValidatePlayMode(const char *pcPlayMode);  /* 0 for a play mode, else 1 */
/* Row of the unit (exact text), or NULL. */
DLNA_API const DlnaDmrSeekModeEntry *Dlna_Get_SeekMode(const char *pcUnit);
/* 0 with *pstTarget filled; 1 for a text that holds no number in range of
 * the type, or an unknown type. Free with DlnaFreeSeekTarget. */
DLNA_API int32_t DlnaConvSeekTarget(const char *pcTarget, DlnaSeekDataType enDataType, DlnaSeekTarget *pstTarget);
DLNA_API void DlnaFreeSeekTarget(DlnaSeekTarget *pstTarget, DlnaSeekDataType enDataType);
/* Frees the texts of the record (not the record) and sets them to NULL. */
DLNA_API void DlnaDmrFreePositionInfo(DlnaTrackPositionInfo *pstInfo);

#ifdef __cplusplus
}
#endif

#endif /* DLNA_DMR_H */
