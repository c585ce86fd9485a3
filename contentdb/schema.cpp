// The content database's tables, the search view and the lookup indexes,
// and the descriptor of each table.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "contentdb/db.h"
#include "contentdb/statement.h"
#include "core/config.h"
#include "core/log.h"

// DlnaDBNameOf reads this array by position and ignores the type stored in each row, so the rows
// must stay in the order of the table type values. The names are also written out in the index
// texts of DlnaCreateLookupIndexes, and a renamed table has to be changed in both places.
const DlnaDBTableName g_DLNADBNames[DLNA_TBL_COUNT] = {
    {DLNA_TBL_OBJECT, "DLNAObjectTable"},
    {DLNA_TBL_BASE_PROPERTIES, "DLNAObjectBasePropertiesTable"},
    {DLNA_TBL_ITEMS_ALL, "DLNAItemsALLTable"},
    {DLNA_TBL_CONTAINER_ALL, "DLNAContainerALLTable"},
    {DLNA_TBL_VIDEO_ITEM, "DLNAVideoItemTable"},
    {DLNA_TBL_SB_VIDEO_ITEM, "DLNASingleBoxVideoItemTable"},
    {DLNA_TBL_IMAGE_ITEM, "DLNAImageItemTable"},
    {DLNA_TBL_SB_IMAGE_ITEM, "DLNASingleBoxImageItemTable"},
    {DLNA_TBL_AUDIO_ITEM, "DLNAAudioItemTable"},
    {DLNA_TBL_SB_AUDIO_ITEM, "DLNASingleBoxAudioItemTable"},
    {DLNA_TBL_GENRE_CONTAINER, "DLNAGenreContainerTable"},
    {DLNA_TBL_PERSON_CONTAINER, "DLNAPersonContainerTable"},
    {DLNA_TBL_ALBUM_CONTAINER, "DLNAAlbumContainerTable"},
    {DLNA_TBL_MUSIC_ALBUM_CONTAINER, "DLNAMusicAlbumContainerTable"},
    {DLNA_TBL_ID_RELATION, "DLNASingleBoxIDRelationTable"},
    {DLNA_TBL_SEARCH_IMAGE_VIDEO, "DLNASearchImageVideoTable"},
    {DLNA_TBL_SEARCH_AUDIO, "DLNASearchAudioTable"},
    {DLNA_TBL_VIDEO_BROADCAST_ITEM, "DLNAVideoBroadcastItemTable"},
    {DLNA_TBL_MOVIE_ITEM, "DLNAMovieItemTable"},
    {DLNA_TBL_EPG_ITEM, "DLNAEpgItemTable"},
    {DLNA_TBL_CHANNEL_GROUP, "DLNAChannelGroupTable"},
    {DLNA_TBL_EPG_CONTAINER, "DLNAEpgContainerTable"},
    {DLNA_TBL_DOWNLOAD_ITEM, "DLNADownloadItemTable"},
    {DLNA_TBL_PVR_ITEM, "DLNAPVRItemTable"},
    {DLNA_TBL_MEDIA_EXTEND_INFO, "DLNAMediaExtendInfoTable"},
    {DLNA_TBL_SEARCH_VIEW, "DLNASearchItemsObjectView"},
};

// One descriptor per table type, indexed by that type. DlnaCreateAllTables fills the slots and
// owns the descriptors through them; DlnaDestroyAllTables frees them and puts null back. A null
// pstTable means that the type has no descriptor at present.
DlnaDBTableSlot g_stTableHandle[DLNA_TBL_COUNT];

// A type out of range gives an empty text, not null, so the result can go straight into a %q or
// %s.
const char *DlnaDBNameOf(uint32_t tableType) {
    return tableType < DLNA_TBL_COUNT ? g_DLNADBNames[tableType].pcName : "";
}

namespace {

// CREATE texts by table type: the first %q is the table, the second
// DLNAObjectTable. Stored files carry them as they stand.
const char *const kCreateTexts[DLNA_TBL_SEARCH_VIEW] = {
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, ParentId INTEGER NOT NULL, ReferenceID INTEGER NOT NULL, "
    "TargetTableType TEXT NOT NULL)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, Title TEXT NOT NULL, Class TEXT NOT NULL, Restricted INTEGER "
    "DEFAULT 0, UploadInprogress INTEGER DEFAULT 0, IsShared INTEGER DEFAULT 1, FOREIGN KEY (ObjectId) REFERENCES "
    "%q (ObjectId) ON DELETE CASCADE )",
    "CREATE TABLE %q(ObjectId INTEGER PRIMARY KEY, ObjectUpdateId INTEGER NOT NULL, UpdateCount INTEGER NOT NULL,  "
    "TargetTableType TEXT NOT NULL, FOREIGN KEY (ObjectId) REFERENCES %q (ObjectId) ON DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY,ObjectUpdateId INTEGER NOT NULL,ContainerUpdateId INTEGER NOT "
    "NULL,ChildCount INTEGER NOT NULL,TotalDeletedChildCount INTEGER NOT NULL,TargetTableType TEXT DEFAULT NULL, "
    "ConnectedPort TEXT DEFAULT NULL, FOREIGN KEY (ObjectId) REFERENCES %q (ObjectId) ON DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, Description TEXT , Actor TEXT ,Director TEXT ,Publisher TEXT "
    ",Language TEXT ,Genre TEXT ,TargetTableType TEXT NOT NULL, FOREIGN KEY (ObjectId) REFERENCES %q (ObjectId) ON "
    "DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, VideoURI TEXT NOT NULL,Size LONG,Width INTEGER ,Height INTEGER "
    ",Duration TEXT ,DateTaken TEXT ,ThumbnailsURI TEXT ,Album TEXT ,MimeType TEXT NOT NULL,Bitrate INTEGER , "
    "ColorDepth INTEGER , NrAudioChannels INTEGER ,  FOREIGN KEY (ObjectId) REFERENCES %q (ObjectId) ON DELETE "
    "CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, Description TEXT , Date TEXT , TargetTableType TEXT NOT NULL, "
    "FOREIGN KEY (ObjectId) REFERENCES %q (ObjectId) ON DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, MimeType TEXT , Width INTEGER , Height INTEGER , Size LONG , "
    "PhotoURI TEXT NOT NULL, DateTaken TEXT , Album TEXT , ThumbnailsURI TEXT , ColorDepth INTEGER , FOREIGN KEY "
    "(ObjectId) REFERENCES %q (ObjectId) ON DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, Description TEXT , Genre TEXT , Language TEXT , Publisher TEXT "
    ", TargetTableType TEXT NOT NULL, FOREIGN KEY (ObjectId) REFERENCES %q (ObjectId) ON DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, MimeType TEXT , MusicURI TEXT , Size LONG , Duration TEXT, "
    "DateAdded TEXT, ThumbnailsURI TEXT, Album TEXT, LyricURI TEXT, Artist TEXT, DateModified TEXT , Year TEXT , "
    "Copyright TEXT , Composer TEXT , Bitrate INTEGER , SampleRate TEXT , NrAudioChannels INTEGER , "
    "EntertainmentURI TEXT , FOREIGN KEY (ObjectId) REFERENCES %q (ObjectId) ON DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, Genre TEXT ,Description TEXT ,FOREIGN KEY (ObjectId) "
    "REFERENCES %q (ObjectId) ON DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, Language TEXT ,Genre TEXT ,FOREIGN KEY (ObjectId) REFERENCES "
    "%q (ObjectId) ON DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, Date TEXT ,Description TEXT ,TargetTableType TEXT ,FOREIGN KEY "
    "(ObjectId) REFERENCES %q (ObjectId) ON DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, Artist TEXT ,Genre TEXT ,FOREIGN KEY (ObjectId) REFERENCES %q "
    "(ObjectId) ON DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER , Id TEXT NOT NULL ,MediaType TEXT NOT NULL , PRIMARY KEY (Id, MediaType), "
    "FOREIGN KEY (ObjectId) REFERENCES %q (ObjectId) ON DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER , DlnaDay INTEGER , Title TEXT , ObjectUpdateId INTEGER , FOREIGN KEY "
    "(ObjectId) REFERENCES %q (ObjectId) ON DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER , DlnaDay INTEGER , Title TEXT , ObjectUpdateId INTEGER , FOREIGN KEY "
    "(ObjectId) REFERENCES %q (ObjectId) ON DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, Id TEXT NOT NULL, ChannelNr INTEGER NOT NULL, ChannelName TEXT "
    "NOT NULL, ChannelIcon TEXT  NOT NULL, ChannelId INTEGER NOT NULL, ChannelIdType TEXT NOT NULL, VideoUri TEXT "
    "NOT NULL, MimeType TEXT NOT NULL, ChannelGroupId INTEGER, ResContentSource INTEGER NOT NULL, ResProgramRating "
    "INTEGER, Recordable INTEGER, ResIPTVContentId TEXT, ResIPTVUserId TEXT, Price TEXT, PriceCurrency TEXT, "
    "FOREIGN KEY (ObjectId) REFERENCES %q (ObjectId) ON DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, Id TEXT NOT NULL, ChannelId INTEGER NOT NULL, ChannelName TEXT "
    "NOT NULL, VideoUri TEXT NOT NULL, MimeType TEXT NOT NULL, ScheduledStartTime TEXT, ScheduledEndTime TEXT, "
    "ScheduledDuration TEXT, ProgramTitle Text NOT NULL, ResContentSource INTEGER, ResProgramRating INTEGER, "
    "ResIPTVContentId TEXT, ResIPTVUserId TEXT, FOREIGN KEY (ObjectId) REFERENCES %q (ObjectId) ON DELETE "
    "CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, Id TEXT NOT NULL, ChannelNr INTEGER NOT NULL, ChannelName TEXT "
    "NOT NULL, ChannelId INTEGER NOT NULL, ChannelIdTYPE TEXT NOT NULL, ProgramTitle TEXT NOT NULL, ProgramId TEXT "
    "NOT NULL, ResContentSource INTEGER NOT NULL, ResProgramRating INTEGER NOT NULL, ResPlayState INTEGER NOT "
    "NULL, VideoUri TEXT NOT NULL, MimeType TEXT NOT NULL, Recordable INTEGER, ScheduledStartTime TEXT, "
    "ScheduledEndTime TEXT, Description TEXT, ThumbnailsUri TEXT, EpgProviderName TEXT, ResIPTVContentId TEXT, "
    "ResIPTVUserId TEXT, Genre TEXT, Artist TEXT, Actor TEXT, Director TEXT, Publisher TEXT, Language TEXT, Price "
    "TEXT, PriceCurrency TEXT, FOREIGN KEY (ObjectId) REFERENCES %q (ObjectId) ON DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, ChannelGroupId INTEGER NOT NULL, ChannelGroupName TEXT, "
    "ChannelGroupNameId TEXT, DlnaContainerType TEXT NOT NULL, FOREIGN KEY (ObjectId) REFERENCES %q (ObjectId) ON "
    "DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, ChannelNr INTEGER NOT NULL, ChannelName TEXT NOT NULL, "
    "ChannelId INTEGER NOT NULL, ChannelIdType TEXT NOT NULL, FOREIGN KEY (ObjectId) REFERENCES %q (ObjectId) ON "
    "DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, Id INTEGER NOT NULL, AppMetadata TEXT NOT NULL, ProgramTitle "
    "Text NOT NULL, XDMRType Text NOT NULL, FilePath TEXT, Size BIGINT, Bitrate INTEGER, Duration TEXT, MimeType "
    "TEXT NOT NULL, XContentId TEXT, XDatetime TEXT NOT NULL, XUserId TEXT, XProgramRating TEXT, FOREIGN KEY "
    "(ObjectId) REFERENCES %q (ObjectId) ON DELETE CASCADE)",
    "CREATE TABLE %q (ObjectId INTEGER PRIMARY KEY, Id INTEGER NOT NULL, FilePath TEXT, Size BIGINT, Duration "
    "TEXT, MimeType TEXT NOT NULL, Bitrate INTEGER, ScheduleId TEXT NOT NULL, RecordType TEXT, ChannelKey TEXT, "
    "ParentScheduleId TEXT, CreateTime TEXT NOT NULL, StartTime TEXT, EndTime TEXT, ContentSource INTEGER NOT "
    "NULL, ContentId TEXT, UserId TEXT, ProgramRating TEXT, ContentType INTEGER, ExtendInfo TEXT, State INTEGER, "
    "FOREIGN KEY (ObjectId) REFERENCES %q (ObjectId) ON DELETE CASCADE)",
    "CREATE TABLE %q (Id INTEGER PRIMARY KEY AUTOINCREMENT, ObjectId INTEGER NOT NULL, ExtendType INTEGER NOT "
    "NULL, ExtendValue1 Text, ExtendValue2 Text, ExtendValue3 Text, ExtendValue4 Text, ExtendValue5 Text)",
};

// One branch of the search view: which kind table, how it is joined, and
// what it yields in the columns that differ between branches.
struct ViewBranch {
    uint32_t kindTable;
    // The expressions below name their columns through this alias, so the two must agree:
    // "audio.DateAdded" works only in a branch whose alias is "audio".
    const char *alias;
    // Example with object 12 whose ReferenceID is 7: the branch takes title and class from base
    // row 7 and the date from kind row 7, yet still yields ObjectId 12 and the ObjectUpdateId of
    // items row 12.
    bool viaReference;     // basePro and the kind table joined on ReferenceID
    // This text becomes part of a format string, so a LIKE wildcard is written %% and reaches
    // SQLite as a single %.
    const char *classTest;
    // The branches use separate bits, so several kinds can be asked for in one number: 1 for
    // audio, 2 for video and 4 for images add up to 7.
    int mediaType;         // bit of the search media-type mask
    // These are pieces of SQL, not values. A column the kind does not have is given as the word
    // "null", or "-1" for state, because each SELECT must yield the same number of columns; a C
    // null pointer here would break the string building.
    const char *dlnaDay, *channelNr, *scheduledStart, *resPlayState, *scheduledEnd, *state;
    const char *parentScheduleId, *scheduleId, *contentId, *recordType;
};

// Audio, video and image kinds appear twice, once for objects with their own row and once for
// references to them; the other kinds have only the direct form. The plain video test has no
// wildcard, so a broadcast item does not match it and comes only from its own branch. A new kind
// needs a row here to be found by the view and by DlnaDBSearchRelation alike.
const ViewBranch kViewBranches[] = {
    {DLNA_TBL_SB_AUDIO_ITEM, "audio", false, "basePro.Class like 'object.item.audioItem%%'", 1, "audio.DateAdded",
     "null", "null", "null", "null", "-1", "null", "null", "null", "null"},
    {DLNA_TBL_SB_AUDIO_ITEM, "audio", true, "basePro.Class like 'object.item.audioItem%%'", 1, "audio.DateAdded",
     "null", "null", "null", "null", "-1", "null", "null", "null", "null"},
    {DLNA_TBL_SB_VIDEO_ITEM, "video", false, "basePro.Class like 'object.item.videoItem'", 2, "video.DateTaken",
     "null", "null", "null", "null", "-1", "null", "null", "null", "null"},
    {DLNA_TBL_SB_VIDEO_ITEM, "video", true, "basePro.Class like 'object.item.videoItem'", 2, "video.DateTaken",
     "null", "null", "null", "null", "-1", "null", "null", "null", "null"},
    {DLNA_TBL_VIDEO_BROADCAST_ITEM, "videoBoradcast", false,
     "basePro.Class like 'object.item.videoItem.videoBroadcast'", 32, "null", "videoBoradcast.ChannelNr", "null",
     "null", "null", "-1", "null", "null", "null", "null"},
    {DLNA_TBL_IMAGE_ITEM, "image", false, "basePro.Class like 'object.item.imageItem%%'", 4, "image.Date", "null",
     "null", "null", "null", "-1", "null", "null", "null", "null"},
    {DLNA_TBL_IMAGE_ITEM, "image", true, "basePro.Class like 'object.item.imageItem%%'", 4, "image.Date", "null",
     "null", "null", "null", "-1", "null", "null", "null", "null"},
    {DLNA_TBL_EPG_ITEM, "epgItem", false, "basePro.Class = 'object.item.epgItem'", 16, "epgItem.ScheduledStartTime",
     "epgItem.ChannelNr", "epgItem.ScheduledStartTime", "epgItem.ResPlayState", "null", "-1", "null", "null",
     "null", "null"},
    {DLNA_TBL_CONTAINER_ALL, "containerAll", false, "basePro.Class like 'object.container%%'", 64, "null", "null",
     "null", "null", "null", "-1", "null", "null", "null", "null"},
    {DLNA_TBL_PVR_ITEM, "pvr", false, "basePro.Class like 'object.item.pvr%%'", 8, "null", "null", "pvr.StartTime",
     "null", "pvr.EndTime", "pvr.State", "pvr.ParentScheduleId", "pvr.ScheduleId", "pvr.ContentId",
     "pvr.RecordType"},
    {DLNA_TBL_DOWNLOAD_ITEM, "download", false, "basePro.Class like 'object.item.download%%'", 128, "null", "null",
     "null", "null", "null", "-1", "null", "null", "null", "null"},
};

// One SELECT of the view. Containers take ObjectId and ObjectUpdateId from
// their container row and are not joined with the items table. The search
// form starts at the kind table (so a branch costs what its kind holds,
// not what the database holds) and keeps only shared rows.
bool AppendViewBranch(const ViewBranch &b, bool searchForm, std::string *text) {
    // A container has its update id in the container table and no row in the items table. Joining
    // items for it would drop it from the result, so the container form leaves that table out of
    // both FROM and WHERE.
    bool container = b.kindTable == DLNA_TBL_CONTAINER_ALL;
    const char *idSource = container ? b.alias : "baseObj";
    const char *updateSource = container ? b.alias : "items";
    const char *joinColumn = b.viaReference ? "ReferenceID" : "ObjectId";
    // All parts are joined as plain text except the media type, which stays as %d. It is the first
    // placeholder in the finished format, ahead of the table names in FROM, and this fixes the
    // argument order used below.
    std::string columns = std::string(" SELECT ") + idSource + ".ObjectId AS ObjectId, baseObj.ReferenceID AS "
                          "ReferenceID, basePro.Title AS Title, basePro.Class AS class, " + updateSource +
                          ".ObjectUpdateId AS ObjectUpdateId, " + b.dlnaDay + " AS DlnaDay, " + b.channelNr +
                          " AS ChannelNr, " + b.scheduledStart + " AS ScheduledStartTime, " + b.resPlayState +
                          " AS ResPlayState, %d AS MediaType, " + b.scheduledEnd + " AS ScheduledEndTime, " + b.state +
                          " AS State, " + b.parentScheduleId + " AS ParentScheduleId, " + b.scheduleId +
                          " AS ScheduleId, " + b.contentId + " AS ContentId, " + b.recordType + " AS RecordType";
    const std::string alias = b.alias;
    std::string from;
    // SQLite keeps the table order of a CROSS JOIN, so the kind table really is the outer loop.
    // With the comma joins of the view form the planner is free to choose the order. The tables
    // therefore stand in a different sequence in the two forms, and the format arguments have to
    // follow.
    if (searchForm)
        from = " FROM %q " + alias + " CROSS JOIN %q baseObj CROSS JOIN %q basePro" +
               (container ? "" : " CROSS JOIN %q items");
    else
        from = container ? " FROM %q baseObj, %q basePro, %q " + alias
                         : " FROM %q baseObj, %q basePro, %q items, %q " + alias;
    // Both the base row and the kind row are looked up through joinColumn. For a direct branch
    // that is the object's own id, for a reference branch the id of its target.
    std::string where = std::string(" WHERE basePro.ObjectId = baseObj.") + joinColumn + " AND " + b.alias +
                        ".ObjectId = baseObj." + joinColumn;
    // The items row is matched on the object's own id even in a reference branch, so a reference
    // reports its own update id and not that of its target.
    if (!container)
        where += " AND items.ObjectId = baseObj.ObjectId";
    where += " AND " + std::string(b.classTest);
    // In a reference branch basePro is the target's row, so the target's flag decides whether the
    // reference is found. The view form has no such test and also yields unshared objects.
    if (searchForm)
        where += " AND basePro.IsShared = 1";
    std::string fmt = columns + from + where;
    const char *object = DlnaDBNameOf(DLNA_TBL_OBJECT), *base = DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES),
               *items = DlnaDBNameOf(DLNA_TBL_ITEMS_ALL), *kind = DlnaDBNameOf(b.kindTable);
    // The four calls differ only in the order and number of names, which must match the %q marks
    // in FROM. The search form wants kind, object, base and then items; the view form wants
    // object, base, then items if present, and the kind last. A swapped pair would still format
    // without complaint but join the wrong tables.
    DlnaSql branch = searchForm  ? (container ? DlnaSql(DLNA_SQL_LEN * 2, fmt.c_str(), b.mediaType, kind, object, base)
                                              : DlnaSql(DLNA_SQL_LEN * 2, fmt.c_str(), b.mediaType, kind, object, base,
                                                        items))
                     : container ? DlnaSql(DLNA_SQL_LEN * 2, fmt.c_str(), b.mediaType, object, base, kind)
                                 : DlnaSql(DLNA_SQL_LEN * 2, fmt.c_str(), b.mediaType, object, base, items, kind);
    // On failure text keeps the branches it already had, so the caller must discard it and not use
    // it as a complete list.
    if (!branch.Ok())
        return false;
    // The connector is added only when a branch is already there, so the text never starts with
    // one. UNION removes duplicate rows across the view's branches, while UNION ALL passes rows
    // through without that comparison. Each branch begins with a space, which separates it from
    // the connector.
    if (!text->empty())
        *text += searchForm ? " UNION ALL" : " UNION";
    *text += branch.str();
    return true;
}

// "CREATE VIEW ... AS SELECT ... UNION SELECT ...", within the view's buffer.
bool BuildViewText(std::string *out) {
    // One branch that cannot be formatted makes the whole build fail, and out is then left as it
    // was, so a view that lacks a kind is never created.
    std::string branches;
    for (const ViewBranch &b : kViewBranches)
        if (!AppendViewBranch(b, false, &branches))
            return false;
    // The branches go in with %s because they are finished SQL. With %q the quotes around the
    // class names would be doubled and the statement would no longer parse. Their percent signs
    // are not read again, since they arrive as an argument and not as part of the format.
    DlnaSql view(DLNA_SQL_VIEW_LEN, "CREATE VIEW %q AS%s", DlnaDBNameOf(DLNA_TBL_SEARCH_VIEW), branches.c_str());
    if (!view.Ok())
        return false;
    *out = view.str();
    return true;
}

}  // namespace

// Builds the source text of a search: each branch is wrapped as a subquery and filtered by the
// same condition. The condition stands outside the branch, so it uses the output names such as
// Title, MediaType or DlnaDay and not the table aliases. It is inserted unchanged and must be a
// complete, non-empty SQL expression with its values already quoted. As it is repeated for each of
// the 11 branches, a plain ? in it would count as 11 parameters.
std::string DlnaDBSearchRelation(const std::string &condition) {
    // The branch texts do not depend on the condition, so they are built on the first call and
    // kept for the life of the process. C++ runs this initialiser once even when several threads
    // arrive together. If a branch fails, the empty list is kept as well, and this function
    // returns an empty string from then on.
    static const std::vector<std::string> branches = [] {
        std::vector<std::string> list;
        for (const ViewBranch &b : kViewBranches) {
            std::string text;
            if (!AppendViewBranch(b, true, &text))
                return std::vector<std::string>();
            list.push_back(text);
        }
        return list;
    }();
    // The condition in each branch, where it can drop a row before the
    // joins that follow have run for it.
    std::string relation;
    // For two branches A and B and the condition MediaType = 1 the result reads: SELECT * FROM (A)
    // WHERE (MediaType = 1) UNION ALL SELECT * FROM (B) WHERE (MediaType = 1). The brackets around
    // the condition keep an OR inside it from changing its meaning.
    for (const std::string &branch : branches)
        relation += (relation.empty() ? "SELECT * FROM (" : " UNION ALL SELECT * FROM (") + branch + ") WHERE (" +
                    condition + ")";
    return relation;
}

namespace {

// Runs the CREATE statement for one type, which must be below DLNA_TBL_COUNT, since it serves as
// an array index here without a test. The caller has checked that.
uint32_t RunCreateText(uint32_t tableType, DlnaDBHdl *db) {
    std::string text;
    // The view has to be split off first: kCreateTexts ends just before DLNA_TBL_SEARCH_VIEW, so
    // indexing it with that type would read past its end.
    if (tableType == DLNA_TBL_SEARCH_VIEW) {
        if (!BuildViewText(&text)) {
            DLNA_LLOGE("Failed to Create Table %s with SQLite - SQLite Error: %s and Error Code: %d",
                       DlnaDBNameOf(tableType), "view text too long", SQLITE_TOOBIG);
            return DLNA_RET_FAILURE;
        }
    } else {
        // Two names are passed for each table. The texts of the object table and of the
        // extend-info table hold a single %q, and the second name is simply not used for them. The
        // extend-info table has no foreign key, so deleting an object does not cascade to its rows
        // there.
        DlnaSql create(DLNA_SQL_LEN * 2, kCreateTexts[tableType], DlnaDBNameOf(tableType),
                       DlnaDBNameOf(DLNA_TBL_OBJECT));
        if (!create.Ok())
            return DLNA_RET_FAILURE;
        text = create.str();
    }
    // The CREATE texts carry no IF NOT EXISTS, so a table that is already in the file makes this
    // step fail. Existing tables must be dropped before they are created again.
    if (DlnaDBExecOn(db->pConnection, text.c_str()) != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("Failed to Create Table %s with SQLite - SQLite Error: %s and Error Code: %d",
                   DlnaDBNameOf(tableType), sqlite3_errmsg(db->pConnection), sqlite3_errcode(db->pConnection));
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

// Makes the descriptor for one table, and the table itself when the configuration asks for it. On
// success the caller owns *out and releases it with DlnaDestroyTable; on failure *out is not
// written, so it should be set to null beforehand.
uint32_t CreateTableAndDescriptor(uint32_t tableType, DlnaDBHdl *db, DlnaDBTableHdl **out) {
    if (!db || !out) {
        DLNA_LLOGE("Invalid parameter are being passed DlnaDB = %p, pstTable = %p", static_cast<void *>(db),
                   static_cast<void *>(out));
        return DLNA_RET_INVALID_PARAM;
    }
    // This test must stay ahead of RunCreateText, which uses the type as an index.
    if (tableType >= DLNA_TBL_COUNT)
        return DLNA_RET_FAILURE;
    // Only DBMode 1 runs SQL. In the other modes nothing is sent to the database and a descriptor
    // is made whether or not the table exists.
    if (g_stDlnaStackConfig.DBMode == 1 && RunCreateText(tableType, db) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    // The descriptor owns a heap copy of its name, because DlnaDestroyTable passes the name to
    // free and the constant in g_DLNADBNames must not end up there.
    auto *table = static_cast<DlnaDBTableHdl *>(calloc(1, sizeof(DlnaDBTableHdl)));
    char *name = strdup(DlnaDBNameOf(tableType));
    // Both allocations are tested together. Since free accepts null, the same two calls clean up
    // whichever of them succeeded.
    if (!table || !name) {
        DLNA_LLOGE("Failed to Allocate Memory while  creating Table");
        free(table);
        free(name);
        return DLNA_RET_OUT_OF_MEMORY;
    }
    table->pcName = name;
    table->ulTableType = tableType;
    // The database handle is borrowed: destroying the descriptor does not release it, and it has
    // to outlive the descriptor.
    table->pstDB = db;
    // A string literal, so it must not be freed with the descriptor. ObjectId is named even for
    // tables whose primary key is something else, such as the extend-info table with its own Id;
    // there one ObjectId can match several rows. The view has no key column.
    table->pcKeyColumn = tableType == DLNA_TBL_SEARCH_VIEW ? nullptr : "ObjectId";
    *out = table;
    return DLNA_RET_SUCCESS;
}

}  // namespace

// The type passed in decides what is created, not the function called, so callers must hand over
// the matching type. The same holds for the next two functions.
uint32_t DlnaCreateDownloadItemTable(uint32_t tableType, DlnaDBHdl *db, DlnaDBTableHdl **out) {
    return CreateTableAndDescriptor(tableType, db, out);
}

uint32_t DlnaCreatePVRItemTable(uint32_t tableType, DlnaDBHdl *db, DlnaDBTableHdl **out) {
    return CreateTableAndDescriptor(tableType, db, out);
}

uint32_t DlnaCreateMediaExtendInfoTable(uint32_t tableType, DlnaDBHdl *db, DlnaDBTableHdl **out) {
    return CreateTableAndDescriptor(tableType, db, out);
}

// Each path ends in CreateTableAndDescriptor with the same arguments, so the cases give the same
// result as default. An unknown type also goes to default and is refused there.
uint32_t DlnaCreateTable(uint32_t tableType, DlnaDBHdl *db, DlnaDBTableHdl **out) {
    switch (tableType) {
    case DLNA_TBL_DOWNLOAD_ITEM:
        return DlnaCreateDownloadItemTable(tableType, db, out);
    case DLNA_TBL_PVR_ITEM:
        return DlnaCreatePVRItemTable(tableType, db, out);
    case DLNA_TBL_MEDIA_EXTEND_INFO:
        return DlnaCreateMediaExtendInfoTable(tableType, db, out);
    default:
        return CreateTableAndDescriptor(tableType, db, out);
    }
}

// Runs through the types in ascending order and stops at the first failure, whose own code is only
// logged; the caller sees DLNA_RET_FAILURE. Slots filled before that point keep their descriptors
// and later ones are not touched. Slots are overwritten without a look at their old content, so
// DlnaDestroyAllTables has to come before a second call.
uint32_t DlnaCreateAllTables(DlnaDBHdl *db) {
    for (uint32_t type = 0; type < DLNA_TBL_COUNT; ++type) {
        DlnaDBTableHdl *table = nullptr;
        uint32_t ret = DlnaCreateTable(type, db, &table);
        if (ret != DLNA_RET_SUCCESS) {
            DLNA_LLOGE("Error While Creating Table, Error Code: %u", ret);
            return DLNA_RET_FAILURE;
        }
        g_stTableHandle[type] = DlnaDBTableSlot{type, table};
    }
    return DLNA_RET_SUCCESS;
}

// Can be run on new and existing files alike, as an index already present under the same name is
// left alone, whatever its columns are. To change the columns of an index in stored files it needs
// a new name or must be dropped first. The tables have to exist before this is called.
uint32_t DlnaCreateLookupIndexes(sqlite3 *connection) {
    // Children pages go by parent, title tests by parent or by title (see
    // DlnaDBFindChildByTitle), the delete cascade by reference target and
    // by object, the folder lookup by file path. The
    // parent index also holds the reference target, so that a children
    // list finds its base rows without reading the object rows (a file
    // made before keeps its index on ParentId alone, which serves the
    // same lookups).
    static const char *const kIndexes[] = {
        "CREATE INDEX IF NOT EXISTS DLNAObjectTableParentIdIndex ON DLNAObjectTable (ParentId, ReferenceID)",
        "CREATE INDEX IF NOT EXISTS DLNAObjectTableReferenceIDIndex ON DLNAObjectTable (ReferenceID)",
        "CREATE INDEX IF NOT EXISTS DLNAObjectBasePropertiesTableTitleIndex ON DLNAObjectBasePropertiesTable "
        "(Title)",
        "CREATE INDEX IF NOT EXISTS DLNASingleBoxIDRelationTableObjectIdIndex ON DLNASingleBoxIDRelationTable "
        "(ObjectId)",
        "CREATE INDEX IF NOT EXISTS DLNASearchImageVideoTableObjectIdIndex ON DLNASearchImageVideoTable (ObjectId)",
        "CREATE INDEX IF NOT EXISTS DLNASearchAudioTableObjectIdIndex ON DLNASearchAudioTable (ObjectId)",
        "CREATE INDEX IF NOT EXISTS DLNAMediaExtendInfoTableObjectIdIndex ON DLNAMediaExtendInfoTable (ObjectId)",
        "CREATE INDEX IF NOT EXISTS DLNASingleBoxImageItemTablePhotoURIIndex ON DLNASingleBoxImageItemTable "
        "(PhotoURI)",
        "CREATE INDEX IF NOT EXISTS DLNASingleBoxAudioItemTableMusicURIIndex ON DLNASingleBoxAudioItemTable "
        "(MusicURI)",
        "CREATE INDEX IF NOT EXISTS DLNASingleBoxVideoItemTableVideoURIIndex ON DLNASingleBoxVideoItemTable "
        "(VideoURI)",
    };
    // A failed index does not end the loop, because lookups give the same rows without it, only
    // more slowly. The others are still created, and the caller learns from DLNA_RET_FAILURE that
    // at least one is absent.
    uint32_t ret = DLNA_RET_SUCCESS;
    for (const char *text : kIndexes)
        if (DlnaDBExecOn(connection, text) != DLNA_RET_SUCCESS)
            ret = DLNA_RET_FAILURE;
    return ret;
}

// Only a null db is reported as an error. A DROP that SQLite rejects, for example because the
// table is not there, is logged and still gives success, so the return value does not prove that
// the table is gone. The descriptor in g_stTableHandle is not changed.
uint32_t DlnaDropTable(DlnaDBHdl *db, uint32_t tableType) {
    if (!db) {
        DLNA_LLOGE("Invalid parameter are being passedDBInstance = %p", static_cast<void *>(db));
        return DLNA_RET_INVALID_PARAM;
    }
    // SQLite refuses DROP TABLE for a view and DROP VIEW for a table, so the statement has to
    // follow the type.
    DlnaSql drop(DLNA_SQL_LEN, tableType == DLNA_TBL_SEARCH_VIEW ? "DROP VIEW %q " : "DROP TABLE %q ",
                 DlnaDBNameOf(tableType));
    if (DlnaDBExecOn(db->pConnection, drop.c_str()) != DLNA_RET_SUCCESS)
        DLNA_LLOGE("Failed to Drop Table with SQLite - SQLite Error: %s and Error Code: %d",
                   sqlite3_errmsg(db->pConnection), sqlite3_errcode(db->pConnection));
    return DLNA_RET_SUCCESS;
}

// DlnaDropTable fails only for a null db, so this loop either ends at type 0 or visits each type,
// including those whose DROP was rejected. If the connection enforces foreign keys, dropping the
// object table first deletes its rows and cascades into the tables that refer to it.
uint32_t DlnaDropAllTables(DlnaDBHdl *db) {
    for (uint32_t type = 0; type < DLNA_TBL_COUNT; ++type) {
        if (DlnaDropTable(db, type) != DLNA_RET_SUCCESS) {
            DLNA_LLOGE("Failed to Drop Table");
            return DLNA_RET_FAILURE;
        }
    }
    return DLNA_RET_SUCCESS;
}

// Releases memory only; the table in the database stays. The name goes first because it is reached
// through the descriptor, and table must not be used afterwards.
uint32_t DlnaDestroyTable(DlnaDBTableHdl *table) {
    if (!table)
        return DLNA_RET_INVALID_PARAM;
    free(table->pcName);
    free(table);
    return DLNA_RET_SUCCESS;
}

// Stops at the first empty slot. If DlnaCreateAllTables had failed at type 5 on its first run,
// slots 0 to 4 are freed here and the result is DLNA_RET_FAILURE at slot 5. A second call after a
// full success also reports failure, at slot 0, without freeing anything twice.
uint32_t DlnaDestroyAllTables() {
    for (uint32_t type = 0; type < DLNA_TBL_COUNT; ++type) {
        DlnaDBTableHdl *table = g_stTableHandle[type].pstTable;
        if (!table) {
            DLNA_LLOGE("Failed to Destroy Table");
            return DLNA_RET_FAILURE;
        }
        // The slot is cleared before the descriptor is freed, so the global array does not hold a
        // pointer to released memory.
        g_stTableHandle[type].pstTable = nullptr;
        DlnaDestroyTable(table);
    }
    return DLNA_RET_SUCCESS;
}
