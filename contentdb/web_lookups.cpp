// The lookups behind the web server's media paths and the application API.
#include "contentdb/web_lookups.h"

#include <upnp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "contentdb/db.h"
#include "contentdb/db_lock.h"
#include "contentdb/readers.h"
#include "contentdb/statement.h"
#include "core/log.h"
#include "core/webserver.h"
#include "dlna_types.h"

namespace {

using Entry = DlnaDBResultPtr;

// A failed read gives an empty Entry, so each caller tests it before looking at the kind or the
// record.
Entry Read(uint32_t objectId) {
    DlnaDBResult *entry = nullptr;
    if (DlnaDBGetMetadata(objectId, &entry) != DLNA_RET_SUCCESS)
        return Entry();
    return Entry(entry);
}

// What the lookups read of an item record, whatever its kind.
struct ItemFields {
    // The three text pointers point into the record they were picked from and own nothing. Use
    // them only while the Entry that was read is still alive. NULL here means that the kind has no
    // such text at all, which is different from a text that is present but empty.
    const DlnaDBText *uri = nullptr;        // the file path or URL
    const DlnaDBText *thumbnail = nullptr;  // photos, music, video
    const DlnaDBText *mime = nullptr;       // the stored protocolInfo
    int32_t isShared = 0;
    int32_t appId = 0;
    int streamKind = -1;         // application streams: 0 download, 1 PVR, 2 EPG
    const char *what = nullptr;  // how a missing path is logged (NULL: silently)
};

// A template, since the record structs are separate types that share the iIsShared member. It
// builds a fresh ItemFields, so what, appId and streamKind go back to their defaults; FieldsOf
// therefore has to set them after the call, not before.
template <typename R>
ItemFields Pick(const R &r, const DlnaDBText *uri, const DlnaDBText *thumbnail, const DlnaDBText *mime) {
    ItemFields f;
    f.uri = uri;
    f.thumbnail = thumbnail;
    f.mime = mime;
    f.isShared = r.iIsShared;
    return f;
}

// false for a kind without a resource of its own.
bool FieldsOf(const DlnaDBResult &entry, ItemFields *out) {
    // The record comes back untyped and ulKind alone decides the cast. Each case must name the
    // struct that belongs to its kind, or the members are read from the wrong layout.
    const void *record = DlnaDBRecordOf(&entry);
    switch (entry.ulKind) {
    case DLNA_DB_OBJ_VIDEO_ITEM: {
        auto &r = *static_cast<const DlnaVideoItemMetaData *>(record);
        *out = Pick(r, &r.stVideoURI, &r.stThumbnailsURI, &r.stMimeType);
        out->what = "Video URI";
        return true;
    }
    case DLNA_DB_OBJ_PHOTO_ITEM: {
        auto &r = *static_cast<const DlnaImageItemMetaData *>(record);
        *out = Pick(r, &r.stPhotoURI, &r.stThumbnailsURI, &r.stMimeType);
        out->what = "Photo URI";
        return true;
    }
    case DLNA_DB_OBJ_MUSIC_ITEM: {
        auto &r = *static_cast<const DlnaAudioItemMetaData *>(record);
        *out = Pick(r, &r.stMusicURI, &r.stThumbnailsURI, &r.stMimeType);
        out->what = "Audio URI";
        return true;
    }
    // what stays NULL and streamKind stays -1 here: a missing channel path is not logged, and
    // DlnaDBGetItemUri leaves the caller's stream as it was.
    case DLNA_DB_OBJ_CHANNEL_ITEM: {
        auto &r = *static_cast<const DlnaChannelItemMetaData *>(record);
        *out = Pick(r, &r.stVideoUri, nullptr, &r.stMimeType);
        return true;
    }
    case DLNA_DB_OBJ_EPG_ITEM: {  // no MIME type of its own
        auto &r = *static_cast<const DlnaEpgItemMetaData *>(record);
        *out = Pick(r, &r.stVideoUri, nullptr, nullptr);
        out->appId = r.iId;
        out->streamKind = 2;
        return true;
    }
    case DLNA_DB_OBJ_PVR_ITEM: {
        auto &r = *static_cast<const DlnaPVRItemMetaData *>(record);
        *out = Pick(r, &r.stFilePath, nullptr, &r.stMimeType);
        out->appId = r.iId;
        out->streamKind = 1;
        return true;
    }
    case DLNA_DB_OBJ_DOWNLOAD_ITEM: {
        auto &r = *static_cast<const DlnaDownloadItemMetaData *>(record);
        *out = Pick(r, &r.stFilePath, nullptr, &r.stMimeType);
        out->appId = r.iId;
        out->streamKind = 0;
        return true;
    }
    default: DLNA_LLOGE("Invalid Object , Record type is %d", static_cast<int32_t>(entry.ulKind)); return false;
    }
}

// A copy of a shared object's text, or NULL (logged with what, when set).
char *SharedText(const DlnaDBText *text, const ItemFields &f, uint32_t kind, const char *what) {
    // Only the exact value 1 counts as shared. A text of length 0 is treated like a missing one,
    // so callers get either NULL or a copy of a stored value.
    if (f.isShared != 1 || !text || !text->pcBuf || text->ulLen == 0) {
        if (what)
            DLNA_LLOGE("Either item is not shard OR NULL %s,  Record type is %d", what, static_cast<int32_t>(kind));
        return nullptr;
    }
    char *copy = strdup(text->pcBuf);
    if (!copy)
        DLNA_LLOGE("Memory Allocation Failed in strdup ");
    return copy;
}

}  // namespace

std::string DlnaDBServerUrl(const char *dir, int32_t id) {
    const char *address = UpnpGetServerIpAddress();
    // The 64 bytes beyond DLNA_ITEM_URL_LEN let DlnaCreateItemUrl notice a text that is too long:
    // a URL cut off here still has 1087 characters, which is over its limit of 1023.
    char url[DLNA_ITEM_URL_LEN + 64];
    snprintf(url, sizeof url, "http://%s:%d%s/%d", address ? address : "", static_cast<int>(sdk::WebServerPort()), dir,
             id);
    return url;
}

char *DlnaDBGetItemUri(uint32_t objectId, DlnaWebMediaSource *stream) {
    Entry entry = Read(objectId);
    ItemFields f;
    if (!entry || !FieldsOf(*entry, &f))
        return nullptr;
    char *uri = SharedText(f.uri, f, entry->ulKind, f.what);
    // The stream is preset only once the path has been copied, so an unshared item, a missing path
    // or a failed copy leaves it untouched. For example, a shared recording whose iId is 7 sets
    // mediaId 7 and streamKind 1, while a video keeps -1 and sets nothing.
    if (uri && stream && f.streamKind >= 0) {
        stream->mediaId = static_cast<uint32_t>(f.appId);
        stream->streamKind = static_cast<uint32_t>(f.streamKind);
    }
    return uri;
}

char *DlnaDBGetItemThumbnailUri(uint32_t objectId) {
    Entry entry = Read(objectId);
    ItemFields f;
    if (!entry || !FieldsOf(*entry, &f))
        return nullptr;
    // Tells a kind that has no thumbnail member (channel, EPG, recording, download) from an item
    // whose thumbnail is merely empty; SharedText handles the latter.
    if (!f.thumbnail) {
        DLNA_LLOGE("Invalid Object , Record type is %d", static_cast<int32_t>(entry->ulKind));
        return nullptr;
    }
    const char *what = entry->ulKind == DLNA_DB_OBJ_VIDEO_ITEM ? "Thumbnail URI" : f.what;
    return SharedText(f.thumbnail, f, entry->ulKind, what);
}

char *DlnaDBGetItemMimeType(uint32_t objectId) {
    Entry entry = Read(objectId);
    if (!entry) {
        DLNA_LLOGE("Metadata retrival failed for objectId : %d", static_cast<int32_t>(objectId));
        return nullptr;
    }
    ItemFields f;
    if (!FieldsOf(*entry, &f))
        return nullptr;
    uint32_t kind = entry->ulKind;
    if (!f.mime) {
        DLNA_LLOGE("Invalid Object , Record type is %d", static_cast<int32_t>(kind));
        return nullptr;
    }
    // Only a NULL buffer is refused. Unlike SharedText, this does not test ulLen, so an empty
    // stored text comes back as an empty copy.
    if (!f.mime->pcBuf) {
        if (kind == DLNA_DB_OBJ_VIDEO_ITEM)
            DLNA_LLOGE("Mime type is not available or NULLThis should not happen,  Record type is %d",
                       static_cast<int32_t>(kind));
        else
            DLNA_LLOGE("Mime type is not available or NULLThis should happen,  Record type is %d",
                       static_cast<int32_t>(kind));
        return nullptr;
    }
    char *copy = strdup(f.mime->pcBuf);  // shared or not: the type of what may be served
    if (!copy)
        DLNA_LLOGE("strdup failed");
    return copy;
}

char *DlnaDBMimeGetProtoContentType(const char *protocolInfo) {
    static const char kPrefix[] = "http-get:*:";
    if (!protocolInfo) {
        DLNA_LLOGE("NULL mimetype passed ");
        return nullptr;
    }
    const char *last = strrchr(protocolInfo, ':');
    if (!last || strncmp(protocolInfo, kPrefix, sizeof kPrefix - 1) != 0)
        return nullptr;
    const char *begin = protocolInfo + sizeof kPrefix - 1;
    // In "http-get:*:video/mp4:X" the MIME part begins at offset 11 and the last ':' is at 20,
    // which gives 9 characters. In "http-get:*:video/mp4" the last ':' is the prefix's own, at
    // offset 10 and so before begin; the test then gives length 0 instead of letting the
    // subtraction wrap.
    size_t length = last >= begin ? static_cast<size_t>(last - begin) : 0;
    return strndup(begin, length);
}

// Does not check the prefix, so any text with a ':' gives a result. A text that ends in ':' gives
// an empty copy, not NULL.
char *DlnaDBMimeGetProfileType(const char *protocolInfo) {
    if (!protocolInfo) {
        DLNA_LLOGE("NULL mimetype passed ");
        return nullptr;
    }
    const char *last = strrchr(protocolInfo, ':');
    return last ? strdup(last + 1) : nullptr;
}

char *DlnaDBGetItemSubTitleOrLyricUri(int32_t extendRowId, DlnaDBExtendUse use) {
    if (!DlnaDBBackendIsSqlite())
        return nullptr;
    // The row must belong to an existing, shared item of the kind whose
    // files it names: a row id alone is a small guessable number.
    static const char kLyricSql[] =
        "SELECT E.ExtendValue3 FROM %q E, %q O, %q P, %q I WHERE E.Id = %d AND E.ExtendType = 2 AND "
        "O.ObjectId = E.ObjectId AND O.ReferenceID = -1 AND P.ObjectId = E.ObjectId AND P.IsShared = 1 AND "
        "I.ObjectId = E.ObjectId AND I.TargetTableType = '%q'";
    // Differs from the lyric query by the further table V, which must also hold a row for the
    // object with the right target type. An object that is only listed as a video item gives no
    // row.
    static const char kSubtitleSql[] =
        "SELECT E.ExtendValue3 FROM %q E, %q O, %q P, %q I, %q V WHERE E.Id = %d AND E.ExtendType = 2 AND "
        "O.ObjectId = E.ObjectId AND O.ReferenceID = -1 AND P.ObjectId = E.ObjectId AND P.IsShared = 1 AND "
        "I.ObjectId = E.ObjectId AND I.TargetTableType = '%q' AND V.ObjectId = E.ObjectId AND "
        "V.TargetTableType = '%q'";
    const char *extend = DlnaDBNameOf(DLNA_TBL_MEDIA_EXTEND_INFO), *objects = DlnaDBNameOf(DLNA_TBL_OBJECT),
               *base = DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES), *items = DlnaDBNameOf(DLNA_TBL_ITEMS_ALL);
    DlnaSql sql =
        use == DLNA_DB_EXTEND_LYRIC
            ? DlnaSql(DLNA_SQL_LEN, kLyricSql, extend, objects, base, items, extendRowId,
                      DlnaDBNameOf(DLNA_TBL_AUDIO_ITEM))
            : DlnaSql(DLNA_SQL_LEN, kSubtitleSql, extend, objects, base, items, DlnaDBNameOf(DLNA_TBL_VIDEO_ITEM),
                      extendRowId, DlnaDBNameOf(DLNA_TBL_VIDEO_ITEM), DlnaDBNameOf(DLNA_TBL_SB_VIDEO_ITEM));
    // Declared before stmt so that it is destroyed after it: the statement is finalized while the
    // mutex is still held. A read does not take gMetaDataMutex in Prepare, so it is taken here.
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDBStmt stmt;
    if (stmt.Prepare(sql) != SQLITE_OK)
        return nullptr;
    const char *path = stmt.Step() == SQLITE_ROW ? stmt.Text(0) : nullptr;
    if (!path || !*path) {
        DLNA_LLOGE("No SubTitle Or Lyric Path in DB with Index  %d", extendRowId);
        return nullptr;
    }
    // The column text belongs to the statement and is gone once stmt is finalized on return, so
    // the caller needs a copy of its own.
    char *copy = strdup(path);
    if (!copy)
        DLNA_LLOGE("strdup failed in function %s", __func__);
    return copy;
}

uint32_t DlnaDBGetObjectIDFromRelationTable(uint32_t mediaType, int32_t externalId, uint32_t *objectId) {
    DLNA_LLOGE("DlnaDBGetObjectIDFromRelationTable invode with  enItemType = %d", static_cast<int32_t>(mediaType));
    if (!objectId)
        return DLNA_RET_FAILURE;
    // Indexed by mediaType, so the order and number of the entries matter. Each entry carries its
    // own quotes and goes in through %s, because %q would double them and break the IN list. For
    // example, mediaType 6 gives MediaType IN ('Download','Pvr').
    static const char *const kGroups[] = {
        "'Music','Photo','Video'", "'Music','Photo','Video'", "'Music','Photo','Video'", "'Epg','Channel','Pvr'",
        "'Epg','Channel','Pvr'",   "'Epg','Channel','Pvr'",   "'Download','Pvr'",        "'Download','Pvr'",
    };
    const char *table = DlnaDBNameOf(DLNA_TBL_ID_RELATION);
    // The groups are fixed texts of this file; only the id comes from outside.
    DlnaSql sql = mediaType < sizeof kGroups / sizeof kGroups[0]
                      ? DlnaSql(DLNA_SQL_LEN, "SELECT ObjectId FROM %q WHERE Id = '%d' AND MediaType IN (%s)", table,
                                externalId, kGroups[mediaType])
                      : DlnaSql(DLNA_SQL_LEN, "SELECT ObjectId FROM %q WHERE Id = '%d'", table, externalId);
    if (mediaType >= sizeof kGroups / sizeof kGroups[0])
        DLNA_LLOGE("use default query %s", sql.c_str());
    DLNA_LLOGE("DlnaDBGetObjectIDFromRelationTable query=%s  ", sql.c_str());
    int64_t id = 0;
    int rc;
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        rc = DlnaDBQueryInt64(sql, &id);
    }
    // No row, a cut-off text and an SQLite error all end here, and *objectId keeps its old value.
    // A row whose ObjectId is NULL counts as found and gives 0.
    if (rc != SQLITE_ROW) {
        DLNA_LLOGE("Object with id %d is not Present in the %s Table ", externalId, table);
        return DLNA_RET_FAILURE;
    }
    *objectId = static_cast<uint32_t>(id);
    DLNA_LLOGE("DlnaDBGetObjectIDFromRelationTable puiObjectId=%d ", static_cast<int32_t>(*objectId));
    return DLNA_RET_SUCCESS;
}

// The type is judged before url is looked at, so types 0 to 2 and 6 get their answer even when url
// is NULL.
uint32_t DlnaCreateItemUrl(uint32_t itemType, uint32_t objectId, char *url) {
    const char *dir = nullptr;
    switch (itemType) {
    case 0:
    case 1:
    case 2: return DLNA_RET_FAILURE;
    case 3: dir = DLNA_VDIR_CHANNEL; break;
    case 4: dir = DLNA_VDIR_PVR; break;
    case 5: dir = DLNA_VDIR_EPG; break;
    case 6: return DLNA_RET_SUCCESS;
    default: DLNA_LLOGE("Non Supported Item type given: %d", static_cast<int32_t>(itemType)); return DLNA_RET_FAILURE;
    }
    if (!url)
        return DLNA_RET_FAILURE;
    std::string text = DlnaDBServerUrl(dir, static_cast<int32_t>(objectId));
    // The size leaves out the terminator, so 1023 characters is the longest text that fits. The
    // test comes before the copy, so url is either written whole or left alone.
    if (text.size() >= DLNA_ITEM_URL_LEN)
        return DLNA_RET_FAILURE;
    memcpy(url, text.c_str(), text.size() + 1);
    if (itemType == 3) {
        const char *address = UpnpGetServerIpAddress();
        DLNA_LLOGV("DlnaCreateItemUrl stItemUrl=%s ip=%s \nserverport = %d VIRTUAL_DIR_CHANNEL=%s uiObjectId=%d", url,
                   address ? address : "", static_cast<int>(sdk::WebServerPort()), DLNA_VDIR_CHANNEL,
                   static_cast<int32_t>(objectId));
    }
    return DLNA_RET_SUCCESS;
}
