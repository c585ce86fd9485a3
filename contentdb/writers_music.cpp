// The music item writer (rule 111) and the album, genre and artist
// containers that file every track.
#include <string>

#include "contentdb/db.h"
#include "contentdb/db_lock.h"
#include "contentdb/item_steps.h"
#include "contentdb/statement.h"
#include "contentdb/text.h"
#include "contentdb/web_lookups.h"
#include "contentdb/writers_media.h"
#include "core/convert.h"
#include "core/log.h"

namespace {

// Stores one music track and files it under its album, genre and artist. The entry function copies
// and normalises the record's texts, runs the duplicate test, and starts writing rows once both
// have passed. The item head comes first because it yields the object id that the later rows and
// references carry. MusicTexts is the state the steps share: ResolveLyric may change its lyricUri
// between the two audio inserts, and the container writers take titles and column values from it.
// The steps are chained with ||, so the first failure stops the rest.
constexpr const char *kMusicClass = "object.item.audioItem.musicTrack";
constexpr const char *kMusicMediaType = "Music";
constexpr size_t kShortText = 256;
constexpr size_t kLongText = 1024;

// The record's texts as the rows store them: raw. Album, genre and artist
// without their outer blanks, "Unknown" when nothing is left.
struct MusicTexts {
    std::string title, description, genre, language, publisher, mimeType, musicUri, duration, dateAdded, dateModified,
        thumbnailUri, album, artist, lyricUri, year, copyright, composer, sampleRate, entertainmentUri;
};

// The result serves both as the stored column and as the title a container is looked up by. " Jazz
// " and "Jazz" therefore meet in one container, and tracks with no album name share the container
// titled DLNA_DB_UNKNOWN_NAME.
std::string ContainerName(const std::string &raw) {
    // The buffer has the same size as the limit CopyMusicTexts sets for album, genre and artist;
    // raise one and the other must follow.
    char trimmed[kShortText];
    DlnaStringTrim(trimmed, sizeof trimmed, raw.c_str());
    return trimmed[0] ? trimmed : DLNA_DB_UNKNOWN_NAME;
}

// Returns false at the first text DlnaDBCopyText refuses. *t is then only partly filled and must
// not be written to the database.
bool CopyMusicTexts(const DlnaDmsMusicMediaInfo &rec, const char *fileName, MusicTexts *t) {
    struct Field {
        // A reference into the record, not a copy, so the table must not outlive rec.
        const DlnaString &text;
        size_t size;
        const char *name;
        std::string *out;
    };
    const Field fields[] = {
        {rec.stTitle, kShortText, "Title", &t->title},
        {rec.stDescription, kLongText, "Description", &t->description},
        {rec.stGenre, kShortText, "Genre", &t->genre},
        {rec.stLanguage, kShortText, "Language", &t->language},
        {rec.stPublisher, kShortText, "Publisher", &t->publisher},
        {rec.stMimeType, kShortText, "MimeType", &t->mimeType},
        {rec.stMusicURI, kLongText, "MusicURI", &t->musicUri},
        {rec.stDuration, kShortText, "Duration", &t->duration},
        {rec.stDateAdded, kShortText, "DateAdded", &t->dateAdded},
        {rec.stDateModified, kShortText, "DateModified", &t->dateModified},
        {rec.stThumbnailsURI, kLongText, "ThumbnailsURI", &t->thumbnailUri},
        {rec.stAlbum, kShortText, "Album", &t->album},
        {rec.stArtist, kShortText, "Artist", &t->artist},
        {rec.stLyricURI, kLongText, "LyricURI", &t->lyricUri},
        {rec.stYear, kShortText, "Year", &t->year},
        {rec.stCopyright, kShortText, "Copyright", &t->copyright},
        {rec.stComposer, kShortText, "Composer", &t->composer},
        {rec.stSampleRate, kShortText, "SampleRate", &t->sampleRate},
        {rec.stEntertainmentURI, kLongText, "EntertainmentURI", &t->entertainmentUri},
    };
    for (const Field &f : fields)
        if (!DlnaDBCopyText(f.text, f.size, f.name, f.out))
            return false;
    // The test is for an empty title; one made of blanks stays as it is. fileName must not be
    // null, since a std::string cannot be assigned from a null pointer.
    if (t->title.empty())
        t->title = fileName;
    // A thumbnail that fails the check does not reject the track; it is stored with an empty
    // thumbnail URI.
    if (!t->thumbnailUri.empty() && DlnaValidateThumbnailURI(t->thumbnailUri.c_str()) != 0)
        t->thumbnailUri.clear();
    // Done here, before any row exists, so that the audio rows, the container lookups and the
    // container rows all see the same names.
    t->genre = ContainerName(t->genre);
    t->album = ContainerName(t->album);
    t->artist = ContainerName(t->artist);
    return true;
}

// LyricURI: the URL of the lyric file a scan found (its extension row is
// written here), none when it looked and found none, else the record's own.
uint32_t ResolveLyric(int32_t objectId, const DlnaString *lyricPath, MusicTexts *t) {
    if (!lyricPath)
        return DLNA_RET_SUCCESS;
    // Cleared before the path is examined, so that the early return for an empty path leaves no
    // URI behind. A null lyricPath has returned already and keeps the record's own.
    t->lyricUri.clear();
    std::string path;
    if (!DlnaDBCopyText(*lyricPath, kLongText, "lyric path", &path))
        return DLNA_RET_FAILURE;
    if (path.empty())
        return DLNA_RET_SUCCESS;
    // The row id is fetched ahead of the insert because it is needed twice: as the Id of the
    // extension row and inside the URL. With rowId 12 the row gets Id 12 and the URL is built from
    // DLNA_VDIR_LYRIC and 12.
    int32_t rowId = 0;
    if (DlnaDBNextExtendRowId(&rowId) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    const std::string insert =
        DlnaDBStatementText("INSERT INTO %q (Id, ObjectId, ExtendType, ExtendValue3) VALUES(?, ?, ?, ?)",
                            DlnaDBNameOf(DLNA_TBL_MEDIA_EXTEND_INFO));
    DLNA_LLOGI(" Query string is : %s ", insert.c_str());
    if (DlnaDBExecBound(DLNA_SQL_LONG_LEN, insert, {rowId, objectId, 2, path}) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    // Set after the insert has succeeded, so the track never gets a URL whose extension row failed
    // to be written.
    t->lyricUri = DlnaDBServerUrl(DLNA_VDIR_LYRIC, rowId);
    return DLNA_RET_SUCCESS;
}

// Writes two rows with the same object id; the last column of the first names the table that holds
// the second. ResolveLyric has to run between them, because the second row stores the lyricUri it
// settles.
uint32_t WriteAudioRows(int32_t objectId, const DlnaDmsMusicMediaInfo &rec, const DlnaString *lyricPath,
                        MusicTexts *t) {
    if (DlnaDBExecBound(DLNA_SQL_LONG_LEN,
                        DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?,?,?)", DlnaDBNameOf(DLNA_TBL_AUDIO_ITEM)),
                        {objectId, t->description, t->genre, t->language, t->publisher,
                         DlnaDBNameOf(DLNA_TBL_SB_AUDIO_ITEM)}) != DLNA_RET_SUCCESS ||
        ResolveLyric(objectId, lyricPath, t) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    // The statement names no columns, so values bind by position and their order must match the
    // table's. The size is bound as a 64-bit number, which keeps a file of 5,000,000,000 bytes
    // intact; bitrate and channel count are bound as 32-bit numbers.
    return DlnaDBExecBound(
        DLNA_SQL_LONG_LEN,
        DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                            DlnaDBNameOf(DLNA_TBL_SB_AUDIO_ITEM)),
        {objectId, t->mimeType, t->musicUri, static_cast<long long>(rec.ullSize), t->duration, t->dateAdded,
         t->thumbnailUri, t->album, t->lyricUri, t->artist, t->dateModified, t->year, t->copyright, t->composer,
         static_cast<int32_t>(rec.ulBitrate), t->sampleRate, static_cast<int32_t>(rec.ulNrAudioChannels),
         t->entertainmentUri});
}

// One kind of automatic container.
struct MusicContainer {
    // Used for the lookup as well as for the creation, so that a container made for one track is
    // found by the next.
    uint32_t parent;
    const char *upnpClass;
    // Also selects the branch in WriteContainerKindRow and decides whether CreateContainer adds
    // the extra album row.
    uint32_t kindTable;
};
const MusicContainer kAlbum{DLNA_DB_AUDIO_ALBUM_ID, "object.container.album.musicAlbum", DLNA_TBL_ALBUM_CONTAINER};
const MusicContainer kGenre{DLNA_DB_AUDIO_GENRE_ID, "object.container.genre.musicGenre", DLNA_TBL_GENRE_CONTAINER};
const MusicContainer kArtist{DLNA_DB_AUDIO_ARTIST_ID, "object.container.person.musicArtist", DLNA_TBL_PERSON_CONTAINER};

// The values come from the track that caused the container to be made. Tracks filed later do not
// update them, as FileUnder calls CreateContainer only when no title matched.
uint32_t WriteContainerKindRow(const MusicContainer &c, int32_t id, const MusicTexts &t) {
    const char *table = DlnaDBNameOf(c.kindTable);
    switch (c.kindTable) {
    case DLNA_TBL_ALBUM_CONTAINER:  // an automatic album carries no date of its own
        return DlnaDBExecBound(DLNA_SQL_LONG_LEN, DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?,?)", table),
                               {id, "", t.description, DlnaDBNameOf(DLNA_TBL_MUSIC_ALBUM_CONTAINER)});
    case DLNA_TBL_GENRE_CONTAINER:
        return DlnaDBExecBound(DLNA_SQL_LONG_LEN, DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?)", table),
                               {id, t.genre, t.description});
    // Reached for kArtist, whose row takes the track's language and genre but no description.
    default:
        return DlnaDBExecBound(DLNA_SQL_LEN, DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?)", table),
                               {id, t.language, t.genre});
    }
}

// A new container of that kind and title: 0 with *id, or 1.
uint32_t CreateContainer(const MusicContainer &c, const std::string &title, const MusicTexts &t, int32_t *id) {
    // The object id must be taken first, as the rows below are all keyed by it. The parent's child
    // count is raised after the object, base, container and kind rows are in place. *id is set on
    // success alone.
    DlnaDBNewIds ids{};
    if (DlnaDBTakeIds(nullptr, &ids) != DLNA_RET_SUCCESS ||
        DlnaDBInsertObjectRow(ids.objectId, static_cast<int32_t>(c.parent), -1, DlnaDBNameOf(DLNA_TBL_CONTAINER_ALL)) !=
            DLNA_RET_SUCCESS ||
        DlnaDBInsertBaseRow(ids.objectId, title.c_str(), c.upnpClass) != DLNA_RET_SUCCESS ||
        DlnaDBInsertContainerAllRow(ids.objectId, ids.updateId, DlnaDBNameOf(c.kindTable), nullptr) !=
            DLNA_RET_SUCCESS ||
        WriteContainerKindRow(c, ids.objectId, t) != DLNA_RET_SUCCESS ||
        DlnaDBRaiseChildCount(c.parent) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    // An album needs one more row, in the table its kind row has just named. It keeps the artist
    // and genre of the first track: if that track is "Rock" and a later one "Pop", the album stays
    // "Rock".
    if (c.kindTable == DLNA_TBL_ALBUM_CONTAINER &&
        DlnaDBExecBound(DLNA_SQL_LEN,
                        DlnaDBStatementText("INSERT INTO %q VALUES(?,?,?)", DlnaDBNameOf(DLNA_TBL_MUSIC_ALBUM_CONTAINER)),
                        {ids.objectId, t.artist, t.genre}) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    *id = ids.objectId;
    return DLNA_RET_SUCCESS;
}

// Files the track under the container of that title, made on first use.
uint32_t FileUnder(const MusicContainer &c, const std::string &title, int32_t trackId, const MusicTexts &t) {
    // A failed query and a missing container are told apart: the first returns failure, the second
    // leaves found false and leads to CreateContainer, which replaces the 0 in container with the
    // new id.
    bool found = false;
    int32_t container = 0;
    if (DlnaDBFindChildByTitle(DLNA_DB_MEDIA_TITLE_SQL, c.parent, title.c_str(), &found, &container) !=
        DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    if (!found && CreateContainer(c, title, t, &container) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    return DlnaDBAddAllReference(trackId, static_cast<uint32_t>(container), DlnaDBNameOf(DLNA_TBL_AUDIO_ITEM));
}

}  // namespace

// The record pointer arrives untyped and is cast without a check, so the request must really carry
// a DlnaDmsMusicMediaInfo.
uint32_t DlnaDBAddRecordsToMusicItem(uint32_t parentId, DlnaDBAddRecordsParam *request) {
    DlnaDBRecordItem *item = nullptr;
    const char *fileName = nullptr;
    const void *record = nullptr;
    if (!DlnaDBItemInputs(request, &item, &fileName, &record))
        return DLNA_RET_FAILURE;
    const auto &rec = *static_cast<const DlnaDmsMusicMediaInfo *>(record);
    MusicTexts t;
    if (!CopyMusicTexts(rec, fileName, &t))
        return DLNA_RET_FAILURE;
    const bool fromScan = DlnaDBAddIsFromScan(*item);
    const DlnaDBAddContext *context = DlnaDBAddContextOf(*item);
    // The test gets the file name, not the title. Its code is passed on unchanged, so the caller
    // can tell an item already present from a plain failure.
    uint32_t ret = DlnaDBTestItemDuplicate(fromScan, parentId, fileName, rec.ulId, kMusicMediaType);
    if (ret != DLNA_RET_SUCCESS)
        return ret;

    DlnaDBNewIds ids{};
    const char *kindTable = DlnaDBNameOf(DLNA_TBL_AUDIO_ITEM);
    // The order matters: the head fills ids, the audio rows settle the lyric URI, and the
    // references then point at an object that exists. Without a context the lyric path is null,
    // which keeps the record's own LyricURI.
    if (DlnaDBWriteItemHead(parentId, t.title.c_str(), kMusicClass, kindTable, &ids) != DLNA_RET_SUCCESS ||
        WriteAudioRows(ids.objectId, rec, context ? context->pstLyricPath : nullptr, &t) != DLNA_RET_SUCCESS ||
        DlnaDBRaiseChildCount(parentId) != DLNA_RET_SUCCESS ||
        DlnaDBInsertSearchRow(DLNA_TBL_SEARCH_AUDIO, ids.objectId, DlnaGetDlnaDay(t.dateAdded.c_str()), t.title.c_str(),
                              ids.updateId) != DLNA_RET_SUCCESS ||
        DlnaDBAddAllReference(ids.objectId, DLNA_DB_AUDIO_ALL_ID, kindTable) != DLNA_RET_SUCCESS ||
        FileUnder(kAlbum, t.album, ids.objectId, t) != DLNA_RET_SUCCESS ||
        FileUnder(kGenre, t.genre, ids.objectId, t) != DLNA_RET_SUCCESS ||
        FileUnder(kArtist, t.artist, ids.objectId, t) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    return DlnaDBFinishItem(item, fromScan, ids.objectId, rec.ulId, kMusicMediaType);
}
