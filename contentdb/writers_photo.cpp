// The photo item writer (rule 110).
#include <string>

#include "contentdb/add_context.h"
#include "contentdb/db.h"
#include "contentdb/item_steps.h"
#include "contentdb/statement.h"
#include "core/convert.h"
#include "core/log.h"

namespace {

// Stores one photo from the first item of a request. Texts are copied and checked first, then a
// duplicate test runs, and after that the object, base, item and image rows are written under one
// new object id, followed by the search row and a reference under the all-photos container. The
// flag gbSharedDirInvk steers both ends: it selects how duplicates are recognised and whether a
// relation row to the application's id is written. The new id goes back to the caller in word 1 of
// the item.
constexpr const char *kPhotoClass = "object.item.imageItem.photo";
constexpr const char *kPhotoMediaType = "Photo";
// The two bound values are the parent id and the title, in that order. The join on ObjectId is
// needed because ParentId and Title are kept in different tables.
constexpr const char *kTitleSql =
    "SELECT %q.ObjectId FROM %q, %q WHERE ParentId = ? AND %q.ObjectId = %q.ObjectId AND Title= ?";
constexpr size_t kShortText = 256;
constexpr size_t kLongText = 1024;

// The record's texts as the rows store them.
struct PhotoTexts {
    std::string title, mimeType, photoUri, dateTaken, thumbnailUri, description, date, album;
};

// Stops at the first text that is refused, leaving the remaining members empty. It runs before any
// query, so a record with an unusable text never touches the database.
bool CopyPhotoTexts(const DlnaDmsPhotoMediaInfo &rec, const char *fileName, PhotoTexts *t) {
    if (!DlnaDBCopyText(rec.stTitle, kShortText, "Title", &t->title) ||
        !DlnaDBCopyText(rec.stMimeType, kShortText, "MimeType", &t->mimeType) ||
        !DlnaDBCopyText(rec.stPhotoURI, kLongText, "PhotoURI", &t->photoUri) ||
        !DlnaDBCopyText(rec.stDateTaken, kShortText, "DateTaken", &t->dateTaken) ||
        !DlnaDBCopyText(rec.stThumbnailsURI, kLongText, "ThumbnailsURI", &t->thumbnailUri) ||
        !DlnaDBCopyText(rec.stDescription, kLongText, "Description", &t->description) ||
        !DlnaDBCopyText(rec.stDate, kShortText, "Date", &t->date) ||
        !DlnaDBCopyText(rec.stAlbum, kShortText, "Album", &t->album))
        return false;
    // Gives the object a title to be listed and searched by. The caller has made sure that
    // fileName is not null.
    if (t->title.empty())
        t->title = fileName;
    // Only pictures a peer can show are offered as thumbnails.
    if (!t->thumbnailUri.empty() && DlnaValidateThumbnailURI(t->thumbnailUri.c_str()) != 0)
        t->thumbnailUri.clear();
    return true;
}

// 0 when the photo may be written; 2001 or 1 when it is already stored.
uint32_t TestDuplicate(uint32_t parentId, const char *fileName, const DlnaDmsPhotoMediaInfo &rec) {
    bool found = false;
    // With the flag set, a photo is recognised by its file name among the titles under the parent,
    // and a hit returns DLNA_DB_ALREADY_PRESENT. Otherwise the application's id is looked up among
    // the relations of type "Photo", and a hit returns DLNA_RET_FAILURE. The parent plays no part
    // in that second test.
    if (gbSharedDirInvk.load()) {
        int32_t existing = 0;
        if (DlnaDBFindChildByTitle(kTitleSql, parentId, fileName, &found, &existing) != DLNA_RET_SUCCESS)
            return DLNA_RET_FAILURE;
        if (found) {
            DLNA_LLOGI("Object with id %d is Present in the %s Table Returned !!", existing,
                       DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES));
            return DLNA_DB_ALREADY_PRESENT;
        }
        return DLNA_RET_SUCCESS;
    }
    if (DlnaDBFindRelation(rec.ulId, kPhotoMediaType, &found) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    if (found) {
        DLNA_LLOGE("Object %d is already present in DB  ", static_cast<int32_t>(rec.ulId));
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

// The first row ends with the name of the table that holds the second, and both share the object
// id. The record's two dates go separate ways: date into the first row, dateTaken into the second.
uint32_t WriteKindRows(int32_t objectId, const DlnaDmsPhotoMediaInfo &rec, const PhotoTexts &t) {
    if (DlnaDBExecBound(DLNA_SQL_LONG_LEN,
                        DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?)", DlnaDBNameOf(DLNA_TBL_IMAGE_ITEM)),
                        {objectId, t.description, t.date, DlnaDBNameOf(DLNA_TBL_SB_IMAGE_ITEM)}) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    return DlnaDBExecBound(
        DLNA_SQL_LONG_LEN,
        DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?,?,?,?,?,?,?)", DlnaDBNameOf(DLNA_TBL_SB_IMAGE_ITEM)),
        {objectId, t.mimeType, static_cast<int32_t>(rec.ulWidth), static_cast<int32_t>(rec.ulHeight),
         static_cast<long long>(rec.ullSize), t.photoUri, t.dateTaken, t.album, t.thumbnailUri,
         static_cast<int32_t>(rec.ulColorDepth)});
}

}  // namespace

// Word 0 of the item brings the file name and word 5 the record; both are required. A null item
// leaves both pointers null, so one test covers the three cases.
uint32_t DlnaDBAddRecordsToPhotoItem(uint32_t parentId, DlnaDBAddRecordsParam *request) {
    DlnaDBRecordItem *item = DlnaDBFirstItem(request);
    const char *fileName = item ? item->astWord[0].pcText : nullptr;
    const auto *rec = item ? static_cast<const DlnaDmsPhotoMediaInfo *>(item->astWord[5].pvRecord) : nullptr;
    if (!fileName || !rec) {
        DLNA_LLOGE("pstInput is null ");
        return DLNA_RET_FAILURE;
    }
    PhotoTexts t;
    if (!CopyPhotoTexts(*rec, fileName, &t))
        return DLNA_RET_FAILURE;
    uint32_t ret = TestDuplicate(parentId, fileName, *rec);
    if (ret != DLNA_RET_SUCCESS)
        return ret;

    DlnaDBNewIds ids{};
    const char *kindTable = DlnaDBNameOf(DLNA_TBL_IMAGE_ITEM);
    // DlnaDBTakeIds must come first, as the later calls use the object id or update id it fills
    // in. The parent's count rises after the photo's own rows are written, and the search row is
    // dated from t.date, not from dateTaken.
    if (DlnaDBTakeIds(kPhotoClass, &ids) != DLNA_RET_SUCCESS ||
        DlnaDBInsertObjectRow(ids.objectId, static_cast<int32_t>(parentId), -1,
                              DlnaDBNameOf(DLNA_TBL_ITEMS_ALL)) != DLNA_RET_SUCCESS ||
        DlnaDBInsertBaseRow(ids.objectId, t.title.c_str(), kPhotoClass) != DLNA_RET_SUCCESS ||
        DlnaDBInsertItemsAllRow(ids.objectId, ids.updateId, kindTable) != DLNA_RET_SUCCESS ||
        WriteKindRows(ids.objectId, *rec, t) != DLNA_RET_SUCCESS || DlnaDBRaiseChildCount(parentId) != DLNA_RET_SUCCESS ||
        DlnaDBInsertSearchRow(DLNA_TBL_SEARCH_IMAGE_VIDEO, ids.objectId, DlnaGetDlnaDay(t.date.c_str()),
                              t.title.c_str(), ids.updateId) != DLNA_RET_SUCCESS ||
        DlnaDBAddAllReference(ids.objectId, DLNA_DB_PHOTO_ALL_ID, kindTable) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    // Counterpart of TestDuplicate: the relation row written here is what its lookup by
    // application id finds when the same photo is added again. In shared directory mode that
    // lookup is not made, and no row is written.
    if (!gbSharedDirInvk.load() &&
        DlnaDBInsertRelationRow(ids.objectId, rec->ulId, kPhotoMediaType) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    // Reached on success only; after a failure or a duplicate, word 1 is left as the caller set
    // it.
    item->astWord[1].ulValue = static_cast<uint32_t>(ids.objectId);
    return DLNA_RET_SUCCESS;
}
