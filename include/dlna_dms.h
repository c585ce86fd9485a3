/* The media server's part of the C API. */
#ifndef DLNA_DMS_H
#define DLNA_DMS_H

#include "dlna_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Records the application pushes ---- */

/* One photo (media type 0). Texts are counted; a text is absent when its
 * pucBuf is NULL. */
typedef struct DlnaDmsPhotoMediaInfo {
    uint32_t ulId;              /* the application's id of the record */
    DlnaString stTitle;         /* required, below 256 bytes */
    DlnaString stMimeType;      /* the item's protocolInfo */
    uint32_t ulWidth;
    uint32_t ulHeight;
    uint64_t ullSize;
    DlnaString stPhotoURI;      /* full path of the file, at most 1023 bytes */
    DlnaString stDateTaken;
    DlnaString stThumbnailsURI;
    DlnaString stDescription;   /* at most 1023 bytes */
    DlnaString stDate;          /* below 256 bytes */
    DlnaString stAlbum;
    uint32_t ulColorDepth;
} DlnaDmsPhotoMediaInfo;

/* One subtitle of a video: the pushed record's subtitle array, and the
 * subtitle list that the content database reads back. */
typedef struct DlnaDmsSubTitleInfo {
    DlnaString stPath;          /* below 1024 bytes */
    DlnaString stLanguage;      /* at most 255 bytes */
} DlnaDmsSubTitleInfo;

/* One description of a recording: the PVR record's description array,
 * and the description list that the content database reads back. */
typedef struct DlnaPVRDesInfo {
    DlnaString stProgramLanguageCode;
    DlnaString stProgramTitle;
    DlnaString stProgramDes;
} DlnaPVRDesInfo;

/* One music file (media type 1). */
typedef struct DlnaDmsMusicMediaInfo {
    uint32_t ulId;
    DlnaString stTitle;         /* required, below 256 bytes */
    DlnaString stMimeType;      /* the item's protocolInfo, below 256 bytes */
    DlnaString stMusicURI;      /* full path of the file, at most 1023 bytes */
    uint64_t ullSize;
    DlnaString stDuration;
    DlnaString stDateAdded;
    DlnaString stDateModified;
    DlnaString stDescription;   /* below 1024 bytes */
    DlnaString stThumbnailsURI; /* at most 1023 bytes */
    DlnaString stAlbum;         /* album, genre and artist also name the */
    DlnaString stGenre;         /* containers the track is filed under */
    DlnaString stArtist;
    DlnaString stPublisher;
    DlnaString stLanguage;
    DlnaString stLyricURI;      /* at most 1023 bytes */
    DlnaString stYear;
    DlnaString stCopyright;
    DlnaString stComposer;
    uint32_t ulBitrate;
    DlnaString stSampleRate;
    uint32_t ulNrAudioChannels;
    DlnaString stEntertainmentURI;
} DlnaDmsMusicMediaInfo;

/* One video file (media type 2). */
typedef struct DlnaDmsVideoMediaInfo {
    uint32_t ulId;
    DlnaString stTitle;         /* required, at most 255 bytes */
    DlnaString stMimeType;      /* the item's protocolInfo, at most 255 bytes */
    DlnaString stVideoURI;      /* full path of the file, at most 1023 bytes */
    DlnaString stGenre;
    uint64_t ullSize;
    DlnaString stDuration;
    uint32_t ulWidth;
    uint32_t ulHeight;
    DlnaString stDateTaken;
    DlnaString stDescription;   /* below 1024 bytes */
    DlnaString stThumbnailsURI; /* at most 1023 bytes */
    DlnaString stAlbum;
    DlnaString stActor;
    DlnaString stDirector;
    DlnaString stPublisher;
    DlnaString stLanguage;
    DlnaDmsSubTitleInfo *pstSubTitles;  /* ulSubTitleCount elements */
    uint32_t ulSubTitleCount;
    uint32_t ulBitrate;
    uint32_t ulColorDepth;
    uint32_t ulNrAudioChannels;
} DlnaDmsVideoMediaInfo;

/* One TV channel (media type 3). Texts marked "exact" must have ulLen equal
 * to their strlen. */
typedef struct DlnaDmsVideoChannelMediaInfo {
    uint32_t ulId;                  /* the application's channel id */
    uint32_t ulChannelNr;
    DlnaString stChannelName;       /* required, exact, at most 256 bytes */
    uint32_t ulChannelGroupId;      /* 0: the channel belongs to no group */
    DlnaString stChannelGroupName;  /* exact, at most 256 bytes */
    DlnaString stChannelIcon;       /* exact, at most 256 bytes */
    uint32_t ulChannelIdType;       /* 0 DIGITAL, 1 ANALOG; others become 0 */
    uint32_t ulResContentSource;    /* 1 or 2; others become 2 */
    uint32_t ulResProgramRating;
    DlnaString stResIPTVContentId;  /* exact, at most 256 bytes */
    DlnaString stResIPTVUserId;     /* exact, at most 256 bytes */
    uint32_t ulRecordable;
    DlnaString stPrice;             /* exact, at most 256 bytes */
    DlnaString stPriceCurrency;     /* exact, at most 256 bytes */
} DlnaDmsVideoChannelMediaInfo;

/* One EPG event (media type 5), filed under the EPG container of its
 * channel number. Texts are exact, at most 256 bytes unless said. */
typedef struct DlnaDmsVideoEPGMediaInfo {
    uint32_t ulId;                     /* the application's event id */
    DlnaString stTitle;                /* required; the object's title */
    uint32_t ulChannelNr;
    DlnaString stChannelName;          /* required */
    DlnaString stProgramTitle;         /* required */
    DlnaString stProgramId;            /* required */
    DlnaString stScheduledStartTime;   /* required, a valid date */
    DlnaString stScheduledEndTime;     /* required, a valid date */
    uint32_t ulResPlayState;           /* 0 to 2 */
    uint32_t ulChannelIdType;          /* 0 DIGITAL or 1 ANALOG */
    DlnaString stThumbnailsUri;        /* at most 1024 bytes */
    DlnaString stDescription;
    DlnaString stEpgProviderName;
    DlnaString stResIPTVContentId;
    DlnaString stResIPTVUserId;
    uint32_t ulResContentSource;       /* 1 or 2 */
    uint32_t ulResProgramRating;
    uint32_t ulRecordable;
    DlnaString stGenre;
    DlnaString stArtist;
    DlnaString stActor;
    DlnaString stDirector;
    DlnaString stPublisher;
    DlnaString stLanguage;
    DlnaString stPrice;
    DlnaString stPriceCurrency;
} DlnaDmsVideoEPGMediaInfo;

/* One download (media type 6), below DownloadContainer. Texts are exact,
 * at most 256 bytes unless said. */
typedef struct DlnaDmsDownloadMediaInfo {
    uint32_t ulId;
    DlnaString stFilePath;         /* required, at most 1024 bytes */
    uint64_t ullSize;
    DlnaString stDuration;
    DlnaString stMimeType;         /* required: the item's protocolInfo */
    uint32_t ulBitrate;
    DlnaString stXDMRType;         /* required */
    DlnaString stProgramTitle;     /* required; the object's title */
    DlnaString stAppMetadata;      /* required */
    DlnaString stXContentId;
    DlnaString stXDatetime;        /* required */
    DlnaString stXUserId;
    DlnaString stXProgramRating;
} DlnaDmsDownloadMediaInfo;

/* One recording (media type 7), below PVRContainer. Texts are exact, at
 * most 256 bytes unless said. */
typedef struct DlnaDmsPVRMediaInfo {
    uint32_t ulId;
    DlnaString stTitle;            /* required; the object's title */
    DlnaString stFilePath;         /* required, at most 1024 bytes */
    uint64_t ullSize;
    DlnaString stDuration;
    DlnaString stMimeType;         /* required: the item's protocolInfo */
    uint32_t ulBitrate;
    DlnaPVRDesInfo *pstDescriptions;  /* ulDescriptionCount elements */
    uint32_t ulDescriptionCount;
    DlnaString stScheduleId;       /* required */
    DlnaString stRecordType;
    DlnaString stChannelKey;
    DlnaString stParentScheduleId;
    DlnaString stCreateTime;       /* required */
    DlnaString stStartTime;
    DlnaString stEndTime;
    uint32_t ulContentSource;      /* 0 or 1 */
    DlnaString stContentId;
    DlnaString stUserId;
    DlnaString stProgramRating;
    DlnaString stExtendInfo;       /* no limit of its own */
    uint32_t ulContentType;        /* not 0 */
    uint32_t ulState;              /* at most 9 */
} DlnaDmsPVRMediaInfo;

/* A logical container (photo album). */
typedef struct DlnaDmsCatalogInfo {
    DlnaString stTitle;
    DlnaString stDescription;
    DlnaString stDate;
} DlnaDmsCatalogInfo;

/* ---- Single-box synchronisation ---- */

/* Bytes of one slot of the id list: a NUL-terminated decimal id. */
#define DLNA_DMS_SINGLEBOX_ID_LEN 256

/* Hands out the application ids of every stored application or scanned
 * record: *ppcIdArray = one heap block of *pulArraySize slots of
 * DLNA_DMS_SINGLEBOX_ID_LEN bytes each. 0; 1000 NULL argument; 1004 server
 * not running; 1001 out of memory; 1 no record or a database failure (then
 * *ppcIdArray is NULL and *pulArraySize 0). */
DLNA_API uint32_t DlnaApiDmsDBSingleBoxSync(char **ppcIdArray, uint32_t *pulArraySize);
/* Frees a block of DlnaApiDmsDBSingleBoxSync: 0; 1000 NULL; 1004 server
 * not running. */
DLNA_API uint32_t DlnaApiDmsFreeDBSingleBoxList(char *pcIdArray);

/* ---- The application's callback table ----
 *
 * Registration types of DlnaApiRegisterDmsCallback. Callbacks return 0 for
 * success unless their line says otherwise; texts passed in belong to the
 * server and are valid only during the call; the trailing ulReserved
 * argument is always 0. The table is emptied at every server stop:
 * register again before the next start. */
typedef enum DlnaDmsIndType {
    DLNA_DMS_FILE_FILTER_IND = 0,
    DLNA_DMS_ADD_CONTAINER_IND = 1,
    DLNA_DMS_DELETE_CONTAINER_IND = 2,
    DLNA_DMS_UPDATE_CONTAINER_IND = 3,
    DLNA_DMS_UPDATE_ITEM_IND = 4,
    DLNA_DMS_OPEN_MEDIA_IND = 5,
    DLNA_DMS_READ_MEDIA_IND = 6,
    DLNA_DMS_SEEK_MEDIA_IND = 7,
    DLNA_DMS_CLOSE_MEDIA_IND = 8,
    DLNA_DMS_CREATE_SCHEDULE_RECORD_IND = 9,
    DLNA_DMS_DELETE_SCHEDULE_RECORD_IND = 10,
    DLNA_DMS_BROWSE_SCHEDULE_RECORD_IND = 11,
    DLNA_DMS_GET_DIR_CONNECTED_PORT_IND = 12,
    STREAM_OPEN_IND = 13,
    STREAM_READ_IND = 14,
    STREAM_SEEK_IND = 15,
    STREAM_CLOSE_IND = 16,
    DLNA_DMS_QUERY_TUNER_USABILITY_IND = 17,
    DLNA_DMS_DIR_FILTER_IND = 18,
    DLNA_DMS_GET_RECORD_SCHEDULE_CAPABILITIES_IND = 19,
    DLNA_DMS_GET_DISK_SPACE_IND = 20,
    DLNA_DMS_DISABLE_SCHEDULE_RECORD_IND = 21,
    DLNA_DMS_ENABLE_SCHEDULE_RECORD_IND = 22,
    DLNA_DMS_GET_COMPRESS_PICTURE_IND = 23,
    DLNA_DMS_COMPRESS_PICTURE_IND = 24,
    DLNA_DMS_RELEASE_COMPRESS_PICTURE_IND = 25,
    DLNA_DMS_HANDLE_SUBSCRIBE_IND = 26,
    DLNA_DMS_ACTION_HANDLER_IND = 27,
    DLNA_DMS_IND_TYPE_COUNT = 28
} DlnaDmsIndType;

/* The tuner query of QueryChannelUsability: the same numbers on the
 * server's and the controller's side, sent on the wire as the texts. */
typedef enum DlnaTvMediaUriType {
    DLNA_TV_MEDIA_URI_TYPE_NORMAL = 0,
    DLNA_TV_MEDIA_URI_TYPE_CHANNEL = 1,
    DLNA_TV_MEDIA_URI_TYPE_EPG = 2,
    DLNA_TV_MEDIA_URI_TYPE_PVR = 3
} DlnaTvMediaUriType;

typedef enum DlnaQueryStreamType {
    DLNA_QUERY_TYPE_OUTPUT_STREAM = 0,
    DLNA_QUERY_TYPE_RECORE = 1  /* recording; spelled so on the wire */
} DlnaQueryStreamType;

typedef enum DlnaTvSignalType {
    DLNA_TV_SIGNAL_TYPE_DVB = 0,
    DLNA_TV_SIGNAL_TYPE_IPTV = 1
} DlnaTvSignalType;

typedef struct DlnaTVMediaInfo {
    uint32_t ulMediaID;       /* the MediaID argument (signed decimal on the wire) */
    uint32_t ulMediaUriType;  /* DlnaTvMediaUriType */
    uint32_t ulStreamType;    /* DlnaQueryStreamType */
    uint32_t ulSignalType;    /* DlnaTvSignalType */
} DlnaTVMediaInfo;

/* Records of slots whose services fill them in (web streams, the stream
 * bridge, ScheduledRecording); completed where those are defined. */
struct DlnaDmsMediaStreamInfo;
struct DlnaStbStreamMediaInfo;
struct DlnaStbStreamSocketInfo;
struct DlnaScheduleResponseInfo;
struct DlnaScheduleRecordItemInfo;
struct DlnaScheduleCapabilitiesInfo;
struct DlnaDiskSpaceInfo;

/* 0: a scanned file (full path); a negative result skips it. */
typedef int32_t (*DlnaDmsFileFilterInd)(const char *pcFilePath);
/* 1-4: the vendor album actions. */
typedef int32_t (*DlnaDmsAddContainerInd)(const char *pcAlbumName, uint32_t ulReserved);
typedef int32_t (*DlnaDmsDeleteContainerInd)(const char *pcAlbumName, uint32_t ulReserved);
typedef int32_t (*DlnaDmsUpdateContainerInd)(const char *pcAlbumName, const char *pcAlbumNewName,
                                             uint32_t ulReserved);
typedef int32_t (*DlnaDmsUpdateItemInd)(const char *pcAlbumName, const uint32_t *pulItemIds, uint32_t ulCount,
                                        int32_t iItemInOut, uint32_t ulReserved);
/* 17: can a tuner serve this channel, EPG event or recording? Fill the
 * tuner status and error code that go back to the peer. */
typedef int32_t (*DlnaDmsQueryTunerUsabilityInd)(uint32_t ulInstanceId, DlnaTVMediaInfo *pstMediaInfo,
                                                 int32_t *piTunerStatus, int32_t *piErrorCode);
/* 5-8: application-served content (channel, EPG, PVR and download URLs),
 * known by (instance id, application media id). */
typedef struct DlnaDmsMediaStreamInfo {
    char *pcUri;              /* the stored resource: URL or file path */
    uint32_t ulStreamKind;    /* 0 download (and channel), 1 PVR, 2 EPG */
    int32_t iReserved1;       /* always -1 */
    int32_t iReserved2;       /* always 0 */
} DlnaDmsMediaStreamInfo;
typedef int32_t (*DlnaDmsOpenMediaInd)(uint32_t ulInstanceId, uint32_t ulMediaId,
                                       struct DlnaDmsMediaStreamInfo *pstMedia, uint32_t ulReserved);
/* Bytes read, 0 at the end, -1 on failure. */
typedef int32_t (*DlnaDmsReadMediaInd)(uint32_t ulInstanceId, uint32_t ulMediaId, uint32_t ulLen, char *pcBuf,
                                       uint32_t ulReserved);
typedef int32_t (*DlnaDmsSeekMediaInd)(uint32_t ulInstanceId, uint32_t ulMediaId, int64_t llOffset, int32_t iOrigin,
                                       uint32_t ulReserved);
typedef int32_t (*DlnaDmsCloseMediaInd)(uint32_t ulInstanceId, uint32_t ulMediaId, uint32_t ulReserved);
/* 13-16: set-top-box streams behind a local socket (the stream bridge). */
typedef int32_t (*DlnaDmsStreamOpenInd)(uint32_t ulInstanceId, struct DlnaStbStreamMediaInfo *pstMedia,
                                        struct DlnaStbStreamSocketInfo *pstSocket, uint32_t ulReserved);
typedef int32_t (*DlnaDmsStreamReadInd)(uint32_t ulInstanceId, uint32_t ulMediaId, uint32_t ulReserved);
typedef int32_t (*DlnaDmsStreamSeekInd)(uint32_t ulInstanceId, uint32_t ulMediaId, uint32_t ulOffsetHigh,
                                        uint32_t ulOffsetLow, int32_t iOrigin, uint32_t ulReserved);
typedef int32_t (*DlnaDmsStreamCloseInd)(uint32_t ulInstanceId, uint32_t ulMediaId, uint32_t ulReserved);
/* What the stream bridge hands the application with STREAM_OPEN_IND: the
 * stream (media id, kind and the two words of the web server's record) and
 * where to put the Unix-domain stream socket it will connect to. */
typedef struct DlnaStbStreamMediaInfo {
    uint32_t ulMediaId;
    uint32_t ulStreamKind;    /* 0 download (and channel), 1 PVR, 2 EPG */
    int32_t iReserved1;
    int32_t iReserved2;
} DlnaStbStreamMediaInfo;
/* Bytes of the socket path buffer; the path itself must also fit a
 * sockaddr_un (at most DLNA_STB_STREAM_PATH_MAX characters). */
#define DLNA_STB_STREAM_PATH_LEN 128
#define DLNA_STB_STREAM_PATH_MAX 107
typedef struct DlnaStbStreamSocketInfo {
    char *pcSocketPath;       /* DLNA_STB_STREAM_PATH_LEN bytes, zeroed: write the path */
    uint32_t ulReady;         /* set to 1 once the socket is (or will be) listening */
} DlnaStbStreamSocketInfo;

/* The stream bridge: media callbacks 5-8 ready-made for streams that the
 * application serves on a local socket. Register them with
 * DlnaApiRegisterDmsCallback; they call the stream slots 13-16. Open: 0,
 * or 1 (the slot failed, left the ready word 0, or named a path that is
 * empty or does not fit a Unix socket address). Read: bytes read; 0 at the
 * end, when the socket cannot be reached or when nothing arrives within
 * the bridge's wait; -1 for a stream that was never opened. Seek: 0, or 1
 * when the slot fails. Close: 0; 1 when the slot fails (the stream is
 * released all the same) or the stream is unknown. */
DLNA_API int32_t DlnaOpenStbStream(uint32_t ulInstanceId, uint32_t ulMediaId, DlnaDmsMediaStreamInfo *pstMedia,
                                   uint32_t ulReserved);
DLNA_API int32_t DlnaReadStbStream(uint32_t ulInstanceId, uint32_t ulMediaId, uint32_t ulLen, char *pcBuf,
                                   uint32_t ulReserved);
DLNA_API int32_t DlnaSeekStbStream(uint32_t ulInstanceId, uint32_t ulMediaId, int64_t llOffset, int32_t iOrigin,
                                   uint32_t ulReserved);
DLNA_API int32_t DlnaCloseStbStream(uint32_t ulInstanceId, uint32_t ulMediaId, uint32_t ulReserved);
/* 18: a directory to scan; 0 skips it. */
typedef int32_t (*DlnaDmsDirFilterInd)(const char *pcDirPath);
/* 9-11, 19-22: ScheduledRecording. */
typedef int32_t (*DlnaDmsCreateRecordScheduleInd)(uint32_t ulScheduleType, void *pvRecord,
                                                  struct DlnaScheduleResponseInfo *pstResponse, uint32_t ulReserved);
typedef int32_t (*DlnaDmsDeleteRecordScheduleInd)(uint32_t ulDeleteMode, void *pvArgument, uint32_t ulReserved);
typedef int32_t (*DlnaDmsBrowseRecordScheduleInd)(DlnaString *pstFilter, uint32_t ulStartingIndex,
                                                  uint32_t ulRequestedCount, DlnaString *pstSortCriteria,
                                                  struct DlnaScheduleRecordItemInfo **ppstItems,
                                                  uint32_t *pulNumberReturned, uint32_t *pulTotalMatches,
                                                  uint32_t ulReserved);
typedef int32_t (*DlnaDmsGetRecordScheduleCapabilitiesInd)(uint32_t *pulAllowPVR,
                                                           struct DlnaScheduleCapabilitiesInfo *pstCapabilities,
                                                           uint32_t ulReserved);
typedef int32_t (*DlnaDmsGetDiskSpaceInd)(struct DlnaDiskSpaceInfo *pstDiskSpace, uint32_t ulReserved);
typedef int32_t (*DlnaDmsDisableRecordScheduleInd)(DlnaString *pstRecordScheduleId, uint32_t ulReserved);
typedef int32_t (*DlnaDmsEnableRecordScheduleInd)(DlnaString *pstRecordScheduleId, uint32_t ulReserved);
/* 12: the port name (at most 255 characters) of the device a directory
 * lies on, into pcPortName (256 bytes). */
typedef int32_t (*DlnaGetDirConnectedPortInd)(const char *pcDirPath, char *pcPortName);
/* 23, 24: a small copy of a large photo: its path into pcCopyPath (1024
 * bytes); 25 hands a served copy back. */
typedef int32_t (*DlnaDmsGetCompressPictureInd)(const char *pcPhotoPath, char *pcCopyPath);
typedef int32_t (*DlnaDmsCompressPictureInd)(const char *pcPhotoPath, char *pcCopyPath);
typedef int32_t (*DlnaDmsReleaseCompressPictureInd)(const char *pcCopyPath, uint32_t ulReserved);
/* 26: a subscription to a service other than the server's three: fill
 * pstInitial with the initial variables (heap arrays of heap strings that
 * stay the application's); non-zero refuses it. */
typedef int32_t (*DlnaDmsHandleSubscribeInd)(const char *pcServiceId, DlnaParamsList *pstInitial,
                                             uint32_t ulReserved);
/* 27: actions the server's tables do not hold: DlnaActionHandlerInd. */

/* 0; 1 for a NULL function or a type above 27. Works whether or not the
 * server runs; a slot cannot be emptied by registration. */
DLNA_API int32_t DlnaApiRegisterDmsCallback(uint32_t ulRegType, void *pvCallback);

/* ---- Changes the application announces ---- */

/* Switches all sharing on (1) or off (0): Browse and Search answer as if
 * nothing were shared while it is off. Every call raises SystemUpdateID and
 * is evented. 0; 1003 for another value; 1 while the server is not running;
 * 1004 when the server role has not started. (Defined with the sharing
 * API.) */
DLNA_API int32_t DlnaApiDmsEnableShare(uint32_t ulEnable);
/* The application's record schedules changed: StateUpdateID rises and is
 * evented within 500 ms (several calls in that time make one event). 0; 1
 * while the server is not running. */
DLNA_API int32_t DlnaApiDmsNotifyRecordScheduleChanged(void);

/* ---- ScheduledRecording: the records of slots 15-17 and 19-22 ----
 *
 * The server keeps no schedules: each action becomes one call of a slot
 * (result 0: success) and its answer an srs document. Texts that the server
 * hands to a slot are the server's and valid during the call only; texts
 * that the application fills in (the response, the browse items and their
 * array) are malloc'ed by it and released by the server with
 * DlnaFreeScheduleRecordInfo / DlnaFreeScheduleRecordItemInfo. */
typedef enum DlnaScheduleRecordType {
    DLNA_SCHEDULE_RECORD_TYPE_CHANNEL = 0, /* "OBJECT.RECORDSCHEDULE.DIRECT.MANUAL" */
    DLNA_SCHEDULE_RECORD_TYPE_EPG = 1,     /* "OBJECT.RECORDSCHEDULE.DIRECT.CDSEPG" */
    DLNA_SCHEDULE_RECORD_TYPE_PVR = 2      /* "OBJECT.RECORDSCHEDULE.DIRECT.PVR" */
} DlnaScheduleRecordType;

/* Kind 0. Signal type 0 "DIGITAL", 1 "ANALOG"; start and duration as the
 * requester wrote them. */
typedef struct DlnaChannelScheduleRecordInfo {
    DlnaString stTitle;
    uint32_t ulSignalType;
    int32_t iChannelId;
    DlnaString stStartDateTime;
    DlnaString stDuration;
} DlnaChannelScheduleRecordInfo;

/* Kind 1: the EPG item's object id in the server's content. */
typedef struct DlnaEPGScheduleRecordInfo {
    DlnaString stTitle;
    int32_t iCdsObjectId;
} DlnaEPGScheduleRecordInfo;

/* Kind 2. */
typedef struct DlnaPVRScheduleRecordInfo {
    DlnaString stDescriptor;
} DlnaPVRScheduleRecordInfo;

typedef struct DlnaScheduleRecordDestination {
    DlnaString stValue;
    DlnaString stMediaType;
    int32_t iPreference;
} DlnaScheduleRecordDestination;

/* Schedule state: 0 "OPERATIONAL", 1 "COMPLETED", 2 "ERROR". */
typedef struct DlnaScheduleResponseInfo {
    DlnaString stPriority;
    DlnaScheduleRecordDestination astDestination[2];
    uint32_t ulScheduleState;
    int32_t iAbnormalTasksExist;
    int32_t iCurrentRecordTaskCount;
    DlnaString stScheduleId;  /* the new schedule's id in the application */
} DlnaScheduleResponseInfo;

/* One schedule of BrowseRecordSchedules; class 0 (MANUAL) or 1 (CDSEPG). */
typedef struct DlnaScheduleRecordItemInfo {
    DlnaString stTitle;
    uint32_t ulClass;
    uint32_t ulSignalType;
    int32_t iChannelId;
    int32_t iCdsObjectId;
    DlnaString stStartDateTime;
    DlnaString stDuration;
    DlnaString stPriority;
    DlnaScheduleRecordDestination astDestination[2];
    uint32_t ulScheduleState;
    int32_t iAbnormalTasksExist;
    int32_t iCurrentRecordTaskCount;
    DlnaString stScheduleId;
} DlnaScheduleRecordItemInfo;

/* Delete mode 0: the argument is a DlnaString (RecordScheduleID); mode 1: a
 * DlnaScheduleDelInfo (the states and types to delete). */
typedef struct DlnaScheduleDelInfo {
    int32_t *piStates;
    uint32_t ulStateCount;
    DlnaString *pstTypes;
    uint32_t ulTypeCount;
} DlnaScheduleDelInfo;

typedef struct DlnaScheduleCapabilitiesInfo {
    uint32_t ulAllowConcurrent;
    float fDiskQuta;
} DlnaScheduleCapabilitiesInfo;

typedef struct DlnaDiskSpaceInfo {
    uint32_t ulDiskSpaceType;
    float fTotalSpace;
    float fAvailableSpace;
} DlnaDiskSpaceInfo;

/* Releases the text of a DlnaString (when not NULL). */
DLNA_API void DlnaFreeDlnaStringS(DlnaString stString);
/* Releases the heap texts of a record of the kind (0: title, start,
 * duration; 1: title; 2: none) and, when pstResponse is not NULL, those of
 * the response; the records themselves stay. */
DLNA_API void DlnaFreeScheduleRecordInfo(uint32_t ulKind, void *pvRecord, DlnaScheduleResponseInfo *pstResponse);
/* Releases the texts of count items, then the array (NULL: nothing). */
DLNA_API void DlnaFreeScheduleRecordItemInfo(DlnaScheduleRecordItemInfo *pstItems, uint32_t ulCount);

/* ---- Shared directories and the application's media ----
 *
 * Every call here needs the server role (else 1004) and runs on the
 * caller's thread until its work is done; sharing a directory scans it
 * before the call returns. Paths are compared exactly (case-sensitive),
 * without a trailing "/". */

/* Shares a directory (at most 100) and scans it into the content database:
 * 0 (also when it was shared already: no second scan); 1000 NULL path or
 * length 0; 1 a length of 1024 or more, the server not running or the scan
 * failing (the directory is then not listed); 2003 the path does not open
 * as a directory; 2000 100 directories are shared already. */
DLNA_API int32_t DlnaApiDmsAddSharedDir(const uint8_t *pucDirPath, uint32_t ulDirPathLen);
/* Unshares a directory and removes what its scans added: 0; 1000; 1 a
 * length of 1024 or more, an empty path, the server not running, or
 * objects that could not all be removed (the directory then stays listed,
 * so that the call can be repeated); 2002 the directory is not shared. */
DLNA_API int32_t DlnaApiDmsDelSharedDir(const char *pucDirPath, uint32_t ulDirPathLen);

/* One change inside a shared directory. */
typedef enum DlnaDmsUpdateOperation {
    DLNA_DMS_UPDATE_DELETE = 0,
    DLNA_DMS_UPDATE_ADD = 1
} DlnaDmsUpdateOperation;
typedef enum DlnaDmsUpdateScope {
    DLNA_DMS_UPDATE_SCOPE_FILES = 0,  /* the listed files of the directory */
    DLNA_DMS_UPDATE_SCOPE_DIR = 1     /* the whole directory */
} DlnaDmsUpdateScope;
typedef struct DlnaDmsUpdateFileInfo {
    uint32_t ulOperateFlag;     /* DlnaDmsUpdateOperation; other values do nothing */
    uint32_t ulOperateScope;    /* DlnaDmsUpdateScope; other values do nothing */
    char *pucDirPath;           /* terminated */
    uint32_t ulDirPathLen;      /* 1 to 1023 for additions */
    DlnaString *pstFileName;    /* bare names inside the directory (scope 0) */
    uint32_t ulFileCount;
} DlnaDmsUpdateFileInfo;
/* Applies the records in order (a stop of the stack ends the loop): 0;
 * 1000 NULL or count 0; 1 when the server is not running. Files that fail
 * are logged and do not stop the loop. */
DLNA_API int32_t DlnaApiDmsUpdateSharedFiles(DlnaDmsUpdateFileInfo *pstRecords, int32_t iCount);
/* Shows peers only the items below the listed directories (containers
 * stay visible): 0; 1000 NULL or count 0; 1 when the server is not
 * running, the first step failed, or a directory failed (the others are
 * still applied). */
DLNA_API int32_t DlnaApiDmsRestrictItemsToClients(char **ppcDirs, uint32_t ulCount);
/* The scanner's pacing: a pause of uiShareHugeListDelay ms (below 1000; 0
 * accepted with a warning) after more than uiShareLimitAtATime (not 0)
 * entries. 0, or 1 with nothing changed. Works at any time. */
DLNA_API int32_t DlnaApiSetAddShareDirParams(uint32_t uiShareLimitAtATime, uint32_t uiShareHugeListDelay);

/* Media types of DlnaApiDmsAddMediaFiles. */
typedef enum DlnaDmsItemType {
    DLNA_DMS_ITEM_TYPE_PHOTO = 0,           /* DlnaDmsPhotoMediaInfo */
    DLNA_DMS_ITEM_TYPE_MUSIC = 1,           /* DlnaDmsMusicMediaInfo */
    DLNA_DMS_ITEM_TYPE_VIDEO = 2,           /* DlnaDmsVideoMediaInfo */
    DLNA_DMS_ITEM_TYPE_VIDEOBROADCAST = 3,
    DLNA_DMS_ITEM_TYPE_NONE = 4,            /* no records: only events a change */
    DLNA_DMS_ITEM_TYPE_EPG = 5,
    DLNA_DMS_ITEM_TYPE_DOWNLOAD = 6,
    DLNA_DMS_ITEM_TYPE_PVR = 7
} DlnaDmsItemType;
/* Adds uiMediaCount records of one type from a contiguous array: 0 all
 * added; 1 at least one record was refused or failed (the others are
 * added); 1000 count 0, NULL array, a type above 7 or a stop pending. */
DLNA_API int32_t DlnaApiDmsAddMediaFiles(uint32_t enMediaType, uint32_t uiMediaCount, void *pDlnaDmsMediaInfos);
/* Deletes the objects of the application ids given (any media type), each
 * all or nothing: 0; 1 when some id has no object or could not be deleted
 * (the others are deleted); 1000 count 0 or NULL. */
DLNA_API int32_t DlnaApiDmsDelMediaFiles(uint32_t ulCount, int32_t *piIds);
/* An application id may name objects of several kinds (a photo and a
 * channel may both be 5): DlnaApiDmsDelMediaFiles then deletes none of
 * them and counts the id as failed. This call deletes the object of the
 * given media type (0-3, 5-7) only; the same results, and 1000 for type 4
 * or above 7. */
DLNA_API int32_t DlnaApiDmsDelMediaFilesOfType(uint32_t enMediaType, uint32_t ulCount, int32_t *piIds);

/* Logical containers: photo albums below Photo_Album, named by their
 * title (pvData is not used). Add: 0 (also when the album exists); 1000
 * NULL record, another type or an empty title; 1 a database failure. Del:
 * the album of that title with its children, all or nothing: 0; 1000; 1.
 * Update: renames the album stCatalogName and replaces its description
 * and date: 0; 1000 an empty name or new title; 1 no such album. */
typedef enum DlnaDmsContainerType {
    DLNA_DMS_CONTAINER_TYPE_PHOTOALBUM = 1
} DlnaDmsContainerType;
DLNA_API int32_t DlnaApiDmsAddLogicalContainer(uint32_t enContainerType, DlnaDmsCatalogInfo *pvCatalogInfo,
                                               void *pvData);
DLNA_API int32_t DlnaApiDmsDelLogicalContainer(uint32_t enContainerType, DlnaDmsCatalogInfo *pvCatalogInfo);
DLNA_API int32_t DlnaApiDmsUpdateLogicalContainer(uint32_t enContainerType, DlnaString stCatalogName,
                                                  DlnaDmsCatalogInfo *pvCatalogInfo);

#ifdef __cplusplus
}
#endif

#endif /* DLNA_DMS_H */
