// The music writer: its rows, the album, genre and artist containers that
// file each track, the lyric row of a scan, and its duplicate tests.
#include "support/log_capture.h"
#include "tests/unit/contentdb/media_fixture.h"

namespace contentdb_test {
namespace {

class MusicWriter : public ContentDbTest {
protected:
    // The base set-up comes first, since OpenNew and AddFolder build on it. The folder takes
    // ObjectId 101, so the first track of each test is 102.
    void SetUp() override {
        ContentDbTest::SetUp();
        OpenNew();
        ASSERT_EQ(AddFolder(DLNA_DB_FILE_SYSTEM_ID, "music", &folder_), 0u);  // 101
    }
    // The columns come in the order ContainerUpdateId, ObjectUpdateId, ChildCount, which is not
    // their order in the table. An unknown container gives an empty row, so index the result only
    // for containers known to exist.
    static Row Counters(uint32_t container) {
        Rows rows = Query(
            "SELECT ContainerUpdateId, ObjectUpdateId, ChildCount FROM DLNAContainerALLTable WHERE "
            "ObjectId = " +
            std::to_string(container));
        return rows.empty() ? Row{} : rows[0];
    }
    // Title and ChildCount of each container below parent, by title.
    static Rows ContainersBelow(uint32_t parent) {
        // The join with the container table drops items and references, as they have no row there.
        // Titles sort by byte value, so capitals come before small letters.
        return Query(
            "SELECT P.Title, C.ChildCount FROM DLNAObjectTable O, DLNAObjectBasePropertiesTable P, "
            "DLNAContainerALLTable C WHERE O.ParentId = " +
            std::to_string(parent) + " AND P.ObjectId = O.ObjectId AND C.ObjectId = O.ObjectId ORDER BY P.Title");
    }
    uint32_t folder_ = 0;
};

TEST_F(MusicWriter, RowsOfATrackAndItsContainers) {
    // One track makes eight objects: itself, its reference in the list of all audio, and a
    // container plus a reference inside it for each of album, genre and artist. The names hold
    // quotes and ampersands to show that they reach the tables unchanged.
    Music m;
    m.title = "Tom & Jerry's <song>";  // stored raw: XML escaping is the DIDL-Lite writer's
    m.album = "Tom & Jerry's";
    m.genre = "Rock & Roll";
    m.artist = "O'Brien";
    uint32_t id = 0;
    ASSERT_EQ(AddMusic(folder_, "song.mp3", &m, &id), 0u);
    ASSERT_EQ(id, 102u);

    // The track is 102. Its references 103, 105, 107 and 109 carry 102 in the third column, while
    // originals and containers have -1. The containers 104, 106 and 108 hang below the fixed
    // parents 21, 22 and 23.
    EXPECT_EQ(Query("SELECT * FROM DLNAObjectTable WHERE ObjectId > 101 ORDER BY ObjectId"),
              (Rows{{"102", "101", "-1", "DLNAItemsALLTable"},
                    {"103", "20", "102", "DLNAItemsALLTable"},
                    {"104", "21", "-1", "DLNAContainerALLTable"},
                    {"105", "104", "102", "DLNAItemsALLTable"},
                    {"106", "22", "-1", "DLNAContainerALLTable"},
                    {"107", "106", "102", "DLNAItemsALLTable"},
                    {"108", "23", "-1", "DLNAContainerALLTable"},
                    {"109", "108", "102", "DLNAItemsALLTable"}}));
    // References have no row of their own here: 103, 105, 107 and 109 are absent, and their title
    // is found through the object they refer to.
    EXPECT_EQ(Query("SELECT * FROM DLNAObjectBasePropertiesTable WHERE ObjectId > 101 ORDER BY ObjectId"),
              (Rows{{"102", "Tom & Jerry's <song>", "object.item.audioItem.musicTrack", "0", "0", "1"},
                    {"104", "Tom & Jerry's", "object.container.album.musicAlbum", "0", "0", "1"},
                    {"106", "Rock & Roll", "object.container.genre.musicGenre", "0", "0", "1"},
                    {"108", "O'Brien", "object.container.person.musicArtist", "0", "0", "1"}}));
    // The last column names the table that holds the next part of the record, so a reader can
    // follow a track from the items row to this one and on to the single-box row.
    EXPECT_EQ(Query("SELECT * FROM DLNAAudioItemTable"),
              (Rows{{"102", "a song", "Rock & Roll", "en", "Label", "DLNASingleBoxAudioItemTable"}}));
    EXPECT_EQ(Query("SELECT * FROM DLNASingleBoxAudioItemTable"),
              (Rows{{"102", m.mime, m.uri, "4000000", "0:03:30.000", "2015-06-07", m.thumbnail, "Tom & Jerry's", "",
                     "O'Brien", "2015-06-08", "2015", "(c) Label", "Composer", "320000", "44100", "2", ""}}));
    // The container rows take their details from the track that caused them to be made: its
    // description, genre, artist and language.
    EXPECT_EQ(Query("SELECT * FROM DLNAAlbumContainerTable"),
              (Rows{{"104", "", "a song", "DLNAMusicAlbumContainerTable"}}));
    EXPECT_EQ(Query("SELECT * FROM DLNAMusicAlbumContainerTable"), (Rows{{"104", "O'Brien", "Rock & Roll"}}));
    EXPECT_EQ(Query("SELECT * FROM DLNAGenreContainerTable"), (Rows{{"106", "Rock & Roll", "a song"}}));
    EXPECT_EQ(Query("SELECT * FROM DLNAPersonContainerTable"), (Rows{{"108", "en", "Rock & Roll"}}));
    EXPECT_EQ(Query("SELECT ObjectId, Title FROM DLNASearchAudioTable"), (Rows{{"102", "Tom & Jerry's <song>"}}));
    // Maps the application's id to the ObjectId. The key is the id together with the media type,
    // so a track and a video may both have id 1.
    EXPECT_EQ(Query("SELECT * FROM DLNASingleBoxIDRelationTable"), (Rows{{"102", "1", "Music"}}));
    EXPECT_EQ(Query("SELECT TotalDeletedChildCount, TargetTableType, ConnectedPort FROM DLNAContainerALLTable "
                    "WHERE ObjectId = 104"),
              (Rows{{"0", "DLNAAlbumContainerTable", "NULL"}}));
    // The album raised Audio_Album (S = 4) and its reference the album (S = 5).
    EXPECT_EQ(Counters(DLNA_DB_AUDIO_ALBUM_ID), (Row{"4", "5", "1"}));
    // The same pattern one step later: ObjectUpdateId is one ahead of ContainerUpdateId in both
    // rows.
    EXPECT_EQ(Counters(104), (Row{"5", "6", "1"}));
    // One step for each of the nine objects 101 to 109, the folder included: the album 104 is the
    // fourth and its reference 105 the fifth, which gives the S values above.
    EXPECT_EQ(pgstDlnaDmsHdl->SystemUpdateID, 9u);
    // The containers record no class of their own.
    ASSERT_EQ(pgstDlnaDmsHdl->uiUpdateTypeCnt, 2u);
    EXPECT_STREQ(reinterpret_cast<const char *>(pgstDlnaDmsHdl->pstUpdateTypes[1].pucBuf),
                 "object.item.audioItem.musicTrack");
}

// One container per name, compared as stored: the same name again (quotes
// and ampersands included) files the track under the first container.
TEST_F(MusicWriter, OneContainerPerName) {
    struct Track {
        const char *album, *genre, *artist;
    };
    // Albums: the first three tracks share one, the fourth and fifth fall back to Unknown, and the
    // entity spelling makes a third. Genres: Pop has tracks 1, 2, 5 and 6, pop has the third,
    // Unknown the fourth. Artists: A has tracks 1 and 6, B has 2 and 3, Unknown has 4 and 5.
    const Track tracks[] = {
        {"Tom & Jerry's", "Pop", "A"},
        {"Tom & Jerry's", "Pop", "B"},
        {"  Tom & Jerry's ", "pop", "B"},
        {"", "", ""},
        {"   ", "Pop", ""},
        {"Tom &amp; Jerry's", "Pop", "A"},
    };
    // A new id per track, as a repeated one would be refused. The title and file name may repeat,
    // because without a scan context they are not compared.
    uint32_t appId = 1;
    for (const Track &t : tracks) {
        Music m;
        m.id = appId++;
        m.album = t.album;
        m.genre = t.genre;
        m.artist = t.artist;
        ASSERT_EQ(AddMusic(folder_, "t.mp3", &m), 0u) << t.album;
    }
    // Outer blanks do not make a new name; letter case and entities do.
    EXPECT_EQ(ContainersBelow(DLNA_DB_AUDIO_ALBUM_ID),
              (Rows{{"Tom & Jerry's", "3"}, {"Tom &amp; Jerry's", "1"}, {"Unknown", "2"}}));
    EXPECT_EQ(ContainersBelow(DLNA_DB_AUDIO_GENRE_ID), (Rows{{"Pop", "4"}, {"Unknown", "1"}, {"pop", "1"}}));
    EXPECT_EQ(ContainersBelow(DLNA_DB_AUDIO_ARTIST_ID), (Rows{{"A", "2"}, {"B", "2"}, {"Unknown", "2"}}));
    // Counts the containers, one per distinct name, while the list of all audio below counts the
    // six track references.
    EXPECT_EQ(Counters(DLNA_DB_AUDIO_ALBUM_ID)[2], "3");
    EXPECT_EQ(Counters(DLNA_DB_AUDIO_ALL_ID)[2], "6");
    // The track's own columns hold the names as the containers do.
    EXPECT_EQ(Query("SELECT Album, Artist FROM DLNASingleBoxAudioItemTable WHERE Album = 'Unknown'"),
              (Rows{{"Unknown", "Unknown"}, {"Unknown", "Unknown"}}));
}

TEST_F(MusicWriter, LyricOfAScan) {
    // The apostrophe checks that a path with a quote is stored as it is. The string has a name of
    // its own so that it outlives the DlnaString made from it.
    const std::string lyricFile = "/media/music/it's.lrc";
    const DlnaString found = Str(lyricFile), none = Str("");
    struct Case {
        const char *name;
        const DlnaString *lyric;  // the context's; NULL: no context at all
        bool withContext;
        std::string expectUri;
        std::string expectRow;
    };
    // The cases share one database and depend on their order: the second expects row 1 because the
    // first wrote row 0. The number that ends the URI is the Id of the extend row, and the path is
    // in its third value. Id is declared AUTOINCREMENT, which by itself would start at 1, so a
    // first Id of 0 has to come from the writer.
    const Case cases[] = {
        {"found: the first row of an empty table is 0", &found, true, "http://:0/upnp/service/lyric/0",
         "0|2|NULL|NULL|" + lyricFile},
        {"found again: the next row", &found, true, "http://:0/upnp/service/lyric/1", "1|2|NULL|NULL|" + lyricFile},
        {"looked for, none found", &none, true, "", ""},
        {"not looked for: the record's own", nullptr, true, "/lyrics/own.lrc", ""},
        {"pushed by the application", nullptr, false, "/lyrics/own.lrc", ""},
    };
    uint32_t appId = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Music m;
        m.id = appId++;
        m.lyric = "/lyrics/own.lrc";
        // The third member is the lyric. An empty text there means that the scan looked and found
        // none, which clears the record's own URI; a null pointer leaves that URI in place.
        DlnaDBAddContext context{1, nullptr, c.lyric, nullptr};
        uint32_t id = 0;
        // A scan tests the file name against the titles in the folder, so each case needs a name
        // that is not yet a title there.
        std::string fileName = "song" + std::to_string(m.id) + ".mp3";
        ASSERT_EQ(AddMusic(folder_, fileName.c_str(), &m, &id, c.withContext ? &context : nullptr), 0u);
        EXPECT_EQ(One("SELECT LyricURI FROM DLNASingleBoxAudioItemTable WHERE ObjectId = " + std::to_string(id)),
                  c.expectUri);
        Rows rows = Query(
            "SELECT Id, ExtendType, ExtendValue1, ExtendValue2, ExtendValue3 FROM "
            "DLNAMediaExtendInfoTable WHERE ObjectId = " +
            std::to_string(id));
        std::string row;
        // Joins the fields with "|". No row gives an empty string, and a second row would run on
        // behind the first and fail the comparison.
        for (const Row &r : rows)
            for (const std::string &v : r)
                row += (row.empty() ? "" : "|") + v;
        EXPECT_EQ(row, c.expectRow);
    }
}

TEST_F(MusicWriter, Duplicates) {
    Music m;
    ASSERT_EQ(AddMusic(folder_, "song.mp3", &m), 0u);
    // Taken before the refused adds, so that the later comparison proves that neither of them left
    // a row behind.
    const std::string before = Dump();
    {
        testsupport::LogCapture log;
        EXPECT_EQ(AddMusic(folder_, "other.mp3", &m), 1u);  // the same application id
        EXPECT_TRUE(log.Contains("Object 1 is already present in DB"));
    }
    // A scan compares the file name with the titles in the folder.
    DlnaDBAddContext scan{1, nullptr, nullptr, nullptr};
    // Has the same application id 1 as the first track, yet its second add below succeeds: a scan
    // goes by name and not by that id. The record's title is empty, so the match with the stored
    // "Song" comes from the file name.
    Music scanned;
    scanned.title = "";
    ASSERT_EQ(AddMusic(folder_, "Song", &scanned, nullptr, &scan), DLNA_DB_ALREADY_PRESENT);
    EXPECT_EQ(Dump(), before);
    scanned.title = "";
    EXPECT_EQ(AddMusic(folder_, "New Song", &scanned, nullptr, &scan), 0u);
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNASingleBoxIDRelationTable"), "1");  // a scan writes none
}

// A failure late in the writer leaves its rows to the caller's rollback,
// which takes every one of them back, containers included.
TEST_F(MusicWriter, FailureRollsBackWhole) {
    Music first;
    ASSERT_EQ(AddMusic(folder_, "a.mp3", &first), 0u);
    const std::string before = Dump();
    // The three statements fail at different points of the writer: at the artist container, at the
    // album container and at the search row.
    const char *const failing[] = {"INSERT INTO DLNAPersonContainerTable", "INSERT INTO DLNAMusicAlbumContainerTable",
                                   "INSERT INTO DLNASearchAudioTable"};
    for (const char *statement : failing) {
        SCOPED_TRACE(statement);
        // The hook sees the text of each statement before it runs. rfind with position 0 is a
        // prefix test, so just the chosen INSERT fails and the others pass.
        DlnaDBSetFaultHook([statement](const char *sql) {
            return std::string(sql).rfind(statement, 0) == 0 ? SQLITE_IOERR : SQLITE_OK;
        });
        Music m;
        m.id = 2;
        // New names force new containers. With those of the first track the existing containers
        // would be reused, and the container inserts that are meant to fail would not run.
        m.album = "New Album";
        m.artist = "New Artist";
        // The save point has to exist before the add, since the writer returns its error without
        // undoing the rows it already wrote.
        ASSERT_EQ(DlnaDBCreateTransactionwithSavePoint(), 0u);
        EXPECT_EQ(AddMusic(folder_, "b.mp3", &m), 1u);
        ASSERT_EQ(DlnaDBRollbackTransactionToSavePoint(), 0u);
        DlnaDBSetFaultHook(nullptr);
        // Only the ObjectId high-water mark moved on.
        std::string after = Dump();
        // The first line of a dump holds the high-water mark, so both texts are compared from
        // their first line break on.
        EXPECT_EQ(after.substr(after.find('\n')), before.substr(before.find('\n')));
    }
}

}  // namespace
}  // namespace contentdb_test
