// The application's callback table: which slot each registration type
// fills, what registration refuses.
#include "server_fixture.h"

namespace servertest {
namespace {

class CallbackTable : public ::testing::Test {
protected:
    void SetUp() override { DlnaDmsClearCallbacks(); }
    void TearDown() override { DlnaDmsClearCallbacks(); }
};

// Distinct addresses to register (never called).
char gMarks[DLNA_DMS_IND_TYPE_COUNT];
void *Mark(uint32_t type) { return &gMarks[type]; }

TEST_F(CallbackTable, EveryTypeFillsItsSlot) {
    // Registration type -> slot of the server's table.
    const struct {
        uint32_t type;
        uint32_t slot;
    } rows[] = {
        {DLNA_DMS_FILE_FILTER_IND, 0},
        {DLNA_DMS_ADD_CONTAINER_IND, 1},
        {DLNA_DMS_DELETE_CONTAINER_IND, 2},
        {DLNA_DMS_UPDATE_CONTAINER_IND, 3},
        {DLNA_DMS_UPDATE_ITEM_IND, 4},
        {DLNA_DMS_OPEN_MEDIA_IND, 6},
        {DLNA_DMS_READ_MEDIA_IND, 7},
        {DLNA_DMS_SEEK_MEDIA_IND, 8},
        {DLNA_DMS_CLOSE_MEDIA_IND, 9},
        {DLNA_DMS_CREATE_SCHEDULE_RECORD_IND, 15},
        {DLNA_DMS_DELETE_SCHEDULE_RECORD_IND, 17},
        {DLNA_DMS_BROWSE_SCHEDULE_RECORD_IND, 16},
        {DLNA_DMS_GET_DIR_CONNECTED_PORT_IND, 18},
        {STREAM_OPEN_IND, 10},
        {STREAM_READ_IND, 11},
        {STREAM_SEEK_IND, 12},
        {STREAM_CLOSE_IND, 13},
        {DLNA_DMS_QUERY_TUNER_USABILITY_IND, 5},
        {DLNA_DMS_DIR_FILTER_IND, 14},
        {DLNA_DMS_GET_RECORD_SCHEDULE_CAPABILITIES_IND, 19},
        {DLNA_DMS_GET_DISK_SPACE_IND, 20},
        {DLNA_DMS_DISABLE_SCHEDULE_RECORD_IND, 21},
        {DLNA_DMS_ENABLE_SCHEDULE_RECORD_IND, 22},
        {DLNA_DMS_GET_COMPRESS_PICTURE_IND, 23},
        {DLNA_DMS_COMPRESS_PICTURE_IND, 24},
        {DLNA_DMS_RELEASE_COMPRESS_PICTURE_IND, 25},
        {DLNA_DMS_HANDLE_SUBSCRIBE_IND, 26},
        {DLNA_DMS_ACTION_HANDLER_IND, 27},
    };
    ASSERT_EQ(sizeof rows / sizeof rows[0], kDlnaDmsSlotCount);
    for (const auto &r : rows)
        ASSERT_EQ(DlnaApiRegisterDmsCallback(r.type, Mark(r.type)), 0) << "type " << r.type;
    for (const auto &r : rows)
        EXPECT_EQ(DlnaDmsCallbackInSlot(r.slot), Mark(r.type)) << "type " << r.type << " slot " << r.slot;
    // The named slots the handlers read are those of the table.
    EXPECT_EQ(reinterpret_cast<void *>(g_stDlnaDmsIndHdl.pFnDlnaDmsQueryTunerUsability.load()),
              Mark(DLNA_DMS_QUERY_TUNER_USABILITY_IND));
    EXPECT_EQ(reinterpret_cast<void *>(g_stDlnaDmsIndHdl.pFnDlnaDmsActionHandlerInd.load()),
              Mark(DLNA_DMS_ACTION_HANDLER_IND));

    DlnaDmsClearCallbacks();
    for (uint32_t slot = 0; slot < kDlnaDmsSlotCount; ++slot)
        EXPECT_EQ(DlnaDmsCallbackInSlot(slot), nullptr) << "slot " << slot;
}

TEST_F(CallbackTable, RefusedRegistrationsChangeNothing) {
    ASSERT_EQ(DlnaApiRegisterDmsCallback(DLNA_DMS_DIR_FILTER_IND, Mark(0)), 0);
    // NULL cannot empty a slot.
    EXPECT_EQ(DlnaApiRegisterDmsCallback(DLNA_DMS_DIR_FILTER_IND, nullptr), 1);
    EXPECT_EQ(DlnaDmsCallbackInSlot(14), Mark(0));
    for (uint32_t type : {28u, 29u, 0xFFFFFFFFu})
        EXPECT_EQ(DlnaApiRegisterDmsCallback(type, Mark(1)), 1) << "type " << type;
    for (uint32_t slot = 0; slot < kDlnaDmsSlotCount; ++slot) {
        if (slot == 14)
            continue;
        EXPECT_EQ(DlnaDmsCallbackInSlot(slot), nullptr) << "slot " << slot;
    }
}

}  // namespace
}  // namespace servertest
