// DlnaApiDmsAddMediaFiles: records of the application's own media.
#include <cstddef>
#include <mutex>

#include "core/lifecycle.h"
#include "core/log.h"
#include "server/dms_handle.h"
#include "server/media_adders.h"
#include "server/media_tv_adders.h"

namespace {

// How one media type's records are checked and added.
struct PushKind {
    uint32_t type;
    size_t recordSize;
    uint32_t (*validate)(void *record);  // may correct codes in the record
    uint32_t (*add)(const void *record, uint32_t *objectId);
};

template <typename Record, uint32_t (*Validate)(const Record *)>
uint32_t ValidateAs(void *record) {
    return Validate(static_cast<const Record *>(record));
}

template <typename Record, uint32_t (*Validate)(Record *)>
uint32_t CorrectAs(void *record) {
    return Validate(static_cast<Record *>(record));
}

template <typename Record, uint32_t (*Add)(const Record *, uint32_t *)>
uint32_t AddInSavepoint(const void *record, uint32_t *objectId) {
    return Add(static_cast<const Record *>(record), objectId);
}

template <typename Record, uint32_t (*Add)(const Record *, uint32_t *, const DlnaDBAddContext *)>
uint32_t AddAs(const void *record, uint32_t *objectId) {
    return Add(static_cast<const Record *>(record), objectId, nullptr);
}

const PushKind kKinds[] = {
    {DLNA_DMS_ITEM_TYPE_PHOTO, sizeof(DlnaDmsPhotoMediaInfo),
     ValidateAs<DlnaDmsPhotoMediaInfo, DlnaDmsValidatePhotoMediaInfo>,
     AddAs<DlnaDmsPhotoMediaInfo, DlnaDmsAddPhotoToFileSystem>},
    {DLNA_DMS_ITEM_TYPE_MUSIC, sizeof(DlnaDmsMusicMediaInfo),
     ValidateAs<DlnaDmsMusicMediaInfo, DlnaDmsValidateMusicMediaInfo>,
     AddAs<DlnaDmsMusicMediaInfo, DlnaDmsAddMusicToFileSystem>},
    {DLNA_DMS_ITEM_TYPE_VIDEO, sizeof(DlnaDmsVideoMediaInfo),
     ValidateAs<DlnaDmsVideoMediaInfo, DlnaDmsValidateVideoMediaInfo>,
     AddAs<DlnaDmsVideoMediaInfo, DlnaDmsAddVideoToFileSystem>},
    // Channels, EPG events, downloads and recordings (media_tv_adders.cpp).
    {DLNA_DMS_ITEM_TYPE_VIDEOBROADCAST, sizeof(DlnaDmsVideoChannelMediaInfo),
     CorrectAs<DlnaDmsVideoChannelMediaInfo, DlnaDmsValidateVideoChannelMediaInfo>,
     AddInSavepoint<DlnaDmsVideoChannelMediaInfo, DlnaDmsAddVideoChannelToFileSystem>},
    {DLNA_DMS_ITEM_TYPE_EPG, sizeof(DlnaDmsVideoEPGMediaInfo),
     ValidateAs<DlnaDmsVideoEPGMediaInfo, DlnaDmsValidateVideoEPGMediaInfo>,
     AddInSavepoint<DlnaDmsVideoEPGMediaInfo, DlnaDmsAddVideoEPGToFileSystem>},
    {DLNA_DMS_ITEM_TYPE_DOWNLOAD, sizeof(DlnaDmsDownloadMediaInfo),
     ValidateAs<DlnaDmsDownloadMediaInfo, DlnaDmsValidateDownloadMediaInfo>,
     AddInSavepoint<DlnaDmsDownloadMediaInfo, DlnaDmsAddDownloadItemToFileSystem>},
    {DLNA_DMS_ITEM_TYPE_PVR, sizeof(DlnaDmsPVRMediaInfo),
     ValidateAs<DlnaDmsPVRMediaInfo, DlnaDmsValidatePVRMediaInfo>,
     AddInSavepoint<DlnaDmsPVRMediaInfo, DlnaDmsAddPVRItemToFileSystem>},
};

const PushKind *FindKind(uint32_t type) {
    for (const PushKind &kind : kKinds)
        if (kind.type == type)
            return &kind;
    return nullptr;
}

}  // namespace

extern "C" int32_t DlnaApiDmsAddMediaFiles(uint32_t enMediaType, uint32_t uiMediaCount, void *pDlnaDmsMediaInfos) {
    if (uiMediaCount == 0 || !pDlnaDmsMediaInfos) {
        DLNA_LOGE("Invalid parameters: uiMediaCount= %u, pDlnaDmsMediaInfos = %p.", uiMediaCount,
                  pDlnaDmsMediaInfos);
        return DLNA_RET_INVALID_PARAM;
    }
    if (!DlnaRoleRunning(DLNA_INIT_MODE_DMS)) {
        DLNA_LOGE("Stack is not initialzed, Cannot invoke this API !!! ");
        return DLNA_RET_NOT_STARTED;
    }
    std::lock_guard<std::mutex> share(gAPIShareMutex);
    if (enMediaType > DLNA_DMS_ITEM_TYPE_PVR || gbToStopDms.load())
        return DLNA_RET_INVALID_PARAM;
    bool failed = false, added = enMediaType == DLNA_DMS_ITEM_TYPE_NONE;
    if (enMediaType != DLNA_DMS_ITEM_TYPE_NONE) {
        const PushKind *kind = FindKind(enMediaType);
        if (!kind) {
            DLNA_LOGE("Media type %u is not supported yet", enMediaType);
            return DLNA_RET_FAILURE;
        }
        auto *bytes = static_cast<unsigned char *>(pDlnaDmsMediaInfos);
        for (uint32_t i = 0; i < uiMediaCount; ++i) {
            void *record = bytes + static_cast<size_t>(i) * kind->recordSize;
            uint32_t objectId = 0;
            if (kind->validate(record) != 0) {
                failed = true;
            } else if (kind->add(record, &objectId) != DLNA_RET_SUCCESS) {
                DLNA_LOGE("Failed to add record to table");
                failed = true;
            } else {
                added = true;
            }
            if (gbToStopDms.load())
                break;
        }
    }
    if (added) {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        if (!pgstDlnaDmsHdl || !pgstDlnaDmsHdl->bIsRunning) {
            DLNA_LOGE("DMS is not init.");
            return DLNA_RET_FAILURE;
        }
        pgstDlnaDmsHdl->bCdsChanged = 1;
    }
    return failed ? DLNA_RET_FAILURE : DLNA_RET_SUCCESS;
}
