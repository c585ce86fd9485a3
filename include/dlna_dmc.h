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

#include "dlna_dms.h"
#include "dlna_types.h"
#include "dlna_dmr.h"
#include "dlna_dms.h"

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

/* Player-side control point: started and stopped by the application; it
 * reports through slots 0 to 2 of the controller's table (its servers come
 * up with kind 2). */
DLNA_API int32_t DlnaApiRegisterDmpCallback(uint32_t ulRegType, void *pvCallback);
DLNA_API int32_t DlnaDmpInit(void);
DLNA_API int32_t DlnaDmpDeInit(void);
/* UDN of a server of the player-side control point (not a copy), or NULL. */
DLNA_API const char *DlnaGetDeviceUdnByDeviceID(uint32_t ulDeviceId);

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

/* ---- ContentDirectory calls to a tracked server ----
 * Synchronous; 0, 1000 invalid arguments, 1004 controller not running, 1
 * any other failure (unknown device, send failure, SOAP error, an answer
 * of another action or without its out-values). Out texts are heap copies
 * (free() their pucBuf). */

/* A heap copy of the first element's value in a response (an SDK
 * document), or NULL. */
struct _IXML_Document;
DLNA_API char *DlnaGetValFromResponse(struct _IXML_Document *pstResponse, const char *pcName);
/* Result is the DIDL-Lite text (it must parse); device id 0 is refused. */
DLNA_API int32_t DlnaApiDmcBrowse(uint32_t ulDeviceId, DlnaString *pstObjectID, uint32_t ulStartingIndex,
                                  uint32_t ulRequestedCount, DlnaString *pstFilter, DlnaString *pstBrowseFlag,
                                  DlnaString *pstSortCriteria, DlnaString *pstResult, uint32_t *pulNumberReturned,
                                  uint32_t *pulTotalMatches, uint32_t *pulUpdateID);
DLNA_API int32_t DlnaApiDmcSearch(uint32_t ulDeviceId, DlnaString *pstContainerID, uint32_t ulStartingIndex,
                                  uint32_t ulRequestedCount, DlnaString *pstFilter, DlnaString *pstSearchCriteria,
                                  DlnaString *pstSortCriteria, DlnaString *pstResult, uint32_t *pulNumberReturned,
                                  uint32_t *pulTotalMatches, uint32_t *pulUpdateID);
/* The send's own error when it fails; an empty SearchCaps is returned empty. */
DLNA_API int32_t DlnaApiDmcGetSearchCapabilities(uint32_t ulDeviceId, DlnaString *pstSearchCaps);
DLNA_API int32_t DlnaApiDmcCreateObject(uint32_t ulDeviceId, DlnaString *pstContainerID, DlnaString *pstElements,
                                        DlnaString *pstObjectID, DlnaString *pstResult);
DLNA_API int32_t DlnaApiDmcDestroyObject(uint32_t ulDeviceId, DlnaString *pstObjectID);
/* The same id text for object and new parent is refused with 1. */
DLNA_API int32_t DlnaApiDmcMoveObject(uint32_t ulDeviceId, DlnaString *pstObjectID, DlnaString *pstNewParentID,
                                      DlnaString *pstNewObjectID);
DLNA_API int32_t DlnaApiDmcImportResource(uint32_t ulDeviceId, DlnaString *pstSourceURI,
                                          DlnaString *pstDestinationURI, uint32_t *pulTransferID);
DLNA_API int32_t DlnaApiDmcExportResource(uint32_t ulDeviceId, DlnaString *pstSourceURI,
                                          DlnaString *pstDestinationURI, uint32_t *pulTransferID);
DLNA_API int32_t DlnaApiDmcGetTransferProgress(uint32_t ulDeviceId, uint32_t ulTransferID,
                                               DlnaString *pstTransferStatus, DlnaString *pstTransferLength,
                                               DlnaString *pstTransferTotal);
DLNA_API int32_t DlnaApiDmcStopTransferResource(uint32_t ulDeviceId, uint32_t ulTransferID);
/* The vendor album actions; names of at most 1023 characters, 1 to 100 ids. */
DLNA_API int32_t DlnaApiDmcAddContainer(uint32_t ulDeviceId, const char *pcAlbumName);
DLNA_API int32_t DlnaApiDmcDelContainer(uint32_t ulDeviceId, const char *pcAlbumName);
DLNA_API int32_t DlnaApiDmcUpdateContainer(uint32_t ulDeviceId, const char *pcAlbumName, const char *pcAlbumNewName);
DLNA_API int32_t DlnaApiDmcUpdateItem(uint32_t ulDeviceId, const char *pcAlbumName, const uint32_t *pulObjectIds,
                                      uint32_t ulCount, int32_t iItemInOut);
/* QueryChannelUsability; *pulTunerStatus is 1 for any non-zero status. */
DLNA_API int32_t DlnaApiDmcQueryTunerUsability(uint32_t ulDeviceId, uint32_t ulInstanceId,
                                               DlnaTVMediaInfo *pstMediaInfo, uint32_t *pulTunerStatus,
                                               int32_t *piErrorCode);

/* ---- Content cache: the records of remote servers' objects ----
 *
 * One record per object, of one of eight kinds named by its media type.
 * Every DlnaString is a heap copy (NUL-terminated, ulLen without the NUL)
 * or {NULL, 0} when absent. A result and everything in it belongs to the
 * caller, who frees it with DlnaDmcCacheFreeMediaInfoResult. */
typedef enum DlnaDmcMediaType {
    DLNA_DMC_MEDIA_TYPE_AUDIO = 0x01,
    DLNA_DMC_MEDIA_TYPE_VIDEO = 0x02,
    DLNA_DMC_MEDIA_TYPE_IMAGE = 0x04,
    DLNA_DMC_MEDIA_TYPE_PVR = 0x08,
    DLNA_DMC_MEDIA_TYPE_EPG = 0x10,
    DLNA_DMC_MEDIA_TYPE_CHANNEL = 0x20,
    DLNA_DMC_MEDIA_TYPE_CONTAINER = 0x40,
    DLNA_DMC_MEDIA_TYPE_DOWNLOAD = 0x80
} DlnaDmcMediaType;

/* The head of every item record. */
typedef struct DlnaDmcBaseItemInfo {
    uint32_t ulDeviceId;
    DlnaString stId;
    DlnaString stParentId;
    DlnaString stRefId;
    uint64_t ullSize;            /* res@size */
    DlnaString stTitle;
    DlnaString stProtocolInfo;   /* res@protocolInfo */
    DlnaString stClass;
    DlnaString stResUri;         /* text of the first res */
} DlnaDmcBaseItemInfo;

typedef struct DlnaDmcImageInfo {
    DlnaDmcBaseItemInfo stBaseInfo;
    DlnaString stResolution;
    DlnaString stDisplayURI;     /* cache only */
    DlnaString stDescription;    /* cache only */
    DlnaString stDate;
    DlnaString stAlbum;
    uint32_t ulColorDepth;
} DlnaDmcImageInfo;

typedef struct DlnaDmcAudioInfo {
    DlnaDmcBaseItemInfo stBaseInfo;
    DlnaString stDuration;
    DlnaString stArtist;
    DlnaString stAlbum;
    DlnaString stGenre;
    uint32_t ulBitrate;
    uint32_t ulSampleFrequency;
    DlnaString stLyricsURI;
    DlnaString stComposer;
    uint32_t ulNrAudioChannels;
    DlnaString stDate;
    DlnaString stDateModified;   /* cache only */
    DlnaString stYear;
    DlnaString stCopyright;
    DlnaString stEntertainmentURI;
} DlnaDmcAudioInfo;

typedef struct DlnaDmcSubTitleList {
    DlnaDmsSubTitleInfo *pstSubTitles;  /* stPath: upnp:subtitleuri, stLanguage: its language */
    uint32_t ulCount;
} DlnaDmcSubTitleList;

typedef struct DlnaDmcVideoInfo {
    DlnaDmcBaseItemInfo stBaseInfo;
    DlnaString stResolution;
    DlnaString stDuration;
    DlnaString stActor;          /* cache only */
    DlnaString stDirector;       /* cache only */
    DlnaString stAlbum;
    DlnaString stPublisher;      /* cache only */
    DlnaString stDescription;    /* cache only */
    DlnaString stDisplayURI;     /* cache only */
    DlnaString stDate;
    uint32_t ulBitrate;
    DlnaDmcSubTitleList *pstSubTitleList;  /* NULL without subtitles */
    uint32_t ulColorDepth;
    uint32_t ulNrAudioChannels;
} DlnaDmcVideoInfo;

typedef struct DlnaDmcChannelInfo {
    DlnaDmcBaseItemInfo stBaseInfo;
    int32_t iChannelNr;
    DlnaString stChannelName;
    DlnaString stIcon;
    int32_t iChannelId;
    DlnaString stChannelIdType;  /* upnp:channelID@type */
    int32_t iContentSource;
    int32_t iProgramRating;
    int32_t iRecordable;
    DlnaString stIPTVContentId;
    DlnaString stIPTVUserId;
    DlnaString stPrice;
    DlnaString stPriceCurrency;  /* upnp:price@currency */
} DlnaDmcChannelInfo;

typedef struct DlnaDmcDownloadInfo {
    DlnaDmcBaseItemInfo stBaseInfo;
    DlnaString stProgramTitle;
    DlnaString stDMRType;
    DlnaString stAppMetadata;
    DlnaString stFilePath;       /* cache only */
    uint32_t ulBitrate;
    DlnaString stDuration;
    DlnaString stIPTVContentId;
    DlnaString stDate;           /* upnp:dateTime */
    DlnaString stIPTVUserId;     /* cache only */
    DlnaString stProgramRating;  /* cache only */
} DlnaDmcDownloadInfo;

typedef struct DlnaDmcEPGInfo {
    DlnaDmcBaseItemInfo stBaseInfo;
    int32_t iChannelNr;
    DlnaString stChannelName;
    int32_t iChannelId;
    DlnaString stChannelIdType;
    DlnaString stProgramTitle;
    DlnaString stProgramId;
    int32_t iContentSource;
    int32_t iProgramRating;
    int32_t iPlayState;
    int32_t iRecordable;
    DlnaString stScheduledStartTime;
    DlnaString stScheduledEndTime;
    DlnaString stDescription;
    DlnaString stDisplayURI;     /* cache only */
    DlnaString stEpgProviderName;
    DlnaString stIPTVContentId;
    DlnaString stIPTVUserId;
    DlnaString stGenre;
    DlnaString stActor;
    DlnaString stDirector;
    DlnaString stPublisher;
    DlnaString stLanguage;
    DlnaString stPrice;
    DlnaString stPriceCurrency;
} DlnaDmcEPGInfo;

typedef struct DlnaDmcPVRInfo {
    DlnaDmcBaseItemInfo stBaseInfo;
    DlnaString stScheduleId;
    DlnaString stParentScheduleId;
    DlnaString stExtendInfo;
    DlnaString stRecordType;
    DlnaString stChannelKey;
    DlnaString stCreateTime;
    DlnaString stStartTime;
    DlnaString stEndTime;
    uint32_t ulBitrate;
    DlnaString stDuration;
    uint32_t ulContentSource;
    DlnaString stIPTVContentId;
    DlnaString stIPTVUserId;
    DlnaString stProgramRating;
    uint32_t ulContentType;
    DlnaPVRDesInfo *pstDesInfo;  /* ulDesCount descriptions */
    uint32_t ulDesCount;
    uint32_t ulState;
} DlnaDmcPVRInfo;

typedef struct DlnaDmcContainerInfo {
    uint32_t ulDeviceId;
    DlnaString stId;
    DlnaString stParentId;
    DlnaString stTitle;
    uint32_t ulChildCount;
    DlnaString stClass;
    uint32_t ulRestricted;
    DlnaString stConnectedPort;
    /* object.container.channelGroup only */
    int32_t iChannelGroupId;     /* cache only */
    DlnaString stChannelGroupName;
    DlnaString stChannelGroupNameId;
    DlnaString stContainerType;
    /* object.container.epgContainer only */
    int32_t iChannelNr;
    DlnaString stChannelName;
    int32_t iChannelId;
    int32_t iChannelIdType;
} DlnaDmcContainerInfo;

/* One object: its media type (DlnaDmcMediaType) and the record of that
 * kind (DlnaDmcAudioInfo for audio, ...). Media type 0 with no record is
 * an empty slot. */
typedef struct DlnaDmcCacheMediaInfo {
    uint32_t ulMediaType;
    void *pvMediaInfo;
} DlnaDmcCacheMediaInfo;

typedef struct DlnaDmcCacheMediaInfoResult {
    DlnaDmcCacheMediaInfo *pstMediaInfo;  /* ulCount entries */
    uint32_t ulCount;
    uint32_t ulTotalMatches;              /* all matching objects, where known; else 0 */
} DlnaDmcCacheMediaInfoResult;

/* Frees every record by its media type, the entries and the result, and
 * sets *ppstResult to NULL. NULL and *ppstResult NULL are ignored. */
DLNA_API void DlnaDmcCacheFreeMediaInfoResult(DlnaDmcCacheMediaInfoResult **ppstResult);

/* Search data of the cache's searches (kinds 0-2; kinds 3-5 take one
 * DlnaString: a parent schedule id, a schedule id, an IPTV content id). */
typedef struct DlnaDmcCacheKeywordSearch {
    char *pcKeyword;             /* matched literally: no wildcards */
    uint32_t ulKeywordLen;
    uint32_t ulMatchType;        /* 0: titles starting with it; else the keyword or "keyword.*" */
    uint32_t *pulMediaTypes;     /* optional restriction */
    uint32_t ulMediaTypeCount;
} DlnaDmcCacheKeywordSearch;

typedef struct DlnaDmcCachePvrSearch {
    uint32_t *pulStates;         /* state 9 only alone */
    uint32_t ulStateCount;
    int32_t *piRecordTypes;
    uint32_t ulRecordTypeCount;
} DlnaDmcCachePvrSearch;

typedef struct DlnaDmcCacheTimeSearch {
    DlnaString stStartTime;      /* recordings starting at or after (text order) */
    DlnaString stEndTime;        /* and ending at or before */
} DlnaDmcCacheTimeSearch;

/* The application's read lock of the cache database: while it is held, no
 * caching job changes the database. Take it around reads of the cache. */
DLNA_API void DlnaApiDmcCacheDbLock(void);
DLNA_API void DlnaApiDmcCacheDbUnLock(void);

/* ---- Content cache: reads and state ----
 * Children of a container and the six searches (kind 0 keyword
 * (DlnaDmcCacheKeywordSearch), 1 PVR states (DlnaDmcCachePvrSearch), 2
 * recording time (DlnaDmcCacheTimeSearch), 3 parent schedule id, 4
 * schedule id, 5 IPTV content id (a DlnaString each)), answered from the
 * cache or live from the server as its cache status decides. 0 with a
 * result freed by DlnaDmcCacheFreeMediaInfoResult; 1000; 1001; 1004.
 * Sort keys: "title", "+title", "-title", "date", "+date", "-date" (the
 * first of a comma list counts; empty: title ascending). A requested count
 * above 100 reads 100; 0 reads all children (search: 100). */
DLNA_API int32_t DlnaApiDmcCacheGetChildren(uint32_t ulDeviceId, DlnaString *pstParentId, uint32_t ulReserved,
                                            DlnaString *pstSortKeys, int32_t iStartIndex, uint32_t ulRequestedCount,
                                            DlnaDmcCacheMediaInfoResult **ppstResult);
DLNA_API int32_t DlnaApiDmcCacheSearch(uint32_t ulDeviceId, uint32_t ulSearchKind, void *pvData, int32_t iStartIndex,
                                       int32_t iCount, DlnaDmcCacheMediaInfoResult **ppstResult);
/* DlnaCacheStatus: 0 not cached, 1 live only, 2 to be cached again, 3
 * being cached (or halted: cache full), 4 complete, 5 gone. An untracked
 * server leaves *pulStatus as it was. 1 for device id 0 or a NULL out. */
DLNA_API int32_t DlnaApiDmcGetCacheStatus(uint32_t ulDeviceId, uint32_t *pulStatus);
/* DlnaCacheActionType: 0xFFFFFFFF undecided, 0 browse, 1 search. */
DLNA_API int32_t DlnaApiDmcGetCacheAction(uint32_t ulDeviceId, uint32_t *pulAction);
/* Queues a caching job for the server; device id 0: for every tracked
 * server in status 2 (1 when the controller is not running). */
DLNA_API int32_t DlnaApiDmcStartCacheTask(uint32_t ulDeviceId);
/* Called (device id, 0) after each change of a server's cached objects,
 * from the cache's threads; NULL removes it. The cache stop clears it. */
typedef void (*DlnaDmcMediaChangeListener)(uint32_t ulDeviceId, uint32_t ulDetail);
DLNA_API int32_t DlnaApiDmcCacheSetMediaChangeListener(DlnaDmcMediaChangeListener pfnListener);
/* Caches the server's containers again (deletes them, searches them). */
DLNA_API int32_t DlnaDmcCacheUpdateContainerTable(uint32_t ulDeviceId);
/* The last SystemUpdateID the cache processed for the server. 0; 1. */
DLNA_API int32_t DlnaDmcCacheSetSystemUpdateId(uint32_t ulDeviceId, uint32_t ulSystemUpdateId);
/* The live SearchCriteria of a keyword search into pcOut (size bytes). */
DLNA_API int32_t DlnaDmcSearchKeywordsCriteria(const DlnaDmcCacheKeywordSearch *pstData, char *pcOut, uint32_t ulSize);

/* ---- ScheduledRecording:2 calls to a tracked server ----
 * 0, 1, 1000 invalid arguments, 1004 controller not running. Delete,
 * Enable and Disable pass the send's own result (0 once the send
 * succeeded). Records and srs documents as the server side's
 * (dlna_dms.h). */
/* Kind 0 channel, 1 EPG, 2 PVR; *pstScheduleId gets the new schedule's id
 * (a heap copy). A NULL record or out answers 1 before the role check. */
DLNA_API int32_t DlnaApiDmcCreateRecordSchedule(uint32_t ulDeviceId, uint32_t ulKind, const void *pvRecord,
                                                DlnaString *pstScheduleId);
/* Mode 0: pvArgument is a DlnaString (RecordScheduleID); mode 1: a
 * DlnaScheduleDelInfo (at most 10 states, each 0 to 9). */
DLNA_API int32_t DlnaApiDmcDeleteRecordSchedule(uint32_t ulDeviceId, uint32_t ulMode, const void *pvArgument);
DLNA_API int32_t DlnaValidateDelInfo(const DlnaScheduleDelInfo *pstInfo);
/* Result: the srs document (a heap copy). */
DLNA_API int32_t DlnaApiDmcBrowseRecordSchedules(uint32_t ulDeviceId, DlnaString *pstFilter, uint32_t ulStartingIndex,
                                                 uint32_t ulRequestedCount, DlnaString *pstSortCriteria,
                                                 DlnaString *pstResult, uint32_t *pulNumberReturned,
                                                 uint32_t *pulTotalMatches);
/* With AllowPVR 0 the record is left as it was. */
DLNA_API int32_t DlnaApiDmcGetRecordScheduleCapabilities(uint32_t ulDeviceId, uint32_t *pulAllowPVR,
                                                         DlnaScheduleCapabilitiesInfo *pstCapabilities);
DLNA_API int32_t DlnaApiDmcGetDiskSpace(uint32_t ulDeviceId, DlnaDiskSpaceInfo *pstSpace);
DLNA_API int32_t DlnaApiDmcDisableRecordSchedule(uint32_t ulDeviceId, DlnaString *pstRecordScheduleID);
DLNA_API int32_t DlnaApiDmcEnableRecordSchedule(uint32_t ulDeviceId, DlnaString *pstRecordScheduleID);

/* ---- Local files, published as private files of the local media server
 * (server and controller roles both running, else 1004) ----
 * The path has 1 to 1023 bytes (else 1000). A URL buffer, when given, holds
 * 1025 bytes and receives the URL when it has at most 1024 characters. */
/* The file's URL as a new text that the caller frees. */
DLNA_API int32_t DlnaApiGetLocalFileURI(DlnaString *pstLocalFilePath, DlnaString *pstURL);
/* SetAVTransportURI / SetNextAVTransportURI with the file's URL and its
 * DIDL-Lite; the send's own result. */
DLNA_API int32_t DlnaApiDmcSetPrivateAVTransportURI(uint32_t ulDeviceId, uint32_t ulInstanceId,
                                                    DlnaString *pstLocalFilePath, char *pcURL);
DLNA_API int32_t DlnaApiDmcSetNextPrivateAVTransportURI(uint32_t ulDeviceId, uint32_t ulInstanceId,
                                                        DlnaString *pstLocalFilePath, char *pcURL);
/* CreateObject on the remote server, then ImportResource of the file's URL
 * into the importUri it answers: 0 with the TransferID, or 1. */
DLNA_API int32_t DlnaApiDmcUploadLocalFile(DlnaString *pstLocalFilePath, uint32_t ulDeviceId,
                                           DlnaString *pstContainerID, DlnaString *pstElements,
                                           uint32_t *pulTransferID, char *pcURL);

#ifdef __cplusplus
}
#endif

#endif /* DLNA_DMC_H */
