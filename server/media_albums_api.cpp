// The application's photo albums (logical containers) and the delete of
// the media it pushed.
#include <cstring>
#include <mutex>
#include <vector>

#include "contentdb/db.h"
#include "contentdb/delete_cascade.h"
#include "contentdb/relation_lookup.h"
#include "contentdb/shared_dirs.h"
#include "contentdb/web_lookups.h"
#include "contentdb/writers.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "server/dms_handle.h"

namespace {

// Serves the application's calls to add, rename and delete photo albums and to delete media by
// application id. Each call first checks the server role and its parameters, then takes
// gAPIShareMutex so that these calls run one at a time, changes the database, and flags the
// ContentDirectory as changed. gMetaDataMutex is taken after gAPIShareMutex, in MarkChanged and
// DeleteAppIds alike, and that order must be kept to avoid a deadlock.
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
    // The role check at the start of a call ran without this lock, so the server may have stopped
    // since. A failure here does not undo the database change, which is already committed.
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
    // Transaction errors are returned with their own code, while a failed write further down is
    // reported as the general failure.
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
        // An existing album counts as success, but the changed flag stays as it was because the
        // content did not change.
        return DLNA_RET_SUCCESS;
    }
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Adding container record to Photo album failed.");
        DlnaDBRollbackTransactionToSavePoint();
        return DLNA_RET_FAILURE;
    }
    // The count is raised in the same transaction as the album, so a failure here removes the new
    // album too and the two cannot disagree.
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
    // The result is tested before the commit, so a delete that stops part way is undone as a
    // whole.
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
    // Only the first member, the album's present name, is filled in. It is a shallow copy that
    // points at the caller's text, so that text must stay valid during the call.
    DlnaDmsCatalogInfo current{stCatalogName, DlnaString{}, DlnaString{}};
    if (DlnaDBUpdateLogicalContainer(&current, pvCatalogInfo) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Updating container record to Photo album failed.");
        return DLNA_RET_FAILURE;
    }
    return MarkChanged();
}

namespace {

// The one object an application id names (of mediaType, or of any type
// for NULL): false when there is none, or several of different kinds.
bool ObjectOfAppId(int32_t appId, const char *mediaType, uint32_t *objectId) {
    // The same number may be in use for a photo and a video. With id 7 on both, a NULL mediaType
    // finds two objects and refuses, while a given type narrows the search to the one meant. On
    // false *objectId is left untouched.
    std::vector<uint32_t> found;
    if (DlnaDBObjectsOfAppId(appId, mediaType, &found) != DLNA_RET_SUCCESS || found.empty()) {
        DLNA_LOGE("Failed to DlnaDBGetObjectIDFromRelationTable pIdData[uiIndx]=%d enItemType=%d", appId, -1);
        return false;
    }
    if (found.size() > 1) {
        // Deleting one of them would be a guess: the caller names the kind.
        DLNA_LOGE("Application id %d names %zu objects of different kinds; none deleted", appId, found.size());
        return false;
    }
    *objectId = found[0];
    return true;
}

// Deletes each id in a transaction of its own, so one failure does not hold back the rest. For the
// ids 5, 99 and 6 with 99 unknown, 5 and 6 are deleted and the result is still 1.
int32_t DeleteAppIds(const char *mediaType, uint32_t count, const int32_t *ids) {
    std::lock_guard<std::mutex> share(gAPIShareMutex);
    // Held across the whole loop, so the handle checked next is still the one whose flag is set at
    // the end.
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (!pgstDlnaDmsHdl || !pgstDlnaDmsHdl->bIsRunning) {
        DLNA_LOGE("DMS is not init.");
        return DLNA_RET_FAILURE;
    }
    bool failed = false, deleted = false;
    // The stop flag is read again before each id, so a shutdown need not wait for a long list;
    // deletes already committed stay.
    for (uint32_t i = 0; i < count && !gbToStopDms.load(); ++i) {
        uint32_t objectId = 0;
        if (!ObjectOfAppId(ids[i], mediaType, &objectId)) {
            failed = true;
            continue;
        }
        if (DlnaDBCreateTransactionwithSavePoint() != DLNA_RET_SUCCESS) {
            failed = true;
            continue;
        }
        if (DlnaDBDmsDeleteFile(static_cast<int32_t>(objectId)) != DLNA_RET_SUCCESS) {
            DLNA_LOGE("Failed to delete record with singleBoxId:%d from table.", ids[i]);
            DlnaDBRollbackTransactionToSavePoint();
            failed = true;
            continue;
        }
        if (DlnaDBCommitTransaction() != DLNA_RET_SUCCESS) {
            failed = true;
            continue;
        }
        // Stepped once per deleted object and only after its commit, so a rolled back delete does
        // not move the id.
        DlnaDmsStepSystemUpdateId();
        deleted = true;
    }
    // Depends on deleted rather than on failed, since a partly failed call has changed the content
    // as well.
    if (deleted)
        pgstDlnaDmsHdl->bCdsChanged = 1;
    return failed ? DLNA_RET_FAILURE : DLNA_RET_SUCCESS;
}

}  // namespace

extern "C" int32_t DlnaApiDmsDelMediaFiles(uint32_t ulCount, int32_t *piIds) {
    if (!ServerRoleRunning())
        return DLNA_RET_NOT_STARTED;
    if (ulCount == 0 || !piIds)
        return DLNA_RET_INVALID_PARAM;
    // The null type searches all kinds, so an id shared by several objects is refused rather than
    // resolved.
    return DeleteAppIds(nullptr, ulCount, piIds);
}

extern "C" int32_t DlnaApiDmsDelMediaFilesOfType(uint32_t enMediaType, uint32_t ulCount, int32_t *piIds) {
    if (!ServerRoleRunning())
        return DLNA_RET_NOT_STARTED;
    const char *mediaType = DlnaDBMediaTypeName(enMediaType);
    // An unknown media type has to be rejected here: DeleteAppIds takes a null name to mean any
    // type and would widen the delete.
    if (ulCount == 0 || !piIds || !mediaType)
        return DLNA_RET_INVALID_PARAM;
    return DeleteAppIds(mediaType, ulCount, piIds);
}
