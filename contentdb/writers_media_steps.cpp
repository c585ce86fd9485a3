// Steps that the music and video writers share.
#include "contentdb/add_context.h"
#include "contentdb/db.h"
#include "contentdb/statement.h"
#include "contentdb/writers_media.h"
#include "core/log.h"

bool DlnaDBItemInputs(DlnaDBAddRecordsParam *request, DlnaDBRecordItem **item, const char **fileName,
                      const void **record) {
    *item = DlnaDBFirstItem(request);
    *fileName = *item ? (*item)->astWord[0].pcText : nullptr;
    *record = *item ? (*item)->astWord[5].pvRecord : nullptr;
    if (!*fileName || !*record) {
        DLNA_LLOGE("pstInput is null ");
        return false;
    }
    return true;
}

uint32_t DlnaDBWriteItemHead(uint32_t parentId, const char *title, const char *upnpClass, const char *kindTable,
                             DlnaDBNewIds *ids) {
    if (DlnaDBTakeIds(upnpClass, ids) != DLNA_RET_SUCCESS ||
        DlnaDBInsertObjectRow(ids->objectId, static_cast<int32_t>(parentId), -1, DlnaDBNameOf(DLNA_TBL_ITEMS_ALL)) !=
            DLNA_RET_SUCCESS ||
        DlnaDBInsertBaseRow(ids->objectId, title, upnpClass) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    return DlnaDBInsertItemsAllRow(ids->objectId, ids->updateId, kindTable);
}

uint32_t DlnaDBFinishItem(DlnaDBRecordItem *item, bool fromScan, int32_t objectId, uint32_t appId,
                          const char *mediaType) {
    if (!fromScan && DlnaDBInsertRelationRow(objectId, appId, mediaType) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    item->astWord[1].ulValue = static_cast<uint32_t>(objectId);
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDBNextExtendRowId(int32_t *id) {
    int64_t next = 0;
    int rc = DlnaDBQueryInt64Bound(
        DLNA_SQL_LEN, DlnaDBStatementText("SELECT MAX(Id)+1 FROM %q", DlnaDBNameOf(DLNA_TBL_MEDIA_EXTEND_INFO)), {},
        &next);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return DLNA_RET_FAILURE;
    *id = rc == SQLITE_ROW ? static_cast<int32_t>(next) : 0;  // an empty table gives NULL, read as 0
    return DLNA_RET_SUCCESS;
}

const DlnaDBAddContext *DlnaDBAddContextOf(const DlnaDBRecordItem &item) {
    return static_cast<const DlnaDBAddContext *>(item.astWord[DLNA_DB_WORD_CONTEXT].pvRecord);
}

bool DlnaDBAddIsFromScan(const DlnaDBRecordItem &item) {
    const DlnaDBAddContext *context = DlnaDBAddContextOf(item);
    return context ? context->bFromSharedDir != 0 : gbSharedDirInvk.load() != 0;
}

uint32_t DlnaDBTestItemDuplicate(bool fromScan, uint32_t parentId, const char *fileName, uint32_t appId,
                                 const char *mediaType) {
    bool found = false;
    if (fromScan) {
        int32_t existing = 0;
        if (DlnaDBFindChildByTitle(DLNA_DB_MEDIA_TITLE_SQL, parentId, fileName, &found, &existing) != DLNA_RET_SUCCESS)
            return DLNA_RET_FAILURE;
        if (found) {
            DLNA_LLOGI("Object with id %d is Present in the %s Table Returned !!", existing,
                       DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES));
            return DLNA_DB_ALREADY_PRESENT;
        }
        return DLNA_RET_SUCCESS;
    }
    if (DlnaDBFindRelation(appId, mediaType, &found) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    if (found) {
        DLNA_LLOGE("Object %d is already present in DB  ", static_cast<int32_t>(appId));
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}
