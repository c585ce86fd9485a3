// The add dispatcher and the container-counter update.
#include <mutex>

#include "contentdb/change_sink.h"
#include "contentdb/db.h"
#include "contentdb/db_lock.h"
#include "contentdb/statement.h"
#include "contentdb/writers.h"
#include "contentdb/writers_media.h"
#include "contentdb/writers_tv.h"
#include "core/log.h"

namespace {

using Writer = uint32_t (*)(uint32_t parentId, DlnaDBAddRecordsParam *request);

struct WriterRow {
    uint32_t rule;
    Writer writer;
};

const WriterRow kWriters[] = {
    {DLNA_DB_RULE_DEF_ROOT, DlnaDBAddRecordsToDefRootContainer},
    {DLNA_DB_RULE_DEF_FILE_SYSTEM, DlnaDBAddRecordsToDefFileSysContainer},
    {DLNA_DB_RULE_DEF_PHOTO, DlnaDBAddRecordsToDefPhotoContainer},
    {DLNA_DB_RULE_DEF_AUDIO, DlnaDBAddRecordsToDefAudioContainer},
    {DLNA_DB_RULE_DEF_VIDEO, DlnaDBAddRecordsToDefVideoContainer},
    {DLNA_DB_RULE_DEF_CHANNEL_GROUP, DlnaDBAddRecordsToDefChannelGroup},
    {DLNA_DB_RULE_DEF_EPG_ROOT, DlnaDBAddRecordsToDefEPGRootContainer},
    {DLNA_DB_RULE_DEF_DOWNLOAD, DlnaDBAddRecordsToDefDownloadContainer},
    {DLNA_DB_RULE_DEF_PVR, DlnaDBAddRecordsToDefPVRContainer},
    {DLNA_DB_RULE_PHOTO_FOLDER, DlnaDBAddRecordsToPhotoContainer},
    {DLNA_DB_RULE_MUSIC_FOLDER, DlnaDBAddRecordsToMusicContainer},
    {DLNA_DB_RULE_VIDEO_FOLDER, DlnaDBAddRecordsToVideoContainer},
    {DLNA_DB_RULE_CONTAINER_REFERENCE, DlnaDBAddContainerRecordsToFolder},
    {DLNA_DB_RULE_PHOTO_ALBUM, DlnaDBAddContainerRecordToPhotoAlbum},
    {DLNA_DB_RULE_PHOTO_ITEM, DlnaDBAddRecordsToPhotoItem},
    // Music and video items (writers_music.cpp, writers_video.cpp).
    {DLNA_DB_RULE_MUSIC_ITEM, DlnaDBAddRecordsToMusicItem},
    {DLNA_DB_RULE_VIDEO_ITEM, DlnaDBAddRecordsToVideoItem},
    // The application's TV objects, downloads and recordings (writers_tv.cpp,
    // writers_recordings.cpp).
    {DLNA_DB_RULE_CHANNEL_GROUP, DlnaDBAddRecordsToChannelGroup},
    {DLNA_DB_RULE_CHANNEL_ITEM, DlnaDBAddRecordsToChannelItem},
    {DLNA_DB_RULE_EPG_CONTAINER, DlnaDBAddRecordsToEpgContainer},
    {DLNA_DB_RULE_EPG_ITEM, DlnaDBAddRecordsToEpgItem},
    {DLNA_DB_RULE_DOWNLOAD_ITEM, DlnaDBAddRecordsToDownloadItem},
    {DLNA_DB_RULE_PVR_ITEM, DlnaDBAddRecordsToPVRItem},
};

Writer FindWriter(uint32_t rule) {
    for (const WriterRow &row : kWriters)
        if (row.rule == rule)
            return row.writer;
    return nullptr;
}

}  // namespace

uint32_t DlnaDBAddRecords(uint32_t rule, uint32_t parentId, DlnaDBAddRecordsParam *request) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    // The default tree is written while the database opens, before the
    // server runs; everything else needs a running server.
    const DlnaDBChangeSink *changes = DlnaDBChanges();
    if (rule > DLNA_DB_RULE_DEF_PVR && !(changes && changes->running())) {
        DLNA_LLOGE("DMS is not init.");
        return DLNA_RET_FAILURE;
    }
    Writer writer = FindWriter(rule);
    if (!writer || !DlnaDBBackendIsSqlite()) {
        DLNA_LLOGE("Non Supported Rule or Invalid Input  ");
        return DLNA_RET_FAILURE;
    }
    return writer(parentId, request);
}

uint32_t DlnaDBUpdateRecords(uint32_t rule, uint32_t containerId, uint32_t, uint32_t add) {
    const char *fmt = nullptr;
    if (rule == DLNA_DB_UPDATE_CHILD_COUNT)
        fmt = add ? "UPDATE %q SET ContainerUpdateId = ?, ObjectUpdateId = ?,  ChildCount = ChildCount +1 WHERE "
                    "ObjectId = ?"
                  : "UPDATE %q SET ContainerUpdateId = ?, ObjectUpdateId = ?,  ChildCount = ChildCount -1 WHERE "
                    "ObjectId = ?";
    else if (rule == DLNA_DB_UPDATE_DELETED_COUNT)
        fmt = "UPDATE %q SET ContainerUpdateId = ?, ObjectUpdateId = ?, TotalDeletedChildCount = "
              "TotalDeletedChildCount +1 WHERE ObjectId = ?";
    if (!fmt) {
        DLNA_LLOGE("Non Supported RUle or Invalid Input  ");
        return DLNA_RET_FAILURE;
    }
    uint32_t current = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        if (const DlnaDBChangeSink *changes = DlnaDBChanges())
            current = changes->systemUpdateId();
    }
    // ObjectUpdateId is one past SystemUpdateID, with the same wrap.
    uint32_t next = current + 1u;
    return DlnaDBExecBound(DLNA_SQL_LEN, DlnaDBStatementText(fmt, DlnaDBNameOf(DLNA_TBL_CONTAINER_ALL)),
                           {current, next, containerId});
}
