// What the walk of a shared tree publishes: directory names the built-in
// filter must leave alone, symbolic links (loops, links out of the tree),
// and a tree that changed while the server was down.
#include <set>

#include "contentdb/shared_dirs.h"
#include "server/media_adders.h"
#include "server/scanner.h"
#include "server/share_api.h"
#include "support/log_capture.h"
#include "tests/unit/intake/intake_fixture.h"
#include "tests/unit/intake/records.h"

namespace intake_test {
namespace {

class ScanTree : public IntakeTest {
protected:
    void SetUp() override {
        IntakeTest::SetUp();
        if (!Tree().Ok())
            GTEST_SKIP() << "no media fixture";
    }
    // A photo at dir/relative (directories made as needed).
    static void PutPhoto(const std::string &dir, const std::string &relative) {
        fs::path path = fs::path(dir) / relative;
        fs::create_directories(path.parent_path());
        fs::copy_file(Tree().Path("photos/pic.jpg"), path, fs::copy_options::overwrite_existing);
    }
    static std::set<std::string> ItemTitles() {
        std::set<std::string> titles;
        for (const Row &row : Query("SELECT Title FROM DLNAObjectBasePropertiesTable WHERE Class NOT LIKE "
                                    "'object.container%'"))
            titles.insert(row[0]);
        return titles;
    }
    static std::string IdOf(const std::string &title) {
        Rows rows = ItemsTitled(title);
        return rows.size() == 1 ? rows[0][0] : "<" + std::to_string(rows.size()) + " items>";
    }
};

TEST_F(ScanTree, TheBuiltInFilterMatchesWholeNamesBelowTheSharedDirectory) {
    // The share itself lies below a directory named "tmp".
    const std::string share = Tree().Scratch("tmp/share");
    for (const char *dir : {"temporary", "temples of asia", "tmpfs notes", "sdcard/Androids", "Android"})
        PutPhoto(share, std::string(dir) + "/" + fs::path(dir).filename().string() + ".jpg");
    for (const char *dir : {"tmp", "temp", "LOST.DIR", "sdcard/Android", ".cache", "a/tmp"})
        PutPhoto(share, std::string(dir) + "/skipped " + fs::path(dir).filename().string() + ".jpg");
    PutPhoto(share, "top.jpg");
    testsupport::LogCapture log;
    ASSERT_EQ(Share(share), 0);
    EXPECT_EQ(ItemTitles(), (std::set<std::string>{"temporary.jpg", "temples of asia.jpg", "tmpfs notes.jpg",
                                                   "Androids.jpg", "Android.jpg", "top.jpg"}));
    // Every directory a filter skipped is named in the log.
    for (const char *dir : {"tmp", "temp", "LOST.DIR", "sdcard/Android", "a/tmp"})
        EXPECT_TRUE(log.Contains("Ignore the dir: " + share + "/" + dir + " !")) << dir;
}

// A shared-file update of a directory below a share walks it as part of
// that share's tree.
TEST_F(ScanTree, AnUpdateBelowAShareKeepsItsFilterAndItsTree) {
    const std::string share = Tree().Scratch("updated");
    PutPhoto(share, "a.jpg");
    ASSERT_EQ(Share(share), 0);
    PutPhoto(share, "tmp/hidden.jpg");
    PutPhoto(share, "new/b.jpg");
    PutPhoto(share, "other/c.jpg");
    fs::create_directory_symlink(share + "/other", share + "/new/link");  // elsewhere in the share
    const auto update = [](const std::string &dir) {
        DlnaDmsUpdateFileInfo record{DLNA_DMS_UPDATE_ADD, DLNA_DMS_UPDATE_SCOPE_DIR, const_cast<char *>(dir.c_str()),
                                     static_cast<uint32_t>(dir.size()), nullptr, 0};
        return DlnaApiDmsUpdateSharedFiles(&record, 1);
    };
    ASSERT_EQ(update(share + "/tmp"), 0);
    EXPECT_TRUE(ItemsTitled("hidden.jpg").empty()) << "the share's filter skips its tmp";
    ASSERT_EQ(update(share + "/new"), 0);
    EXPECT_EQ(ItemsTitled("b.jpg").size(), 1u);
    ASSERT_EQ(ItemsTitled("c.jpg").size(), 1u) << "a link inside the share is followed";
    EXPECT_EQ(FolderPath(IdOf("c.jpg")), share + "/new/link");
}

TEST_F(ScanTree, ALinkLoopIsWalkedOnce) {
    const std::string share = Tree().Scratch("loops");
    PutPhoto(share, "top.jpg");
    PutPhoto(share, "sub/inner.jpg");
    fs::create_directory_symlink("..", share + "/sub/loop");  // back to the share
    fs::create_directory_symlink(".", share + "/sub/self");
    testsupport::LogCapture log;
    ASSERT_EQ(Share(share), 0);
    EXPECT_EQ(ItemTitles(), (std::set<std::string>{"top.jpg", "inner.jpg"}));
    EXPECT_EQ(ItemsTitled("inner.jpg").size(), 1u);
    EXPECT_EQ(FolderPath(IdOf("inner.jpg")), share + "/sub");
    uint32_t folder = 0;
    EXPECT_NE(DlnaDmsCheckDirExist((share + "/sub/loop").c_str(), &folder), 0u) << "no folder for the loop";
    EXPECT_TRUE(log.Contains("Ignore the dir: " + share + "/sub/loop !"));

    // What a walk through the loop stored before goes when the directory
    // is shared again.
    ASSERT_EQ(DlnaDmsDelShareDir(share.c_str()), 0u);
    const std::string looped = share + "/sub/loop/sub/inner.jpg";
    uint32_t id = 0;
    ASSERT_EQ(DlnaDmsAddItemToDB(looped.c_str(), "inner.jpg", fs::file_size(looped), &id), 0u);
    ASSERT_EQ(ItemsTitled("inner.jpg").size(), 2u);
    ASSERT_EQ(Share(share), 0);
    EXPECT_EQ(ItemsTitled("inner.jpg").size(), 1u);
    EXPECT_NE(DlnaDmsCheckDirExist((share + "/sub/loop").c_str(), &folder), 0u);
}

TEST_F(ScanTree, LinksNeverLeaveTheSharedTree) {
    const std::string share = Tree().Scratch("links");
    PutPhoto(share, "real/inside.jpg");
    const std::string outside = Tree().Scratch("outside");
    PutPhoto(outside, "secret.jpg");
    fs::create_directory_symlink(outside, share + "/out");
    fs::create_symlink(outside + "/secret.jpg", share + "/secret link.jpg");
    // Links that stay inside are followed.
    fs::create_symlink(share + "/real/inside.jpg", share + "/inside link.jpg");
    fs::create_symlink("missing.jpg", share + "/dangling.jpg");
    ASSERT_EQ(Share(share), 0);
    EXPECT_EQ(ItemTitles(), (std::set<std::string>{"inside.jpg", "inside link.jpg"}));

    // A shared directory reached through a link is walked where it really is.
    DlnaDmsFreeAllShareDir();
    const std::string viaLink = Tree().Scratch("via") + "/link";
    fs::create_directory_symlink(share, viaLink);
    ASSERT_EQ(Share(viaLink), 0);
    EXPECT_EQ(ItemsTitled("secret.jpg").size(), 0u);
    EXPECT_EQ(ItemsTitled("inside.jpg").size(), 2u) << "the tree again, under the link's own path";
}

// As after a restart: the directory list is empty, the database is not.
TEST_F(ScanTree, SharingAgainReconcilesWithTheFiles) {
    const std::string share = Tree().Scratch("changing", {"music"});
    for (const char *name : {"keep.jpg", "gone.jpg", "old name.jpg", "sub/kept.jpg", "dropped/a.jpg", "dropped/b.jpg"})
        PutPhoto(share, name);
    ASSERT_EQ(Share(share), 0);
    // A photo the application pushed into a directory of the share.
    PutPhoto(share, "pushed/app.jpg");
    intake_test::Photo pushed;
    pushed.id = 77;
    pushed.title = "app.jpg";
    pushed.uri = share + "/pushed/app.jpg";
    uint32_t pushedId = 0;
    ASSERT_EQ(DlnaDmsAddPhotoToFileSystem(pushed.Info(), &pushedId), 0u);
    const std::string keep = IdOf("keep.jpg"), kept = IdOf("kept.jpg");
    const std::set<std::string> gone{IdOf("gone.jpg"), IdOf("old name.jpg"), IdOf("a.jpg"), IdOf("b.jpg"),
                                     IdOf("song.mp3")};
    ASSERT_EQ(CategoryChildren(21, "Rock 'n' Roll").size(), 1u);
    ASSERT_EQ(DlnaDmsDelShareDir(share.c_str()), 0u);

    fs::remove(share + "/gone.jpg");
    fs::rename(share + "/old name.jpg", share + "/new name.jpg");
    fs::remove_all(share + "/dropped");
    fs::remove(share + "/music/song.mp3");
    fs::remove_all(share + "/pushed");
    PutPhoto(share, "added.jpg");
    pgstDlnaDmsHdl->ulLastDelCount = 0;
    ASSERT_EQ(Share(share), 0);

    EXPECT_EQ(ItemTitles(), (std::set<std::string>{"keep.jpg", "kept.jpg", "new name.jpg", "added.jpg",
                                                   "Tom & Jerry's.mp3", "app.jpg"}));
    EXPECT_EQ(IdOf("app.jpg"), std::to_string(pushedId)) << "what the application pushed is the application's";
    EXPECT_EQ(IdOf("keep.jpg"), keep) << "unchanged files keep their ids";
    EXPECT_EQ(IdOf("kept.jpg"), kept);
    // One LastDel pair for each item that went.
    std::set<std::string> deleted;
    for (uint32_t i = 0; i < pgstDlnaDmsHdl->ulLastDelCount; ++i)
        deleted.insert(std::to_string(pgstDlnaDmsHdl->pstLastDel[i].ulObjID));
    EXPECT_EQ(deleted, gone);
    EXPECT_EQ(pgstDlnaDmsHdl->ulLastDelCount, gone.size());
    // Their references, the album that lost its only track, the folder of
    // the removed directory went with them; the counters follow.
    for (const std::string &id : gone)
        EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAObjectTable WHERE ObjectId = " + id + " OR ReferenceID = " + id), "0");
    EXPECT_TRUE(CategoryChildren(21, "Rock 'n' Roll").empty());
    uint32_t folder = 0;
    EXPECT_NE(DlnaDmsCheckDirExist((share + "/dropped").c_str(), &folder), 0u);
    ASSERT_EQ(DlnaDmsCheckDirExist(share.c_str(), &folder), 0u);
    EXPECT_EQ(Counters(std::to_string(folder))[0], "6") << "keep, new name, added, sub, music, pushed";
    EXPECT_EQ(Counters("10")[0], "5");
    EXPECT_EQ(pgstDlnaDmsHdl->bCdsChanged, 1u);

    // Nothing changed since: sharing again changes nothing.
    const std::string before = contentdb_test::Dump();
    ASSERT_EQ(DlnaDmsDelShareDir(share.c_str()), 0u);
    ASSERT_EQ(Share(share), 0);
    EXPECT_EQ(contentdb_test::Dump(), before);
}

}  // namespace
}  // namespace intake_test
