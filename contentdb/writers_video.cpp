// The video item writer (rule 112) with the subtitle rows of a video.
#include <string>
#include <vector>

#include "contentdb/db.h"
#include "contentdb/db_lock.h"
#include "contentdb/item_steps.h"
#include "contentdb/statement.h"
#include "contentdb/web_lookups.h"
#include "contentdb/writers_media.h"
#include "core/convert.h"
#include "core/log.h"

namespace {

// Stores one scanned or application-supplied video as a set of linked database rows. The record's
// texts are copied and checked first, then the duplicate test runs, and only after both does a
// chain of writes begin. DlnaDBWriteItemHead opens that chain and yields the object id under which
// the detail, subtitle, search and reference rows are stored. The chain stops at the first step
// that fails, and the item is finished only when all of it has succeeded.
constexpr const char *kVideoClass = "object.item.videoItem";
constexpr const char *kVideoMediaType = "Video";
// Size limits handed to DlnaDBCopyText with each text: the long one for URIs, paths and the
// description, the short one for the rest.
constexpr size_t kShortText = 256;
constexpr size_t kLongText = 1024;

struct VideoTexts {
    std::string title, mimeType, videoUri, genre, duration, dateTaken, description, thumbnailUri, album, actor,
        director, publisher, language;
    std::vector<std::pair<std::string, std::string>> subtitles;  // language, path
};

// Stops at the first text DlnaDBCopyText refuses, leaving t partly filled, so the caller must drop
// it on false. fileName must not be null, since it may become the title.
bool CopyVideoTexts(const DlnaDmsVideoMediaInfo &rec, const char *fileName, VideoTexts *t) {
    struct Field {
        const DlnaString &text;
        size_t size;
        const char *name;
        std::string *out;
    };
    // Pairs each source text with its limit, log name and target. A new text needs a member in
    // VideoTexts, a row here and a place in one of the inserts.
    const Field fields[] = {
        {rec.stTitle, kShortText, "Title", &t->title},
        {rec.stMimeType, kShortText, "MimeType", &t->mimeType},
        {rec.stVideoURI, kLongText, "VideoURI", &t->videoUri},
        {rec.stGenre, kShortText, "Genre", &t->genre},
        {rec.stDuration, kShortText, "Duration", &t->duration},
        {rec.stDateTaken, kShortText, "DateTaken", &t->dateTaken},
        {rec.stDescription, kLongText, "Description", &t->description},
        {rec.stThumbnailsURI, kLongText, "ThumbnailsURI", &t->thumbnailUri},
        {rec.stAlbum, kShortText, "Album", &t->album},
        {rec.stActor, kShortText, "Actor", &t->actor},
        {rec.stDirector, kShortText, "Director", &t->director},
        {rec.stPublisher, kShortText, "Publisher", &t->publisher},
        {rec.stLanguage, kShortText, "Language", &t->language},
    };
    for (const Field &f : fields)
        if (!DlnaDBCopyText(f.text, f.size, f.name, f.out))
            return false;
    for (uint32_t i = 0; rec.pstSubTitles && i < rec.ulSubTitleCount; ++i) {
        std::string language, path;
        if (!DlnaDBCopyText(rec.pstSubTitles[i].stLanguage, kShortText, "subtitle language", &language) ||
            !DlnaDBCopyText(rec.pstSubTitles[i].stPath, kLongText, "subtitle path", &path))
            return false;
        t->subtitles.emplace_back(language, path);
    }
    // Settled before any write because both the head row and the search row use the title: an
    // empty title with the file name "a.mp4" is stored as "a.mp4" in both.
    if (t->title.empty())
        t->title = fileName;
    // A thumbnail URI that fails validation costs the video its thumbnail, not its place in the
    // database.
    if (!t->thumbnailUri.empty() && DlnaValidateThumbnailURI(t->thumbnailUri.c_str()) != 0)
        t->thumbnailUri.clear();
    return true;
}

// Subtitles a scan found are served by the web server under the row's id;
// the application's own are stored as it gave them.
uint32_t WriteSubtitles(int32_t objectId, const DlnaDmsSubTitleList *found, const VideoTexts &t) {
    const char *table = DlnaDBNameOf(DLNA_TBL_MEDIA_EXTEND_INFO);
    // A scan list with at least one node wins, and the subtitles copied from the record are then
    // not written. A null or empty list falls through to them.
    if (found && found->pstHead) {
        for (const DlnaDmsSubTitleNode *node = found->pstHead; node; node = node->pstNext) {
            std::string language, path;
            if (!DlnaDBCopyText(node->stLanguage, kShortText, "subtitle language", &language) ||
                !DlnaDBCopyText(node->stPath, kLongText, "subtitle path", &path))
                return DLNA_RET_FAILURE;
            // The id has to be drawn before the insert because the URL stored in the same row
            // contains it. That is why this insert names the Id column and the one below does not.
            int32_t rowId = 0;
            if (DlnaDBNextExtendRowId(&rowId) != DLNA_RET_SUCCESS)
                return DLNA_RET_FAILURE;
            std::string url = DlnaDBServerUrl(DLNA_VDIR_SUBTITLE, rowId);
            // Under ExtendType 2, ExtendValue2 is the served URL and ExtendValue3 the real path.
            // Under type 1 below, ExtendValue2 is the path as the application gave it.
            if (DlnaDBExecBound(DLNA_SQL_LONG_LEN,
                                DlnaDBStatementText("INSERT INTO %q (Id, ObjectId, ExtendType, ExtendValue1, "
                                                    "ExtendValue2, ExtendValue3) VALUES(?, ?, ?, ?, ?, ?)",
                                                    table),
                                {rowId, objectId, 2, language, url, path}) != DLNA_RET_SUCCESS)
                return DLNA_RET_FAILURE;
        }
        return DLNA_RET_SUCCESS;
    }
    for (const auto &subtitle : t.subtitles)
        if (DlnaDBExecBound(DLNA_SQL_LONG_LEN,
                            DlnaDBStatementText(
                                "INSERT INTO %q (ObjectId, ExtendType, ExtendValue1, ExtendValue2) VALUES(?, ?, ?, ?)",
                                table),
                            {objectId, 1, subtitle.first, subtitle.second}) != DLNA_RET_SUCCESS)
            return DLNA_RET_FAILURE;
    return DLNA_RET_SUCCESS;
}

// Neither item insert lists its columns, so the bound values must follow the tables' column order,
// 8 in the first and 13 in the second. The last value of the first row names the table the second
// insert fills.
uint32_t WriteVideoRows(int32_t objectId, const DlnaDmsVideoMediaInfo &rec, const DlnaDmsSubTitleList *found,
                        const VideoTexts &t) {
    if (DlnaDBExecBound(DLNA_SQL_LONG_LEN,
                        DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?,?,?,?,?)", DlnaDBNameOf(DLNA_TBL_VIDEO_ITEM)),
                        {objectId, t.description, t.actor, t.director, t.publisher, t.language, t.genre,
                         DlnaDBNameOf(DLNA_TBL_SB_VIDEO_ITEM)}) != DLNA_RET_SUCCESS ||
        WriteSubtitles(objectId, found, t) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    return DlnaDBExecBound(
        DLNA_SQL_LONG_LEN,
        DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)", DlnaDBNameOf(DLNA_TBL_SB_VIDEO_ITEM)),
        {objectId, t.videoUri, static_cast<long long>(rec.ullSize), static_cast<int32_t>(rec.ulWidth),
         static_cast<int32_t>(rec.ulHeight), t.duration, t.dateTaken, t.thumbnailUri, t.album, t.mimeType,
         static_cast<int32_t>(rec.ulBitrate), static_cast<int32_t>(rec.ulColorDepth),
         static_cast<int32_t>(rec.ulNrAudioChannels)});
}

}  // namespace

uint32_t DlnaDBAddRecordsToVideoItem(uint32_t parentId, DlnaDBAddRecordsParam *request) {
    DlnaDBRecordItem *item = nullptr;
    const char *fileName = nullptr;
    const void *record = nullptr;
    // Has to come first: item, fileName and record are null until it succeeds, and the lines below
    // use them unchecked.
    if (!DlnaDBItemInputs(request, &item, &fileName, &record))
        return DLNA_RET_FAILURE;
    const auto &rec = *static_cast<const DlnaDmsVideoMediaInfo *>(record);
    VideoTexts t;
    if (!CopyVideoTexts(rec, fileName, &t))
        return DLNA_RET_FAILURE;
    const bool fromScan = DlnaDBAddIsFromScan(*item);
    const DlnaDBAddContext *context = DlnaDBAddContextOf(*item);
    // Any answer but success goes back unchanged instead of becoming DLNA_RET_FAILURE, so the
    // caller can tell the cases apart. No row has been written at this point.
    uint32_t ret = DlnaDBTestItemDuplicate(fromScan, parentId, fileName, rec.ulId, kVideoMediaType);
    if (ret != DLNA_RET_SUCCESS)
        return ret;

    DlnaDBNewIds ids{};
    const char *kindTable = DlnaDBNameOf(DLNA_TBL_VIDEO_ITEM);
    // The head must lead because it fills ids, which later steps read. The parent's child count is
    // raised only once the video's own rows are in.
    if (DlnaDBWriteItemHead(parentId, t.title.c_str(), kVideoClass, kindTable, &ids) != DLNA_RET_SUCCESS ||
        WriteVideoRows(ids.objectId, rec, context ? context->pstSubTitles : nullptr, t) != DLNA_RET_SUCCESS ||
        DlnaDBRaiseChildCount(parentId) != DLNA_RET_SUCCESS ||
        DlnaDBInsertSearchRow(DLNA_TBL_SEARCH_IMAGE_VIDEO, ids.objectId, DlnaGetDlnaDay(t.dateTaken.c_str()),
                              t.title.c_str(), ids.updateId) != DLNA_RET_SUCCESS ||
        DlnaDBAddAllReference(ids.objectId, DLNA_DB_VIDEO_ALL_ID, kindTable) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    return DlnaDBFinishItem(item, fromScan, ids.objectId, rec.ulId, kVideoMediaType);
}
