// Every object enters the content database through DlnaDBAddRecords: the
// rule selects the writer, which runs under gMetaDataMutex. Callers group
// the writes of one operation in the common savepoint (contentdb/db.h) and
// raise a parent's ChildCount themselves where a writer says so.
//
// Texts are stored as they come (file names, tags, the application's
// texts); escaping for XML happens once, when DIDL-Lite is written.
#pragma once

#include <cstdint>

#include "dlna_dms.h"

// Rules of DlnaDBAddRecords.
enum DlnaDBAddRule : uint32_t {
    DLNA_DB_RULE_DEF_ROOT = 0,
    DLNA_DB_RULE_DEF_FILE_SYSTEM = 1,
    DLNA_DB_RULE_DEF_PHOTO = 2,
    DLNA_DB_RULE_DEF_AUDIO = 3,
    DLNA_DB_RULE_DEF_VIDEO = 4,
    DLNA_DB_RULE_DEF_CHANNEL_GROUP = 5,
    DLNA_DB_RULE_DEF_EPG_ROOT = 6,
    DLNA_DB_RULE_DEF_DOWNLOAD = 7,
    DLNA_DB_RULE_DEF_PVR = 8,
    DLNA_DB_RULE_PHOTO_FOLDER = 103,
    DLNA_DB_RULE_MUSIC_FOLDER = 104,
    DLNA_DB_RULE_VIDEO_FOLDER = 105,
    DLNA_DB_RULE_CONTAINER_REFERENCE = 107,
    DLNA_DB_RULE_PHOTO_ALBUM = 108,
    DLNA_DB_RULE_PHOTO_ITEM = 110,
    DLNA_DB_RULE_MUSIC_ITEM = 111,
    DLNA_DB_RULE_VIDEO_ITEM = 112,
    DLNA_DB_RULE_CHANNEL_GROUP = 210,
    DLNA_DB_RULE_CHANNEL_ITEM = 211,
    DLNA_DB_RULE_EPG_CONTAINER = 212,
    DLNA_DB_RULE_EPG_ITEM = 213,
    DLNA_DB_RULE_DOWNLOAD_ITEM = 214,
    DLNA_DB_RULE_PVR_ITEM = 215
};

// Rules of DlnaDBUpdateRecords.
enum DlnaDBUpdateRule : uint32_t {
    DLNA_DB_UPDATE_CHILD_COUNT = 120,    // ChildCount +1 (add) or -1
    DLNA_DB_UPDATE_DELETED_COUNT = 121   // TotalDeletedChildCount +1
};

// Default containers with fixed ObjectIds.
enum DlnaDBDefaultContainer : uint32_t {
    DLNA_DB_ROOT_ID = 0,
    DLNA_DB_PHOTO_ID = 1,
    DLNA_DB_AUDIO_ID = 2,
    DLNA_DB_VIDEO_ID = 3,
    DLNA_DB_CHANNEL_GROUP_ID = 5,
    DLNA_DB_EPG_ROOT_ID = 6,
    DLNA_DB_FILE_SYSTEM_ID = 7,
    DLNA_DB_DOWNLOAD_ID = 8,
    DLNA_DB_PVR_ID = 9,
    DLNA_DB_PHOTO_ALL_ID = 10,
    DLNA_DB_PHOTO_ALBUM_ID = 11,
    DLNA_DB_AUDIO_ALL_ID = 20,
    DLNA_DB_AUDIO_ALBUM_ID = 21,
    DLNA_DB_AUDIO_GENRE_ID = 22,
    DLNA_DB_AUDIO_ARTIST_ID = 23,
    DLNA_DB_VIDEO_ALL_ID = 30,
    DLNA_DB_VIDEO_GENRE_ID = 31,
    DLNA_DB_VIDEO_ACTOR_ID = 32
};

// Answer of a writer for an object that is already stored.
constexpr uint32_t DLNA_DB_ALREADY_PRESENT = 2001;

// One word of a record item: what it holds depends on the rule.
union DlnaDBRecordWord {
    const char *pcText;
    uint32_t ulValue;
    const void *pvRecord;
};

// The caller's in- and out-words of one add, by rule ("-" unused):
//   103-105  0 in folder name; 1 out ObjectId (new, or the stored one on
//            2001); 2 out SystemUpdateID after the add
//   107      0 in ObjectId of the referenced container; 1 out ObjectId
//   108      0 in the album record (const DlnaDmsCatalogInfo *)
//   110      0 in file name (fallback title, scan duplicate test);
//            1 out ObjectId; 5 in the record (const DlnaDmsPhotoMediaInfo *)
struct DlnaDBRecordItem {
    DlnaDBRecordWord astWord[7];
};

struct DlnaDBAddRecordsParam {
    uint32_t ulCount;               // always 1: only the first item is used
    DlnaDBRecordItem **ppstItems;
};

// Runs the rule's writer under gMetaDataMutex: 0 added; 2001 already
// present; 1 any failure, an unknown rule, or a rule above 8 while the
// server is not running. The rows written before a failure wait for the
// caller's rollback; the ObjectIds and update ids taken are not given back.
uint32_t DlnaDBAddRecords(uint32_t rule, uint32_t parentId, DlnaDBAddRecordsParam *request);

// A container's counters, with S the current SystemUpdateID: rule 120
// sets ContainerUpdateId S, ObjectUpdateId S+1 and ChildCount +1 (add) or
// -1; rule 121 the same with TotalDeletedChildCount +1. 0 (also for an id
// without a row), 1 on failure or another rule.
uint32_t DlnaDBUpdateRecords(uint32_t rule, uint32_t containerId, uint32_t ignored, uint32_t add);

// The folder that holds files lying directly in dirPath (no trailing
// "/"), found through an item of the kind table whose uriColumn ("PhotoURI",
// "MusicURI" or "VideoURI") names such a file: 0 with *outFolderId, 1 when
// there is none or on failure. The directory is compared exactly.
uint32_t DlnaDBIsDirExitst(const char *dirPath, uint32_t tableType, const char *uriColumn, uint32_t *outFolderId);

// ---- Writers (through DlnaDBAddRecords) ----
uint32_t DlnaDBAddRecordsToDefRootContainer(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddRecordsToDefFileSysContainer(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddRecordsToDefPhotoContainer(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddRecordsToDefAudioContainer(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddRecordsToDefVideoContainer(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddRecordsToDefChannelGroup(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddRecordsToDefEPGRootContainer(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddRecordsToDefDownloadContainer(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddRecordsToDefPVRContainer(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddRecordsToPhotoContainer(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddRecordsToMusicContainer(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddRecordsToVideoContainer(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddContainerRecordsToFolder(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddContainerRecordToPhotoAlbum(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddRecordsToPhotoItem(uint32_t parentId, DlnaDBAddRecordsParam *request);
