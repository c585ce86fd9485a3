// The walk stores a directory's files in write batches: the objects, their
// order and the pacing pauses are those of a walk that stores each file at
// once.
#include <mutex>
#include <vector>

#include "contentdb/shared_dirs.h"
#include "platform/android/log.h"
#include "platform/upnpext/upnpext.h"
#include "server/share_api.h"
#include "tests/unit/intake/intake_fixture.h"

namespace intake_test {
namespace {

class ScanBatches : public IntakeTest {
protected:
    void SetUp() override {
        IntakeTest::SetUp();
        if (!Tree().Ok())
            GTEST_SKIP() << "no media fixture";
    }
    void TearDown() override {
        android_log::SetSink(nullptr);
        sdk::gulUpnpLogLevel = savedLevel_;
        DlnaApiSetAddShareDirParams(50, 100);
        IntakeTest::TearDown();
    }
    // A directory of copies of the fixture's photo under the given names.
    std::string PhotoDir(const std::string &name, const std::vector<std::string> &photos) {
        std::string dir = MediaTree::Get().Scratch(name);
        for (const std::string &photo : photos) {
            fs::create_directories(fs::path(dir + "/" + photo).parent_path());
            fs::copy_file(Tree().Path("photos/pic.jpg"), dir + "/" + photo);
        }
        return dir;
    }
    static std::vector<std::string> Numbered(const std::string &prefix, int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            char name[64];
            snprintf(name, sizeof name, "%s%03d.jpg", prefix.c_str(), i);
            names.push_back(name);
        }
        return names;
    }
    // Titles of a folder's children in the order of their ObjectIds.
    static std::vector<std::string> ChildrenInIdOrder(const std::string &dir) {
        uint32_t folder = 0;
        EXPECT_EQ(DlnaDmsCheckDirExist(dir.c_str(), &folder), 0u) << dir;
        std::vector<std::string> titles;
        for (const Row &row : Query("SELECT b.Title FROM DLNAObjectTable o JOIN DLNAObjectBasePropertiesTable b ON "
                                    "b.ObjectId = o.ObjectId WHERE o.ParentId = " +
                                    std::to_string(folder) + " ORDER BY o.ObjectId"))
            titles.push_back(row[0]);
        return titles;
    }
    uint32_t savedLevel_ = sdk::gulUpnpLogLevel.load();
};

TEST_F(ScanBatches, ObjectsComeInWalkOrderAcrossBatchesFoldersAndOtherFiles) {
    // More files than one batch holds, then a sub-directory, a file that is
    // not media (it records only its folder chain) and more photos.
    std::vector<std::string> photos = Numbered("a", 70);
    for (const std::string &name : Numbered("m-sub/s", 3))
        photos.push_back(name);
    for (const std::string &name : Numbered("z", 5))
        photos.push_back(name);
    std::string dir = PhotoDir("batches", photos);
    WriteFile(dir + "/notes.txt", "no media\n");
    ASSERT_EQ(DlnaApiSetAddShareDirParams(1000000, 0), 0);
    ASSERT_EQ(Share(dir), 0);

    std::vector<std::string> expected = Numbered("a", 70);
    expected.push_back("m-sub");
    for (const std::string &name : Numbered("z", 5))
        expected.push_back(name);
    EXPECT_EQ(ChildrenInIdOrder(dir), expected);
    EXPECT_EQ(ChildrenInIdOrder(dir + "/m-sub"), Numbered("s", 3));
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAObjectTable WHERE ParentId = " + std::to_string(DLNA_DB_PHOTO_ALL_ID)), "78");

    // Sharing again (as after a restart) finds every file stored, in every
    // batch, and writes nothing.
    std::string before = contentdb_test::Dump();
    ASSERT_EQ(DlnaDmsDelShareDir(dir.c_str()), 0u);
    ASSERT_EQ(Share(dir), 0);
    EXPECT_EQ(contentdb_test::Dump(), before);
}

TEST_F(ScanBatches, PausesComeAtTheSameEntriesWithEverythingBeforeThemStored) {
    // Limit 10: a pause before the 12th and the 23rd entry. With no delay the
    // pause is a warning; at each, the files before it must be in the
    // database (a batch must not carry them past the pause).
    const struct {
        const char *name;
        int files;
        std::vector<std::string> storedAtPauses;
    } cases[] = {{"under the limit", 11, {}}, {"two pauses", 25, {"11", "22"}}};
    for (const auto &c : cases) {
        std::string dir = PhotoDir(std::string("paced-") + std::to_string(c.files), Numbered("p", c.files));
        std::mutex mutex;
        std::vector<std::string> stored;
        sdk::gulUpnpLogLevel = 1;
        android_log::SetSink([&](int, const std::string &, const std::string &line) {
            if (line.find("Using no delay while sharing huge list") == std::string::npos)
                return;
            std::lock_guard<std::mutex> lock(mutex);
            stored.push_back(One("SELECT COUNT(*) FROM DLNAObjectTable WHERE ParentId = " +
                                 std::to_string(DLNA_DB_PHOTO_ALL_ID)));
        });
        ASSERT_EQ(DlnaApiSetAddShareDirParams(10, 0), 0);
        ASSERT_EQ(Share(dir), 0) << c.name;
        android_log::SetSink(nullptr);
        EXPECT_EQ(stored, c.storedAtPauses) << c.name;
        ASSERT_EQ(Unshare(dir), 0) << c.name;
    }
}

}  // namespace
}  // namespace intake_test
