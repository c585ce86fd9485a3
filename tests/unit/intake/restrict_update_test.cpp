// Restriction to some shared directories, and the shared-file updates the
// application reports (files and whole directories, deleted and added).
#include "contentdb/restrict.h"
#include "contentdb/shared_dirs.h"
#include "tests/unit/intake/intake_fixture.h"

namespace intake_test {
namespace {

// Shares directories of a scratch tree, changes what is shared through the application's calls,
// and reads items, folders and counters back from the database. Shared gives an item's visibility,
// and Update sends one update record. The order of steps inside a test matters: content has to be
// shared before it can be restricted, deleted or unshared, and later checks build on the state
// that earlier calls left.
class SharedContent : public IntakeTest {
protected:
    void SetUp() override {
        IntakeTest::SetUp();
        if (!Tree().Ok())
            GTEST_SKIP() << "no media fixture";
        root_ = MediaTree::Get().Scratch("content", {"music", "video", "photos"});
    }
    // Gives the IsShared column as text, "1" or "0". When the title does not name exactly one
    // item, the marker text returned matches no expected value.
    std::string Shared(const std::string &title) {
        Rows rows = ItemsTitled(title);
        if (rows.size() != 1)
            return "<" + std::to_string(rows.size()) + " items>";
        return One("SELECT IsShared FROM DLNAObjectBasePropertiesTable WHERE ObjectId = " + rows[0][0]);
    }
    // Sends a single record. The names are taken by value and texts refers to their strings, so
    // both last until the call returns. With no names, as for a whole directory, the record
    // carries null and 0.
    int32_t Update(uint32_t operation, uint32_t scope, const std::string &dir, std::vector<std::string> names = {}) {
        std::vector<DlnaString> texts;
        for (const std::string &n : names)
            texts.push_back(contentdb_test::Str(n));
        DlnaDmsUpdateFileInfo record{operation, scope, const_cast<char *>(dir.c_str()),
                                     static_cast<uint32_t>(dir.size()), texts.empty() ? nullptr : texts.data(),
                                     static_cast<uint32_t>(texts.size())};
        return DlnaApiDmsUpdateSharedFiles(&record, 1);
    }
    std::string root_;
};

TEST_F(SharedContent, RestrictionShowsOnlyTheListedDirectories) {
    ASSERT_EQ(Share(root_ + "/music"), 0);
    ASSERT_EQ(Share(root_ + "/video"), 0);
    const std::string music = root_ + "/music", video = root_ + "/video", missing = root_ + "/none";
    // The cases run one after another on the same database, so each also shows that a new list
    // replaces the last one: the second hides the songs the first had shown. The final case lists
    // nothing that exists, which hides everything.
    const struct {
        std::vector<std::string> dirs;
        int32_t result;
        const char *song, *film;
    } cases[] = {
        {{music}, 0, "1", "0"},
        {{video, missing}, 1, "0", "1"},  // a failing directory does not stop the others
        {{music, video}, 0, "1", "1"},
        {{missing}, 1, "0", "0"},
    };
    for (const auto &c : cases) {
        std::vector<char *> dirs;
        for (const std::string &d : c.dirs)
            dirs.push_back(const_cast<char *>(d.c_str()));
        SCOPED_TRACE(c.dirs.size() == 1 ? c.dirs[0] : c.dirs[0] + " +");
        EXPECT_EQ(DlnaApiDmsRestrictItemsToClients(dirs.data(), static_cast<uint32_t>(dirs.size())), c.result);
        EXPECT_EQ(Shared("song.mp3"), c.song);
        EXPECT_EQ(Shared("Tom & Jerry's.mp3"), c.song);
        EXPECT_EQ(Shared("film.mp4"), c.film);
        EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAObjectBasePropertiesTable WHERE Class LIKE 'object.container%' AND "
                      "IsShared = 0"),
                  "0")
            << "containers stay visible";
    }
}

TEST_F(SharedContent, FilesDeletedAndAddedByName) {
    const std::string music = root_ + "/music";
    ASSERT_EQ(Share(music), 0);
    // Looked up through the song that stays, before the other file is deleted.
    const std::string folder = One("SELECT ParentId FROM DLNAObjectTable WHERE ObjectId = " +
                                   ItemsTitled("song.mp3").at(0).at(0));
    // The name holds "&" and "'", stored and compared as it is.
    ASSERT_EQ(Update(DLNA_DMS_UPDATE_DELETE, DLNA_DMS_UPDATE_SCOPE_FILES, music, {"Tom & Jerry's.mp3"}), 0);
    EXPECT_TRUE(ItemsTitled("Tom & Jerry's.mp3").empty());
    EXPECT_EQ(ItemsTitled("song.mp3").size(), 1u);
    // In these tests the first counter follows the children present and the second the deletions:
    // 1 and 1 after this delete, then 2 and 1 once the file is back, as adding leaves the second
    // alone.
    EXPECT_EQ(Counters(folder), (Row{"1", "1"}));
    EXPECT_EQ(CategoryChildren(21, "Cartoons"), Rows{}) << "its album went with it";

    // The second round adds a file that is already stored: the call succeeds and there is still
    // one item.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(Update(DLNA_DMS_UPDATE_ADD, DLNA_DMS_UPDATE_SCOPE_FILES, music, {"Tom & Jerry's.mp3"}), 0);
        EXPECT_EQ(ItemsTitled("Tom & Jerry's.mp3").size(), 1u) << "round " << round;
    }
    EXPECT_EQ(Counters(folder), (Row{"2", "1"}));
    // A file that is not there is not added, whatever was pending.
    ASSERT_EQ(Update(DLNA_DMS_UPDATE_ADD, DLNA_DMS_UPDATE_SCOPE_FILES, music, {"gone.mp3"}), 0);
    EXPECT_TRUE(ItemsTitled("gone.mp3").empty());
}

TEST_F(SharedContent, WholeDirectoriesDeletedAndAdded) {
    ASSERT_EQ(Share(root_), 0);
    const std::string video = root_ + "/video";
    uint32_t videoFolder = 0, rootFolder = 0;
    ASSERT_EQ(DlnaDmsCheckDirExist(video.c_str(), &videoFolder), 0u);
    ASSERT_EQ(DlnaDmsCheckDirExist(root_.c_str(), &rootFolder), 0u);
    // Kept because the absolute numbers depend on the fixture. The delete is checked as a
    // difference: 3 and 0, for example, would have to become 2 and 1.
    const Row rootCounters = Counters(std::to_string(rootFolder));

    ASSERT_EQ(Update(DLNA_DMS_UPDATE_DELETE, DLNA_DMS_UPDATE_SCOPE_DIR, video), 0);
    EXPECT_TRUE(ItemsTitled("film.mp4").empty());
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAMediaExtendInfoTable WHERE ExtendValue3 LIKE '%.srt'"), "0");
    EXPECT_NE(DlnaDmsCheckDirExist(video.c_str(), &videoFolder), 0u) << "the emptied folder went";
    EXPECT_EQ(Counters(std::to_string(rootFolder)),
              (Row{std::to_string(std::stoi(rootCounters[0]) - 1), std::to_string(std::stoi(rootCounters[1]) + 1)}));
    EXPECT_EQ(Counters("30"), (Row{"0", "1"}));
    EXPECT_EQ(ItemsTitled("song.mp3").size(), 1u);

    ASSERT_EQ(Update(DLNA_DMS_UPDATE_ADD, DLNA_DMS_UPDATE_SCOPE_DIR, video), 0);
    EXPECT_EQ(ItemsTitled("film.mp4").size(), 1u);
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAMediaExtendInfoTable WHERE ExtendValue3 LIKE '%.srt'"), "2");
    EXPECT_EQ(Counters("30"), (Row{"1", "1"}));
}

TEST_F(SharedContent, AnUnshareThatFailsKeepsTheDirectoryListed) {
    const std::string music = root_ + "/music";
    ASSERT_EQ(Share(music), 0);
    // Fails each statement that begins with this text, as rfind with position 0 can match only at
    // the start; for other statements the hook reports no error.
    DlnaDBSetFaultHook([](const char *sql) {
        return std::string(sql).rfind("DELETE FROM DLNAMediaExtendInfoTable", 0) == 0 ? SQLITE_IOERR : SQLITE_OK;
    });
    EXPECT_EQ(Unshare(music), DLNA_RET_FAILURE);
    DlnaDBSetFaultHook(nullptr);
    // The directory stays in the list, so the same Unshare can be repeated below, without the
    // hook, and then removes everything.
    EXPECT_EQ(pgstDlnaDmsHdl->ulSharedDirCount, 1u);
    EXPECT_EQ(ItemsTitled("song.mp3").size(), 1u) << "no item could go";
    uint32_t folder = 0;
    EXPECT_EQ(DlnaDmsCheckDirExist(music.c_str(), &folder), 0u) << "its folder keeps it";

    EXPECT_EQ(Unshare(music), 0);
    EXPECT_EQ(pgstDlnaDmsHdl->ulSharedDirCount, 0u);
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAObjectTable WHERE ObjectId > 100"), "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAMediaExtendInfoTable"), "0");
}

}  // namespace
}  // namespace intake_test
