// The application's photo albums (logical containers) and the delete of
// the media it pushed.
#include <cstring>
#include <mutex>

#include "contentdb/db.h"
#include "contentdb/delete_cascade.h"
#include "contentdb/shared_dirs.h"
#include "contentdb/web_lookups.h"
#include "contentdb/writers.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "server/dms_handle.h"

namespace {

// Any media type: the relation lookup then tests the id alone.
constexpr uint32_t kAnyMediaType = 0xFFFFFFFFu;

bool ServerRoleRunning() {
    if (DlnaRoleRunning(DLNA_INIT_MODE_DMS))
        return true;
    DLNA_LOGE("Stack is not initialzed, Cannot invoke this API !!! ");
    return false;
}

bool HasText(const DlnaString &text) { return text.pucBuf && text.ulLen > 0; }

// Sets the ContentDirectory changed flag: 0, or 1 when the server stopped.
int32_t MarkChanged() {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (!pgstDlnaDmsHdl || !pgstDlnaDmsHdl->bIsRunning) {
        DLNA_LOGE("DMS is not init.");
        return DLNA_RET_FAILURE;
    }
    pgstDlnaDmsHdl->bCdsChanged = 1;
    return DLNA_RET_SUCCESS;
}

}  // namespace

extern "C" int32_t DlnaApiDmsAddLogicalContainer(uint32_t enContainerType, DlnaDmsCatalogInfo *pvCatalogInfo,
                                                 void *) {
    if (!ServerRoleRunning())
        return DLNA_RET_NOT_STARTED;
    if (!pvCatalogInfo) {
        DLNA_LOGE("Invalid parameter: pvCatalogInfo is NULL.");
        return DLNA_RET_INVALID_PARAM;
    }
    if (enContainerType != DLNA_DMS_CONTAINER_TYPE_PHOTOALBUM || !HasText(pvCatalogInfo->stTitle))
        return DLNA_RET_INVALID_PARAM;
    std::lock_guard<std::mutex> share(gAPIShareMutex);
    uint32_t ret = DlnaDBCreateTransactionwithSavePoint();
    if (ret != DLNA_RET_SUCCESS)
        return static_cast<int32_t>(ret);
    DlnaDBRecordItem item{};
    item.astWord[0].pvRecord = pvCatalogInfo;
    DlnaDBRecordItem *items[] = {&item};
    DlnaDBAddRecordsParam request{1, items};
    ret = DlnaDBAddRecords(DLNA_DB_RULE_PHOTO_ALBUM, DLNA_DB_PHOTO_ALBUM_ID, &request);
    if (ret == DLNA_RET_ALREADY_PRESENT) {
        // The album is there: nothing to add, nothing to undo.
        DlnaDBRollbackTransactionToSavePoint();
        return DLNA_RET_SUCCESS;
    }
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Adding container record to Photo album failed.");
        DlnaDBRollbackTransactionToSavePoint();
        return DLNA_RET_FAILURE;
    }
    if (DlnaDBUpdateRecords(DLNA_DB_UPDATE_CHILD_COUNT, DLNA_DB_PHOTO_ALBUM_ID, 0, 1) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Updating child  countfor Photo album failed.");
        DlnaDBRollbackTransactionToSavePoint();
        return DLNA_RET_FAILURE;
    }
    ret = DlnaDBCommitTransaction();
    if (ret != DLNA_RET_SUCCESS)
        return static_cast<int32_t>(ret);
    return MarkChanged();
}

extern "C" int32_t DlnaApiDmsDelLogicalContainer(uint32_t enContainerType, DlnaDmsCatalogInfo *pvCatalogInfo) {
    if (!ServerRoleRunning())
        return DLNA_RET_NOT_STARTED;
    if (!pvCatalogInfo || enContainerType != DLNA_DMS_CONTAINER_TYPE_PHOTOALBUM) {
        DLNA_LOGE("NULL Parameters Passed to API:");
        return DLNA_RET_INVALID_PARAM;
    }
    std::lock_guard<std::mutex> share(gAPIShareMutex);
    // All or nothing: an album whose children cannot all go keeps them all.
    if (DlnaDBCreateTransactionwithSavePoint() != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    if (DlnaDBDelLogicalContainer(pvCatalogInfo) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Deleting container record to Photo album failed.");
        DlnaDBRollbackTransactionToSavePoint();
        return DLNA_RET_FAILURE;
    }
    if (DlnaDBCommitTransaction() != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    return MarkChanged();
}

extern "C" int32_t DlnaApiDmsUpdateLogicalContainer(uint32_t enContainerType, DlnaString stCatalogName,
                                                    DlnaDmsCatalogInfo *pvCatalogInfo) {
    if (!ServerRoleRunning())
        return DLNA_RET_NOT_STARTED;
    if (!HasText(stCatalogName)) {
        DLNA_LOGE("Invalid parameter: stCatalogName.pucBuf=%p, stCatalogName.ulLen = %u.", stCatalogName.pucBuf,
                  stCatalogName.ulLen);
        return DLNA_RET_INVALID_PARAM;
    }
    if (enContainerType != DLNA_DMS_CONTAINER_TYPE_PHOTOALBUM || !pvCatalogInfo ||
        !HasText(pvCatalogInfo->stTitle))
        return DLNA_RET_INVALID_PARAM;
    std::lock_guard<std::mutex> share(gAPIShareMutex);
    DlnaDmsCatalogInfo current{stCatalogName, DlnaString{}, DlnaString{}};
    if (DlnaDBUpdateLogicalContainer(&current, pvCatalogInfo) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Updating container record to Photo album failed.");
        return DLNA_RET_FAILURE;
    }
    return MarkChanged();
}

extern "C" int32_t DlnaApiDmsDelMediaFiles(uint32_t ulCount, int32_t *piIds) {
    if (!ServerRoleRunning())
        return DLNA_RET_NOT_STARTED;
    if (ulCount == 0 || !piIds)
        return DLNA_RET_INVALID_PARAM;
    std::lock_guard<std::mutex> share(gAPIShareMutex);
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (!pgstDlnaDmsHdl || !pgstDlnaDmsHdl->bIsRunning) {
        DLNA_LOGE("DMS is not init.");
        return DLNA_RET_FAILURE;
    }
    bool failed = false, deleted = false;
    for (uint32_t i = 0; i < ulCount && !gbToStopDms.load(); ++i) {
        uint32_t objectId = 0;
        if (DlnaDBGetObjectIDFromRelationTable(kAnyMediaType, piIds[i], &objectId) != DLNA_RET_SUCCESS) {
            DLNA_LOGE("Failed to DlnaDBGetObjectIDFromRelationTable pIdData[uiIndx]=%d enItemType=%d", piIds[i], -1);
            failed = true;
            continue;
        }
        if (DlnaDBCreateTransactionwithSavePoint() != DLNA_RET_SUCCESS) {
            failed = true;
            continue;
        }
        if (DlnaDBDmsDeleteFile(static_cast<int32_t>(objectId)) != DLNA_RET_SUCCESS) {
            DLNA_LOGE("Failed to delete record with singleBoxId:%d from table.", piIds[i]);
            DlnaDBRollbackTransactionToSavePoint();
            failed = true;
            continue;
        }
        if (DlnaDBCommitTransaction() != DLNA_RET_SUCCESS) {
            failed = true;
            continue;
        }
        DlnaDmsStepSystemUpdateId();
        deleted = true;
    }
    if (deleted)
        pgstDlnaDmsHdl->bCdsChanged = 1;
    return failed ? DLNA_RET_FAILURE : DLNA_RET_SUCCESS;
}
