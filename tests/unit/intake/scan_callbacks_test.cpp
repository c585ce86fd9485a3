// The application's scan callbacks (file filter, directory filter,
// connected port), the stop flag, and a scan that other threads' writes
// cannot disturb.
#include <atomic>
#include <set>

#include "contentdb/shared_dirs.h"
#include "server/share_api.h"
#include "tests/unit/intake/intake_fixture.h"

namespace intake_test {
namespace {

std::set<std::string> g_seen;
std::atomic<int> g_files{0};

bool EndsWith(const std::string &text, const std::string &tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class ScanCallbacks : public IntakeTest {
protected:
    void SetUp() override {
        IntakeTest::SetUp();
        if (!Tree().Ok())
            GTEST_SKIP() << "no media fixture";
        g_seen.clear();
        g_files = 0;
    }
    size_t ItemCount() {
        return std::stoul(One("SELECT COUNT(*) FROM DLNAObjectBasePropertiesTable WHERE Class NOT LIKE "
                              "'object.container%'"));
    }
    std::string FolderPort(const std::string &dir) {
        uint32_t folder = 0;
        if (DlnaDmsCheckDirExist(dir.c_str(), &folder) != 0)
            return "<no folder>";
        return One("SELECT IFNULL(ConnectedPort, 'NULL') FROM DLNAContainerALLTable WHERE ObjectId = " +
                   std::to_string(folder));
    }
};

TEST_F(ScanCallbacks, FiltersOfTheApplication) {
    g_stDlnaDmsIndHdl.pFnDlnaDmsFileFilterInd = [](const char *path) -> int32_t {
        g_seen.insert(path);
        return EndsWith(path, ".mp4") ? -1 : 0;
    };
    // The application decides the top directory itself; below it the
    // built-in filter applies as well (".hidden", "tmp" stay out).
    g_stDlnaDmsIndHdl.pFnDlnaDmsDirFilterInd = [](const char *dir) -> int32_t {
        return EndsWith(dir, "/photos") ? 0 : 1;
    };
    ASSERT_EQ(Share(Tree().Root()), 0);
    EXPECT_TRUE(ItemsTitled("film.mp4").empty());
    EXPECT_TRUE(ItemsTitled("broken.mp4").empty());
    EXPECT_TRUE(ItemsTitled("pic.jpg").empty());
    EXPECT_EQ(ItemsTitled("song.mp3").size(), 1u);
    EXPECT_EQ(ItemsTitled("level1.jpg").size(), 1u);
    EXPECT_EQ(g_seen.count(Tree().Path("misc/notes.txt")), 1u) << "every file is offered";
    EXPECT_EQ(g_seen.count(Tree().Path("misc/pipe.mp3")), 0u) << "a pipe is no file";
    EXPECT_EQ(g_seen.count(Tree().Path(".hidden/skipped.jpg")), 0u);
    EXPECT_EQ(g_seen.count(Tree().Path("tmp/skipped.jpg")), 0u);

    // Without the directory filter the shared directory is taken as the
    // application gave it, even where the built-in filter would skip it.
    DlnaDmsClearCallbacks();
    const std::string filtered = MediaTree::Get().Scratch("x/tmp", {"photos"});
    EXPECT_EQ(Share(filtered), 0);
    EXPECT_EQ(ItemsTitled("pic.jpg").size(), 1u);
}

TEST_F(ScanCallbacks, AScanFlagResetByAnotherWriterStopsNothing) {
    // Other threads (DestroyObject, uploads) set and clear the process-wide
    // flag around their own work; a scan must not depend on it.
    g_stDlnaDmsIndHdl.pFnDlnaDmsFileFilterInd = [](const char *) -> int32_t {
        gbSharedDirInvk = 0;
        return 0;
    };
    ASSERT_EQ(Share(Tree().Root()), 0);
    EXPECT_EQ(ItemCount(), ExpectedItems().size());
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNASingleBoxIDRelationTable"), "0");
    // And a flag another thread left set is still set afterwards.
    gbSharedDirInvk = 1;
    ASSERT_EQ(DlnaDmsDelShareDir(Tree().Root().c_str()), 0u);
    g_stDlnaDmsIndHdl.pFnDlnaDmsFileFilterInd = nullptr;
    ASSERT_EQ(Share(Tree().Root()), 0);
    EXPECT_EQ(gbSharedDirInvk.load(), 1u);
    gbSharedDirInvk = 0;
}

TEST_F(ScanCallbacks, StopRequestEndsTheScanAfterTheCurrentEntry) {
    g_stDlnaDmsIndHdl.pFnDlnaDmsFileFilterInd = [](const char *) -> int32_t {
        if (++g_files == 3)
            gbToStopDms = 1;
        return 0;
    };
    ASSERT_EQ(Share(Tree().Root()), 0);
    EXPECT_EQ(g_files.load(), 3) << "no file after the stop";
    EXPECT_EQ(ItemCount(), 3u) << "what came before the stop stays";
}

TEST_F(ScanCallbacks, ConnectedPortOfEachFilesFolders) {
    // The port of a file's folders is the name of the file's directory;
    // films are refused.
    g_stDlnaDmsIndHdl.pFnDlnaGetDirConnectedPortInd = [](const char *path, char *port) -> int32_t {
        if (EndsWith(path, ".mp4"))
            return 5;
        std::string dir(path);
        dir = dir.substr(0, dir.rfind('/'));
        snprintf(port, DLNA_CONNECTED_PORT_LEN, "port-%s", dir.substr(dir.rfind('/') + 1).c_str());
        return 0;
    };
    ASSERT_EQ(Share(Tree().Root()), 0);
    EXPECT_EQ(FolderPort(Tree().Path("music")), "port-music");
    EXPECT_EQ(FolderPort(Tree().Path("photos")), "port-photos");
    // deep/l1/.../l9 came with the first file the scan met, level9.jpg.
    EXPECT_EQ(FolderPort(Tree().Path("deep/l1/l2")), "port-l9");
    // Folders recorded without a file carry no port of an earlier file.
    EXPECT_EQ(FolderPort(Tree().Path("empty")), "");
    EXPECT_EQ(FolderPort(Tree().Path("video")), "<no folder>");
    EXPECT_TRUE(ItemsTitled("film.mp4").empty());
    EXPECT_EQ(std::string(g_acConnectedPort), "") << "nothing is left in the process-wide port";
}

}  // namespace
}  // namespace intake_test
