// Writers of downloads and recordings (rules 214 and 215).
#include <string>

#include "contentdb/db.h"
#include "contentdb/item_steps.h"
#include "contentdb/statement.h"
#include "contentdb/writers_media.h"
#include "contentdb/writers_tv.h"
#include "core/log.h"

namespace {

// Stores one download or one recording from the first item of a request. Both writers take the
// same path: fetch the typed record, copy its texts within their limits, test for a duplicate,
// write the item head, insert one wide row into the kind's table, raise the parent's child count
// and let DlnaDBFinishItem close the job. A recording also gets one extension row per programme
// description. The head must precede the other inserts because it supplies their object id.
constexpr const char *kDownloadClass = "object.item.download";
constexpr const char *kPvrClass = "object.item.pvr";
// Large enough for every record the checks let through (see writers_tv.cpp).
constexpr size_t kRowSqlLen = 16384;
// Both limits are one above the longest text they admit: 256 bytes for kText and 1024 for
// kLongText.
constexpr size_t kText = 257;
constexpr size_t kLongText = 1025;

// Filled in one go by CopyDownloadTexts. The members are copies, so the insert does not depend on
// the record's own buffers.
struct DownloadTexts {
    std::string filePath, duration, mimeType, dmrType, programTitle, appMetadata, contentId, datetime, userId,
        programRating;
};

// The && chain ends at the first refused text and leaves the later members empty, so a false
// result means the whole set has to be dropped.
bool CopyDownloadTexts(const DlnaDmsDownloadMediaInfo &r, DownloadTexts *t) {
    return DlnaDBCopyText(r.stFilePath, kLongText, "FilePath", &t->filePath) &&
           DlnaDBCopyText(r.stDuration, kText, "Duration", &t->duration) &&
           DlnaDBCopyText(r.stMimeType, kText, "MimeType", &t->mimeType) &&
           DlnaDBCopyText(r.stXDMRType, kText, "XDMRType", &t->dmrType) &&
           DlnaDBCopyText(r.stProgramTitle, kText, "ProgramTitle", &t->programTitle) &&
           DlnaDBCopyText(r.stAppMetadata, kText, "AppMetadata", &t->appMetadata) &&
           DlnaDBCopyText(r.stXContentId, kText, "XContentId", &t->contentId) &&
           DlnaDBCopyText(r.stXDatetime, kText, "XDatetime", &t->datetime) &&
           DlnaDBCopyText(r.stXUserId, kText, "XUserId", &t->userId) &&
           DlnaDBCopyText(r.stXProgramRating, kText, "XProgramRating", &t->programRating);
}

// programRating, contentId and the other members go into the row as text, unparsed; the times are
// not checked for form or order here.
struct PvrTexts {
    std::string title, filePath, duration, mimeType, scheduleId, recordType, channelKey, parentScheduleId,
        createTime, startTime, endTime, contentId, userId, programRating, extendInfo;
};

// Works like CopyDownloadTexts. ExtendInfo is the exception among the limits: it may be far longer
// than the other texts and is measured against kRowSqlLen.
bool CopyPvrTexts(const DlnaDmsPVRMediaInfo &r, PvrTexts *t) {
    return DlnaDBCopyText(r.stTitle, kText, "Title", &t->title) &&
           DlnaDBCopyText(r.stFilePath, kLongText, "FilePath", &t->filePath) &&
           DlnaDBCopyText(r.stDuration, kText, "Duration", &t->duration) &&
           DlnaDBCopyText(r.stMimeType, kText, "MimeType", &t->mimeType) &&
           DlnaDBCopyText(r.stScheduleId, kText, "ScheduleId", &t->scheduleId) &&
           DlnaDBCopyText(r.stRecordType, kText, "RecordType", &t->recordType) &&
           DlnaDBCopyText(r.stChannelKey, kText, "ChannelKey", &t->channelKey) &&
           DlnaDBCopyText(r.stParentScheduleId, kText, "ParentScheduleId", &t->parentScheduleId) &&
           DlnaDBCopyText(r.stCreateTime, kText, "CreateTime", &t->createTime) &&
           DlnaDBCopyText(r.stStartTime, kText, "StartTime", &t->startTime) &&
           DlnaDBCopyText(r.stEndTime, kText, "EndTime", &t->endTime) &&
           DlnaDBCopyText(r.stContentId, kText, "ContentId", &t->contentId) &&
           DlnaDBCopyText(r.stUserId, kText, "UserId", &t->userId) &&
           DlnaDBCopyText(r.stProgramRating, kText, "ProgramRating", &t->programRating) &&
           DlnaDBCopyText(r.stExtendInfo, kRowSqlLen, "ExtendInfo", &t->extendInfo);
}

// The caller names the record type, and the cast from the untyped word 5 is not checked, so the
// type has to match the kind of request. A non-null result implies that *item is set too, which is
// why the callers test the record alone before they use *item.
template <typename Record>
const Record *RecordOf(DlnaDBAddRecordsParam *request, DlnaDBRecordItem **item) {
    *item = DlnaDBFirstItem(request);
    const Record *rec = *item ? static_cast<const Record *>((*item)->astWord[5].pvRecord) : nullptr;
    if (!rec)
        DLNA_LLOGE("pstInput is null ");
    return rec;
}

// One extension row per description, in array order.
uint32_t WriteDescriptions(int32_t objectId, const DlnaDmsPVRMediaInfo &r) {
    // A count of 0 is valid with or without an array and writes nothing. A positive count with a
    // null array is refused before the loop could read through it.
    if (r.ulDescriptionCount > 0 && !r.pstDescriptions)
        return DLNA_RET_FAILURE;
    const char *extend = DlnaDBNameOf(DLNA_TBL_MEDIA_EXTEND_INFO);
    // The statement works out the new Id itself, as the highest one plus one: with 41 as the
    // highest, the first description gets 42 and the next 43. As the subquery runs anew with each
    // insert, one statement text serves the whole loop.
    const std::string sql =
        DlnaDBStatementText("INSERT INTO %q VALUES((select max(Id) FROM %q)+1, ?, ?, ?, ?, ?, '', '')", extend, extend);
    for (uint32_t i = 0; i < r.ulDescriptionCount; ++i) {
        const DlnaPVRDesInfo &d = r.pstDescriptions[i];
        std::string language, title, text;
        // The texts are checked row by row, so a refused text in the third description comes to
        // light after the first two rows have been inserted.
        if (!DlnaDBCopyText(d.stProgramLanguageCode, kText, "ProgramLanguageCode", &language) ||
            !DlnaDBCopyText(d.stProgramTitle, kText, "ProgramTitle", &title) ||
            !DlnaDBCopyText(d.stProgramDes, kLongText, "ProgramDes", &text) ||
            DlnaDBExecBound(kRowSqlLen, sql, {objectId, 0, language, title, text}) != DLNA_RET_SUCCESS)
            return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

}  // namespace

// The programme title acts as the object's title, as the name in the duplicate test and as a
// column of the row. There is no fallback to a file name when it is empty.
uint32_t DlnaDBAddRecordsToDownloadItem(uint32_t parentId, DlnaDBAddRecordsParam *request) {
    DlnaDBRecordItem *item = nullptr;
    const auto *rec = RecordOf<DlnaDmsDownloadMediaInfo>(request, &item);
    DownloadTexts t;
    // The test of rec comes first, and || keeps CopyDownloadTexts from being given a null record.
    if (!rec || !CopyDownloadTexts(*rec, &t))
        return DLNA_RET_FAILURE;
    bool fromScan = DlnaDBAddIsFromScan(*item);
    // Any code other than success is returned as it is, before an id has been taken or a row
    // written.
    uint32_t ret = DlnaDBTestItemDuplicate(fromScan, parentId, t.programTitle.c_str(), rec->ulId,
                                           DLNA_DB_MEDIA_DOWNLOAD);
    if (ret != DLNA_RET_SUCCESS)
        return ret;
    DlnaDBNewIds ids{};
    const char *kind = DlnaDBNameOf(DLNA_TBL_DOWNLOAD_ITEM);
    // kind is given to the head and is also the table of the insert, so the two cannot drift
    // apart. The values bind by position and must keep the table's column order; the file size
    // stays 64 bits wide, while the application's id and the bitrate are bound as 32-bit numbers.
    if (DlnaDBWriteItemHead(parentId, t.programTitle.c_str(), kDownloadClass, kind, &ids) != DLNA_RET_SUCCESS ||
        DlnaDBExecBound(kRowSqlLen, DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)", kind),
                        {ids.objectId, static_cast<int32_t>(rec->ulId), t.appMetadata, t.programTitle, t.dmrType,
                         t.filePath, static_cast<long long>(rec->ullSize), static_cast<int32_t>(rec->ulBitrate),
                         t.duration, t.mimeType, t.contentId, t.datetime, t.userId,
                         t.programRating}) != DLNA_RET_SUCCESS ||
        DlnaDBUpdateRecords(DLNA_DB_UPDATE_CHILD_COUNT, parentId, 0, 1) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    return DlnaDBFinishItem(item, fromScan, ids.objectId, rec->ulId, DLNA_DB_MEDIA_DOWNLOAD);
}

// Differs from the download writer in taking the record's own title for the object and in writing
// the descriptions at the end.
uint32_t DlnaDBAddRecordsToPVRItem(uint32_t parentId, DlnaDBAddRecordsParam *request) {
    DlnaDBRecordItem *item = nullptr;
    const auto *rec = RecordOf<DlnaDmsPVRMediaInfo>(request, &item);
    PvrTexts t;
    if (!rec || !CopyPvrTexts(*rec, &t))
        return DLNA_RET_FAILURE;
    bool fromScan = DlnaDBAddIsFromScan(*item);
    uint32_t ret = DlnaDBTestItemDuplicate(fromScan, parentId, t.title.c_str(), rec->ulId, DLNA_DB_MEDIA_PVR);
    if (ret != DLNA_RET_SUCCESS)
        return ret;
    DlnaDBNewIds ids{};
    const char *kind = DlnaDBNameOf(DLNA_TBL_PVR_ITEM);
    // Can be built before the ids are known, because the object id is a bound value and not part
    // of the text.
    const std::string sql = DlnaDBStatementText(
        "INSERT INTO %q VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", kind);
    DLNA_LLOGI("query is %s", sql.c_str());
    // WriteDescriptions is last since its rows carry the object id from the head. If it fails, the
    // writer reports failure and DlnaDBFinishItem is not called.
    if (DlnaDBWriteItemHead(parentId, t.title.c_str(), kPvrClass, kind, &ids) != DLNA_RET_SUCCESS ||
        DlnaDBExecBound(kRowSqlLen, sql,
                        {ids.objectId, static_cast<int32_t>(rec->ulId), t.filePath,
                         static_cast<long long>(rec->ullSize), t.duration, t.mimeType,
                         static_cast<int32_t>(rec->ulBitrate), t.scheduleId, t.recordType, t.channelKey,
                         t.parentScheduleId, t.createTime, t.startTime, t.endTime,
                         static_cast<int32_t>(rec->ulContentSource), t.contentId, t.userId, t.programRating,
                         static_cast<int32_t>(rec->ulContentType), t.extendInfo,
                         static_cast<int32_t>(rec->ulState)}) != DLNA_RET_SUCCESS ||
        DlnaDBUpdateRecords(DLNA_DB_UPDATE_CHILD_COUNT, parentId, 0, 1) != DLNA_RET_SUCCESS ||
        WriteDescriptions(ids.objectId, *rec) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    return DlnaDBFinishItem(item, fromScan, ids.objectId, rec->ulId, DLNA_DB_MEDIA_PVR);
}
