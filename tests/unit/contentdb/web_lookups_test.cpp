// The lookups behind the web server's media paths: what an object id or an
// extension-row id serves, and only for shared objects of the right kind.
#include <memory>

#include "contentdb/web_lookups.h"
#include "core/webserver.h"
#include "tests/unit/contentdb/media_fixture.h"

namespace contentdb_test {
namespace {

using CText = std::unique_ptr<char, decltype(&free)>;
// The lookups hand over text that the caller must release with free(). Wrapping each result at
// once releases it even when a check fails.
CText Take(char *text) {
    return CText(text, &free);
}
// Turns a null result into a visible marker, so that "nothing found" and an empty string remain
// different in the comparisons.
std::string OrNull(const CText &text) {
    return text ? text.get() : "<NULL>";
}

// Fills one database with objects of each kind the lookups know: photos, music and films through
// the writers, and the download, recording, EPG event and channel through raw rows. The tests then
// ask for paths, thumbnails, MIME types and extension rows by the ids kept here.
class WebLookups : public ContentDbTest {
protected:
    // These ids are also written out in the SQL below, so both places must change together. They
    // lie well above the ids the writers give out in this fixture.
    static constexpr uint32_t kEpg = 500, kChannel = 501, kDownload = 502, kPvr = 503;

    void SetUp() override {
        ContentDbTest::SetUp();
        OpenNew();
        ASSERT_EQ(AddFolder(DLNA_DB_FILE_SYSTEM_ID, "media", &folder_), 0u);
        // The pushed photo, track and film get application ids 1, 2 and 3, which
        // ObjectsOfApplicationIds looks up again.
        photo_.id = 1;
        ASSERT_EQ(AddPhoto(folder_, "p.jpg", &photo_, &photoId_), 0u);
        music_.id = 2;
        ASSERT_EQ(AddMusic(folder_, "m.mp3", &music_, &musicId_), 0u);
        // A scanned track with its lyric file, a scanned film with two
        // subtitles, a pushed film with one.
        const DlnaString lyric = Str(lyricPath_);
        // The lyric file goes in as the third member of the context and a subtitle list as the
        // fourth. The context describes the scan, so the record itself stays without them.
        DlnaDBAddContext withLyric{1, nullptr, &lyric, nullptr};
        Music scanned;
        scanned.uri = "/media/scanned.mp3";
        ASSERT_EQ(AddMusic(folder_, "scanned.mp3", &scanned, &lyricTrackId_, &withLyric), 0u);
        ScanSubtitles subtitles;
        // Two files, so that the second row of one film can be looked up as well.
        subtitles.files = {{"en", "/media/film.en.srt"}, {"de", "/media/film.de.srt"}};
        DlnaDBAddContext withSubtitles{1, nullptr, nullptr, subtitles.List()};
        Video scannedFilm;
        ASSERT_EQ(AddVideo(folder_, "film.mp4", &scannedFilm, &filmId_, &withSubtitles), 0u);
        Video pushedFilm;
        pushedFilm.id = 3;
        pushedFilm.subtitles = {{"fr", "/media/pushed.fr.srt"}};
        // Without a context the film counts as pushed: its subtitle row is stored without a file
        // path in the third value, and so nothing can be served from it.
        ASSERT_EQ(AddVideo(folder_, "pushed.mp4", &pushedFilm, &pushedFilmId_), 0u);

        // Writes the shared rows of an item, and the kind row follows separately. The
        // application's id 77 differs from object id 502, which lets ResourcePaths tell a media id
        // from an object id.
        InsertItemRows(kDownload, DLNA_DB_DOWNLOAD_ID, "Download", "object.item.download", "DLNADownloadItemTable");
        Exec(
            "INSERT INTO DLNADownloadItemTable (ObjectId, Id, AppMetadata, ProgramTitle, XDMRType, FilePath, Size, "
            "MimeType, XDatetime) VALUES(502, 77, 'm', 'Download', 't', '/downloads/show.ts', 10, "
            "'http-get:*:video/mpeg:*', 'now')");
        InsertItemRows(kPvr, DLNA_DB_PVR_ID, "Recording", "object.item.pvrItem", "DLNAPVRItemTable");
        Exec(
            "INSERT INTO DLNAPVRItemTable (ObjectId, Id, FilePath, Size, MimeType, ScheduleId, CreateTime, "
            "ContentSource) VALUES(503, 88, '/pvr/rec.ts', 20, 'http-get:*:video/mp2t:*', 's1', 'now', 0)");
        // This extension row belongs to a recording and carries text in the column where scanned
        // files have their path. The lookups must not hand it out as a lyric or a subtitle.
        Exec(
            "INSERT INTO DLNAMediaExtendInfoTable (ObjectId, ExtendType, ExtendValue1, ExtendValue2, ExtendValue3) "
            "VALUES(503, 0, 'en', 'News', '/etc/passwd')");
        InsertItemRows(kEpg, DLNA_DB_EPG_ROOT_ID, "Event", "object.item.epgItem", "DLNAEpgItemTable");
        Exec(
            "INSERT INTO DLNAEpgItemTable (ObjectId, Id, ChannelNr, ChannelName, ChannelId, ChannelIdTYPE, "
            "ProgramTitle, ProgramId, ResContentSource, ResProgramRating, ResPlayState, VideoUri, MimeType) "
            "VALUES(500, '99', 1, 'One', 1, 'DIGITAL', 'Event', 'p1', 1, 0, 0, 'http://h:1/upnp/service/epg/500', "
            "'http-get:*:video/mpeg:*')");
        // A channel is reached in two steps: its items row names DLNAVideoItemTable, and the row
        // there names the broadcast table. The download, recording and EPG event name their own
        // table directly.
        InsertItemRows(kChannel, DLNA_DB_CHANNEL_GROUP_ID, "Channel", "object.item.videoItem.videoBroadcast",
                       "DLNAVideoItemTable");
        Exec("INSERT INTO DLNAVideoItemTable (ObjectId, TargetTableType) VALUES(501, 'DLNAVideoBroadcastItemTable')");
        Exec(
            "INSERT INTO DLNAVideoBroadcastItemTable (ObjectId, Id, ChannelNr, ChannelName, ChannelIcon, ChannelId, "
            "ChannelIdType, VideoUri, MimeType, ResContentSource) VALUES(501, '5', 1, 'One', '', 1, 'DIGITAL', "
            "'http://h:1/upnp/service/channel/501', 'http-get:*:video/mpeg:*', 1)");
    }
    // Finds the id of the object's index-th extension row, counted from 0 in id order. It returns
    // -1 if there are not that many, an id for which the lookup finds nothing.
    static int32_t ExtendRow(uint32_t objectId, int index) {
        Rows rows = Query("SELECT Id FROM DLNAMediaExtendInfoTable WHERE ObjectId = " + std::to_string(objectId) +
                          " ORDER BY Id");
        return index < static_cast<int>(rows.size()) ? std::stoi(rows[index][0]) : -1;
    }
    // Sharing is kept in the base row, which an object has in common with its references, so
    // clearing it here hides those as well.
    static void Unshare(uint32_t objectId) {
        Exec("UPDATE DLNAObjectBasePropertiesTable SET IsShared = 0 WHERE ObjectId = " + std::to_string(objectId));
    }

    const std::string lyricPath_ = "/media/scanned.lrc";
    uint32_t folder_ = 0, photoId_ = 0, musicId_ = 0, lyricTrackId_ = 0, filmId_ = 0, pushedFilmId_ = 0;
    Photo photo_;
    Music music_;
};

// Looks up the path behind each kind of object, directly and through references. The offsets,
// photoId_ + 1 and musicId_ + 3, rely on the order in which the writers create references; a
// writer that adds one more would shift them.
TEST_F(WebLookups, ResourcePaths) {
    struct Case {
        const char *name;
        uint32_t id;
        std::string uri;
        int streamKind;  // -1: no stream preset
        uint32_t mediaId;
    };
    const Case cases[] = {
        {"photo", photoId_, photo_.uri, -1, 0},
        {"photo through Photo_All", photoId_ + 1, photo_.uri, -1, 0},
        {"music", musicId_, music_.uri, -1, 0},
        {"music through its album", musicId_ + 3, music_.uri, -1, 0},
        {"video", pushedFilmId_, "/media/video/film.mp4", -1, 0},
        {"channel", kChannel, "http://h:1/upnp/service/channel/501", -1, 0},
        {"download: a stream", kDownload, "/downloads/show.ts", 0, 77},
        {"recording: a stream", kPvr, "/pvr/rec.ts", 1, 88},
        {"EPG event: a stream", kEpg, "http://h:1/upnp/service/epg/500", 2, 99},
        {"a folder", folder_, "<NULL>", -1, 0},
        {"no such object", 4, "<NULL>", -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DlnaWebMediaSource source;
        // Neither value is the result of any case, so a stream kind that still reads 54321 was not
        // written.
        source.mediaId = 12345;
        source.streamKind = 54321;
        EXPECT_EQ(OrNull(Take(DlnaDBGetItemUri(c.id, &source))), c.uri);
        // Only downloads, recordings and EPG events set a stream kind, 0, 1 and 2, together with
        // the application's id: object 502 gives media id 77.
        if (c.streamKind >= 0) {
            EXPECT_EQ(source.streamKind, static_cast<uint32_t>(c.streamKind));
            EXPECT_EQ(source.mediaId, c.mediaId);
        } else {
            EXPECT_EQ(source.streamKind, 54321u);
        }
        // The source may be null, and the path is then the same.
        EXPECT_EQ(OrNull(Take(DlnaDBGetItemUri(c.id, nullptr))), c.uri);
    }
}

// What is not shared is not served: paths, thumbnails, lyrics and subtitles
// of unshared objects are none; its MIME type is still known.
TEST_F(WebLookups, UnsharedObjectsAreNotServed) {
    const int32_t lyricRow = ExtendRow(lyricTrackId_, 0), subtitleRow = ExtendRow(filmId_, 0);
    // The lyric has to be found while its track is shared. Otherwise the null result further down
    // could simply come from a wrong row id.
    ASSERT_NE(OrNull(Take(DlnaDBGetItemSubTitleOrLyricUri(lyricRow, DLNA_DB_EXTEND_LYRIC))), "<NULL>");
    for (uint32_t id : {photoId_, musicId_, lyricTrackId_, filmId_, kDownload, kPvr, kEpg, kChannel})
        Unshare(id);
    // The photo's reference, photoId_ + 1, was not unshared by itself but must be refused too,
    // because it uses the base row of the photo.
    for (uint32_t id : {photoId_, photoId_ + 1, musicId_, filmId_, kDownload, kPvr, kEpg, kChannel}) {
        DlnaWebMediaSource source;
        EXPECT_EQ(Take(DlnaDBGetItemUri(id, &source)), nullptr) << id;
        EXPECT_EQ(Take(DlnaDBGetItemThumbnailUri(id)), nullptr) << id;
    }
    // The MIME lookup does not depend on sharing and still answers for the same photo.
    EXPECT_EQ(OrNull(Take(DlnaDBGetItemMimeType(photoId_))), photo_.mime);
    EXPECT_EQ(Take(DlnaDBGetItemSubTitleOrLyricUri(lyricRow, DLNA_DB_EXTEND_LYRIC)), nullptr);
    EXPECT_EQ(Take(DlnaDBGetItemSubTitleOrLyricUri(subtitleRow, DLNA_DB_EXTEND_SUBTITLE)), nullptr);
}

TEST_F(WebLookups, Thumbnails) {
    const std::pair<uint32_t, std::string> cases[] = {
        {photoId_, photo_.thumbnail}, {musicId_, music_.thumbnail}, {pushedFilmId_, "/media/video/film.jpg"},
        {kDownload, "<NULL>"},        {folder_, "<NULL>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OrNull(Take(DlnaDBGetItemThumbnailUri(c.first))), c.second) << c.first;
    // An empty thumbnail column counts as no thumbnail: the lookup returns null, not an empty
    // string.
    Exec("UPDATE DLNASingleBoxImageItemTable SET ThumbnailsURI = '' WHERE ObjectId = " + std::to_string(photoId_));
    EXPECT_EQ(Take(DlnaDBGetItemThumbnailUri(photoId_)), nullptr);
}

// References give the MIME type of their target, as musicId_ + 1 does. Folders and unknown ids
// give null.
TEST_F(WebLookups, MimeTypes) {
    const std::pair<uint32_t, std::string> cases[] = {
        {photoId_, photo_.mime},
        {musicId_ + 1, music_.mime},
        {pushedFilmId_, "http-get:*:video/mp4:DLNA.ORG_PN=AVC_MP4_MP_SD"},
        {kDownload, "http-get:*:video/mpeg:*"},
        {kPvr, "http-get:*:video/mp2t:*"},
        {kChannel, "http-get:*:video/mpeg:*"},
        {kEpg, "<NULL>"},  // EPG events carry no MIME type of their own
        {folder_, "<NULL>"},
        {4, "<NULL>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OrNull(Take(DlnaDBGetItemMimeType(c.first))), c.second) << c.first;
}

// The MIME type is what stands between a leading "http-get:*:" and the last ':', and the profile
// is what follows the last ':'. In "http-get:*:video/mp4" the last ':' ends the prefix itself, so
// the MIME type is empty and the profile is "video/mp4". Another protocol gives no MIME type but
// still a profile, and text without a colon gives neither.
TEST_F(WebLookups, ProtocolInfoParts) {
    struct Case {
        const char *protocolInfo;
        // Null means that the lookup returns nothing, while "" means that the part is there but
        // empty.
        const char *mime, *profile;
    };
    const Case cases[] = {
        {"http-get:*:audio/mpeg:DLNA.ORG_PN=MP3", "audio/mpeg", "DLNA.ORG_PN=MP3"},
        {"http-get:*:image/jpeg:*", "image/jpeg", "*"},
        {"http-get:*:video/mp4:", "video/mp4", ""},
        {"http-get:*:video/mp4", "", "video/mp4"},  // three fields: no MIME type before a last ':'
        {"http-get:*::*", "", "*"},
        {"rtsp-rtp-udp:*:video/mp4:*", nullptr, "*"},
        {"xhttp-get:*:video/mp4:*", nullptr, "*"},
        {"no colon", nullptr, nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.protocolInfo ? c.protocolInfo : "NULL");
        EXPECT_EQ(OrNull(Take(DlnaDBMimeGetProtoContentType(c.protocolInfo))), c.mime ? c.mime : "<NULL>");
        EXPECT_EQ(OrNull(Take(DlnaDBMimeGetProfileType(c.protocolInfo))), c.profile ? c.profile : "<NULL>");
    }
}

// A lyric or subtitle URL names a small row id: it serves a file only for a
// lyric row of a shared music item or a subtitle row of a shared video.
TEST_F(WebLookups, LyricAndSubtitleRowsWithTheirOwners) {
    const int32_t lyric = ExtendRow(lyricTrackId_, 0), subtitle0 = ExtendRow(filmId_, 0),
                  subtitle1 = ExtendRow(filmId_, 1), pushed = ExtendRow(pushedFilmId_, 0),
                  description = ExtendRow(kPvr, 0);
    // Row id 0 is a valid one, so a lookup that took 0 for "none" would lose the first lyric.
    EXPECT_EQ(lyric, 0);  // the first row of the table
    // The stored URL ends in the extension row's id, and this is the number the web server later
    // passes to the lookup.
    EXPECT_EQ(One("SELECT LyricURI FROM DLNASingleBoxAudioItemTable WHERE ObjectId = " + std::to_string(lyricTrackId_)),
              "http://:0/upnp/service/lyric/0");
    // An extension row whose object is gone (its delete left it behind).
    Exec(
        "INSERT INTO DLNAMediaExtendInfoTable (Id, ObjectId, ExtendType, ExtendValue3) VALUES(900, 9999, 2, "
        "'/media/orphan.lrc')");
    struct Case {
        const char *name;
        int32_t row;
        DlnaDBExtendUse use;
        std::string path;
    };
    // A file is served only if the row, the requested use and the kind of its owner all agree, so
    // the lyric row asked for as a subtitle gives nothing. Row 900 has a path but no object behind
    // it, and that too gives nothing.
    const Case cases[] = {
        {"lyric row as lyric", lyric, DLNA_DB_EXTEND_LYRIC, lyricPath_},
        {"lyric row as subtitle", lyric, DLNA_DB_EXTEND_SUBTITLE, "<NULL>"},
        {"subtitle rows as subtitles", subtitle0, DLNA_DB_EXTEND_SUBTITLE, "/media/film.en.srt"},
        {"second subtitle", subtitle1, DLNA_DB_EXTEND_SUBTITLE, "/media/film.de.srt"},
        {"subtitle row as lyric", subtitle0, DLNA_DB_EXTEND_LYRIC, "<NULL>"},
        {"pushed subtitle: no file of ours", pushed, DLNA_DB_EXTEND_SUBTITLE, "<NULL>"},
        {"recording description", description, DLNA_DB_EXTEND_LYRIC, "<NULL>"},
        {"recording description as subtitle", description, DLNA_DB_EXTEND_SUBTITLE, "<NULL>"},
        {"row of a deleted object", 900, DLNA_DB_EXTEND_LYRIC, "<NULL>"},
        {"no such row", 12345, DLNA_DB_EXTEND_LYRIC, "<NULL>"},
        {"negative row", -1, DLNA_DB_EXTEND_SUBTITLE, "<NULL>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OrNull(Take(DlnaDBGetItemSubTitleOrLyricUri(c.row, c.use))), c.path) << c.name;
}

TEST_F(WebLookups, ObjectsOfApplicationIds) {
    // Relation rows: photo 1, music 2, video 3 (pushed); a download 7 and a
    // recording 7 of the application's own.
    Exec("INSERT INTO DLNASingleBoxIDRelationTable VALUES(502, '7', 'Download'), (503, '7', 'Pvr')");
    struct Case {
        uint32_t mediaType;
        int32_t appId;
        uint32_t result, objectId;
    };
    // An application id is unique only within its type: 7 is a recording under type 3 and a
    // download under type 6, but no video under type 2. Type 5 finds nothing even for the existing
    // id 1, and type 9 finds the pushed film just as type 2 does.
    const Case cases[] = {
        {0, 1, 0, photoId_},  {1, 2, 0, musicId_}, {2, 3, 0, pushedFilmId_}, {2, 7, 1, 0},  {3, 7, 0, kPvr},
        {6, 7, 0, kDownload}, {5, 1, 1, 0},        {9, 3, 0, pushedFilmId_}, {0, 99, 1, 0},
    };
    for (const Case &c : cases) {
        uint32_t objectId = 0;
        EXPECT_EQ(DlnaDBGetObjectIDFromRelationTable(c.mediaType, c.appId, &objectId), c.result)
            << c.mediaType << "/" << c.appId;
        // The object id has a meaning only after success, so it is not checked for failed lookups.
        if (c.result == 0) {
            EXPECT_EQ(objectId, c.objectId) << c.mediaType << "/" << c.appId;
        }
    }
}

// Types 3, 4 and 5 each have a path of their own, followed by the id, as in "channel/57". The
// other types listed write nothing. Type 6 nevertheless returns 0, so a caller cannot conclude
// from success alone that the buffer was filled.
TEST_F(WebLookups, ItemUrls) {
    struct Case {
        uint32_t type;
        uint32_t result;
        const char *url;  // NULL: the buffer is left alone
    };
    const Case cases[] = {
        {3, 0, "http://:0/upnp/service/channel/57"},
        {4, 0, "http://:0/upnp/service/pvr/57"},
        {5, 0, "http://:0/upnp/service/epg/57"},
        {0, 1, nullptr},
        {2, 1, nullptr},
        {6, 0, nullptr},
        {7, 1, nullptr},
    };
    for (const Case &c : cases) {
        // The buffer starts with known text, so a case without a URL can show that it was left
        // alone.
        char url[DLNA_ITEM_URL_LEN] = "untouched";
        EXPECT_EQ(DlnaCreateItemUrl(c.type, 57, url), c.result) << c.type;
        EXPECT_STREQ(url, c.url ? c.url : "untouched") << c.type;
    }
}

}  // namespace
}  // namespace contentdb_test
