// The video writer: its rows and the subtitle rows of a pushed or a
// scanned video.
#include "tests/unit/contentdb/media_fixture.h"

namespace contentdb_test {
namespace {

// The folder takes id 101 in the new database, so the first video added by a test becomes 102 and
// its reference 103.
class VideoWriter : public ContentDbTest {
protected:
    void SetUp() override {
        ContentDbTest::SetUp();
        OpenNew();
        ASSERT_EQ(AddFolder(DLNA_DB_FILE_SYSTEM_ID, "films", &folder_), 0u);  // 101
    }
    uint32_t folder_ = 0;
};

TEST_F(VideoWriter, RowsOfAVideo) {
    Video v;
    v.title = "Tom & Jerry's";
    v.thumbnail = "/media/video/film.gif";  // not a picture a peer can show as a thumbnail
    uint32_t id = 0;
    ASSERT_EQ(AddVideo(folder_, "film.mp4", &v, &id), 0u);
    ASSERT_EQ(id, 102u);
    // One add makes two objects: the video in its folder, and a reference to it under container
    // 30.
    EXPECT_EQ(Query("SELECT * FROM DLNAObjectTable WHERE ObjectId > 101"),
              (Rows{{"102", "101", "-1", "DLNAItemsALLTable"}, {"103", "30", "102", "DLNAItemsALLTable"}}));
    // The title is stored as given, neither escaped for XML nor with its apostrophe doubled.
    EXPECT_EQ(One("SELECT Title FROM DLNAObjectBasePropertiesTable WHERE ObjectId = 102"), "Tom & Jerry's");
    // The reference has no row here or in the single-box table; it shares those of 102.
    EXPECT_EQ(Query("SELECT * FROM DLNAVideoItemTable"),
              (Rows{{"102", "a film", "Actor", "Director", "Studio", "fr", "Drama", "DLNASingleBoxVideoItemTable"}}));
    // The .gif path set above appears nowhere in this row, so the writer dropped the thumbnail and
    // still accepted the video.
    EXPECT_EQ(Query("SELECT * FROM DLNASingleBoxVideoItemTable"),
              (Rows{{"102", v.uri, "700000000", "1920", "1080", "1:30:00.000", "2016-01-02", "", "Films", v.mime,
                     "5000000", "24", "6"}}));
    // Both objects have an items row with an update id of its own, and both name the same kind
    // table.
    EXPECT_EQ(Query("SELECT * FROM DLNAItemsALLTable"),
              (Rows{{"102", "2", "1", "DLNAVideoItemTable"}, {"103", "3", "1", "DLNAVideoItemTable"}}));
    // Only the video itself is listed for searching, not its reference.
    EXPECT_EQ(Query("SELECT ObjectId, Title, ObjectUpdateId FROM DLNASearchImageVideoTable"),
              (Rows{{"102", "Tom & Jerry's", "2"}}));
    EXPECT_EQ(Query("SELECT * FROM DLNASingleBoxIDRelationTable"), (Rows{{"102", "1", "Video"}}));
    // No genre or actor containers for videos.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAObjectTable WHERE ParentId IN (31, 32)"), "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAMediaExtendInfoTable"), "0");
}

// Checks which list ends up in the extension rows. Pushed subtitles become type 1 rows with the
// given path as second value. Scanned ones become type 2 rows with a URL in that place and the
// file path in the third. If both lists are given, only the scanned one is stored.
TEST_F(VideoWriter, SubtitleRows) {
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, std::string>> pushed;   // in the record
        std::vector<std::pair<std::string, std::string>> scanned;  // in the scan's context
        Rows expect;  // ExtendType, ExtendValue1, ExtendValue2, ExtendValue3 in row order
    };
    const Case cases[] = {
        {"pushed: as given, no URL",
         {{"en", "/subs/a.en.srt"}, {"it's", "/subs/a'b.srt"}},
         {},
         {{"1", "en", "/subs/a.en.srt", "NULL"}, {"1", "it's", "/subs/a'b.srt", "NULL"}}},
        {"scanned: served under the row id",
         {},
         {{"en_US", "/m/film.en_US.srt"}, {"", "/m/film.srt"}},
         {{"2", "en_US", "http://:0/upnp/service/subtitle/#0", "/m/film.en_US.srt"},
          {"2", "", "http://:0/upnp/service/subtitle/#1", "/m/film.srt"}}},
        {"both: the scan's list stands",
         {{"en", "/subs/x.srt"}},
         {{"de", "/m/f.de.srt"}},
         {{"2", "de", "http://:0/upnp/service/subtitle/#0", "/m/f.de.srt"}}},
        {"none", {}, {}, {}},
    };
    uint32_t appId = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Video v;
        v.id = appId++;
        v.subtitles = c.pushed;
        ScanSubtitles scan;
        scan.files = c.scanned;
        // The first member stays 0, unlike in the scan test below, and the same file name goes
        // into the same folder once per case. A case without scanned files passes a null list,
        // which leaves the pushed subtitles in force.
        DlnaDBAddContext context{0, nullptr, nullptr, c.scanned.empty() ? nullptr : scan.List()};
        uint32_t id = 0;
        ASSERT_EQ(AddVideo(folder_, "f.mp4", &v, &id, &context), 0u);
        // The row id is selected as well, because the expected URL depends on it and it keeps
        // growing from case to case.
        Rows rows = Query(
            "SELECT Id, ExtendType, ExtendValue1, ExtendValue2, ExtendValue3 FROM "
            "DLNAMediaExtendInfoTable WHERE ObjectId = " +
            std::to_string(id) + " ORDER BY Id");
        ASSERT_EQ(rows.size(), c.expect.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            Row expect = c.expect[i];
            // "#n": the URL ends in the row's own id.
            size_t mark = expect[2].find('#');
            // Cuts the expected URL at '#', digit included, and appends the real id: for a row
            // with Id 3, "subtitle/#1" becomes "subtitle/3". Values without a '#' are compared as
            // they stand.
            if (mark != std::string::npos)
                expect[2] = expect[2].substr(0, mark) + rows[i][0];
            // Leaves out the first column, the row id, which the expected rows do not list.
            EXPECT_EQ(Row(rows[i].begin() + 1, rows[i].end()), expect) << "row " << i;
        }
    }
}

// A scan may meet the same file again. The second add answers DLNA_DB_ALREADY_PRESENT, a result of
// its own, and the equal dumps show that it changed no row or counter.
TEST_F(VideoWriter, ScanFindsTitleInFolder) {
    DlnaDBAddContext scan{1, nullptr, nullptr, nullptr};
    Video v;
    v.title = "";
    // The id output may be null when the caller does not need it.
    ASSERT_EQ(AddVideo(folder_, "film.mp4", &v, nullptr, &scan), 0u);
    const std::string before = Dump();
    EXPECT_EQ(AddVideo(folder_, "film.mp4", &v, nullptr, &scan), DLNA_DB_ALREADY_PRESENT);
    EXPECT_EQ(Dump(), before);
    // The scan context alone keeps the relation row away; the global scan flag is not set in this
    // test.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNASingleBoxIDRelationTable"), "0");
}

}  // namespace
}  // namespace contentdb_test
