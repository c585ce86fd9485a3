// The delete cascade: references, child counts, pruning of emptied music
// containers, LastDel and SystemUpdateID; all or nothing.
#include "contentdb/delete_cascade.h"
#include "contentdb/shared_dirs.h"
#include "server/media_adders.h"
#include "tests/unit/intake/intake_fixture.h"
#include "tests/unit/intake/records.h"

namespace intake_test {
namespace {

class Cascade : public IntakeTest {
protected:
    void SetUp() override {
        IntakeTest::SetUp();
        fs::create_directories(dir_ + "/music");
        // Two tracks of one artist and genre, on two albums.
        a_ = Push(1, "a.mp3", "First Album");
        b_ = Push(2, "b.mp3", "Second Album");
        folder_ = One("SELECT ParentId FROM DLNAObjectTable WHERE ObjectId = " + a_);
    }
    std::string Push(uint32_t appId, const std::string &name, const std::string &album) {
        Music m;
        m.id = appId;
        m.title = name;
        m.uri = dir_ + "/music/" + name;
        m.album = album;
        WriteFile(m.uri, "x");
        uint32_t id = 0;
        EXPECT_EQ(DlnaDmsAddMusicToFileSystem(m.Info(), &id), 0u);
        return std::to_string(id);
    }
    static std::string Category(int parent, const std::string &title) {
        return One("SELECT o.ObjectId FROM DLNAObjectTable o JOIN DLNAObjectBasePropertiesTable b ON b.ObjectId = "
                   "o.ObjectId WHERE o.ParentId = " + std::to_string(parent) + " AND b.Title = '" + title + "'");
    }
    static std::string RefIn(const std::string &container, const std::string &target) {
        return One("SELECT ObjectId FROM DLNAObjectTable WHERE ParentId = " + container + " AND ReferenceID = " +
                   target);
    }
    std::string a_, b_, folder_;
};

TEST_F(Cascade, TrackWithItsReferencesAndItsEmptiedAlbum) {
    const std::string firstAlbum = Category(21, "First Album"), genre = Category(22, "Genre"),
                      artist = Category(23, "Artist");
    ASSERT_NE(firstAlbum, "<no row>");
    const uint32_t before = pgstDlnaDmsHdl->SystemUpdateID;
    DlnaDmsClearUpdateTypes(pgstDlnaDmsHdl);

    ASSERT_EQ(DlnaDBDmsDeleteFile(std::stoi(a_)), 0u);
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAObjectTable WHERE ObjectId = " + a_ + " OR ReferenceID = " + a_), "0");
    for (const char *table : {"DLNAObjectBasePropertiesTable", "DLNASingleBoxAudioItemTable", "DLNAAudioItemTable",
                              "DLNASearchAudioTable", "DLNASingleBoxIDRelationTable", "DLNAItemsALLTable"})
        EXPECT_EQ(One(std::string("SELECT COUNT(*) FROM ") + table + " WHERE ObjectId = " + a_), "0") << table;
    // Every container that held the track or a reference counts the loss.
    const std::pair<std::string, Row> counters[] = {{folder_, {"1", "1"}}, {"20", {"1", "1"}},
                                                    {genre, {"1", "1"}},   {artist, {"1", "1"}},
                                                    {"21", {"1", "1"}}};
    for (const auto &c : counters)
        EXPECT_EQ(Counters(c.first), c.second) << "container " << c.first;
    EXPECT_EQ(Category(21, "First Album"), "<no row>") << "an emptied album goes";
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAAlbumContainerTable WHERE ObjectId = " + firstAlbum), "0");
    EXPECT_NE(Category(21, "Second Album"), "<no row>");
    EXPECT_NE(RefIn(genre, b_), "<no row>") << "the other track keeps its genre";

    ASSERT_EQ(pgstDlnaDmsHdl->ulLastDelCount, 1u);
    EXPECT_EQ(pgstDlnaDmsHdl->pstLastDel[0].ulObjID, static_cast<uint32_t>(std::stoul(a_)));
    EXPECT_EQ(pgstDlnaDmsHdl->pstLastDel[0].ulUpdateID, before + 1);
    EXPECT_EQ(pgstDlnaDmsHdl->SystemUpdateID, before + 1);
    ASSERT_EQ(pgstDlnaDmsHdl->uiUpdateTypeCnt, 1u);
    EXPECT_STREQ(reinterpret_cast<const char *>(pgstDlnaDmsHdl->pstUpdateTypes[0].pucBuf),
                 "object.item.audioItem.musicTrack");
}

TEST_F(Cascade, AFailingStepLeavesEverythingAsItWas) {
    // Each row fails one statement of the delete of track a.
    const std::string album = Category(21, "First Album");
    const std::string failing[] = {
        "UPDATE DLNAContainerALLTable SET ContainerUpdateId",               // the first counter update
        "DELETE FROM DLNAObjectTable WHERE ReferenceID",                     // the references
        "DELETE FROM DLNAMediaExtendInfoTable",                              // the extension rows
        "DELETE FROM DLNAObjectTable WHERE ObjectId = " + album,             // the album prune
        "SELECT ObjectId, ParentId FROM DLNAObjectTable WHERE ReferenceID",  // the reference list
    };
    for (const std::string &statement : failing) {
        SCOPED_TRACE(statement);
        const std::string before = contentdb_test::Dump();
        const uint32_t updateId = pgstDlnaDmsHdl->SystemUpdateID, lastDel = pgstDlnaDmsHdl->ulLastDelCount;
        DlnaDBSetFaultHook([&](const char *sql) {
            return std::string(sql).rfind(statement, 0) == 0 ? SQLITE_IOERR : SQLITE_OK;
        });
        EXPECT_EQ(DlnaDBDmsDeleteFile(std::stoi(a_)), 1u);
        DlnaDBSetFaultHook(nullptr);
        EXPECT_EQ(contentdb_test::Dump(), before);
        EXPECT_EQ(pgstDlnaDmsHdl->SystemUpdateID, updateId);
        EXPECT_EQ(pgstDlnaDmsHdl->ulLastDelCount, lastDel);
    }
    EXPECT_EQ(DlnaDBDmsDeleteFile(std::stoi(a_)), 0u) << "the delete works once nothing fails";
}

TEST_F(Cascade, ReferencesContainersAndMissingObjects) {
    const std::string genre = Category(22, "Genre"), ref = RefIn(genre, b_);
    const uint32_t updateId = pgstDlnaDmsHdl->SystemUpdateID;
    // A reference: its parent counts it, no LastDel, no SystemUpdateID step.
    ASSERT_EQ(DlnaDBDmsDeleteFile(std::stoi(ref)), 0u);
    EXPECT_EQ(Counters(genre), (Row{"1", "1"}));
    EXPECT_EQ(pgstDlnaDmsHdl->ulLastDelCount, 0u);
    EXPECT_EQ(pgstDlnaDmsHdl->SystemUpdateID, updateId);
    EXPECT_NE(One("SELECT Title FROM DLNAObjectBasePropertiesTable WHERE ObjectId = " + b_), "<no row>");

    // A folder that holds items is refused by every folder delete.
    const std::string before = contentdb_test::Dump();
    EXPECT_EQ(DlnaDBDmsDeleteFile(std::stoi(folder_)), 1u);
    EXPECT_EQ(DlnaDmsDelPhyContainerDB(static_cast<uint32_t>(std::stoul(folder_))), 1u);
    EXPECT_EQ(DlnaDBDmsDeleteFile(987654), 1u);
    EXPECT_EQ(contentdb_test::Dump(), before);

    // A stop request ends a subtree delete before it reaches the folder.
    gbToStopDms = 1;
    EXPECT_EQ(DlnaDBHandleDeleteItemFromDB(std::stoi(folder_), -1), 1u);
    EXPECT_EQ(contentdb_test::Dump(), before);
    gbToStopDms = 0;
    // Emptied, the folder and the folders above it go; File_System stays.
    ASSERT_EQ(DlnaDBDmsHandleDeleteFiles(nullptr, std::stoi(folder_), nullptr), 0u);
    ASSERT_EQ(DlnaDmsDelPhyContainerDB(static_cast<uint32_t>(std::stoul(folder_))), 0u);
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAObjectTable WHERE ObjectId > 100"), "0");
    EXPECT_EQ(Counters("7"), (Row{"0", "1"}));
}

// An album whose last reference goes is pruned by that very delete: the
// delete of the album's subtree still reports the success it is.
TEST_F(Cascade, AnAlbumDeletedWithItsTracks) {
    const std::string album = Category(21, "First Album");
    ASSERT_NE(album, "<no row>");
    const Row audioAlbum = Counters("21");
    EXPECT_EQ(DlnaDBHandleDeleteItemFromDB(std::stoi(album), -1), 0u);
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAObjectTable WHERE ObjectId = " + album + " OR ParentId = " + album), "0");
    EXPECT_EQ(Counters("21"), (Row{std::to_string(std::stoi(audioAlbum[0]) - 1),
                                   std::to_string(std::stoi(audioAlbum[1]) + 1)}))
        << "Audio_Album counts the album once";
    EXPECT_NE(One("SELECT Title FROM DLNAObjectBasePropertiesTable WHERE ObjectId = " + a_), "<no row>")
        << "the track itself stays";
    // The delete of the other album through its own track works as well.
    const std::string second = Category(21, "Second Album");
    ASSERT_EQ(DlnaDBHandleDeleteItemFromDB(std::stoi(b_), -1), 0u);
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAObjectTable WHERE ObjectId = " + second), "0");
    // A container that never existed is still a failure.
    EXPECT_EQ(DlnaDBHandleDeleteItemFromDB(987654, -1), 1u);
}

}  // namespace
}  // namespace intake_test
