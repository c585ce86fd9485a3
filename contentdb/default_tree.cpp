// The default container tree of a new database: 18 containers with fixed
// ObjectIds, written once when the file is created (rules 0 to 8). They
// take no ObjectId, SystemUpdateID or changed class of the server.
#include "contentdb/db.h"
#include "contentdb/item_steps.h"
#include "contentdb/statement.h"
#include "contentdb/writers.h"
#include "core/log.h"

namespace {

// How a new default container moves its parent's counters.
enum class ParentUpdate {
    kNone,        // the root itself
    kWithCount,   // ObjectUpdateId +1 and one more child
    kUpdateOnly   // ObjectUpdateId +1: the root counts File_System only
};

// One row of kTree. Row order matters inside a rule, because writing a container also updates its
// parent's row, which must exist by then.
struct DefaultContainer {
    uint32_t rule;
    int32_t objectId;
    // Written as a plain number in kTree while the row's own id is a constant, so renumbering a
    // container means changing its children's rows too.
    int32_t parentId;
    const char *title;
    const char *upnpClass;
    uint32_t kindTable;  // DLNA_TBL_COUNT: no kind row ("NO_TABLE")
    ParentUpdate parentUpdate;
};

// Rules 0 to 8 hold 1, 1, 3, 5, 4, 1, 1, 1 and 1 containers. The eight rows with parent 0 raise
// the root's ObjectUpdateId by 8 in total, but its ChildCount by only 1, for File_System.
const DefaultContainer kTree[] = {
    {0, DLNA_DB_ROOT_ID, -1, "root", "object.container", DLNA_TBL_COUNT, ParentUpdate::kNone},
    {1, DLNA_DB_FILE_SYSTEM_ID, 0, "File_System", "object.container", DLNA_TBL_COUNT, ParentUpdate::kWithCount},
    {2, DLNA_DB_PHOTO_ID, 0, "Photo", "object.container", DLNA_TBL_COUNT, ParentUpdate::kUpdateOnly},
    {2, DLNA_DB_PHOTO_ALL_ID, 1, "Photo_All", "object.container", DLNA_TBL_COUNT, ParentUpdate::kWithCount},
    {2, DLNA_DB_PHOTO_ALBUM_ID, 1, "Photo_Album", "object.container.album.photoAlbum", DLNA_TBL_COUNT,
     ParentUpdate::kWithCount},
    {3, DLNA_DB_AUDIO_ID, 0, "Audio", "object.container", DLNA_TBL_COUNT, ParentUpdate::kUpdateOnly},
    {3, DLNA_DB_AUDIO_ALL_ID, 2, "Audio_All", "object.container", DLNA_TBL_COUNT, ParentUpdate::kWithCount},
    {3, DLNA_DB_AUDIO_ALBUM_ID, 2, "Audio_Album", "object.container.album.musicAlbum", DLNA_TBL_COUNT,
     ParentUpdate::kWithCount},
    {3, DLNA_DB_AUDIO_GENRE_ID, 2, "Audio_Genre", "object.container.genre.musicGenre", DLNA_TBL_COUNT,
     ParentUpdate::kWithCount},
    {3, DLNA_DB_AUDIO_ARTIST_ID, 2, "Audio_Artist", "object.container.person.musicArtist", DLNA_TBL_COUNT,
     ParentUpdate::kWithCount},
    {4, DLNA_DB_VIDEO_ID, 0, "Video", "object.container", DLNA_TBL_COUNT, ParentUpdate::kUpdateOnly},
    {4, DLNA_DB_VIDEO_ALL_ID, 3, "Video_All", "object.container", DLNA_TBL_COUNT, ParentUpdate::kWithCount},
    {4, DLNA_DB_VIDEO_GENRE_ID, 3, "Video_Genre", "object.container.genre.movieGenre", DLNA_TBL_COUNT,
     ParentUpdate::kWithCount},
    {4, DLNA_DB_VIDEO_ACTOR_ID, 3, "Video_Actor", "object.container.person", DLNA_TBL_COUNT,
     ParentUpdate::kWithCount},
    {5, DLNA_DB_CHANNEL_GROUP_ID, 0, "ChannelGroup", "object.container.channelGroup", DLNA_TBL_CHANNEL_GROUP,
     ParentUpdate::kUpdateOnly},
    {6, DLNA_DB_EPG_ROOT_ID, 0, "EpgRootContainer", "object.container.epgContainer", DLNA_TBL_EPG_CONTAINER,
     ParentUpdate::kUpdateOnly},
    {7, DLNA_DB_DOWNLOAD_ID, 0, "DownloadContainer", "object.container.downloadContainer", DLNA_TBL_COUNT,
     ParentUpdate::kUpdateOnly},
    {8, DLNA_DB_PVR_ID, 0, "PVRContainer", "object.container.pvrContainer", DLNA_TBL_COUNT,
     ParentUpdate::kUpdateOnly},
};

// Stored in a new container's two update id columns, and set again as ContainerUpdateId of a
// parent that gains a container.
constexpr int kInitialUpdateId = 1;

// Writes the extra row of the two containers that have a kind table. The VALUES lists name no
// columns, so they must follow the column order of those tables.
uint32_t WriteKindRow(const DefaultContainer &c) {
    const char *table = DlnaDBNameOf(c.kindTable);
    // The double quotes in the last value pass through unchanged, since %q doubles single quotes
    // only.
    if (c.kindTable == DLNA_TBL_CHANNEL_GROUP)
        return DlnaDBExecf(DLNA_SQL_LEN, "INSERT INTO %q VALUES(%d,%d,'%q','%q','%q')", table, c.objectId, 0,
                           "RootChannelGroup", "Root", "xmlns:dlna=\"urn:schemas-dlna-org:metadata-1-0/\"");
    if (c.kindTable == DLNA_TBL_EPG_CONTAINER)
        return DlnaDBExecf(DLNA_SQL_LEN, "INSERT INTO %q VALUES(%d,%d,'%q',%d,'%q')", table, c.objectId, -1,
                           "EpgRootContainer", -1, "DIGITAL");
    // The other containers have no kind row, which counts as success.
    return DLNA_RET_SUCCESS;
}

// Moves the parent's counters for one new child. The parent must have been written earlier: to
// SQLite an UPDATE that matches no row is no error, so a missing parent would go unnoticed.
uint32_t UpdateParent(const DefaultContainer &c) {
    const char *table = DlnaDBNameOf(DLNA_TBL_CONTAINER_ALL);
    switch (c.parentUpdate) {
    // ContainerUpdateId is set and not incremented, so it stays 1 however many children are added.
    // Photo gets two such updates, from Photo_All and Photo_Album, which add 2 to its ChildCount.
    case ParentUpdate::kWithCount:
        return DlnaDBExecf(DLNA_SQL_LEN,
                           "UPDATE %q SET ContainerUpdateId = %d, ObjectUpdateId = ObjectUpdateId +1, ChildCount = "
                           "ChildCount +1 WHERE ObjectId = %d",
                           table, kInitialUpdateId, c.parentId);
    case ParentUpdate::kUpdateOnly:
        return DlnaDBExecf(DLNA_SQL_LEN,
                           "UPDATE %q SET ContainerUpdateId = %d, ObjectUpdateId = ObjectUpdateId +1 WHERE ObjectId = "
                           "%d",
                           table, kInitialUpdateId, c.parentId);
    case ParentUpdate::kNone:
        break;
    }
    return DLNA_RET_SUCCESS;
}

// Writes the object row first, then the base properties, the container row, the kind row and last
// the parent's counters. The || chain stops at the first failure, so the parent is not touched for
// a container that is only partly written.
uint32_t WriteContainer(const DefaultContainer &c) {
    // The container row stores the name of its kind table as text, or NO_TABLE when it has none.
    const char *kind = c.kindTable == DLNA_TBL_COUNT ? "NO_TABLE" : DlnaDBNameOf(c.kindTable);
    if (DlnaDBInsertObjectRow(c.objectId, c.parentId, -1, DlnaDBNameOf(DLNA_TBL_CONTAINER_ALL)) !=
            DLNA_RET_SUCCESS ||
        DlnaDBInsertBaseRow(c.objectId, c.title, c.upnpClass) != DLNA_RET_SUCCESS ||
        DlnaDBExecf(DLNA_SQL_LEN, "INSERT INTO %q VALUES(%d,%d,%d,%d,%d,'%q',null)",
                    DlnaDBNameOf(DLNA_TBL_CONTAINER_ALL), c.objectId, kInitialUpdateId, kInitialUpdateId, 0, 0,
                    kind) != DLNA_RET_SUCCESS ||
        WriteKindRow(c) != DLNA_RET_SUCCESS || UpdateParent(c) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    return DLNA_RET_SUCCESS;
}

// Every container of the rule, in table order; the first failure ends it
// (what was written stays: the opening closes the whole database).
uint32_t WriteRule(uint32_t rule) {
    // The whole table is scanned, so a rule's rows need not be adjacent, but they are written in
    // the order they stand here.
    for (const DefaultContainer &c : kTree)
        if (c.rule == rule && WriteContainer(c) != DLNA_RET_SUCCESS)
            return DLNA_RET_FAILURE;
    // A rule number with no row in kTree writes nothing and still succeeds.
    return DLNA_RET_SUCCESS;
}

}  // namespace

// Must run before the other rules, as they update the root's row or that of a container below it.
// Like its siblings it ignores both arguments: the rows come from kTree alone, so no parameter
// block is needed.
uint32_t DlnaDBAddRecordsToDefRootContainer(uint32_t, DlnaDBAddRecordsParam *) {
    return WriteRule(DLNA_DB_RULE_DEF_ROOT);
}
uint32_t DlnaDBAddRecordsToDefFileSysContainer(uint32_t, DlnaDBAddRecordsParam *) {
    return WriteRule(DLNA_DB_RULE_DEF_FILE_SYSTEM);
}
// Writes Photo before Photo_All and Photo_Album, which count themselves into it.
uint32_t DlnaDBAddRecordsToDefPhotoContainer(uint32_t, DlnaDBAddRecordsParam *) {
    return WriteRule(DLNA_DB_RULE_DEF_PHOTO);
}
// Writes Audio and its four children. The album, genre and artist containers are the categories
// whose emptied children the delete cascade prunes.
uint32_t DlnaDBAddRecordsToDefAudioContainer(uint32_t, DlnaDBAddRecordsParam *) {
    return WriteRule(DLNA_DB_RULE_DEF_AUDIO);
}
uint32_t DlnaDBAddRecordsToDefVideoContainer(uint32_t, DlnaDBAddRecordsParam *) {
    return WriteRule(DLNA_DB_RULE_DEF_VIDEO);
}
// Also adds the container's row in the channel group table, through WriteKindRow.
uint32_t DlnaDBAddRecordsToDefChannelGroup(uint32_t, DlnaDBAddRecordsParam *) {
    return WriteRule(DLNA_DB_RULE_DEF_CHANNEL_GROUP);
}
// Also adds the container's row in the EPG container table, through WriteKindRow.
uint32_t DlnaDBAddRecordsToDefEPGRootContainer(uint32_t, DlnaDBAddRecordsParam *) {
    return WriteRule(DLNA_DB_RULE_DEF_EPG_ROOT);
}
uint32_t DlnaDBAddRecordsToDefDownloadContainer(uint32_t, DlnaDBAddRecordsParam *) {
    return WriteRule(DLNA_DB_RULE_DEF_DOWNLOAD);
}
uint32_t DlnaDBAddRecordsToDefPVRContainer(uint32_t, DlnaDBAddRecordsParam *) {
    return WriteRule(DLNA_DB_RULE_DEF_PVR);
}
