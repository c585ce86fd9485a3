// Result codes of the sharing API and the limits of the directory list.
#include "server/scanner.h"
#include "contentdb/shared_dirs.h"
#include "server/share_api.h"
#include "tests/unit/intake/intake_fixture.h"

namespace intake_test {
namespace {

// Runs the sharing calls against real directories on disk and checks each outcome twice, in the
// returned code and in the server handle pgstDlnaDmsHdl. Directories are made below one scratch
// directory, so a path exists unless a check wants it missing. The tests also change process-wide
// state, such as the running modules, the pacing values and the sharing switch, and rely on the
// base fixture for the server they start from.
class ShareApi : public IntakeTest {
protected:
    void SetUp() override {
        IntakeTest::SetUp();
        scratch_ = MediaTree::Get().Ok() ? MediaTree::Get().Scratch("share-api") : std::string();
        // An empty scratch_ stands for both failures, a media tree that is not Ok and a scratch
        // directory that could not be had. Skipping here keeps the test bodies from running, where
        // EmptyDir("abc") would otherwise try to create "/abc".
        if (scratch_.empty())
            GTEST_SKIP() << "no directory outside the scanner's filtered paths";
    }
    std::string EmptyDir(const std::string &name) {
        std::string dir = scratch_ + "/" + name;
        fs::create_directories(dir);
        return dir;
    }
    std::string scratch_;
};

TEST_F(ShareApi, CodesOfSharingAndUnsharing) {
    const std::string dir = EmptyDir("abc");
    WriteFile(scratch_ + "/file.jpg", "x");
    const uint8_t *text = reinterpret_cast<const uint8_t *>(dir.c_str());
    EXPECT_EQ(DlnaApiDmsAddSharedDir(nullptr, 5), DLNA_RET_INVALID_PARAM);
    EXPECT_EQ(DlnaApiDmsAddSharedDir(text, 0), DLNA_RET_INVALID_PARAM);
    // Here the claimed length alone is refused: 1024 is one more than the longest path accepted in
    // PathOf1023BytesIsTheLongest.
    EXPECT_EQ(DlnaApiDmsAddSharedDir(text, 1024), DLNA_RET_FAILURE);
    EXPECT_EQ(Share(scratch_ + "/file.jpg"), DLNA_RET_DIR_NOT_FOUND);
    EXPECT_EQ(Share(scratch_ + "/missing"), DLNA_RET_DIR_NOT_FOUND);
    EXPECT_EQ(Share("/"), DLNA_RET_DIR_NOT_FOUND) << "the root is no directory one can share";
    // The length counts, not the terminator.
    EXPECT_EQ(DlnaApiDmsAddSharedDir(text, static_cast<uint32_t>(dir.size() - 1)), DLNA_RET_DIR_NOT_FOUND);

    // The trailing slash is dropped before the path is listed, so the entry equals dir. Unshare
    // below is given the slash again and must still find it.
    ASSERT_EQ(Share(dir + "/"), 0);
    // This also proves that none of the refused calls above left an entry, and it must hold before
    // entry 0 is read.
    ASSERT_EQ(pgstDlnaDmsHdl->ulSharedDirCount, 1u);
    EXPECT_STREQ(pgstDlnaDmsHdl->apcSharedDirs[0], dir.c_str());
    uint32_t folder = 0;
    EXPECT_EQ(DlnaDmsCheckDirExist(dir.c_str(), &folder), 0u) << "an empty shared directory is one folder";

    EXPECT_EQ(DlnaApiDmsDelSharedDir(nullptr, 3), DLNA_RET_INVALID_PARAM);
    EXPECT_EQ(DlnaApiDmsDelSharedDir("/", 1), DLNA_RET_FAILURE) << "an empty path";
    EXPECT_EQ(Unshare(scratch_ + "/other"), DLNA_RET_DIR_NOT_SHARED);
    EXPECT_EQ(Unshare(dir + "/"), 0);
    EXPECT_EQ(pgstDlnaDmsHdl->ulSharedDirCount, 0u);
    EXPECT_NE(DlnaDmsCheckDirExist(dir.c_str(), &folder), 0u);
    // Rows with ids up to 100 are left out, so this asks whether unsharing took the folder's own
    // row away.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAObjectTable WHERE ObjectId > 100"), "0");
}

TEST_F(ShareApi, AHundredDirectoriesAtMost) {
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Share(EmptyDir("d" + std::to_string(i))), 0) << i;
    // The refused call still leaves d100 on disk, which is why it can be shared below without
    // EmptyDir.
    EXPECT_EQ(Share(EmptyDir("d100")), DLNA_RET_MAX_SHARED_DIRS);
    ASSERT_EQ(Unshare(scratch_ + "/d42"), 0);
    EXPECT_EQ(Share(scratch_ + "/d100"), 0);
    // Entries 43 to 99 each moved down by one: index 42 now holds d43, index 98 holds d99, and
    // index 99 was free for d100.
    EXPECT_STREQ(pgstDlnaDmsHdl->apcSharedDirs[42], (scratch_ + "/d43").c_str()) << "the gap is closed";
    EXPECT_STREQ(pgstDlnaDmsHdl->apcSharedDirs[99], (scratch_ + "/d100").c_str());
}

TEST_F(ShareApi, PathOf1023BytesIsTheLongest) {
    std::string dir = scratch_;
    while (dir.size() < 1023) {
        // Each round adds a slash and at most 199 letters, which keeps a single name below the
        // usual limit of 255 bytes. At 1000 bytes the step is 23: a slash and 22 letters.
        size_t step = std::min<size_t>(200, 1023 - dir.size());
        // One missing byte could add just a slash without a name, so the loop gives up at 1022 and
        // the assertion below reports it.
        if (step < 2)
            break;
        dir += "/" + std::string(step - 1, 'x');
    }
    ASSERT_EQ(dir.size(), 1023u);
    fs::create_directories(dir);
    WriteFile(dir + "/a.txt", "x");  // an empty directory would be a folder whose path is too long to store
    EXPECT_EQ(Share(dir), 0);
    EXPECT_EQ(Share(dir + "y"), DLNA_RET_FAILURE);
}

TEST_F(ShareApi, SwitchesAndPacing) {
    EXPECT_EQ(DlnaApiDmsEnableShare(2), DLNA_RET_UNSUPPORTED);
    const uint32_t updateId = pgstDlnaDmsHdl->SystemUpdateID;
    EXPECT_EQ(DlnaApiDmsEnableShare(0), 0);
    EXPECT_EQ(DlnaApiDmsEnableShare(0), 0);
    // The step is per call, not per change: the second call switches off what is already off and
    // still counts.
    EXPECT_EQ(pgstDlnaDmsHdl->SystemUpdateID, updateId + 2);
    EXPECT_EQ(pgstDlnaDmsHdl->bSharingEnabled, 0u);

    const struct {
        uint32_t limit, delay;
        int32_t result;
    } pacing[] = {{0, 100, 1}, {50, 1000, 1}, {10, 0, 0}, {7, 999, 0}};
    for (const auto &p : pacing) {
        // An accepted row changes both values, so they are read anew in each round. A refused row
        // must leave both alone, even when just one of its two numbers is out of range, as in
        // 50/1000.
        uint32_t limit = g_ulShareLimitAtATime, delay = g_ulShareHugeListDelay;
        EXPECT_EQ(DlnaApiSetAddShareDirParams(p.limit, p.delay), p.result) << p.limit << "/" << p.delay;
        EXPECT_EQ(g_ulShareLimitAtATime.load(), p.result == 0 ? p.limit : limit);
        EXPECT_EQ(g_ulShareHugeListDelay.load(), p.result == 0 ? p.delay : delay);
    }
    // The last row leaves 7 and 999 in force, and as globals they would outlast this test.
    DlnaApiSetAddShareDirParams(50, 100);

    DlnaDmsUpdateFileInfo record{};
    EXPECT_EQ(DlnaApiDmsUpdateSharedFiles(nullptr, 1), DLNA_RET_INVALID_PARAM);
    EXPECT_EQ(DlnaApiDmsUpdateSharedFiles(&record, 0), DLNA_RET_INVALID_PARAM);
    EXPECT_EQ(DlnaApiDmsRestrictItemsToClients(nullptr, 1), DLNA_RET_INVALID_PARAM);
    EXPECT_EQ(DlnaApiDmsAddMediaFiles(0, 0, &record), DLNA_RET_INVALID_PARAM);
    EXPECT_EQ(DlnaApiDmsAddMediaFiles(8, 1, &record), DLNA_RET_INVALID_PARAM);
}

TEST_F(ShareApi, EveryCallNeedsTheServerRole) {
    const std::string dir = EmptyDir("a");
    // The running modules now name another role than the server's, while the handle itself still
    // stands.
    g_ulCurrentRunningModules = DLNA_INIT_MODE_DMR;
    char *dirs[] = {const_cast<char *>(dir.c_str())};
    DlnaDmsUpdateFileInfo record{};
    EXPECT_EQ(Share(dir), DLNA_RET_NOT_STARTED);
    EXPECT_EQ(Unshare(dir), DLNA_RET_NOT_STARTED);
    EXPECT_EQ(DlnaApiDmsEnableShare(1), DLNA_RET_NOT_STARTED);
    EXPECT_EQ(DlnaApiDmsUpdateSharedFiles(&record, 1), DLNA_RET_NOT_STARTED);
    EXPECT_EQ(DlnaApiDmsRestrictItemsToClients(dirs, 1), DLNA_RET_NOT_STARTED);
    EXPECT_EQ(DlnaApiDmsAddMediaFiles(0, 1, &record), DLNA_RET_NOT_STARTED);
    EXPECT_EQ(DlnaApiSetAddShareDirParams(50, 100), 0) << "pacing works at any time";
    EXPECT_EQ(pgstDlnaDmsHdl->ulSharedDirCount, 0u);
    // Registered but not running (stopping): refused with 1, nothing listed.
    g_ulCurrentRunningModules = DLNA_INIT_MODE_DMS;
    pgstDlnaDmsHdl->bIsRunning = 0;
    EXPECT_EQ(Share(dir), DLNA_RET_FAILURE);
    EXPECT_EQ(DlnaApiDmsEnableShare(1), DLNA_RET_FAILURE);
    EXPECT_EQ(pgstDlnaDmsHdl->ulSharedDirCount, 0u);
    // Put back before TearDown, which would otherwise meet a server marked as stopping.
    pgstDlnaDmsHdl->bIsRunning = 1;
}

}  // namespace
}  // namespace intake_test
