// What the content database reads back about its objects: the result entry
// DlnaDBResult with one per-kind metadata record, the records themselves,
// and the frees. The DIDL-Lite writers, Browse, Search and the web-server
// lookups read these records.
//
// Every text field is a DlnaDBText: a heap copy of the column's text
// (NUL-terminated, malloc'ed) and its length, or {NULL, 0} for a NULL
// column. Texts are as stored: raw, never escaped for XML. For a
// reference, ReferenceID, ObjectId and ParentId are the reference's own;
// everything else comes from its target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dlna_dms.h"

// Selects the record layout (and the DIDL-Lite writer).
enum DlnaDBObjectKind : uint32_t {
    DLNA_DB_OBJ_NONE = 0,
    DLNA_DB_OBJ_PHOTO_ITEM = 15,
    DLNA_DB_OBJ_MUSIC_ITEM = 16,
    DLNA_DB_OBJ_VIDEO_ITEM = 17,
    DLNA_DB_OBJ_EPG_ITEM = 19,
    DLNA_DB_OBJ_CHANNEL_ITEM = 20,
    DLNA_DB_OBJ_CHANNEL_GROUP = 21,
    DLNA_DB_OBJ_EPG_CONTAINER = 22,
    DLNA_DB_OBJ_ID_LIST = 23,  // the slots hold ObjectIds, not records
    DLNA_DB_OBJ_GENRE_CONTAINER = 24,
    DLNA_DB_OBJ_PERSON_CONTAINER = 25,
    DLNA_DB_OBJ_ALBUM_CONTAINER = 26,
    DLNA_DB_OBJ_SIMPLE_CONTAINER = 27,
    DLNA_DB_OBJ_DOWNLOAD_ITEM = 30,
    DLNA_DB_OBJ_PVR_ITEM = 31
};

struct DlnaDBText {
    char *pcBuf;
    uint32_t ulLen;
};

// One metadata read: ulRecordCount slots in ppvRecords. bKeepRecords 1
// means the slots are values (the child-id list), not record pointers.
// The caller owns the entry; what it holds is freed by DlnaDBFreeResult.
struct DlnaDBResult {
    uint32_t ulKind;
    uint32_t ulRecordCount;
    uint32_t bKeepRecords;
    void **ppvRecords;
};

// ---- Item records ----

struct DlnaImageItemMetaData {  // kind 15
    int32_t iReferenceID, iObjectId, iParentId;
    int32_t iRestricted, iIsShared, iUploadInprogress;
    DlnaDBText stClass, stTitle;
    DlnaDBText stMimeType;  // the stored protocolInfo
    int32_t iWidth, iHeight;
    int64_t llSize;
    DlnaDBText stPhotoURI, stDateTaken, stThumbnailsURI, stAlbum;
    int32_t iColorDepth;
};

struct DlnaAudioItemMetaData {  // kind 16
    int32_t iReferenceID, iObjectId, iParentId;
    DlnaDBText stTitle, stClass;
    DlnaDBText stMimeType, stMusicURI;
    int64_t llSize;
    int32_t iRestricted, iIsShared, iUploadInprogress;
    DlnaDBText stDuration, stDateAdded, stDateModified;
    DlnaDBText stThumbnailsURI, stAlbum;
    DlnaDBText stGenre;
    DlnaDBText stArtist;
    DlnaDBText stLyricURI, stYear, stCopyright, stComposer;
    int32_t iBitrate;
    DlnaDBText stSampleRate;
    int32_t iNrAudioChannels;
    DlnaDBText stEntertainmentURI;
};

struct DlnaVideoItemMetaData {  // kind 17
    int32_t iReferenceID, iObjectId, iParentId;
    DlnaDBText stTitle, stClass;
    DlnaDBText stMimeType, stVideoURI;
    int64_t llSize;
    int32_t iRestricted, iIsShared, iUploadInprogress;
    DlnaDBText stDuration;
    int32_t iWidth, iHeight;
    DlnaDBText stDateTaken, stThumbnailsURI, stAlbum;
    DlnaDmsSubTitleInfo *pstSubTitles;  // texts NUL-terminated heap copies
    uint32_t ulSubTitleCount;
    int32_t iBitrate, iColorDepth, iNrAudioChannels;
};

// Kinds 19, 20, 30 and 31 begin with this head; iId is the application's id.
#define DLNA_DB_ITEM_HEAD                            \
    int32_t iReferenceID, iId, iObjectId, iParentId; \
    DlnaDBText stTitle, stClass;                     \
    int32_t iRestricted, iIsShared, iUploadInprogress

struct DlnaEpgItemMetaData {  // kind 19
    DLNA_DB_ITEM_HEAD;
    int32_t iChannelNr;
    DlnaDBText stChannelId;  // the integer column in decimal
    DlnaDBText stChannelName, stChannelIdType;
    DlnaDBText stProgramTitle, stProgramId;
    DlnaDBText stVideoUri, stMimeType;
    int32_t iResContentSource, iResProgramRating, iResPlayState, iRecordable;
    DlnaDBText stScheduledStartTime, stScheduledEndTime;
    DlnaDBText stDescription, stEpgProviderName;
    DlnaDBText stResIPTVContentId, stResIPTVUserId;
    DlnaDBText stGenre, stArtist, stActor, stDirector, stPublisher, stLanguage;
    DlnaDBText stPrice, stPriceCurrency;
};

struct DlnaChannelItemMetaData {  // kind 20
    DLNA_DB_ITEM_HEAD;
    int32_t iChannelNr;
    DlnaDBText stChannelId;  // the integer column in decimal
    DlnaDBText stChannelName, stChannelIcon, stChannelIdType;
    int32_t iResContentSource, iResProgramRating, iRecordable;
    DlnaDBText stResIPTVContentId, stResIPTVUserId;
    DlnaDBText stPrice, stPriceCurrency;
    DlnaDBText stVideoUri, stMimeType;
};

struct DlnaDownloadItemMetaData {  // kind 30
    DLNA_DB_ITEM_HEAD;
    DlnaDBText stFilePath;
    int64_t llSize;
    DlnaDBText stDuration, stMimeType;
    int32_t iBitrate;
    DlnaDBText stXDMRType, stProgramTitle, stAppMetadata;
    DlnaDBText stXContentId, stXDatetime, stXUserId, stXProgramRating;
};

struct DlnaPVRItemMetaData {  // kind 31
    DLNA_DB_ITEM_HEAD;
    DlnaDBText stFilePath;
    int64_t llSize;
    DlnaDBText stDuration, stMimeType;
    int32_t iBitrate;
    DlnaPVRDesInfo *pstDescriptions;  // texts NUL-terminated heap copies
    uint32_t ulDescriptionCount;
    DlnaDBText stScheduleId, stRecordType, stChannelKey, stParentScheduleId;
    DlnaDBText stCreateTime, stStartTime, stEndTime;
    int32_t iContentSource;
    DlnaDBText stContentId, stUserId, stProgramRating;
    int32_t iContentType;
    DlnaDBText stExtendInfo;
    int32_t iState;
};

#undef DLNA_DB_ITEM_HEAD

// ---- Container records ----

// Kinds 21, 22, 24, 25 and 27 begin with this head.
#define DLNA_DB_CONTAINER_HEAD                         \
    int32_t iReferenceID, iObjectId, iParentId;        \
    DlnaDBText stTitle, stClass;                       \
    int32_t iRestricted, iIsShared, iUploadInprogress; \
    uint32_t ulChildCount, ulObjectUpdateId, ulContainerUpdateId

struct DlnaChannelGroupContainerMetaData {  // kind 21
    DLNA_DB_CONTAINER_HEAD;
    int32_t iChannelGroupId;
    DlnaDBText stChannelGroupName, stChannelGroupNameId, stDlnaContainerType;
};

struct DlnaEpgContainerMetaData {  // kind 22
    DLNA_DB_CONTAINER_HEAD;
    int32_t iChannelNr;
    DlnaDBText stChannelId;  // the integer column in decimal
    DlnaDBText stChannelName, stChannelIdType;
};

struct DlnaGenreContainerMetaData {  // kind 24
    DLNA_DB_CONTAINER_HEAD;
    DlnaDBText stGenre, stDescription;
};

struct DlnaPersonContainerMetaData {  // kind 25
    DLNA_DB_CONTAINER_HEAD;
    DlnaDBText stGenre, stLanguage;
};

struct DlnaSimpleContainerMetaData {  // kind 27
    DLNA_DB_CONTAINER_HEAD;
    DlnaDBText stConnectedPort;  // one-object read only
};

#undef DLNA_DB_CONTAINER_HEAD

struct DlnaAlbumContainerMetaData {  // kind 26: ContainerUpdateId comes later
    int32_t iReferenceID, iObjectId, iParentId;
    DlnaDBText stTitle, stClass;
    int32_t iRestricted, iIsShared, iUploadInprogress;
    uint32_t ulChildCount, ulObjectUpdateId;
    DlnaDBText stDescription;
    uint32_t ulContainerUpdateId;
    int32_t iDate;  // the stored date text as SQLite reads it as an integer (its year)
};

// ---- Frees ----

// Frees everything the entry holds (texts, lists, records, the slot
// array) and leaves the entry itself, with a NULL slot array, to the
// caller. NULL, an empty or an already freed entry: nothing happens.
void DlnaDBFreeResult(DlnaDBResult *entry);
// Free and clear one part of the record in slot 0.
void DLNAFreeResultTitle(DlnaDBResult *entry);
void DLNAFreeResultClass(DlnaDBResult *entry);
void DLNAFreeObjectMetadata(DlnaDBResult *entry);  // per-kind texts and lists
void DLNAFreeResultConnectedPort(DlnaDBResult *entry);

// A heap entry of the one-object read, freed whole.
struct DlnaDBResultDeleter {
    void operator()(DlnaDBResult *entry) const;
};
using DlnaDBResultPtr = std::unique_ptr<DlnaDBResult, DlnaDBResultDeleter>;

// The record in slot 0, or NULL.
inline void *DlnaDBRecordOf(const DlnaDBResult *entry) {
    return entry && entry->ppvRecords && entry->ulRecordCount > 0 ? entry->ppvRecords[0] : nullptr;
}

// The common fields of the record in slot 0, for any kind; false when the
// entry holds no record.
struct DlnaDBCommonFields {
    int32_t iReferenceID, iObjectId, iParentId;
    const DlnaDBText *pstTitle, *pstClass;
    int32_t iRestricted, iIsShared, iUploadInprogress;
};
bool DlnaDBGetCommonFields(const DlnaDBResult *entry, DlnaDBCommonFields *out);

// Result entries that free themselves: a page of children or of search
// matches. Entries are zeroed until a reader fills them.
class DlnaDBResultArray {
public:
    explicit DlnaDBResultArray(size_t size = 0) : entries_(size, DlnaDBResult{}) {}
    ~DlnaDBResultArray() { Clear(); }
    DlnaDBResultArray(const DlnaDBResultArray &) = delete;
    DlnaDBResultArray &operator=(const DlnaDBResultArray &) = delete;

    // Frees every entry and holds size zeroed ones.
    void Reset(size_t size);
    void Clear() { Reset(0); }
    DlnaDBResult *data() { return entries_.data(); }
    const DlnaDBResult &operator[](size_t i) const { return entries_[i]; }
    size_t size() const { return entries_.size(); }

private:
    std::vector<DlnaDBResult> entries_;
};
