// Channels, EPG events, downloads and recordings into the content
// database: the container a record belongs to, then its item.
#include "server/media_tv_adders.h"

#include <mutex>
#include <string>

#include "contentdb/add_context.h"
#include "contentdb/db.h"
#include "contentdb/writers.h"
#include "contentdb/writers_tv.h"
#include "core/log.h"
#include "server/dms_handle.h"

namespace {

// The application's records are never part of a scan, whatever scan runs
// beside them: they get their relation rows and application-id checks.
const DlnaDBAddContext kPushContext{0, nullptr, nullptr, nullptr};

uint32_t AddRecord(uint32_t rule, uint32_t parentId, DlnaDBRecordItem *item) {
    item->astWord[DLNA_DB_WORD_CONTEXT].pvRecord = &kPushContext;
    DlnaDBRecordItem *items[] = {item};
    DlnaDBAddRecordsParam request{1, items};
    return DlnaDBAddRecords(rule, parentId, &request);
}

std::string Text(const DlnaString &text) {
    if (!text.pucBuf)
        return std::string();
    return std::string(reinterpret_cast<const char *>(text.pucBuf), text.ulLen);
}

bool ServerRuns() {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (pgstDlnaDmsHdl && pgstDlnaDmsHdl->bIsRunning)
        return true;
    DLNA_LOGE("DMS is not init.");
    return false;
}

// Runs add inside a savepoint: committed on 0, rolled back otherwise.
template <typename Add>
uint32_t InSavepoint(Add add) {
    if (!ServerRuns() || DlnaDBCreateTransactionwithSavePoint() != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    uint32_t ret = add();
    if (ret != DLNA_RET_SUCCESS) {
        DlnaDBRollbackTransactionToSavePoint();
        return ret;
    }
    if (DlnaDBCommitTransaction() != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Failed Commit ");
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

// A new container counts as a child of its parent.
uint32_t CountNewContainer(uint32_t ret, uint32_t parentId) {
    if (ret != DLNA_RET_SUCCESS)
        return ret;
    if (DlnaDBUpdateRecords(DLNA_DB_UPDATE_CHILD_COUNT, parentId, 0, 1) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Failed to Update in DB, childcount of folder id = %u.", parentId);
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

// An item of rule: title (words 3, with the broadcast protocolInfo in
// word 4; NULL for the kinds that take both from the record), the record
// (word 5); its ObjectId comes back in word outWord.
uint32_t AddItem(uint32_t rule, uint32_t parentId, const char *title, const void *rec, int outWord,
                 uint32_t *outId) {
    if (!rec || !outId)
        return DLNA_RET_FAILURE;
    DlnaDBRecordItem item{};
    if (title) {
        item.astWord[3].pcText = title;
        item.astWord[4].pcText = DLNA_DMS_BROADCAST_MIME;
    }
    item.astWord[5].pvRecord = rec;
    uint32_t ret = AddRecord(rule, parentId, &item);
    if (ret == DLNA_RET_SUCCESS)
        *outId = item.astWord[outWord].ulValue;
    return ret;
}

}  // namespace

uint32_t DlnaDmsAddVideoChannelGroupToDB(const DlnaDmsVideoChannelMediaInfo *rec, uint32_t *outId) {
    if (!rec || !outId)
        return DLNA_RET_FAILURE;
    DlnaDBRecordItem item{};
    item.astWord[3].pcText = DLNA_DMS_CHANNEL_GROUP_TITLE;
    item.astWord[5].pvRecord = rec;
    uint32_t ret = AddRecord(DLNA_DB_RULE_CHANNEL_GROUP, DLNA_DB_CHANNEL_GROUP_ID, &item);
    if (ret != DLNA_RET_SUCCESS && ret != DLNA_RET_ALREADY_PRESENT)
        return DLNA_RET_FAILURE;
    *outId = item.astWord[0].ulValue;
    // The group is a child of ChannelGroup, not of the root.
    return ret == DLNA_RET_ALREADY_PRESENT ? ret : CountNewContainer(ret, DLNA_DB_CHANNEL_GROUP_ID);
}

uint32_t DlnaDmsAddVideoChannelItemToDB(const DlnaDmsVideoChannelMediaInfo *rec, uint32_t parentId,
                                        uint32_t *outId) {
    return rec ? AddItem(DLNA_DB_RULE_CHANNEL_ITEM, parentId, Text(rec->stChannelName).c_str(), rec, 0, outId)
               : static_cast<uint32_t>(DLNA_RET_FAILURE);
}

uint32_t DlnaDmsAddVideoEPGContainerToDB(uint32_t parentId, const DlnaDmsVideoEPGMediaInfo *rec, uint32_t *outId) {
    if (!rec || !outId)
        return DLNA_RET_FAILURE;
    DlnaDBRecordItem item{};
    item.astWord[5].pvRecord = rec;
    uint32_t ret = AddRecord(DLNA_DB_RULE_EPG_CONTAINER, parentId, &item);
    if (ret != DLNA_RET_SUCCESS && ret != DLNA_RET_ALREADY_PRESENT)
        return DLNA_RET_FAILURE;
    *outId = item.astWord[1].ulValue;
    return ret == DLNA_RET_ALREADY_PRESENT ? ret : CountNewContainer(ret, parentId);
}

uint32_t DlnaDmsAddEPGItemToDB(uint32_t containerId, const DlnaDmsVideoEPGMediaInfo *rec, uint32_t *outId) {
    return rec ? AddItem(DLNA_DB_RULE_EPG_ITEM, containerId, Text(rec->stTitle).c_str(), rec, 1, outId)
               : static_cast<uint32_t>(DLNA_RET_FAILURE);
}

uint32_t DlnaDmsAddDownloadItemToDB(uint32_t parentId, const DlnaDmsDownloadMediaInfo *rec, uint32_t *outId) {
    return AddItem(DLNA_DB_RULE_DOWNLOAD_ITEM, parentId, nullptr, rec, 1, outId);
}

uint32_t DlnaDmsAddPVRItemToDB(uint32_t parentId, const DlnaDmsPVRMediaInfo *rec, uint32_t *outId) {
    return AddItem(DLNA_DB_RULE_PVR_ITEM, parentId, nullptr, rec, 1, outId);
}

uint32_t DlnaDmsAddVideoChannelToFileSystem(const DlnaDmsVideoChannelMediaInfo *rec, uint32_t *outObjectId) {
    if (!rec || !outObjectId)
        return DLNA_RET_FAILURE;
    return InSavepoint([&]() -> uint32_t {
        uint32_t parent = static_cast<uint32_t>(-1);  // no group: reachable through Video_All only
        if (rec->ulChannelGroupId != 0) {
            uint32_t ret = DlnaDmsAddVideoChannelGroupToDB(rec, &parent);
            if (ret != DLNA_RET_SUCCESS && ret != DLNA_RET_ALREADY_PRESENT) {
                DLNA_LOGE("Failed to add in DB(table ChannelGroup), ChannelGroupId = %d.",
                          static_cast<int32_t>(rec->ulChannelGroupId));
                return DLNA_RET_FAILURE;
            }
        }
        uint32_t ret = DlnaDmsAddVideoChannelItemToDB(rec, parent, outObjectId);
        if (ret != DLNA_RET_SUCCESS)
            DLNA_LOGE("Failed to add in DB, video channel name = %s.", Text(rec->stChannelName).c_str());
        return ret;
    });
}

uint32_t DlnaDmsAddVideoEPGToFileSystem(const DlnaDmsVideoEPGMediaInfo *rec, uint32_t *outObjectId) {
    if (!rec || !outObjectId)
        return DLNA_RET_FAILURE;
    return InSavepoint([&]() -> uint32_t {
        uint32_t container = 0;
        uint32_t ret = DlnaDmsAddVideoEPGContainerToDB(DLNA_DB_EPG_ROOT_ID, rec, &container);
        if (ret != DLNA_RET_SUCCESS && ret != DLNA_RET_ALREADY_PRESENT) {
            DLNA_LOGE("Failed to add in DB, folder = %s.", Text(rec->stChannelName).c_str());
            return DLNA_RET_FAILURE;
        }
        ret = DlnaDmsAddEPGItemToDB(container, rec, outObjectId);
        if (ret != DLNA_RET_SUCCESS)
            DLNA_LOGE("Failed to add in DB.");
        return ret;
    });
}

uint32_t DlnaDmsAddDownloadItemToFileSystem(const DlnaDmsDownloadMediaInfo *rec, uint32_t *outObjectId) {
    return InSavepoint([&]() -> uint32_t {
        uint32_t ret = DlnaDmsAddDownloadItemToDB(DLNA_DB_DOWNLOAD_ID, rec, outObjectId);
        if (ret != DLNA_RET_SUCCESS)
            DLNA_LOGE("Failed to add in DB.");
        return ret;
    });
}

uint32_t DlnaDmsAddPVRItemToFileSystem(const DlnaDmsPVRMediaInfo *rec, uint32_t *outObjectId) {
    return InSavepoint([&]() -> uint32_t {
        uint32_t ret = DlnaDmsAddPVRItemToDB(DLNA_DB_PVR_ID, rec, outObjectId);
        if (ret != DLNA_RET_SUCCESS)
            DLNA_LOGE("Failed to add in DB.");
        return ret;
    });
}
