// The server handle's change lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "contentdb/change_sink.h"
#include "contentdb/item_steps.h"
#include "server/dms_handle.h"

namespace {

// Gives each test a zeroed handle with empty change lists and no database, since the lists and
// counters work without one.
class ChangeLists : public ::testing::Test {
protected:
    void SetUp() override {
        pgstDlnaDmsHdl = static_cast<DlnaDmsHdl *>(calloc(1, sizeof(DlnaDmsHdl)));
        ASSERT_EQ(DlnaDmsAllocChangeLists(pgstDlnaDmsHdl), 0u);
    }
    void TearDown() override {
        // The lists hang on the handle, so they are freed first.
        DlnaDmsFreeChangeLists(pgstDlnaDmsHdl);
        free(pgstDlnaDmsHdl);
        pgstDlnaDmsHdl = nullptr;
    }
};

TEST_F(ChangeLists, ClassesListedOnceUpToTwenty) {
    EXPECT_EQ(DlnaDmsUpdateSystemUpdateType("object.item.audioItem.musicTrack"), 0u);
    EXPECT_EQ(DlnaDmsUpdateSystemUpdateType("object.item.videoItem"), 0u);
    // A class that is already listed succeeds without taking another place, so the count below
    // stays at 2.
    EXPECT_EQ(DlnaDmsUpdateSystemUpdateType("object.item.audioItem.musicTrack"), 0u);
    EXPECT_EQ(pgstDlnaDmsHdl->uiUpdateTypeCnt, 2u);
    EXPECT_STREQ(reinterpret_cast<char *>(pgstDlnaDmsHdl->pstUpdateTypes[1].pucBuf), "object.item.videoItem");
    EXPECT_EQ(DlnaDmsUpdateSystemUpdateType(nullptr), 1u);
    // Two classes are listed already, and kinds 2 to 19 add 18 more, which fills the 20 places.
    for (int i = 2; i < 20; ++i)
        EXPECT_EQ(DlnaDmsUpdateSystemUpdateType(("object.item.kind" + std::to_string(i)).c_str()), 0u) << i;
    EXPECT_EQ(DlnaDmsUpdateSystemUpdateType("object.item.kind20"), 1u);
    EXPECT_EQ(DlnaDmsUpdateSystemUpdateType("object.item.videoItem"), 1u);  // full: nothing is looked at
    EXPECT_EQ(pgstDlnaDmsHdl->uiUpdateTypeCnt, 20u);
    DlnaDmsClearUpdateTypes(pgstDlnaDmsHdl);
    EXPECT_EQ(pgstDlnaDmsHdl->uiUpdateTypeCnt, 0u);
    // Clearing makes room again, so a class refused a moment ago is accepted.
    EXPECT_EQ(DlnaDmsUpdateSystemUpdateType("object.item.videoItem"), 0u);
}

TEST_F(ChangeLists, LastDelDoublesWhenFull) {
    EXPECT_EQ(gLastChangeDelSize, 256u);
    // The first 256 entries fill the list, and the 257th makes it grow to 512.
    for (uint32_t i = 0; i < 257; ++i)
        ASSERT_EQ(DlnaDmsAppendLastDel(1000 + i, i), 0u);
    EXPECT_EQ(gLastChangeDelSize, 512u);
    EXPECT_EQ(pgstDlnaDmsHdl->ulLastDelCount, 257u);
    // The first entry is checked as well as the last, to show that growing kept what was already
    // there.
    EXPECT_EQ(pgstDlnaDmsHdl->pstLastDel[0].ulObjID, 1000u);
    EXPECT_EQ(pgstDlnaDmsHdl->pstLastDel[256].ulObjID, 1256u);
    EXPECT_EQ(pgstDlnaDmsHdl->pstLastDel[256].ulUpdateID, 256u);
}

TEST_F(ChangeLists, CountersStep) {
    pgstDlnaDmsHdl->SystemUpdateID = 0xFFFFFFFFu;
    // The counter wraps from its largest value to 0. The call returns the value after the step,
    // not the one before.
    EXPECT_EQ(DlnaDmsStepSystemUpdateId(), 0u);
    EXPECT_EQ(DlnaDmsStepSystemUpdateId(), 1u);
    pgstDlnaDmsHdl->ulLastObjectId = 100;
    EXPECT_EQ(DlnaDmsStepObjectId(), 101u);
}

// The writers reach the handle only through the change sink that the
// server installs: it follows the handle, and with no handle nothing is
// handed out.
TEST_F(ChangeLists, WritersReachTheHandleThroughTheChangeSink) {
    pgstDlnaDmsHdl->ulLastObjectId = 100;
    pgstDlnaDmsHdl->SystemUpdateID = 7;
    const DlnaDBChangeSink *changes = DlnaDBChanges();
    ASSERT_NE(changes, nullptr);
    // The zeroed handle is not running. The same sink answers true once the flag is set, so it
    // reads the handle at each call and keeps no copy.
    EXPECT_FALSE(changes->running());
    pgstDlnaDmsHdl->bIsRunning = 1;
    EXPECT_TRUE(changes->running());
    EXPECT_EQ(changes->stepObjectId(), 101u);
    EXPECT_EQ(changes->stepSystemUpdateId(), 8u);
    // Reading the id does not step it: it is still the 8 that the step before returned.
    EXPECT_EQ(changes->systemUpdateId(), 8u);
    EXPECT_EQ(changes->recordClass("object.item.videoItem"), 0u);
    EXPECT_EQ(pgstDlnaDmsHdl->uiUpdateTypeCnt, 1u);
    EXPECT_EQ(changes->appendLastDel(300, 9), 0u);
    // Takes back the entry just appended, so the count returns to 0.
    changes->dropLastDel();
    EXPECT_EQ(pgstDlnaDmsHdl->ulLastDelCount, 0u);

    // Kept aside so that it can be put back for TearDown(), which frees it. The checks in between
    // are EXPECTs, so a failing one does not skip the line that restores it.
    DlnaDmsHdl *handle = pgstDlnaDmsHdl;
    pgstDlnaDmsHdl = nullptr;
    EXPECT_EQ(DlnaDBChanges(), nullptr);
    DlnaDBNewIds ids{};
    EXPECT_EQ(DlnaDBTakeIds("object.item", &ids), 1u);
    uint32_t updateId = 0;
    EXPECT_EQ(DlnaDBTakeUpdateId(&updateId), 1u);
    pgstDlnaDmsHdl = handle;
    // The counters still hold their earlier values, so the two refused calls used up no id.
    EXPECT_EQ(handle->ulLastObjectId, 101u);
    EXPECT_EQ(handle->SystemUpdateID, 8u);
}

}  // namespace
