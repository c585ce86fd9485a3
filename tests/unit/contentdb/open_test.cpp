// Opening the content database: modes, unusable files, the stored schema.
#include <fstream>

#include "support/log_capture.h"
#include "contentdb/item_steps.h"
#include "tests/unit/contentdb/fixture.h"

namespace contentdb_test {
namespace {

// What lies at the path before the open. kTableMissing is a complete database with a photo from
// which the search view, not a table, has been dropped.
enum class Before { kNoFile, kTextFile, kTableMissing, kDatabaseWithPhoto };

struct OpenCase {
    const char *name;
    Before before;
    uint32_t mode;
    // 0 if the open did as asked, 2004 if mode 0 found no usable file and a new database was made
    // instead.
    uint32_t result;
    bool treePresent;
    // Tells a reused file from a new one: the photo added by Prepare survives only in the former.
    bool photoKept;
    // The value of the global DBMode after the call. It turns from 0 to 1 when mode 0 had to fall
    // back to a new database.
    uint32_t modeAfter;
};

class OpenModes : public ContentDbTest {
protected:
    // Returns void because the ASSERT macros need that. A failed one leaves this function but not
    // the calling test.
    void Prepare(Before before) {
        if (before == Before::kNoFile)
            return;
        if (before == Before::kTextFile) {
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before the open under test.
            std::ofstream(path_) << "this is no database, only a line of text\n";
            return;
        }
        OpenNew();
        // The photo is the marker: its row in the ID relation table shows later whether the old
        // content was kept.
        Photo photo;
        ASSERT_EQ(AddPhoto(DLNA_DB_FILE_SYSTEM_ID, "beach.jpg", &photo), 0u);
        if (before == Before::kTableMissing) {
            // Drops nothing but the view and leaves all the rows, so a rebuild in this case shows
            // that the check on open covers the view too.
            ASSERT_EQ(sqlite3_exec(DlnaDBConnection(), "DROP VIEW DLNASearchItemsObjectView", nullptr, nullptr,
                                   nullptr),
                      SQLITE_OK);
        }
        // Closes the connection, so that the open under test starts from the file alone.
        DlnaDestroyDB();
    }
};

TEST_F(OpenModes, EachModeOverEachFile) {
    // Mode 0 keeps a good file and returns 0. With no file, a text file or an incomplete schema it
    // makes a new database, returns 2004 and leaves DBMode at 1. Mode 1 starts anew whatever is
    // there and returns 0, so the photo is lost even from a good file.
    const OpenCase cases[] = {
        {"mode 0 without a file", Before::kNoFile, 0, 2004, true, false, 1},
        {"mode 0 over a text file", Before::kTextFile, 0, 2004, true, false, 1},
        {"mode 0 with the view missing", Before::kTableMissing, 0, 2004, true, false, 1},
        {"mode 0 over a good file", Before::kDatabaseWithPhoto, 0, 0, true, true, 0},
        {"mode 1 over a good file", Before::kDatabaseWithPhoto, 1, 0, true, false, 1},
        {"mode 1 without a file", Before::kNoFile, 1, 0, true, false, 1},
    };
    for (const OpenCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the file of the previous round, or the cases without a file would find one.
        // A missing file is no error for remove, so the first round passes too.
        std::filesystem::remove(path_);
        Prepare(c.before);
        EXPECT_EQ(Open(c.mode), c.result);
        // Ends the test here if there is no connection, because the queries below need one. After
        // a 2004 the database must be open and usable all the same.
        ASSERT_NE(gDlnaDB, nullptr);
        EXPECT_EQ(g_stDlnaStackConfig.DBMode, c.modeAfter);
        // The fixed containers have ids up to 32, and there are 18 of them. They must be there
        // whether the file was kept or made anew.
        EXPECT_EQ(One("SELECT count(*) FROM DLNAContainerALLTable WHERE ObjectId <= 32"), c.treePresent ? "18" : "0");
        EXPECT_EQ(One("SELECT count(*) FROM DLNASingleBoxIDRelationTable"), c.photoKept ? "1" : "0");
        EXPECT_EQ(One("SELECT count(*) FROM sqlite_master WHERE name='DLNASearchItemsObjectView'"), "1");
        // The mask strips the set-id and sticky bits. What remains must be read and write for the
        // owner and read for the group, 0640 in octal, for a reused file as well as for a new one.
        EXPECT_EQ(std::filesystem::status(path_).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                      std::filesystem::perms::group_read);
        // Closes before the next round removes the file and prepares another.
        DlnaDestroyDB();
    }
}

TEST_F(ContentDbTest, RefusesWhatItCannotOpen) {
    testsupport::LogCapture log;
    // A missing path has a result code of its own, apart from the general failure 1 of the cases
    // below.
    EXPECT_EQ(DlnaCreateDB(nullptr, 0), 1000u);
    // An unknown mode is turned down before the disk is touched: afterwards there is neither a
    // connection nor a file at the path.
    g_stDlnaStackConfig.DBMode = 2;
    EXPECT_EQ(DlnaCreateDB(path_.c_str(), 0), 1u);
    EXPECT_TRUE(log.Contains("Provided wrong DB Mode option: 2 returning failure"));
    EXPECT_EQ(gDlnaDB, nullptr);
    EXPECT_FALSE(std::filesystem::exists(path_));
    // A directory where the file should be: neither removable nor a database.
    std::filesystem::create_directories(path_ + "/inside");
    // Mode 1 has to replace what is there, and the subdirectory keeps the directory from being
    // empty, so a plain remove fails on it. The failed open must leave the global handle null.
    EXPECT_EQ(Open(1), 1u);
    EXPECT_EQ(gDlnaDB, nullptr);
}

TEST_F(ContentDbTest, DestroyTwiceIsHarmless) {
    OpenNew();
    EXPECT_EQ(DlnaDestroyDB(), 0u);
    // Capturing starts after the first destroy, so the message can come only from the second one.
    testsupport::LogCapture log;
    // A second destroy counts as a success and says so in the log, which lets clean-up code call
    // it without checking the state first.
    EXPECT_EQ(DlnaDestroyDB(), 0u);
    EXPECT_TRUE(log.Contains("DB is already destroyed"));
    EXPECT_EQ(DlnaDBConnection(), nullptr);
}

// Files written by earlier versions carry these texts: the schema must not drift.
TEST_F(ContentDbTest, StoredSchemaTexts) {
    OpenNew();
    // SQLite keeps the text of a CREATE TABLE statement as it was written, so spacing and letter
    // case count: the two blanks in "ChannelIcon TEXT  NOT NULL", the type spelled "Text" in
    // places and the blank before a closing bracket must stay. A new table needs an entry here and
    // a higher count below.
    const std::pair<const char *, const char *> tables[] = {
        {"DLNAObjectTable", "CREATE TABLE DLNAObjectTable (ObjectId INTEGER PRIMARY KEY, ParentId INTEGER NOT NULL, ReferenceID INTEGER NOT NULL, TargetTableType TEXT NOT NULL)"},
        {"DLNAObjectBasePropertiesTable", "CREATE TABLE DLNAObjectBasePropertiesTable (ObjectId INTEGER PRIMARY KEY, Title TEXT NOT NULL, Class TEXT NOT NULL, Restricted INTEGER DEFAULT 0, UploadInprogress INTEGER DEFAULT 0, IsShared INTEGER DEFAULT 1, FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE )"},
        {"DLNAItemsALLTable", "CREATE TABLE DLNAItemsALLTable(ObjectId INTEGER PRIMARY KEY, ObjectUpdateId INTEGER NOT NULL, UpdateCount INTEGER NOT NULL,  TargetTableType TEXT NOT NULL, FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNAContainerALLTable", "CREATE TABLE DLNAContainerALLTable (ObjectId INTEGER PRIMARY KEY,ObjectUpdateId INTEGER NOT NULL,ContainerUpdateId INTEGER NOT NULL,ChildCount INTEGER NOT NULL,TotalDeletedChildCount INTEGER NOT NULL,TargetTableType TEXT DEFAULT NULL, ConnectedPort TEXT DEFAULT NULL, FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNAVideoItemTable", "CREATE TABLE DLNAVideoItemTable (ObjectId INTEGER PRIMARY KEY, Description TEXT , Actor TEXT ,Director TEXT ,Publisher TEXT ,Language TEXT ,Genre TEXT ,TargetTableType TEXT NOT NULL, FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNASingleBoxVideoItemTable", "CREATE TABLE DLNASingleBoxVideoItemTable (ObjectId INTEGER PRIMARY KEY, VideoURI TEXT NOT NULL,Size LONG,Width INTEGER ,Height INTEGER ,Duration TEXT ,DateTaken TEXT ,ThumbnailsURI TEXT ,Album TEXT ,MimeType TEXT NOT NULL,Bitrate INTEGER , ColorDepth INTEGER , NrAudioChannels INTEGER ,  FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNAImageItemTable", "CREATE TABLE DLNAImageItemTable (ObjectId INTEGER PRIMARY KEY, Description TEXT , Date TEXT , TargetTableType TEXT NOT NULL, FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNASingleBoxImageItemTable", "CREATE TABLE DLNASingleBoxImageItemTable (ObjectId INTEGER PRIMARY KEY, MimeType TEXT , Width INTEGER , Height INTEGER , Size LONG , PhotoURI TEXT NOT NULL, DateTaken TEXT , Album TEXT , ThumbnailsURI TEXT , ColorDepth INTEGER , FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNAAudioItemTable", "CREATE TABLE DLNAAudioItemTable (ObjectId INTEGER PRIMARY KEY, Description TEXT , Genre TEXT , Language TEXT , Publisher TEXT , TargetTableType TEXT NOT NULL, FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNASingleBoxAudioItemTable", "CREATE TABLE DLNASingleBoxAudioItemTable (ObjectId INTEGER PRIMARY KEY, MimeType TEXT , MusicURI TEXT , Size LONG , Duration TEXT, DateAdded TEXT, ThumbnailsURI TEXT, Album TEXT, LyricURI TEXT, Artist TEXT, DateModified TEXT , Year TEXT , Copyright TEXT , Composer TEXT , Bitrate INTEGER , SampleRate TEXT , NrAudioChannels INTEGER , EntertainmentURI TEXT , FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNAGenreContainerTable", "CREATE TABLE DLNAGenreContainerTable (ObjectId INTEGER PRIMARY KEY, Genre TEXT ,Description TEXT ,FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNAPersonContainerTable", "CREATE TABLE DLNAPersonContainerTable (ObjectId INTEGER PRIMARY KEY, Language TEXT ,Genre TEXT ,FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNAAlbumContainerTable", "CREATE TABLE DLNAAlbumContainerTable (ObjectId INTEGER PRIMARY KEY, Date TEXT ,Description TEXT ,TargetTableType TEXT ,FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNAMusicAlbumContainerTable", "CREATE TABLE DLNAMusicAlbumContainerTable (ObjectId INTEGER PRIMARY KEY, Artist TEXT ,Genre TEXT ,FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNASingleBoxIDRelationTable", "CREATE TABLE DLNASingleBoxIDRelationTable (ObjectId INTEGER , Id TEXT NOT NULL ,MediaType TEXT NOT NULL , PRIMARY KEY (Id, MediaType), FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNASearchImageVideoTable", "CREATE TABLE DLNASearchImageVideoTable (ObjectId INTEGER , DlnaDay INTEGER , Title TEXT , ObjectUpdateId INTEGER , FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNASearchAudioTable", "CREATE TABLE DLNASearchAudioTable (ObjectId INTEGER , DlnaDay INTEGER , Title TEXT , ObjectUpdateId INTEGER , FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNAVideoBroadcastItemTable", "CREATE TABLE DLNAVideoBroadcastItemTable (ObjectId INTEGER PRIMARY KEY, Id TEXT NOT NULL, ChannelNr INTEGER NOT NULL, ChannelName TEXT NOT NULL, ChannelIcon TEXT  NOT NULL, ChannelId INTEGER NOT NULL, ChannelIdType TEXT NOT NULL, VideoUri TEXT NOT NULL, MimeType TEXT NOT NULL, ChannelGroupId INTEGER, ResContentSource INTEGER NOT NULL, ResProgramRating INTEGER, Recordable INTEGER, ResIPTVContentId TEXT, ResIPTVUserId TEXT, Price TEXT, PriceCurrency TEXT, FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNAMovieItemTable", "CREATE TABLE DLNAMovieItemTable (ObjectId INTEGER PRIMARY KEY, Id TEXT NOT NULL, ChannelId INTEGER NOT NULL, ChannelName TEXT NOT NULL, VideoUri TEXT NOT NULL, MimeType TEXT NOT NULL, ScheduledStartTime TEXT, ScheduledEndTime TEXT, ScheduledDuration TEXT, ProgramTitle Text NOT NULL, ResContentSource INTEGER, ResProgramRating INTEGER, ResIPTVContentId TEXT, ResIPTVUserId TEXT, FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNAEpgItemTable", "CREATE TABLE DLNAEpgItemTable (ObjectId INTEGER PRIMARY KEY, Id TEXT NOT NULL, ChannelNr INTEGER NOT NULL, ChannelName TEXT NOT NULL, ChannelId INTEGER NOT NULL, ChannelIdTYPE TEXT NOT NULL, ProgramTitle TEXT NOT NULL, ProgramId TEXT NOT NULL, ResContentSource INTEGER NOT NULL, ResProgramRating INTEGER NOT NULL, ResPlayState INTEGER NOT NULL, VideoUri TEXT NOT NULL, MimeType TEXT NOT NULL, Recordable INTEGER, ScheduledStartTime TEXT, ScheduledEndTime TEXT, Description TEXT, ThumbnailsUri TEXT, EpgProviderName TEXT, ResIPTVContentId TEXT, ResIPTVUserId TEXT, Genre TEXT, Artist TEXT, Actor TEXT, Director TEXT, Publisher TEXT, Language TEXT, Price TEXT, PriceCurrency TEXT, FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNAChannelGroupTable", "CREATE TABLE DLNAChannelGroupTable (ObjectId INTEGER PRIMARY KEY, ChannelGroupId INTEGER NOT NULL, ChannelGroupName TEXT, ChannelGroupNameId TEXT, DlnaContainerType TEXT NOT NULL, FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNAEpgContainerTable", "CREATE TABLE DLNAEpgContainerTable (ObjectId INTEGER PRIMARY KEY, ChannelNr INTEGER NOT NULL, ChannelName TEXT NOT NULL, ChannelId INTEGER NOT NULL, ChannelIdType TEXT NOT NULL, FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNADownloadItemTable", "CREATE TABLE DLNADownloadItemTable (ObjectId INTEGER PRIMARY KEY, Id INTEGER NOT NULL, AppMetadata TEXT NOT NULL, ProgramTitle Text NOT NULL, XDMRType Text NOT NULL, FilePath TEXT, Size BIGINT, Bitrate INTEGER, Duration TEXT, MimeType TEXT NOT NULL, XContentId TEXT, XDatetime TEXT NOT NULL, XUserId TEXT, XProgramRating TEXT, FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNAPVRItemTable", "CREATE TABLE DLNAPVRItemTable (ObjectId INTEGER PRIMARY KEY, Id INTEGER NOT NULL, FilePath TEXT, Size BIGINT, Duration TEXT, MimeType TEXT NOT NULL, Bitrate INTEGER, ScheduleId TEXT NOT NULL, RecordType TEXT, ChannelKey TEXT, ParentScheduleId TEXT, CreateTime TEXT NOT NULL, StartTime TEXT, EndTime TEXT, ContentSource INTEGER NOT NULL, ContentId TEXT, UserId TEXT, ProgramRating TEXT, ContentType INTEGER, ExtendInfo TEXT, State INTEGER, FOREIGN KEY (ObjectId) REFERENCES DLNAObjectTable (ObjectId) ON DELETE CASCADE)"},
        {"DLNAMediaExtendInfoTable", "CREATE TABLE DLNAMediaExtendInfoTable (Id INTEGER PRIMARY KEY AUTOINCREMENT, ObjectId INTEGER NOT NULL, ExtendType INTEGER NOT NULL, ExtendValue1 Text, ExtendValue2 Text, ExtendValue3 Text, ExtendValue4 Text, ExtendValue5 Text)"},
    };
    // Uses EXPECT so that one run lists all the tables that differ, with the table's name in the
    // message.
    for (const auto &table : tables)
        EXPECT_EQ(One(std::string("SELECT sql FROM sqlite_master WHERE type='table' AND name='") + table.first + "'"),
                  table.second)
            << table.first;
    // Nothing but these, the view, SQLite's own sequence table and indexes.
    EXPECT_EQ(One("SELECT count(*) FROM sqlite_master WHERE type='table' AND name != 'sqlite_sequence'"), "25");
    EXPECT_EQ(One("SELECT count(*) FROM sqlite_master WHERE type='view'"), "1");
    // Dependent rows are tied to their object by the ON DELETE CASCADE clauses and not by
    // triggers. DLNAMediaExtendInfoTable declares no foreign key, so no cascade reaches its rows.
    EXPECT_EQ(One("SELECT count(*) FROM sqlite_master WHERE type='trigger'"), "0");
}

// Browse pages and title tests go by parent: they must not scan the table.
TEST_F(ContentDbTest, ChildrenAreFoundThroughAnIndex) {
    OpenNew();
    // The plan comes from the schema, so no object 7 has to exist. The last column of a plan row
    // is its description, which reads USING INDEX or USING COVERING INDEX with the name after it;
    // the search text below fits both.
    Rows plan = Query("EXPLAIN QUERY PLAN SELECT ObjectId FROM DLNAObjectTable WHERE ParentId = 7");
    // Guards the back() calls, which are undefined on an empty result.
    ASSERT_FALSE(plan.empty());
    EXPECT_NE(plan.back().back().find("INDEX DLNAObjectTableParentIdIndex"), std::string::npos) << plan.back().back();
    // References are looked up by the object they point to. This check is looser than the one
    // above: any index will do, as a plain table scan has no USING in its description.
    plan = Query("EXPLAIN QUERY PLAN SELECT ObjectId FROM DLNAObjectTable WHERE ReferenceID = 101");
    ASSERT_FALSE(plan.empty());
    EXPECT_NE(plan.back().back().find("USING"), std::string::npos) << plan.back().back();
}

// A title test in a large folder goes through the title index, so that
// it does not walk the folder's children: a folder of N files is scanned in
// time linear in N. A file made before the index existed gets it on open.
TEST_F(ContentDbTest, TitleTestsInALargeFolderGoByTitle) {
    OpenNew();
    uint32_t folder = 0;
    ASSERT_EQ(AddFolder(DLNA_DB_FILE_SYSTEM_ID, "big", &folder), 0u);
    // Makes p0.jpg to p39.jpg with the application ids 1 to 40. The ids must differ, or the push
    // would be refused as a duplicate.
    for (int i = 0; i < 40; ++i) {
        Photo photo;
        photo.id = static_cast<uint32_t>(i + 1);
        std::string name = "p" + std::to_string(i) + ".jpg";
        photo.title = name;
        ASSERT_EQ(AddPhoto(folder, name.c_str(), &photo), 0u);
    }
    DlnaDestroyDB();
    // A plain SQLite connection, because DlnaCreateDB would put the index back. Dropping it gives
    // a file that is complete but for the title index.
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "DROP INDEX DLNAObjectBasePropertiesTableTitleIndex", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The second connection has to be gone before the database is opened again.
    sqlite3_close(raw);
    // Returns 0 and not 2004: a missing index is added to the file, whereas the missing view in
    // OpenModes leads to a new database.
    ASSERT_EQ(Open(0), 0u) << "a file of the earlier layout is reused";

    std::vector<std::string> statements;
    // The fault hook serves as a recorder here: it returns SQLITE_OK for each statement, so
    // nothing fails, and it keeps the texts that mention a title.
    DlnaDBSetFaultHook([&](const char *sql) {
        if (std::string(sql).find("Title") != std::string::npos)
            statements.push_back(sql);
        return SQLITE_OK;
    });
    // Global state, so it has to go back to 0 below or the tests that follow would run as a scan.
    gbSharedDirInvk = 1;  // a scan's duplicate test
    Photo again;
    // An id outside 1 to 40, so that the refusal can come only from the title and not from the
    // application id.
    again.id = 99;
    again.title = "p7.jpg";
    EXPECT_EQ(AddPhoto(folder, "p7.jpg", &again), DLNA_RET_ALREADY_PRESENT);
    bool found = false;
    int32_t id = 0;
    // The last of the 40 children, and then a name one past them: a hit and a miss. Both calls
    // return 0, as a title that is not there is no error; the answer is in found.
    ASSERT_EQ(DlnaDBFindChildByTitle("", folder, "p39.jpg", &found, &id), 0u);
    EXPECT_TRUE(found);
    ASSERT_EQ(DlnaDBFindChildByTitle("", folder, "p40.jpg", &found, &id), 0u);
    EXPECT_FALSE(found);
    gbSharedDirInvk = 0;
    // Cleared before the loop below, because the hook holds statements by reference and adding to
    // the vector while it is walked would invalidate the loop.
    DlnaDBSetFaultHook(nullptr);
    // Three title tests ran, one inside AddPhoto and two direct lookups. Without this check the
    // loop would pass on an empty list and prove nothing.
    ASSERT_GE(statements.size(), 3u);
    for (const std::string &sql : statements) {
        // A join has one plan row per table, so the rows are put together and searched as one
        // text.
        std::string plan;
        for (const Row &row : Query("EXPLAIN QUERY PLAN " + sql))
            plan += row.back() + "; ";
        EXPECT_NE(plan.find("DLNAObjectBasePropertiesTableTitleIndex"), std::string::npos) << sql << "\n" << plan;
        // Naming the title index is not enough: if the plan also went by parent, it would still
        // walk the folder's children, and the cost of each test would grow with the folder.
        EXPECT_EQ(plan.find("ParentIdIndex"), std::string::npos) << sql << "\n" << plan;
    }
}

TEST_F(ContentDbTest, SearchViewColumnsAndKinds) {
    OpenNew();
    Photo photo;
    uint32_t id = 0;
    ASSERT_EQ(AddPhoto(DLNA_DB_FILE_SYSTEM_ID, "beach.jpg", &photo, &id), 0u);
    sqlite3_stmt *stmt = nullptr;
    // Prepared but never stepped, since the column names are known as soon as the statement is
    // compiled.
    ASSERT_EQ(sqlite3_prepare_v2(DlnaDBConnection(), "SELECT * FROM DLNASearchItemsObjectView", -1, &stmt, nullptr),
              SQLITE_OK);
    // Order and spelling both count, down to the lower-case "class", because the comparison is by
    // position and by exact text.
    const char *expected[] = {"ObjectId",   "ReferenceID",      "Title",      "class",     "ObjectUpdateId",
                              "DlnaDay",    "ChannelNr",        "ScheduledStartTime",      "ResPlayState",
                              "MediaType",  "ScheduledEndTime", "State",      "ParentScheduleId",
                              "ScheduleId", "ContentId",        "RecordType"};
    // Must hold before the loop, which uses the same 16 as the bound for the view's columns and
    // for the array above.
    ASSERT_EQ(sqlite3_column_count(stmt), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_STREQ(sqlite3_column_name(stmt, i), expected[i]) << i;
    // An open statement would keep sqlite3_close from closing the connection at the end of the
    // test.
    sqlite3_finalize(stmt);
    // The photo and its reference in Photo_All are images; containers are 64.
    EXPECT_EQ(Query("SELECT ObjectId, ReferenceID, Title, MediaType, State FROM DLNASearchItemsObjectView WHERE "
                    "MediaType = 4 ORDER BY ObjectId"),
              (Rows{{std::to_string(id), "-1", "Beach", "4", "-1"},
                    {std::to_string(id + 1), std::to_string(id), "Beach", "4", "-1"}}));
    // The same 18 fixed containers that OpenModes counts: adding a photo to the file system folder
    // made an item and a reference but no container.
    EXPECT_EQ(One("SELECT count(*) FROM DLNASearchItemsObjectView WHERE MediaType = 64"), "18");
}

}  // namespace
}  // namespace contentdb_test
