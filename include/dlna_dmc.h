/*
 * The media controller's part of the C API: the application's callback
 * table, the records its slots receive, the generic action call and the
 * re-search.
 *
 * The controller finds media servers and renderers on the network and
 * names each tracked device by a numeric device id, unique in the process
 * for as long as it runs (a device that goes away and comes back gets a
 * new id). Callbacks run on the stack's network threads; texts passed in
 * belong to the stack and are valid only during the call. A callback
 * returns 0 for success.
 */
#ifndef DLNA_DMC_H
#define DLNA_DMC_H

#include "dlna_types.h"
#include "dlna_dmr.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Kind of a peer device. */
typedef enum DlnaDeviceType {
    DLNA_DEVICE_TYPE_OTHER = -1,
    DLNA_DEVICE_TYPE_DMS = 0,                 /* urn:schemas-upnp-org:device:MediaServer */
    DLNA_DEVICE_TYPE_DMR = 1,                 /* urn:schemas-upnp-org:device:MediaRenderer */
    DLNA_DEVICE_TYPE_DMP_DMS = 2,             /* a server as the player-side control point reports it */
    DLNA_DEVICE_TYPE_RUIC = 101               /* urn:schemas-upnp-org:device:RemoteUIClientDevice */
} DlnaDeviceType;

/* What the device-up slot learns of a new device besides its name. The
 * records and their texts are valid during the call only. */
typedef struct DlnaDeviceInfo {
    DlnaString *pstBaseURL;      /* URLBase of its description, or its location */
    DlnaString *pstUDN;          /* "uuid:..." */
    DlnaString *pstIp;           /* set by the controller to the manufacturer's name */
    int32_t iMakerProductType;   /* 0: not a Korvex device; 1 phone, 2 stb, 3 pad, 4 pc, 5 qm520t,
                                    6 another product type, -1 a Korvex device without one */
    int32_t iVersionCompare;     /* 0 same or unknown, 1 older, -1 newer than this stack */
} DlnaDeviceInfo;

/* One page of the automatic browse of a server. */
typedef struct DlnaBrowseResultInfo {
    uint32_t ulFirstPage;  /* 1 for the first page of a walk from the root */
    uint32_t ulLastPage;   /* 1 when no container is left to browse */
} DlnaBrowseResultInfo;

/* Registration types of DlnaApiRegisterDmcCallback: slot n is type n. */
typedef enum DlnaDmcIndType {
    DLNA_DMP_DEVICE_UP_IND = 0,
    DLNA_DMP_DEVICE_DOWN_IND = 1,
    DLNA_BROWSE_RESULT = 2,
    DLNA_DMC_MUTE_IND = 3,
    DLNA_DMC_VOLUME_IND = 4,
    DLNA_DMC_TRANSFER_IDS_IND = 5,
    DLNA_DMC_PEER_EVENT_IND = 6,
    DLNA_DMC_KORVEX_ID_IND = 7,
    DLNA_DMC_UPDATE_RECORD_SCHEDULE_IND = 8,
    DLNA_DMC_NEED_SUBSCRIBE_IND = 9,
    DLNA_DMC_EVENT_NOTIFY_IND = 10,
    DLNA_DMC_CACHE_IND = 11,
    DLNA_DMC_IND_TYPE_COUNT = 12
} DlnaDmcIndType;

/* Slot types. The trailing reserved arguments are always 0. */
/* 0: a device was accepted (kind DlnaDeviceType). */
typedef int32_t (*DlnaDmpDeviceUpInd)(uint32_t ulDeviceType, uint32_t ulDeviceId, const char *pcFriendlyName,
                                      uint32_t ulNameLen, DlnaDeviceInfo *pstInfo);
/* 1: a device was removed (bye-bye, no answer to four heart-beats in a row,
 * a failed subscription). Not called for the devices dropped by a stop. */
typedef int32_t (*DlnaDmpDeviceDownInd)(uint32_t ulDeviceId, uint32_t ulReserved);
/* 2: a page of DIDL-Lite of the automatic browse. */
typedef int32_t (*DlnaDmcBrowseResultInd)(uint32_t ulDeviceId, const char *pcResult, uint32_t ulResultLen,
                                          DlnaBrowseResultInfo *pstInfo);
/* 3, 4: a renderer evented Mute / Volume on a channel (DlnaRcsChannel). */
typedef int32_t (*DlnaDmcSyncMuteInd)(uint32_t ulDeviceId, uint32_t ulInstanceId, uint32_t ulChannel, int32_t iMute,
                                      uint32_t ulReserved);
typedef int32_t (*DlnaDmcSyncVolumeInd)(uint32_t ulDeviceId, uint32_t ulInstanceId, uint32_t ulChannel,
                                        int32_t iVolume, uint32_t ulReserved);
/* 5: a server evented a newer SystemUpdateID; its TransferIDs (NULL, 0 when absent). */
typedef int32_t (*DlnaDmcTransferIDsInd)(uint32_t ulDeviceId, const char *pcTransferIds, uint32_t ulLen,
                                         uint32_t ulReserved);
/* 6: the same event's whole property set. */
typedef int32_t (*DlnaDmcPeerEventInd)(uint32_t ulDeviceId, const char *pcPropertySet, uint32_t ulLen,
                                       uint32_t ulReserved);
/* 7: a renderer evented KorvexId. */
typedef int32_t (*DlnaDmcKorvexIdInd)(uint32_t ulDeviceId, const char *pcKorvexId, uint32_t ulReserved);
/* 8: a recording server evented a newer StateUpdateID. */
typedef int32_t (*DlnaDmcUpdateRecordScheduleInd)(uint32_t ulDeviceId, uint32_t ulStateUpdateId,
                                                  uint32_t ulReserved);
/* 9: a peer service of a type other than the standard ones: 0 = subscribe to it. */
typedef int32_t (*DlnaDmcNeedSubscribeInd)(const char *pcServiceType, uint32_t ulReserved);
/* 10: an event of such a service: the SDK's event record (UpnpEvent) and
 * the evented names and values. */
typedef int32_t (*DlnaDmcEventNotifyInd)(const void *pvEvent, DlnaParamsList *pstParams, uint32_t ulReserved);
/* 11: the content cache changed a server's items (media-type mask of the
 * items added, 0 after deletions). */
typedef int32_t (*DlnaDmcCacheInd)(uint32_t ulDeviceId, uint32_t ulDetail, uint32_t ulReserved1,
                                   uint32_t ulReserved2);

/* 0; 1 for a NULL function or a type above 11. The table is emptied at
 * every controller stop: register again before the next start. */
DLNA_API int32_t DlnaApiRegisterDmcCallback(uint32_t ulRegType, void *pvCallback);

/* Any action of a tracked device's service (pcServiceType exactly as the
 * device describes it). pstIn: the arguments in order (count 0: none);
 * pstOut receives the response's out-arguments (names and values are heap
 * strings, values as XML text with its escapes kept), freed by the caller
 * with free(). 0; 1004 when the controller is not running; 1 for every
 * other failure (unknown device id, no such service, a send failure or a
 * SOAP error), with pstOut emptied. */
DLNA_API int32_t DlnaApiDmcSendAction(uint32_t ulDeviceId, const char *pcActionName, const char *pcServiceType,
                                      DlnaParamsList *pstIn, DlnaParamsList *pstOut);

/* Searches again for servers and renderers and re-advertises a visible
 * local server: 0, 1004 when the controller is not running, or the SDK's
 * error. */
DLNA_API int32_t DlnaApiDMCMSearchAndNotify(void);

/* ---- Renderer calls (AVTransport, ConnectionManager, RenderingControl) ----
 * Synchronous; results 0, 1000 invalid arguments, 1004 controller not
 * running, 1 any other failure. The calls that pass a send's own result
 * (SetAVTransportURI, SetNextAVTransportURI, Play, Seek, SetVolume,
 * SetMute, SetRemoteKey) answer -1 for an unknown device id and the SDK's
 * error for a failed send or a SOAP error. Out texts are heap copies that
 * the caller frees. */

/* Transport state and status of GetTransportInfo (-1: another text). */
typedef enum DlnaDmcTransportState {
    DLNA_DMC_TRANSPORT_STATE_STOPPED = 0,
    DLNA_DMC_TRANSPORT_STATE_PLAYING = 1,
    DLNA_DMC_TRANSPORT_STATE_PAUSED_PLAYBACK = 2,
    DLNA_DMC_TRANSPORT_STATE_PAUSED_RECORDING = 3, /* "PAUSED_RECORDING" or "PAUSED_RECODING" */
    DLNA_DMC_TRANSPORT_STATE_NO_MEDIA_PRESENT = 4,
    DLNA_DMC_TRANSPORT_STATE_TRANSITIONING = 5
} DlnaDmcTransportState;

typedef enum DlnaDmcTransportStatus {
    DLNA_DMC_TRANSPORT_STATUS_OK = 0,
    DLNA_DMC_TRANSPORT_STATUS_ERROR_OCCURRED = 1
} DlnaDmcTransportStatus;

DLNA_API int32_t DlnaGetTransportState(const char *pcText);
DLNA_API int32_t DlnaGetTransportStatus(const char *pcText);
/* Heap copy of the unit's text, or NULL for a unit without one. */
DLNA_API char *DlnaDmcGetSeekUnitString(uint32_t ulUnit);

DLNA_API int32_t DlnaApiDmcSetAVTransportURI(uint32_t ulDeviceId, uint32_t ulInstanceId, DlnaString *pstCurrentURI,
                                             DlnaString *pstCurrentURIMetaData);
DLNA_API int32_t DlnaApiDmcSetNextAVTransportURI(uint32_t ulDeviceId, uint32_t ulInstanceId, DlnaString *pstNextURI,
                                                 DlnaString *pstNextURIMetaData);
DLNA_API int32_t DlnaApiDmcPlay(uint32_t ulDeviceId, uint32_t ulInstanceId, DlnaString *pstSpeed);
DLNA_API int32_t DlnaApiDmcPause(uint32_t ulDeviceId, uint32_t ulInstanceId);
DLNA_API int32_t DlnaApiDmcStop(uint32_t ulDeviceId, uint32_t ulInstanceId);
/* pvTarget: a DlnaString for data type 0, an int32_t, uint32_t or float for
 * types 1, 2 and 3. A text target must be shorter than 100 characters. */
DLNA_API int32_t DlnaApiDmcSeek(uint32_t ulDeviceId, uint32_t ulInstanceId, DlnaSeekMode enUnit,
                                DlnaSeekDataType enDataType, void *pvTarget);
/* The record's texts are heap copies (free() each pucBuf). */
DLNA_API int32_t DlnaApiDmcGetPositionInfo(uint32_t ulDeviceId, uint32_t ulInstanceId,
                                           DlnaTrackPositionInfo *pstInfo);
DLNA_API int32_t DlnaApiDmcGetTransportInfo(uint32_t ulDeviceId, uint32_t ulInstanceId, int32_t *piState,
                                            int32_t *piStatus, DlnaString *pstCurrentSpeed);
/* ConnectionManager:1; a missing Source or Sink is returned empty. */
DLNA_API int32_t DlnaApiDmcGetProtocolInfo(uint32_t ulDeviceId, uint32_t ulInstanceId, DlnaString *pstSource,
                                           DlnaString *pstSink);
DLNA_API int32_t DlnaApiDmcGetKorvexId(uint32_t ulDeviceId, uint32_t ulInstanceId, DlnaString *pstKorvexId);
/* A server's FeatureList; the caller frees the list with DlnaCDSFeatureFree. */
DLNA_API int32_t DlnaApiDmcGetFeatureList(uint32_t ulDeviceId, DlnaCdsFeature **ppstFeatures);

DLNA_API int32_t DlnaApiDmcSetVolume(uint32_t ulDeviceId, uint32_t ulInstanceId, DlnaRcsChannel enChannel,
                                     uint32_t ulDesiredVolume);
DLNA_API int32_t DlnaApiDmcGetVolume(uint32_t ulDeviceId, uint32_t ulInstanceId, DlnaRcsChannel enChannel,
                                     uint32_t *pulCurrentVolume);
/* A non-zero DesiredMute is sent as "1", 0 as "0". */
DLNA_API int32_t DlnaApiDmcSetMute(uint32_t ulDeviceId, uint32_t ulInstanceId, DlnaRcsChannel enChannel,
                                   uint32_t ulDesiredMute);
/* *pulCurrentMute is 1 for any non-zero mute. */
DLNA_API int32_t DlnaApiDmcGetMute(uint32_t ulDeviceId, uint32_t ulInstanceId, DlnaRcsChannel enChannel,
                                   uint32_t *pulCurrentMute);
DLNA_API int32_t DlnaApiDmcSetRotation(uint32_t ulDeviceId, uint32_t ulInstanceId, uint32_t ulRotation);
DLNA_API int32_t DlnaApiDmcSetImageXYPan(uint32_t ulDeviceId, uint32_t ulInstanceId, float fHorizontalPan,
                                         float fVerticalPan);
DLNA_API int32_t DlnaApiDmcSetImageScaleType(uint32_t ulDeviceId, uint32_t ulInstanceId, uint32_t ulScale);
/* X_DVQ_RemoteKey of this product's renderers; the key code is read by its
 * length, at most 255 characters. */
DLNA_API int32_t DlnaApiDmcSetRemoteKey(uint32_t ulDeviceId, uint32_t ulInstanceId, DlnaString stKeyCode);

#ifdef __cplusplus
}
#endif

#endif /* DLNA_DMC_H */
