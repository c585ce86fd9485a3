// Writers of channel groups, channels, EPG containers and EPG events
// (rules 210-213).
#include "contentdb/writers_tv.h"

#include <string>

#include "contentdb/db.h"
#include "contentdb/item_steps.h"
#include "contentdb/statement.h"
#include "contentdb/web_lookups.h"
#include "contentdb/writers_media.h"
#include "core/log.h"

namespace {

// Stores channel groups, channels, EPG containers and EPG events, one per request. Each writer
// reads its record from the first item, copies the texts it needs, and uses FindOne to look for
// the same thing under the same parent. A hit puts the existing object id into the item and
// returns DLNA_DB_ALREADY_PRESENT; otherwise the head rows are written, then the kind's own rows,
// which need the new object id. The two container writers share WriteContainerHead and also hand
// back an update id. The two item writers, when not called from a scan, test the application's id
// against the stored relations as well.
constexpr const char *kGroupClass = "object.container.channelGroup";
constexpr const char *kChannelClass = "object.item.videoItem.videoBroadcast";
constexpr const char *kEpgContainerClass = "object.container.epgContainer";
constexpr const char *kEpgItemClass = "object.item.epgItem";
// Constants every group row carries.
constexpr const char *kGroupNameId = "CHINA_SPORT";
constexpr const char *kDlnaContainerType = "xmlns:dlna=\"urn:schemas-dlna-org:metadata-1-0/\"";
// Statement buffers of the formatted forms: large enough for every record
// the checks let through (each text at its limit, every character a
// quote), so that no valid record is refused for its statement's length.
constexpr size_t kChannelSqlLen = 16384;
constexpr size_t kRowSqlLen = 16384;
// The record's texts: at most 256 bytes (1024 for the EPG thumbnail).
constexpr size_t kText = 257;
constexpr size_t kLongText = 1025;

// Whether a row answers a query with bound values; its first column.
uint32_t FindOne(size_t size, const std::string &sql, DlnaDBValues values, bool *found, int32_t *id) {
    // Three outcomes: SQLITE_ROW sets *found and the id, SQLITE_DONE clears *found and gives id 0,
    // and any other code returns failure with both outputs untouched. Callers must therefore check
    // the return value before they look at found.
    int64_t value = 0;
    // An empty text means there is no statement to run. It is treated like one that is too long,
    // so it ends as a failure and is not mistaken for "nothing found".
    int rc = sql.empty() ? SQLITE_TOOBIG : DlnaDBQueryInt64Bound(size, sql, values, &value);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return DLNA_RET_FAILURE;
    *found = rc == SQLITE_ROW;
    *id = static_cast<int32_t>(value);
    return DLNA_RET_SUCCESS;
}

// 1 when the application id is stored under mediaType already.
uint32_t TestRelation(uint32_t appId, const char *mediaType) {
    // The false selects the test for items that do not come from a scan. Parent and name are given
    // as 0 and null, because the application id and mediaType identify the entry.
    return DlnaDBTestItemDuplicate(false, 0, nullptr, appId, mediaType);
}

// The object and base rows of a new container with its container row.
uint32_t WriteContainerHead(uint32_t parentId, const char *title, const char *upnpClass, uint32_t kindTable,
                            DlnaDBNewIds *ids) {
    // DlnaDBTakeIds fills *ids, and the three inserts after it depend on that. The row in
    // kindTable itself is left to the caller, since its columns differ between groups and EPG
    // containers; kindTable is only named in the container row here.
    if (DlnaDBTakeIds(upnpClass, ids) != DLNA_RET_SUCCESS ||
        DlnaDBInsertObjectRow(ids->objectId, static_cast<int32_t>(parentId), -1,
                              DlnaDBNameOf(DLNA_TBL_CONTAINER_ALL)) != DLNA_RET_SUCCESS ||
        DlnaDBInsertBaseRow(ids->objectId, title, upnpClass) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    return DlnaDBInsertContainerAllRow(ids->objectId, ids->updateId, DlnaDBNameOf(kindTable), nullptr);
}

// Words 3 and 4 (title, protocolInfo) and 5 (the record) of an item.
template <typename Record>
bool ItemInputs(DlnaDBAddRecordsParam *request, bool withTexts, DlnaDBRecordItem **item, const Record **rec) {
    *item = DlnaDBFirstItem(request);
    *rec = *item ? static_cast<const Record *>((*item)->astWord[5].pvRecord) : nullptr;
    // *rec is null when there is no item, so the first test guards the reads of words 3 and 4
    // behind it. withTexts is true for the two item writers, which store both texts; the container
    // writers pass false, and words 3 and 4 may then be null.
    if (!*rec || (withTexts && (!(*item)->astWord[3].pcText || !(*item)->astWord[4].pcText))) {
        DLNA_LLOGE("pstInput is null ");
        return false;
    }
    return true;
}

// Copies of the channel's texts. The title and the MIME type are not among them: they come from
// words 3 and 4 of the item.
struct ChannelTexts {
    std::string name, groupName, icon, iptvContentId, iptvUserId, price, priceCurrency;
};

// A single refused text rejects the channel as a whole, before any lookup or insert is made.
bool CopyChannelTexts(const DlnaDmsVideoChannelMediaInfo &r, ChannelTexts *t) {
    return DlnaDBCopyText(r.stChannelName, kText, "ChannelName", &t->name) &&
           DlnaDBCopyText(r.stChannelGroupName, kText, "ChannelGroupName", &t->groupName) &&
           DlnaDBCopyText(r.stChannelIcon, kText, "ChannelIcon", &t->icon) &&
           DlnaDBCopyText(r.stResIPTVContentId, kText, "ResIPTVContentId", &t->iptvContentId) &&
           DlnaDBCopyText(r.stResIPTVUserId, kText, "ResIPTVUserId", &t->iptvUserId) &&
           DlnaDBCopyText(r.stPrice, kText, "Price", &t->price) &&
           DlnaDBCopyText(r.stPriceCurrency, kText, "PriceCurrency", &t->priceCurrency);
}

// The URL a stream object is stored with: 0, or 1 (logged).
uint32_t StreamUrl(uint32_t itemType, int32_t objectId, std::string *url) {
    // The URL is built from the object id, so this can run only after the head has been written.
    // *url is assigned on success alone.
    char buf[DLNA_ITEM_URL_LEN] = {};
    if (DlnaCreateItemUrl(itemType, static_cast<uint32_t>(objectId), buf) != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("Get acVideoUri error! ");
        return DLNA_RET_FAILURE;
    }
    *url = buf;
    return DLNA_RET_SUCCESS;
}

// Writes the video row, then the broadcast row, and finally counts the channel in its parent. The
// video row has empty texts in its middle columns and ends with the name of the broadcast table,
// where the channel's real data is kept.
uint32_t WriteChannelRows(int32_t objectId, uint32_t parentId, const DlnaDmsVideoChannelMediaInfo &r,
                          const ChannelTexts &t, const char *mimeType) {
    const char *broadcast = DlnaDBNameOf(DLNA_TBL_VIDEO_BROADCAST_ITEM);
    uint32_t ret = DlnaDBExecBound(
        kChannelSqlLen,
        DlnaDBStatementText("INSERT INTO %q VALUES(?,'','','','','','',?)", DlnaDBNameOf(DLNA_TBL_VIDEO_ITEM)),
        {objectId, broadcast});
    if (ret != DLNA_RET_SUCCESS)
        return ret;
    std::string url;
    // Must precede the broadcast insert, which stores the URL as one of its columns.
    if (StreamUrl(3, objectId, &url) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    // The application's id is stored as decimal text made from its signed 32-bit value: 7 becomes
    // "7" and 4294967295 becomes "-1". The lookup in DlnaDBAddRecordsToChannelItem builds its text
    // in the same way; change one without the other and stored channels are no longer recognised.
    // The channel number is bound twice, the second time as the channel id in front of its type
    // text.
    ret = DlnaDBExecBound(
        kChannelSqlLen, DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?, ?, ?,?,?,?,?,?,?,?,?,?,?,?)", broadcast),
        {objectId, std::to_string(static_cast<int32_t>(r.ulId)), static_cast<int32_t>(r.ulChannelNr), t.name, t.icon,
         static_cast<int32_t>(r.ulChannelNr), DlnaDBChannelIdTypeText(r.ulChannelIdType), url, mimeType,
         static_cast<int32_t>(r.ulChannelGroupId), static_cast<int32_t>(r.ulResContentSource),
         static_cast<int32_t>(r.ulResProgramRating), static_cast<int32_t>(r.ulRecordable), t.iptvContentId,
         t.iptvUserId, t.price, t.priceCurrency});
    if (ret != DLNA_RET_SUCCESS)
        return ret;
    // A channel without a group (parent -1) has no parent row to count in.
    return DlnaDBUpdateRecords(DLNA_DB_UPDATE_CHILD_COUNT, parentId, 0, 1);
}

// Copies of the event's texts, kept apart from the URL and MIME type, which WriteEpgRow gets as
// separate arguments.
struct EpgTexts {
    std::string title, channelName, programTitle, programId, start, end, thumbnail, description, provider,
        iptvContentId, iptvUserId, genre, artist, actor, director, publisher, language, price, priceCurrency;
};

// The thumbnail URI alone gets the long limit. The description has to fit into 256 bytes like the
// names, and a longer one makes the whole event fail.
bool CopyEpgTexts(const DlnaDmsVideoEPGMediaInfo &r, EpgTexts *t) {
    return DlnaDBCopyText(r.stTitle, kText, "Title", &t->title) &&
           DlnaDBCopyText(r.stChannelName, kText, "ChannelName", &t->channelName) &&
           DlnaDBCopyText(r.stProgramTitle, kText, "ProgramTitle", &t->programTitle) &&
           DlnaDBCopyText(r.stProgramId, kText, "ProgramId", &t->programId) &&
           DlnaDBCopyText(r.stScheduledStartTime, kText, "ScheduledStartTime", &t->start) &&
           DlnaDBCopyText(r.stScheduledEndTime, kText, "ScheduledEndTime", &t->end) &&
           DlnaDBCopyText(r.stThumbnailsUri, kLongText, "ThumbnailsUri", &t->thumbnail) &&
           DlnaDBCopyText(r.stDescription, kText, "Description", &t->description) &&
           DlnaDBCopyText(r.stEpgProviderName, kText, "EpgProviderName", &t->provider) &&
           DlnaDBCopyText(r.stResIPTVContentId, kText, "ResIPTVContentId", &t->iptvContentId) &&
           DlnaDBCopyText(r.stResIPTVUserId, kText, "ResIPTVUserId", &t->iptvUserId) &&
           DlnaDBCopyText(r.stGenre, kText, "Genre", &t->genre) &&
           DlnaDBCopyText(r.stArtist, kText, "Artist", &t->artist) &&
           DlnaDBCopyText(r.stActor, kText, "Actor", &t->actor) &&
           DlnaDBCopyText(r.stDirector, kText, "Director", &t->director) &&
           DlnaDBCopyText(r.stPublisher, kText, "Publisher", &t->publisher) &&
           DlnaDBCopyText(r.stLanguage, kText, "Language", &t->language) &&
           DlnaDBCopyText(r.stPrice, kText, "Price", &t->price) &&
           DlnaDBCopyText(r.stPriceCurrency, kText, "PriceCurrency", &t->priceCurrency);
}

// One wide row holds the whole event, without a second table as channels have. The URL comes in
// ready made because it needs the object id, and the MIME type is word 4 of the item.
uint32_t WriteEpgRow(int32_t objectId, const DlnaDmsVideoEPGMediaInfo &r, const EpgTexts &t, const std::string &url,
                     const char *mimeType) {
    // The values bind by position, so a column added to the table needs its placeholder and its
    // value at the same place. As with channels, the id is stored as text, and the channel number
    // appears twice: once as the number and once as the channel id before its type.
    return DlnaDBExecBound(
        kRowSqlLen,
        DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                            DlnaDBNameOf(DLNA_TBL_EPG_ITEM)),
        {objectId, std::to_string(static_cast<int32_t>(r.ulId)), static_cast<int32_t>(r.ulChannelNr), t.channelName,
         static_cast<int32_t>(r.ulChannelNr), DlnaDBChannelIdTypeText(r.ulChannelIdType), t.programTitle,
         t.programId, static_cast<int32_t>(r.ulResContentSource), static_cast<int32_t>(r.ulResProgramRating),
         static_cast<int32_t>(r.ulResPlayState), url, mimeType, static_cast<int32_t>(r.ulRecordable), t.start, t.end,
         t.description, t.thumbnail, t.provider, t.iptvContentId, t.iptvUserId, t.genre, t.artist, t.actor,
         t.director, t.publisher, t.language, t.price, t.priceCurrency});
}

}  // namespace

// Codes other than 0 and 1 give an empty text, not a null pointer, so callers can bind the result
// without a check. The literals live as long as the program and need no freeing. Channels, EPG
// containers and EPG events all use this mapping, which keeps their type columns comparable.
const char *DlnaDBChannelIdTypeText(uint32_t code) {
    switch (code) {
    case 0: return "DIGITAL";
    case 1: return "ANALOG";
    default: return "";
    }
}

// Returns the group's object id in word 0 and, for a new group, the update id in word 1.
uint32_t DlnaDBAddRecordsToChannelGroup(uint32_t parentId, DlnaDBAddRecordsParam *request) {
    DlnaDBRecordItem *item = nullptr;
    const DlnaDmsVideoChannelMediaInfo *rec = nullptr;
    // ItemInputs is told not to ask for the texts, as word 4 is not used here. Word 3 is the title
    // of the new container and is therefore tested separately.
    if (!ItemInputs(request, false, &item, &rec) || !item->astWord[3].pcText) {
        DLNA_LLOGE("pstInput is null ");
        return DLNA_RET_FAILURE;
    }
    std::string groupName;
    if (!DlnaDBCopyText(rec->stChannelGroupName, kText, "ChannelGroupName", &groupName))
        return DLNA_RET_FAILURE;
    // The lookup below spells the object table as DLNAObjectTable in one place and inserts this
    // name elsewhere, so the two must stay equal for the statement to be valid.
    const char *objects = DlnaDBNameOf(DLNA_TBL_OBJECT), *groups = DlnaDBNameOf(DLNA_TBL_CHANNEL_GROUP);
    bool found = false;
    int32_t existing = 0;
    // A group is recognised by its ChannelGroupId under this parent. The same id under another
    // parent does not count, and neither does the name: id 3 sent again with a new name finds the
    // old group, whose stored name stays.
    if (FindOne(DLNA_SQL_LEN,
                DlnaDBStatementText("SELECT %q.ObjectId FROM %q, %q WHERE DLNAObjectTable.ParentId=? AND "
                                    "%q.ObjectId=%q.ObjectId AND  %q.ChannelGroupId=?",
                                    objects, objects, groups, objects, groups, groups),
                {static_cast<int32_t>(parentId), static_cast<int32_t>(rec->ulChannelGroupId)}, &found,
                &existing) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    if (found) {
        // A duplicate hands back the object id alone; word 1 keeps the value it had.
        item->astWord[0].ulValue = static_cast<uint32_t>(existing);
        return DLNA_DB_ALREADY_PRESENT;
    }
    DlnaDBNewIds ids{};
    // The object's title is word 3, while the record's ChannelGroupName goes into the group row,
    // so the two may differ.
    if (WriteContainerHead(parentId, item->astWord[3].pcText, kGroupClass, DLNA_TBL_CHANNEL_GROUP, &ids) !=
        DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    // Both ids are set before the group row is written, so they count only when the function
    // returns success.
    item->astWord[0].ulValue = static_cast<uint32_t>(ids.objectId);
    item->astWord[1].ulValue = ids.updateId;
    return DlnaDBExecBound(DLNA_SQL_LEN, DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?,?)", groups),
                           {ids.objectId, static_cast<int32_t>(rec->ulChannelGroupId), groupName, kGroupNameId,
                            kDlnaContainerType});
}

// Returns the object id in word 0, for a new channel as well as for one already stored.
uint32_t DlnaDBAddRecordsToChannelItem(uint32_t parentId, DlnaDBAddRecordsParam *request) {
    DlnaDBRecordItem *item = nullptr;
    const DlnaDmsVideoChannelMediaInfo *rec = nullptr;
    if (!ItemInputs(request, true, &item, &rec))
        return DLNA_RET_FAILURE;
    ChannelTexts t;
    if (!CopyChannelTexts(*rec, &t))
        return DLNA_RET_FAILURE;
    const char *objects = DlnaDBNameOf(DLNA_TBL_OBJECT), *broadcast = DlnaDBNameOf(DLNA_TBL_VIDEO_BROADCAST_ITEM);
    bool found = false;
    int32_t existing = 0;
    // Parent, channel number and application id must all match. With id 7 stored under number 5, a
    // request for id 7 with number 6 finds nothing here; unless it comes from a scan, the relation
    // test below then refuses it.
    if (FindOne(DLNA_SQL_LEN,
                DlnaDBStatementText("SELECT %q.ObjectId FROM %q, %q WHERE %q.ParentId = ? AND %q.ObjectId = "
                                    "%q.ObjectId AND  %q.ChannelNr= ? AND %q.Id = ? ",
                                    objects, objects, broadcast, objects, objects, broadcast, broadcast, broadcast),
                {static_cast<int32_t>(parentId), static_cast<int32_t>(rec->ulChannelNr),
                 std::to_string(static_cast<int32_t>(rec->ulId))},
                &found, &existing) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    if (found) {
        DLNA_LLOGI("Object with id %d is Present in the %s Table Returned !!", existing, broadcast);
        item->astWord[0].ulValue = static_cast<uint32_t>(existing);
        return DLNA_DB_ALREADY_PRESENT;
    }
    bool fromScan = DlnaDBAddIsFromScan(*item);
    // Any result other than success becomes a plain failure here, unlike the hit above, which
    // returns DLNA_DB_ALREADY_PRESENT with the id. For a scan the lookup above is the only test.
    if (!fromScan && TestRelation(rec->ulId, DLNA_DB_MEDIA_CHANNEL) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    DlnaDBNewIds ids{};
    const char *kindTable = DlnaDBNameOf(DLNA_TBL_VIDEO_ITEM);
    // WriteChannelRows counts the channel in its parent itself, so no separate count step appears
    // in this chain. The reference under the all-video container comes last, when the channel's
    // own rows exist.
    if (DlnaDBWriteItemHead(parentId, item->astWord[3].pcText, kChannelClass, kindTable, &ids) != DLNA_RET_SUCCESS ||
        WriteChannelRows(ids.objectId, parentId, *rec, t, item->astWord[4].pcText) != DLNA_RET_SUCCESS ||
        DlnaDBAddAllReference(ids.objectId, DLNA_DB_VIDEO_ALL_ID, kindTable) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    // Records the pair of object id and application id that TestRelation looks for on the next
    // call. It is skipped for a scan, just as that test is.
    if (!fromScan && DlnaDBInsertRelationRow(ids.objectId, rec->ulId, DLNA_DB_MEDIA_CHANNEL) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    item->astWord[0].ulValue = static_cast<uint32_t>(ids.objectId);
    return DLNA_RET_SUCCESS;
}

// Makes one container per channel number under a parent. The title is the record's channel name,
// so words 3 and 4 of the item are not needed.
uint32_t DlnaDBAddRecordsToEpgContainer(uint32_t parentId, DlnaDBAddRecordsParam *request) {
    DlnaDBRecordItem *item = nullptr;
    const DlnaDmsVideoEPGMediaInfo *rec = nullptr;
    if (!ItemInputs(request, false, &item, &rec))
        return DLNA_RET_FAILURE;
    std::string channelName;
    if (!DlnaDBCopyText(rec->stChannelName, kText, "ChannelName", &channelName))
        return DLNA_RET_FAILURE;
    const char *objects = DlnaDBNameOf(DLNA_TBL_OBJECT), *epg = DlnaDBNameOf(DLNA_TBL_EPG_CONTAINER);
    bool found = false;
    int32_t existing = 0;
    // Only the parent and the channel number are compared. If the channel has been renamed since,
    // the existing container is still found and keeps its old title.
    if (FindOne(DLNA_SQL_LEN,
                DlnaDBStatementText("SELECT %q.ObjectId FROM %q, %q WHERE DLNAObjectTable.ParentId=? AND "
                                    "%q.ObjectId=%q.ObjectId AND  ChannelNr=?",
                                    objects, objects, epg, objects, epg),
                {static_cast<int32_t>(parentId), static_cast<int32_t>(rec->ulChannelNr)}, &found,
                &existing) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    if (found) {
        // The id goes into word 1, not into word 0 as for channel groups; callers have to read the
        // word that belongs to the kind they added.
        item->astWord[1].ulValue = static_cast<uint32_t>(existing);
        return DLNA_DB_ALREADY_PRESENT;
    }
    DlnaDBNewIds ids{};
    // The channel name is used twice: as the object's title here and as a column of the EPG
    // container row below.
    if (WriteContainerHead(parentId, channelName.c_str(), kEpgContainerClass, DLNA_TBL_EPG_CONTAINER, &ids) !=
        DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    // Set ahead of the last insert, so words 1 and 2 are to be used only after a success return.
    item->astWord[1].ulValue = static_cast<uint32_t>(ids.objectId);
    item->astWord[2].ulValue = ids.updateId;
    // ChannelId is the channel number, its type the text the EPG items
    // and the EPG root container store.
    return DlnaDBExecBound(DLNA_SQL_LEN, DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?,?)", epg),
                           {ids.objectId, static_cast<int32_t>(rec->ulChannelNr), channelName,
                            static_cast<int32_t>(rec->ulChannelNr), DlnaDBChannelIdTypeText(rec->ulChannelIdType)});
}

// Needs word 3 for the object's title and word 4 for the MIME type, besides the record in word 5.
uint32_t DlnaDBAddRecordsToEpgItem(uint32_t parentId, DlnaDBAddRecordsParam *request) {
    DlnaDBRecordItem *item = nullptr;
    const DlnaDmsVideoEPGMediaInfo *rec = nullptr;
    if (!ItemInputs(request, true, &item, &rec))
        return DLNA_RET_FAILURE;
    EpgTexts t;
    if (!CopyEpgTexts(*rec, &t))
        return DLNA_RET_FAILURE;
    const char *objects = DlnaDBNameOf(DLNA_TBL_OBJECT), *epg = DlnaDBNameOf(DLNA_TBL_EPG_ITEM);
    bool found = false;
    int32_t existing = 0;
    // An event is recognised by parent and application id. The id is compared as text, 42 as "42",
    // because WriteEpgRow stores it in that form; both sides must keep the same conversion.
    if (FindOne(DLNA_SQL_LEN,
                DlnaDBStatementText("SELECT %q.ObjectId FROM %q, %q WHERE %q.ParentId = ? AND %q.ObjectId = "
                                    "%q.ObjectId AND  %q.Id = ? ",
                                    objects, objects, epg, objects, objects, epg, epg),
                {static_cast<int32_t>(parentId), std::to_string(static_cast<int32_t>(rec->ulId))}, &found,
                &existing) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    if (found) {
        DLNA_LLOGI("Object with id %d is Present in the %s Table Returned !!", existing, epg);
        // The existing id is returned and the stored row is left alone, so a changed programme
        // time or title under the same id is not taken over.
        item->astWord[1].ulValue = static_cast<uint32_t>(existing);
        return DLNA_DB_ALREADY_PRESENT;
    }
    bool fromScan = DlnaDBAddIsFromScan(*item);
    // Reached when the parent holds no such event. It catches an id already related under
    // DLNA_DB_MEDIA_EPG elsewhere and refuses it with a plain failure.
    if (!fromScan && TestRelation(rec->ulId, DLNA_DB_MEDIA_EPG) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    DlnaDBNewIds ids{};
    std::string url;
    // The head supplies the object id, StreamUrl turns it into the URL, and WriteEpgRow stores
    // that URL, so these three cannot change places. The parent's count rises once the event's row
    // is in.
    if (DlnaDBWriteItemHead(parentId, item->astWord[3].pcText, kEpgItemClass, epg, &ids) != DLNA_RET_SUCCESS ||
        StreamUrl(5, ids.objectId, &url) != DLNA_RET_SUCCESS ||
        WriteEpgRow(ids.objectId, *rec, t, url, item->astWord[4].pcText) != DLNA_RET_SUCCESS ||
        DlnaDBUpdateRecords(DLNA_DB_UPDATE_CHILD_COUNT, parentId, 0, 1) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    // Receives fromScan and the application id with the new object id, the same values the
    // duplicate tests above worked with.
    return DlnaDBFinishItem(item, fromScan, ids.objectId, rec->ulId, DLNA_DB_MEDIA_EPG);
}
