// Sharing a generated tree: every file once, in its folder and in the All,
// album, genre and artist containers, with what the probe and the companion
// files gave; re-sharing adds nothing; unsharing takes everything back.
#include <set>

#include "contentdb/shared_dirs.h"
#include "server/share_api.h"
#include "tests/unit/intake/intake_fixture.h"

namespace intake_test {
namespace {

// Shares a generated media tree through the server's API and checks what the content database then
// holds, mostly by SQL. The fixture skips its tests when the tree is not available; otherwise each
// test shares the root first and goes on to compare rows, container counters and the server state
// behind pgstDlnaDmsHdl. The helpers lead from a title to an object id and from there to a column,
// so the tests can name files instead of ids. The tests cover a first scan, a repeated one, and an
// unshare that must bring the object table back to its earlier content.
class Scan : public IntakeTest {
protected:
    // GTEST_SKIP in SetUp also keeps the test body from running, so no test works on a tree that
    // is not there.
    void SetUp() override {
        IntakeTest::SetUp();
        if (!Tree().Ok())
            GTEST_SKIP() << "no media fixture";
    }
    // Gives an id only if exactly one item has the title. Otherwise the result is text such as "<2
    // items>", which equals no id and makes a query built from it invalid instead of matching a
    // wrong row.
    std::string Id(const std::string &title) {
        Rows rows = ItemsTitled(title);
        return rows.size() == 1 ? rows[0][0] : "<" + std::to_string(rows.size()) + " items>";
    }
    // The column goes into the statement as it stands, so it may be an SQL expression: "Width ||
    // 'x' || Height" gives both sizes as one text, "320x240".
    std::string Column(const std::string &table, const std::string &column, const std::string &title) {
        return One("SELECT " + column + " FROM " + table + " WHERE ObjectId = " + Id(title));
    }
};

TEST_F(Scan, EachFileOnceInItsFolderAndViews) {
    ASSERT_EQ(Share(Tree().Root()), 0);
    const auto items = ExpectedItems();
    for (const auto &item : items) {
        SCOPED_TRACE(item.first);
        // Fatal, because Id() below needs exactly one match.
        ASSERT_EQ(ItemsTitled(item.first).size(), 1u);
        EXPECT_EQ(FolderPath(Id(item.first)), Tree().Path(item.second));
    }
    // The loop only sees titles it expects; the total also catches an item under some other title.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAObjectBasePropertiesTable WHERE Class NOT LIKE 'object.container%'"),
              std::to_string(items.size()));
    // Too deep, filtered, empty, not media, or a pipe.
    for (const char *absent : {"level10.jpg", "level11.jpg", "skipped.jpg", "empty.jpg", "notes.txt", "pipe.mp3"})
        EXPECT_TRUE(ItemsTitled(absent).empty()) << absent;
    // A result of 0 means the folder is stored. The filtered tmp must have no folder of its own,
    // not merely no items.
    uint32_t folder = 0;
    EXPECT_EQ(DlnaDmsCheckDirExist(Tree().Path("empty").c_str(), &folder), 0u) << "an empty directory is a folder";
    EXPECT_NE(DlnaDmsCheckDirExist(Tree().Path("tmp").c_str(), &folder), 0u);

    // Each item has one reference in its kind's All container.
    const std::pair<const char *, int> views[] = {{"pic.jpg", 10}, {"level9.jpg", 10}, {"song.mp3", 20},
                                                  {"fake.mp3", 20}, {"film.mp4", 30},  {"broken.mp4", 30}};
    // The item itself lies in its folder; the row asked for here is a second object whose
    // ReferenceID names that item. broken.mp4 yields no duration further down and must be filed
    // all the same.
    for (const auto &v : views) {
        EXPECT_EQ(One("SELECT ParentId FROM DLNAObjectTable WHERE ReferenceID = " + Id(v.first) +
                      " AND ParentId IN (10, 20, 30)"),
                  std::to_string(v.second))
            << v.first;
    }
    // The first figure counts the children: container 20 holds song.mp3, Tom & Jerry's.mp3 and
    // fake.mp3, container 30 holds film.mp4 and broken.mp4.
    EXPECT_EQ(Counters("10"), (Row{"10", "0"}));
    EXPECT_EQ(Counters("20"), (Row{"3", "0"}));
    EXPECT_EQ(Counters("30"), (Row{"2", "0"}));

    // Albums, genres and artists by the tags, "Unknown" without them.
    const std::string song = Id("song.mp3"), tom = Id("Tom & Jerry's.mp3"), fake = Id("fake.mp3");
    // Refs are the ids of the files themselves, not those of the reference objects. Two tracks
    // with the same genre or artist must share one container, as under "Rock", while their
    // different albums give two.
    const struct {
        int category;
        const char *title;
        Rows refs;
    } filed[] = {{21, "Rock 'n' Roll", {{song}}},     {21, "Cartoons", {{tom}}},      {21, "Unknown", {{fake}}},
                 {22, "Rock", {{song}, {tom}}},        {22, "Unknown", {{fake}}},      {23, "Artist & Co", {{song}, {tom}}},
                 {23, "Unknown", {{fake}}}};
    for (const auto &f : filed) {
        // Both sides are sorted as text because the order of the children is not part of the
        // check.
        Rows got = CategoryChildren(f.category, f.title), want = f.refs;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << f.category << " " << f.title;
    }
    // Three albums: Rock 'n' Roll, Cartoons and Unknown.
    EXPECT_EQ(Counters("21"), (Row{"3", "0"}));

    // What the probe found.
    EXPECT_NEAR(Seconds(Column("DLNASingleBoxAudioItemTable", "Duration", "song.mp3")), 2.0, 0.15);
    EXPECT_EQ(Column("DLNASingleBoxAudioItemTable", "Artist", "song.mp3"), "Artist & Co");
    // Encoded media seldom lasts a whole number of seconds, so anything from 2.85 to 3.15 passes.
    EXPECT_NEAR(Seconds(Column("DLNASingleBoxVideoItemTable", "Duration", "film.mp4")), 3.0, 0.15);
    EXPECT_EQ(Column("DLNASingleBoxVideoItemTable", "Width || 'x' || Height", "film.mp4"), "320x240");
    EXPECT_EQ(Column("DLNASingleBoxImageItemTable", "Width || 'x' || Height", "pic.jpg"), "64x48");
    // A video without a readable duration keeps its item and has an empty value here.
    EXPECT_EQ(Column("DLNASingleBoxVideoItemTable", "Duration", "broken.mp4"), "");
    // At 64x48 the picture fits the small JPEG profile, which ends at 640x480, hence JPEG_SM.
    // OP=01 offers byte ranges but no seeking by time.
    EXPECT_EQ(Column("DLNASingleBoxImageItemTable", "MimeType", "pic.jpg"),
              "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_SM;DLNA.ORG_OP=01");

    // Companions: the lyric file of the song, the two subtitles of the film.
    Rows lyric = Query("SELECT Id, ExtendType, ExtendValue3 FROM DLNAMediaExtendInfoTable WHERE ObjectId = " + song);
    // Fatal, since the next checks index the first row.
    ASSERT_EQ(lyric.size(), 1u);
    EXPECT_EQ(lyric[0][1], "2");
    EXPECT_EQ(lyric[0][2], Tree().Path("music/song.lrc"));
    std::string lyricUri = Column("DLNASingleBoxAudioItemTable", "LyricURI", "song.mp3");
    // The address carries the id of the companion's row, not the object id of the song.
    EXPECT_NE(lyricUri.find("/upnp/service/lyric/" + lyric[0][0]), std::string::npos) << lyricUri;
    EXPECT_EQ(Column("DLNASingleBoxAudioItemTable", "LyricURI", "Tom & Jerry's.mp3"), "");
    // Subtitles have the same ExtendType as the lyric; the language is the part of the file name
    // after "film_". Ordering by Id also fixes the order in which the two were stored.
    EXPECT_EQ(Query("SELECT ExtendType, ExtendValue1, ExtendValue3 FROM DLNAMediaExtendInfoTable WHERE ObjectId = " +
                    Id("film.mp4") + " ORDER BY Id"),
              (Rows{{"2", "en_US", Tree().Path("video/film_en_US.srt")},
                    {"2", "zh_CN", Tree().Path("video/film_zh_CN.srt")}}));

    // Scanned files carry no application id.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNASingleBoxIDRelationTable"), "0");
    EXPECT_EQ(pgstDlnaDmsHdl->bCdsChanged, 1u);
    EXPECT_EQ(gbSharedDirInvk.load(), 0u) << "the scan flag outlived the scan";
}

// Compares the dumped database as a whole, so a row that was deleted and stored again under a new
// id fails just like an added one.
TEST_F(Scan, SharingAgainAddsNothing) {
    ASSERT_EQ(Share(Tree().Root()), 0);
    const std::string before = contentdb_test::Dump();
    const uint32_t updateId = pgstDlnaDmsHdl->SystemUpdateID;
    // Listed already: no second scan.
    EXPECT_EQ(Share(Tree().Root() + "/"), 0);
    // The trailing slash names the same directory and must not make a second entry.
    EXPECT_EQ(pgstDlnaDmsHdl->ulSharedDirCount, 1u);
    // As after a restart: the list is empty, the database is not.
    ASSERT_EQ(DlnaDmsDelShareDir(Tree().Root().c_str()), 0u);
    // DlnaDmsDelShareDir took the directory off the list and left its rows, so this call really
    // scans again and has to recognise what is stored.
    ASSERT_EQ(Share(Tree().Root()), 0);
    EXPECT_EQ(contentdb_test::Dump(), before);
    // Control points watch this number to learn that content changed, so a scan that finds nothing
    // new must not raise it.
    EXPECT_EQ(pgstDlnaDmsHdl->SystemUpdateID, updateId);
}

TEST_F(Scan, UnsharingTakesBackWhatTheScanAdded) {
    // Taken before the share: the containers that exist without any media.
    const Rows defaultObjects = Query("SELECT * FROM DLNAObjectTable ORDER BY ObjectId");
    ASSERT_EQ(Share(Tree().Root()), 0);
    // Collected now, because after the unshare the titles can no longer be looked up.
    std::set<uint32_t> itemIds;
    for (const auto &item : ExpectedItems())
        itemIds.insert(static_cast<uint32_t>(std::stoul(Id(item.first))));
    // The scan set this flag; cleared here, it can only be 1 at the end if the unshare sets it.
    pgstDlnaDmsHdl->bCdsChanged = 0;

    // Shared without the slash and unshared with it: both spellings must find the same entry.
    ASSERT_EQ(Unshare(Tree().Root() + "/"), 0);
    EXPECT_EQ(Query("SELECT * FROM DLNAObjectTable ORDER BY ObjectId"), defaultObjects);
    for (const char *table : {"DLNAMediaExtendInfoTable", "DLNASingleBoxAudioItemTable", "DLNAAudioItemTable",
                              "DLNASingleBoxVideoItemTable", "DLNASingleBoxImageItemTable", "DLNASearchAudioTable",
                              "DLNASearchImageVideoTable", "DLNAAlbumContainerTable", "DLNAGenreContainerTable",
                              "DLNAPersonContainerTable", "DLNAMusicAlbumContainerTable", "DLNAItemsALLTable"})
        EXPECT_EQ(One(std::string("SELECT COUNT(*) FROM ") + table), "0") << table;
    // The built-in containers stay, so their child counts have to return to 0.
    for (const char *container : {"7", "10", "20", "21", "22", "23", "30"})
        EXPECT_EQ(Counters(container)[0], "0") << container;

    // One LastDel pair per deleted item, in the order of their update ids.
    ASSERT_EQ(pgstDlnaDmsHdl->ulLastDelCount, itemIds.size());
    std::set<uint32_t> deleted;
    for (uint32_t i = 0; i < pgstDlnaDmsHdl->ulLastDelCount; ++i) {
        deleted.insert(pgstDlnaDmsHdl->pstLastDel[i].ulObjID);
        if (i > 0) {
            EXPECT_EQ(pgstDlnaDmsHdl->pstLastDel[i].ulUpdateID, pgstDlnaDmsHdl->pstLastDel[i - 1].ulUpdateID + 1);
        }
    }
    // With the count already equal to the size of this set, equality also shows that no item was
    // recorded twice.
    EXPECT_EQ(deleted, itemIds);
    // The last deletion carries the current SystemUpdateID, so nothing raised the number after it.
    EXPECT_EQ(pgstDlnaDmsHdl->pstLastDel[pgstDlnaDmsHdl->ulLastDelCount - 1].ulUpdateID,
              pgstDlnaDmsHdl->SystemUpdateID);
    EXPECT_EQ(pgstDlnaDmsHdl->bCdsChanged, 1u);
    EXPECT_EQ(pgstDlnaDmsHdl->ulSharedDirCount, 0u);
    EXPECT_EQ(Unshare(Tree().Root()), DLNA_RET_DIR_NOT_SHARED);
}

}  // namespace
}  // namespace intake_test
