// The application's 28 server callback slots (g_stDlnaDmsIndHdl).
//
// Written under gAPIInitMutex by DlnaApiRegisterDmsCallback and emptied by
// the server's teardown; read by the handlers, the scanner and the web
// server without a lock: atomics, so that a registration racing a request
// is well defined.
#pragma once

#include <atomic>
#include <cstdint>

#include "dlna_api.h"

// Slot, registration type, slot type and slot name of each slot, in slot
// order.
#define DLNA_DMS_SLOTS(X)                                                                                        \
    X(0, DLNA_DMS_FILE_FILTER_IND, DlnaDmsFileFilterInd, pFnDlnaDmsFileFilterInd)                                \
    X(1, DLNA_DMS_ADD_CONTAINER_IND, DlnaDmsAddContainerInd, pFnDlnaDmsAddContainerInd)                          \
    X(2, DLNA_DMS_DELETE_CONTAINER_IND, DlnaDmsDeleteContainerInd, pFnDlnaDmsDeleteContainerInd)                 \
    X(3, DLNA_DMS_UPDATE_CONTAINER_IND, DlnaDmsUpdateContainerInd, pFnDlnaDmsUpdateContainerInd)                 \
    X(4, DLNA_DMS_UPDATE_ITEM_IND, DlnaDmsUpdateItemInd, pFnDlnaDmsUpdateItemInd)                                \
    X(5, DLNA_DMS_QUERY_TUNER_USABILITY_IND, DlnaDmsQueryTunerUsabilityInd, pFnDlnaDmsQueryTunerUsability)       \
    X(6, DLNA_DMS_OPEN_MEDIA_IND, DlnaDmsOpenMediaInd, pFnDlnaDmsOpenMediaInd)                                   \
    X(7, DLNA_DMS_READ_MEDIA_IND, DlnaDmsReadMediaInd, pFnDlnaDmsReadMediaInd)                                   \
    X(8, DLNA_DMS_SEEK_MEDIA_IND, DlnaDmsSeekMediaInd, pFnDlnaDmsSeekMediaInd)                                   \
    X(9, DLNA_DMS_CLOSE_MEDIA_IND, DlnaDmsCloseMediaInd, pFnDlnaDmsCloseMediaInd)                                \
    X(10, STREAM_OPEN_IND, DlnaDmsStreamOpenInd, pFnDlnaDmsStreamOpenInd)                                        \
    X(11, STREAM_READ_IND, DlnaDmsStreamReadInd, pFnDlnaDmsStreamReadInd)                                        \
    X(12, STREAM_SEEK_IND, DlnaDmsStreamSeekInd, pFnDlnaDmsStreamSeekInd)                                        \
    X(13, STREAM_CLOSE_IND, DlnaDmsStreamCloseInd, pFnDlnaDmsStreamCloseInd)                                     \
    X(14, DLNA_DMS_DIR_FILTER_IND, DlnaDmsDirFilterInd, pFnDlnaDmsDirFilterInd)                                  \
    X(15, DLNA_DMS_CREATE_SCHEDULE_RECORD_IND, DlnaDmsCreateRecordScheduleInd, pFnDlnaDmsCreateRecordScheduleInd) \
    X(16, DLNA_DMS_BROWSE_SCHEDULE_RECORD_IND, DlnaDmsBrowseRecordScheduleInd, pFnDlnaDmsBrowseRecordScheduleInd) \
    X(17, DLNA_DMS_DELETE_SCHEDULE_RECORD_IND, DlnaDmsDeleteRecordScheduleInd, pFnDlnaDmsDeleteRecordScheduleInd) \
    X(18, DLNA_DMS_GET_DIR_CONNECTED_PORT_IND, DlnaGetDirConnectedPortInd, pFnDlnaGetDirConnectedPortInd)        \
    X(19, DLNA_DMS_GET_RECORD_SCHEDULE_CAPABILITIES_IND, DlnaDmsGetRecordScheduleCapabilitiesInd,                 \
      pFnDlnaDmsGetRecordScheduleCapabilitiesInd)                                                                \
    X(20, DLNA_DMS_GET_DISK_SPACE_IND, DlnaDmsGetDiskSpaceInd, pFnDlnaDmsGetDiskSpaceInd)                        \
    X(21, DLNA_DMS_DISABLE_SCHEDULE_RECORD_IND, DlnaDmsDisableRecordScheduleInd,                                 \
      pFnDlnaDmsDisableRecordScheduleInd)                                                                        \
    X(22, DLNA_DMS_ENABLE_SCHEDULE_RECORD_IND, DlnaDmsEnableRecordScheduleInd, pFnDlnaDmsEnableRecordScheduleInd) \
    X(23, DLNA_DMS_GET_COMPRESS_PICTURE_IND, DlnaDmsGetCompressPictureInd, pFnDlnaDmsGetCompressPictureInd)      \
    X(24, DLNA_DMS_COMPRESS_PICTURE_IND, DlnaDmsCompressPictureInd, pFnDlnaDmsCompressPictureInd)                \
    X(25, DLNA_DMS_RELEASE_COMPRESS_PICTURE_IND, DlnaDmsReleaseCompressPictureInd,                               \
      pFnDlnaDmsReleaseCompressPictureInd)                                                                       \
    X(26, DLNA_DMS_HANDLE_SUBSCRIBE_IND, DlnaDmsHandleSubscribeInd, pFnDlnaDmsHandleSubscribeInd)                \
    X(27, DLNA_DMS_ACTION_HANDLER_IND, DlnaActionHandlerInd, pFnDlnaDmsActionHandlerInd)

constexpr uint32_t kDlnaDmsSlotCount = 28;

struct DlnaDmsIndHdl {
#define DLNA_DMS_SLOT_FIELD(slot, type, fnType, name) std::atomic<fnType> name{nullptr};
    DLNA_DMS_SLOTS(DLNA_DMS_SLOT_FIELD)
#undef DLNA_DMS_SLOT_FIELD
};

extern DlnaDmsIndHdl g_stDlnaDmsIndHdl;

// Every slot emptied (the server's teardown).
void DlnaDmsClearCallbacks();

// The function in a slot (0..27), nullptr when empty or out of range.
void *DlnaDmsCallbackInSlot(uint32_t slot);
