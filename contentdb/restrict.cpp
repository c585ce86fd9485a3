// The sharing flags and the restriction walk.
#include "contentdb/restrict.h"

#include <cstring>
#include <mutex>

#include "contentdb/db.h"
#include "contentdb/db_lock.h"
#include "contentdb/shared_dirs.h"
#include "contentdb/statement.h"
#include "core/log.h"
#include "dlna_types.h"

namespace {

// The limit counts the terminating zero, so the longest accepted path has 1023 bytes.
constexpr size_t kDirPathLimit = 1024;

// The column name is pasted into the SQL with %s, unquoted, so it must remain a fixed name chosen
// in this code. The flag is written as a signed number.
int32_t UpdateFlag(const char *column, uint32_t objectId, uint32_t flag) {
    return static_cast<int32_t>(DlnaDBExecf(DLNA_SQL_LEN, "UPDATE %q SET %s = %d WHERE ObjectId = %u",
                                            DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES), column,
                                            static_cast<int32_t>(flag), objectId));
}

}  // namespace

int32_t DlnaDBUpdateBasePropertyIsShared(uint32_t objectId, uint32_t flag) {
    return UpdateFlag("IsShared", objectId, flag);
}

int32_t DlnaDBUpdateBasePropertyUploadInprogress(uint32_t objectId, uint32_t flag) {
    return UpdateFlag("UploadInprogress", objectId, flag);
}

int32_t DlnaDBUpdateBasePropertyIsSharedAllItems(uint32_t flag) {
    // The doubled percent sign becomes a single one after formatting, which makes it the LIKE
    // wildcard. Containers therefore keep their flag, and so do rows whose class is NULL, since
    // NOT LIKE is not true for them.
    return static_cast<int32_t>(DlnaDBExecf(DLNA_SQL_LEN,
                                            "UPDATE %q SET IsShared = %d WHERE class NOT LIKE 'object.container%%' ",
                                            DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES), static_cast<int32_t>(flag)));
}

int32_t DlnaDBUpdateUploadedItemSize(uint32_t objectId, uint64_t size) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    // The caller does not say which kind of item it is, so all three tables are tried; an UPDATE
    // that matches no row changes nothing and is no error in SQL.
    for (DlnaDBTableType table : {DLNA_TBL_SB_IMAGE_ITEM, DLNA_TBL_SB_AUDIO_ITEM, DLNA_TBL_SB_VIDEO_ITEM})
        if (DlnaDBExecf(DLNA_SQL_LEN, "UPDATE %q SET Size = %llu WHERE ObjectId = %u", DlnaDBNameOf(table),
                        static_cast<unsigned long long>(size), objectId) != DLNA_RET_SUCCESS)
            return DLNA_RET_FAILURE;
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsRestrictShareDirFromDB(const char *dirPath) {
    if (!dirPath)
        return DLNA_RET_FAILURE;
    size_t length = strlen(dirPath);
    if (length >= kDirPathLimit) {
        DLNA_LLOGE("The directory path length(%d) is more than the length(%d) supported by ZEM DLNA ",
                   static_cast<int32_t>(length), static_cast<int32_t>(kDirPathLimit));
        return DLNA_RET_FAILURE;
    }
    uint32_t folder = 0;
    uint32_t ret = DlnaDmsCheckDirExist(dirPath, &folder);
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("Specified dir path = %s is not existing in DB. ", dirPath);
        // The code of the lookup is passed on unchanged, so a caller may see a value other than
        // the plain failure used above.
        return ret;
    }
    // With stopId 0, an object numbered 0 is the one left out.
    return DlnaDBRestrictRecordFromDB(static_cast<int32_t>(folder), 0);
}

uint32_t DlnaDBRestrictRecordFromDB(int32_t objectId, uint32_t stopId) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    int64_t reference = 0;
    // The query serves as an existence check: a missing object fails here, whereas the UPDATE
    // below would match nothing and still succeed. The value read is not used further.
    if (DlnaDBQueryInt64(DlnaSql(DLNA_SQL_LEN, "SELECT ReferenceID FROM %q WHERE ObjectId = %d",
                                 DlnaDBNameOf(DLNA_TBL_OBJECT), objectId),
                         &reference) != SQLITE_ROW) {
        DLNA_LLOGE("Failed to get the RefId from table");
        return DLNA_RET_FAILURE;
    }
    // The whole subtree in one statement; references have no base-property
    // row of their own, so they are left as they are.
    return DlnaDBExecf(DLNA_SQL_LEN,
                       "WITH RECURSIVE sub(id) AS (SELECT %d UNION SELECT o.ObjectId FROM %q o JOIN sub ON "
                       "o.ParentId = sub.id) UPDATE %q SET IsShared = 1 WHERE ObjectId IN (SELECT id FROM sub) AND "
                       "ObjectId <> %d",
                       objectId, DlnaDBNameOf(DLNA_TBL_OBJECT), DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES),
                       static_cast<int32_t>(stopId));
}
