// The server's media paths through the web server's own callbacks
// (get-info, open, read, close) with the server's provider installed:
// what each URL form serves and how it is typed, URLs that must serve
// nothing, application streams with their instance ids, the photo rule,
// and the seam of the private files.
#include <fstream>
#include <mutex>
#include <set>

#include "core/config.h"
#include "server/dms_callbacks.h"
#include "server/mime_defaults.h"
#include "server/web_media.h"
#include "tests/unit/browse/browse_fixture.h"

namespace browsetest {
namespace {

using contentdb_test::AddMusic;
using contentdb_test::AddPhoto;
using contentdb_test::AddVideo;
using contentdb_test::Query;

// What the application's callbacks saw.
struct AppCalls {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::string copyPath;  // what the compress callbacks answer
    std::set<uint32_t> served;  // stream instances that had their one chunk
    void Add(const std::string &call) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
    }
};
// Global because the callbacks are plain functions without a context argument. SetUp empties the
// log and the copy path, but not served.
AppCalls g_app;

// Logs what it was given in a fixed order: instance, media number, URI, stream kind and the two
// reserved fields. The stream test compares this line as a whole, so a change here means a change
// to its table.
int32_t OpenMedia(uint32_t instance, uint32_t media, DlnaDmsMediaStreamInfo *info, uint32_t) {
    g_app.Add("open " + std::to_string(instance) + " " + std::to_string(media) + " " + info->pcUri + " " +
              std::to_string(info->ulStreamKind) + " " + std::to_string(info->iReserved1) + " " +
              std::to_string(info->iReserved2));
    return 0;
}
int32_t ReadMedia(uint32_t instance, uint32_t, uint32_t length, char *buf, uint32_t) {
    std::string chunk = "chunk" + std::to_string(instance);
    // The first read of an instance gets the chunk and the next one 0, which ends the loop in Get.
    // An instance number that came back in a later test would get 0 at once.
    if (!g_app.served.insert(instance).second) return 0;
    if (length < chunk.size()) return -1;
    memcpy(buf, chunk.data(), chunk.size());
    return static_cast<int32_t>(chunk.size());
}
int32_t CloseMedia(uint32_t instance, uint32_t media, uint32_t) {
    g_app.Add("close " + std::to_string(instance) + " " + std::to_string(media));
    return 0;
}
int32_t Copy(const char *kind, const char *photo, char *copy) {
    g_app.Add(std::string(kind) + " " + photo);
    // An empty copyPath gives an empty string with result 0, which is how the tests say that there
    // is no copy.
    snprintf(copy, 1024, "%s", g_app.copyPath.c_str());
    return 0;
}
int32_t GetCompress(const char *photo, char *copy) { return Copy("get-copy", photo, copy); }
int32_t Compress(const char *photo, char *copy) { return Copy("copy", photo, copy); }
int32_t Release(const char *copy, uint32_t reserved) {
    g_app.Add("release " + std::string(copy) + " " + std::to_string(reserved));
    return 0;
}

// One GET as the SDK's web server makes it: get-info, open, reads, close.
struct Fetch {
    int info = -1;
    int64_t length = 0;
    std::string contentType, extraHeaders, body;
    bool opened = false;
};

// Opens the path even when get-info failed, so a test can check that both refuse it.
Fetch Get(const std::string &path) {
    Fetch f;
    UpnpFileInfo *info = UpnpFileInfo_new();
    f.info = DlnaWebGetItemInfo(path.c_str(), info, nullptr);
    f.length = UpnpFileInfo_get_FileLength(info);
    f.contentType = UpnpFileInfo_get_ContentType(info) ? UpnpFileInfo_get_ContentType(info) : "";
    f.extraHeaders = UpnpFileInfo_get_ExtraHeaders(info) ? UpnpFileInfo_get_ExtraHeaders(info) : "";
    UpnpFileInfo_delete(info);
    UpnpWebFileHandle handle = DlnaWebOpen(path.c_str(), UPNP_READ, nullptr);
    f.opened = handle != nullptr;
    if (!handle) return f;
    char buf[4096];
    // A count of 0 is the end and a negative one an error; both stop the loop. The cap of 100000
    // bytes keeps a source that never ends from hanging the test, and is far above the 3000 bytes
    // of the largest file.
    for (int n; (n = DlnaWebRead(handle, buf, sizeof buf, nullptr)) > 0 && f.body.size() < 100000;)
        f.body.append(buf, static_cast<size_t>(n));
    DlnaWebClose(handle, nullptr);
    return f;
}

std::string Features(const std::string &fourth) { return "contentFeatures.dlna.org: " + fourth + "\r\n"; }

class WebMedia : public BrowseDbTest {
protected:
    void SetUp() override {
        BrowseDbTest::SetUp();
        ASSERT_EQ(DlnaApiSetDmsMimeTypeList(gstDlnaDmsMimeTypeListDefault, kDlnaDmsDefaultMimeRowsInstalled), 0);
        media_ = dir_ + "/media";
        std::filesystem::create_directories(media_);
        Write("pic.jpg", std::string(3000, 'P'));
        Write("small.jpg", "SMALL");
        Write("thumb.png", "PNGDATA");
        Write("song.mp3", "MP3DATA");
        Write("song.lrc", "[00:00]la");
        Write("film.mp4", "MP4DATA");
        Write("film.srt", "1\n00:00 --> 00:01\nhi\n");
        // The file has 1234 bytes, while the database row of the download below says 10. The
        // stream test expects 1234, the size of the file.
        Write("show.ts", std::string(1234, 'D'));

        uint32_t folder = 0;
        ASSERT_EQ(contentdb_test::AddFolder(DLNA_DB_FILE_SYSTEM_ID, "media", &folder), 0u);
        contentdb_test::Photo photo;
        photo.uri = media_ + "/pic.jpg";
        photo.thumbnail = media_ + "/thumb.png";
        ASSERT_EQ(AddPhoto(folder, "pic.jpg", &photo, &photoId_), 0u);
        contentdb_test::Photo hidden;
        hidden.id = 2;
        hidden.uri = media_ + "/small.jpg";
        ASSERT_EQ(AddPhoto(folder, "small.jpg", &hidden, &hiddenId_), 0u);
        // Inserted like the other photo and then taken out of sharing, so the object exists and
        // only the flag keeps it from being served.
        Exec("UPDATE DLNAObjectBasePropertiesTable SET IsShared = 0 WHERE ObjectId = " + std::to_string(hiddenId_));

        const std::string lyricPath = media_ + "/song.lrc";
        const DlnaString lyric = Str(lyricPath);
        DlnaDBAddContext withLyric{1, nullptr, &lyric, nullptr};
        contentdb_test::Music music;
        music.uri = media_ + "/song.mp3";
        ASSERT_EQ(AddMusic(folder, "song.mp3", &music, &musicId_, &withLyric), 0u);
        contentdb_test::ScanSubtitles subtitles;
        subtitles.files = {{"en", media_ + "/film.srt"}};
        DlnaDBAddContext withSubtitles{1, nullptr, nullptr, subtitles.List()};
        contentdb_test::Video video;
        video.uri = media_ + "/film.mp4";
        ASSERT_EQ(AddVideo(folder, "film.mp4", &video, &videoId_, &withSubtitles), 0u);
        // Lyric and subtitle URLs name the row of the extension table, not the object, so the
        // numbers are read back here. Zero can be a real row number.
        lyricRow_ = ExtendRow(musicId_);
        subtitleRow_ = ExtendRow(videoId_);

        // Kinds whose writers come with the application's TV objects.
        contentdb_test::InsertItemRows(501, DLNA_DB_CHANNEL_GROUP_ID, "Channel", "object.item.videoItem.videoBroadcast",
                                       "DLNAVideoItemTable");
        Exec("INSERT INTO DLNAVideoItemTable (ObjectId, TargetTableType) VALUES(501, 'DLNAVideoBroadcastItemTable')");
        // The open callback is expected to receive this VideoUri unchanged, host part included,
        // with media number 0 although the Id is 5.
        Exec("INSERT INTO DLNAVideoBroadcastItemTable (ObjectId, Id, ChannelNr, ChannelName, ChannelIcon, ChannelId, "
             "ChannelIdType, VideoUri, MimeType, ResContentSource) VALUES(501, '5', 1, 'One', '', 1, 'DIGITAL', "
             "'http://h:1/upnp/service/channel/501', 'http-get:*:video/mpeg:DLNA.ORG_PN=MPEG_TS_SD_EU', 1)");
        contentdb_test::InsertItemRows(502, DLNA_DB_DOWNLOAD_ID, "Download", "object.item.download",
                                       "DLNADownloadItemTable");
        Exec("INSERT INTO DLNADownloadItemTable (ObjectId, Id, AppMetadata, ProgramTitle, XDMRType, FilePath, Size, "
             "MimeType, XDatetime) VALUES(502, 77, 'm', 'Download', 't', '" + media_ + "/show.ts', 10, "
             "'http-get:*:video/mpeg:*', 'now')");
        contentdb_test::InsertItemRows(503, DLNA_DB_PVR_ID, "Recording", "object.item.pvrItem", "DLNAPVRItemTable");
        // No file is created for /pvr/rec.ts, so the length of 20000 that the stream test expects
        // comes from this row. The Id 88 is the media number given to the open callback, while the
        // URL uses the object id 503.
        Exec("INSERT INTO DLNAPVRItemTable (ObjectId, Id, FilePath, Size, MimeType, ScheduleId, CreateTime, "
             "ContentSource) VALUES(503, 88, '/pvr/rec.ts', 20000, 'http-get:*:video/mp2t:*', 's1', 'now', 0)");

        g_app.calls.clear();
        g_app.copyPath.clear();
        g_stDlnaDmsIndHdl.pFnDlnaDmsOpenMediaInd = OpenMedia;
        g_stDlnaDmsIndHdl.pFnDlnaDmsReadMediaInd = ReadMedia;
        g_stDlnaDmsIndHdl.pFnDlnaDmsCloseMediaInd = CloseMedia;
        g_stDlnaDmsIndHdl.pFnDlnaDmsGetCompressPictureInd = GetCompress;
        g_stDlnaDmsIndHdl.pFnDlnaDmsCompressPictureInd = Compress;
        g_stDlnaDmsIndHdl.pFnDlnaDmsReleaseCompressPictureInd = Release;
        DlnaDmsInstallWebMedia();
    }
    void TearDown() override {
        // Undoes the global hooks and the photo threshold, so the next test starts without them.
        // The provider goes first, while the callbacks and the database are still there.
        DlnaDmsRemoveWebMedia();
        DlnaDmsSetPrivateFileLookup(nullptr);
        DlnaDmsClearCallbacks();
        g_iCompressSize = 0;
        BrowseDbTest::TearDown();
    }
    void Write(const std::string &name, const std::string &content) {
        // Binary mode keeps the byte counts exact, as the tests compare lengths. The temporary
        // stream closes at the end of the statement, so the file is complete on return.
        std::ofstream(media_ + "/" + name, std::ios::binary) << content;
    }
    static int32_t ExtendRow(uint32_t objectId) {
        return std::stoi(One("SELECT Id FROM DLNAMediaExtendInfoTable WHERE ObjectId = " + std::to_string(objectId)));
    }
    static std::string Id(uint32_t id) { return std::to_string(id); }

    std::string media_;
    uint32_t photoId_ = 0, hiddenId_ = 0, musicId_ = 0, videoId_ = 0;
    int32_t lyricRow_ = 0, subtitleRow_ = 0;
};

TEST_F(WebMedia, EachFormServesWhatItsIdNames) {
    const struct {
        std::string label, path;
        // fourth is the last field of a protocolInfo, such as DLNA.ORG_PN=JPEG_LRG. The row for
        // the reference relies on AddPhoto giving the reference the id after the photo's.
        std::string contentType, fourth, body;
    } rows[] = {
        {"a photo, token ignored", "/upnp/service/12345/" + Id(photoId_), "image/jpeg", "DLNA.ORG_PN=JPEG_LRG",
         std::string(3000, 'P')},
        {"another token", "/upnp/service/0/" + Id(photoId_), "image/jpeg", "DLNA.ORG_PN=JPEG_LRG",
         std::string(3000, 'P')},
        {"through its reference", "/upnp/service/7/" + Id(photoId_ + 1), "image/jpeg", "DLNA.ORG_PN=JPEG_LRG",
         std::string(3000, 'P')},
        {"the id read like atoi", "/upnp/service/7/" + Id(photoId_) + ".jpg?x=1", "image/jpeg",
         "DLNA.ORG_PN=JPEG_LRG", std::string(3000, 'P')},
        {"music", "/upnp/service/7/" + Id(musicId_), "audio/mpeg", "DLNA.ORG_PN=MP3", "MP3DATA"},
        {"a thumbnail, typed as announced", "/upnp/service/TN/7/" + Id(photoId_), "image/png", "DLNA.ORG_PN=PNG_TN",
         "PNGDATA"},
        {"a lyric", "/upnp/service/lyric/" + std::to_string(lyricRow_), "text/lrc", "DLNA.ORG_OP=01", "[00:00]la"},
        {"a subtitle", "/upnp/service/subtitle/" + std::to_string(subtitleRow_), "text/srt", "DLNA.ORG_OP=01",
         "1\n00:00 --> 00:01\nhi\n"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.label);
        Fetch f = Get(r.path);
        ASSERT_EQ(f.info, 0);
        EXPECT_EQ(f.length, static_cast<int64_t>(r.body.size()));
        EXPECT_EQ(f.contentType, r.contentType);
        EXPECT_EQ(f.extraHeaders, Features(r.fourth));
        EXPECT_EQ(f.body, r.body);
    }
}

TEST_F(WebMedia, UrlsThatMustServeNothing) {
    const struct {
        // A last segment without leading digits reads as id 0, as passwd and thumb.png do, and
        // nothing may be served for that id in these forms. The rows with swapped lyric and
        // subtitle numbers name rows that exist, so the kind of the row has to match as well as
        // its number.
        std::string label, path;
    } rows[] = {
        {"an unshared photo", "/upnp/service/7/" + Id(hiddenId_)},
        {"no such object", "/upnp/service/7/99999"},
        {"an id beyond 32 bits", "/upnp/service/7/99999999999"},
        {"a container", "/upnp/service/7/" + std::to_string(DLNA_DB_FILE_SYSTEM_ID)},
        {"a lyric URL naming a subtitle row", "/upnp/service/lyric/" + std::to_string(subtitleRow_)},
        {"a subtitle URL naming a lyric row", "/upnp/service/subtitle/" + std::to_string(lyricRow_)},
        {"dot-dot after the media form", "/upnp/service/7/../../../etc/passwd"},
        {"a file name in the thumbnail form", "/upnp/service/TN/7/thumb.png"},
        {"outside the virtual directories", "/etc/passwd"},
        {"a private file with no entry tree", "/upnp/service/local/7/3/7.jpg"},
    };
    for (const auto &r : rows) {
        Fetch f = Get(r.path);
        EXPECT_EQ(f.info, -1) << r.label;
        EXPECT_FALSE(f.opened) << r.label;
    }
    // Only the number is read: "../../etc/passwd" names extension row 0,
    // here the lyric of the track.
    ASSERT_EQ(lyricRow_, 0);
    EXPECT_EQ(Get("/upnp/service/lyric/../../../../etc/passwd").body, "[00:00]la");
    // The lyric of a track that is no longer shared is gone too.
    Exec("UPDATE DLNAObjectBasePropertiesTable SET IsShared = 0 WHERE ObjectId = " + Id(musicId_));
    // The extension row itself is still there; what counts is whether the track that owns it is
    // shared at the time of the request.
    EXPECT_EQ(Get("/upnp/service/lyric/" + std::to_string(lyricRow_)).info, -1);
}

TEST_F(WebMedia, ApplicationStreamsGoThroughTheCallbacks) {
    const struct {
        const char *label;
        std::string path;
        // UPNP_USING_CHUNKED marks an unknown length and is not a byte count. The other two are
        // announced sizes, which the single chunk from the read callback does not have to match.
        int64_t length;
        // Media number, URI, stream kind and the two reserved fields. For the recording that is
        // 88, its path, kind 1, then -1 and 0; the other two have kind 0.
        std::string open;  // after "open <instance> "
    } rows[] = {
        {"a channel: chunked", "/upnp/service/channel/501", UPNP_USING_CHUNKED,
         "0 http://h:1/upnp/service/channel/501 0 -1 0"},
        {"a recording: its record's size", "/upnp/service/pvr/503", 20000, "88 /pvr/rec.ts 1 -1 0"},
        {"a download: its file's size", "/upnp/service/download/502", 1234, "77 " + media_ + "/show.ts 0 -1 0"},
    };
    std::vector<uint32_t> instances;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.label);
        g_app.calls.clear();
        Fetch f = Get(r.path);
        ASSERT_EQ(f.info, 0);
        EXPECT_EQ(f.length, r.length);
        // One open and one close for a whole GET, so get-info must not open a stream of its own.
        ASSERT_EQ(g_app.calls.size(), 2u);
        // Skips the word open and its space, five characters; stoul stops at the next space. The
        // test does not know the number beforehand and takes it from the log.
        uint32_t instance = static_cast<uint32_t>(std::stoul(g_app.calls[0].substr(5)));
        instances.push_back(instance);
        EXPECT_EQ(g_app.calls[0], "open " + std::to_string(instance) + " " + r.open);
        EXPECT_EQ(f.body, "chunk" + std::to_string(instance));
        EXPECT_EQ(g_app.calls[1].rfind("close " + std::to_string(instance) + " ", 0), 0u) << g_app.calls[1];
    }
    EXPECT_TRUE(instances[0] != instances[1] && instances[1] != instances[2]) << "each open has its own instance";
}

TEST_F(WebMedia, LargePhotosAreServedAsTheApplicationsCopy) {
    const std::string photo = "/upnp/service/7/" + Id(photoId_);
    const std::string original(3000, 'P');
    const struct {
        const char *label;
        // The limit is inclusive, and 0 switches copying off: the photo has 3000 bytes, so 3000
        // copies and 3001 does not.
        int32_t threshold;
        std::string copy;
        bool copied;
    } rows[] = {
        {"above the threshold", 1000, media_ + "/small.jpg", true},
        {"exactly at the threshold", 3000, media_ + "/small.jpg", true},
        {"below the threshold", 3001, media_ + "/small.jpg", false},
        {"threshold 0: never", 0, media_ + "/small.jpg", false},
        {"the application answers no copy", 1000, "", false},
        {"the application answers the photo itself", 1000, media_ + "/pic.jpg", false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.label);
        g_iCompressSize = r.threshold;
        g_app.copyPath = r.copy;
        g_app.calls.clear();
        Fetch f = Get(photo);
        ASSERT_EQ(f.info, 0);
        EXPECT_EQ(f.body, r.copied ? "SMALL" : original);
        EXPECT_EQ(f.length, r.copied ? 5 : 3000);
        EXPECT_EQ(f.contentType, "image/jpeg");
        // The copy gets a profile and an operation flag of its own; without a copy the photo keeps
        // the profile from its record.
        EXPECT_EQ(f.extraHeaders,
                  Features(r.copied ? "DLNA.ORG_PN=JPEG_SM;DLNA.ORG_OP=01" : "DLNA.ORG_PN=JPEG_LRG"));
        std::vector<std::string> expected;
        // Both callbacks are expected once per GET, in this order, even when they answer nothing
        // usable. Get-info and open together must not double them.
        if (r.threshold > 0 && r.threshold <= 3000)
            expected = {"get-copy " + media_ + "/pic.jpg", "copy " + media_ + "/pic.jpg"};
        // A release is due only for a copy that was served, and as the last call. An empty answer
        // or the photo's own path is not released.
        if (r.copied) expected.push_back("release " + r.copy + " 1");
        EXPECT_EQ(g_app.calls, expected);
    }
    // Thumbnails and music are no photos to copy.
    g_iCompressSize = 1;
    // With a threshold of 1 both files are large enough, so only their kind keeps them from being
    // copied.
    g_app.calls.clear();
    EXPECT_EQ(Get("/upnp/service/TN/7/" + Id(photoId_)).body, "PNGDATA");
    EXPECT_EQ(Get("/upnp/service/7/" + Id(musicId_)).body, "MP3DATA");
    EXPECT_TRUE(g_app.calls.empty());
    // A photo whose file is gone serves nothing.
    std::filesystem::remove(media_ + "/pic.jpg");
    EXPECT_EQ(Get(photo).info, -1);
}

bool EntryFile(uint32_t id, uint32_t itemUpdatedId, std::string *path, std::string *protocolInfo) {
    // Knows one pair only, id 7 with itemUpdatedId 3. The path it gives does not have to exist,
    // because the test resolves the URL without opening it.
    if (id != 7 || itemUpdatedId != 3) return false;
    *path = "/nonexistent/private.mp4";
    *protocolInfo = "http-get:*:video/mp4:*";
    return true;
}
bool EntryLyric(uint32_t, std::string *) { return false; }
bool EntrySubtitle(uint32_t id, uint32_t index, std::string *path) {
    g_app.Add("subtitle " + std::to_string(id) + " " + std::to_string(index));
    return false;
}

TEST_F(WebMedia, PrivateFilesAskTheEntryTreeByNumbersOnly) {
    // Static because the pointer stays installed until TearDown, which runs after the locals of
    // the test body are gone.
    static const DlnaDmsPrivateFileLookup lookup{EntryFile, EntryLyric, EntrySubtitle};
    DlnaDmsSetPrivateFileLookup(&lookup);
    DlnaWebMediaSource source;
    // Read from the end: id 7, then itemUpdatedId 3, then 5, which is not handed to the lookup.
    // The type comes from the lookup's protocolInfo, so a URL ending in .jpg gives video/mp4.
    ASSERT_EQ(DlnaDmsResolveWebPath("/upnp/service/local/5/3/7.jpg", false, &source), 0);
    EXPECT_EQ(source.path, "/nonexistent/private.mp4");
    EXPECT_EQ(source.contentType, "video/mp4");
    EXPECT_EQ(DlnaDmsResolveWebPath("/upnp/service/local/5/3/8.jpg", false, &source), 1);
    EXPECT_EQ(DlnaDmsResolveWebPath("/upnp/service/local/5/4/7.jpg", false, &source), 1);
    EXPECT_EQ(DlnaDmsResolveWebPath("/upnp/service/local/subtitle/7/2", false, &source), 1);
    EXPECT_EQ(g_app.calls, (std::vector<std::string>{"subtitle 7 2"}));
}

TEST(WebPathId, LeadingDigitsOfTheSegment) {
    const struct {
        const char *path;
        // Counts segments from the end, starting at 0 for the last, so /l/subtitle/7/2 with 1
        // gives 7.
        int nth;
        // Digits are read up to the first other character, and none at all gives 0, also for -5.
        // The result is -1 when the segment does not exist or the number is too large: 2147483647
        // passes and 2147483648 does not.
        int64_t id;
    } rows[] = {
        {"/upnp/service/1/57", 0, 57},     {"/upnp/service/1/57abc", 0, 57},  {"/upnp/service/1/abc", 0, 0},
        {"/upnp/service/1/", 0, 0},        {"/a/2147483647", 0, 2147483647},  {"/a/2147483648", 0, -1},
        {"/a/-5", 0, 0},                   {"/l/subtitle/7/2", 1, 7},         {"noslash", 1, -1},
    };
    for (const auto &r : rows) EXPECT_EQ(DlnaDmsWebPathId(r.path, r.nth), r.id) << r.path << " " << r.nth;
}

}  // namespace
}  // namespace browsetest
