// The server's in-memory entries: private files (naming, slots, ids and
// the URLs that serve them), the names an upload may take, the importUri
// and the CreateObject item check.
#include <gtest/gtest.h>
#include <ixml.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "core/lifecycle.h"
#include "dlna_dms.h"
#include "server/dms_create_item.h"
#include "server/dms_entry_tree.h"
#include "server/dms_private_files.h"
#include "server/dms_uploads.h"
#include "server/mime_defaults.h"
#include "server/web_media.h"

namespace {

namespace fs = std::filesystem;

class PrivateFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The entries get their type from this table by file extension; a file without a matching
        // row is refused.
        ASSERT_EQ(DlnaApiSetDmsMimeTypeList(gstDlnaDmsMimeTypeListDefault, kDlnaDmsDefaultMimeRowsInstalled), 0);
        // The process id keeps test programs that run at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("entries-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        // calloc leaves the handle zeroed, and TearDown releases it with free to match.
        pgstDlnaDmsHdl = static_cast<DlnaDmsHdl *>(calloc(1, sizeof(DlnaDmsHdl)));
        ASSERT_EQ(DlnaDmsCreatePrivateFileList(), 0);
        // The counter is global and would carry on from the test before. The slot test needs the
        // first file to get id 0.
        giDlnaEntryID = 0;
    }
    void TearDown() override {
        // The list goes before the handle does, so that the handle is still there while the
        // entries are freed.
        DlnaDmsFreeAllPrivateList();
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        free(pgstDlnaDmsHdl);
        pgstDlnaDmsHdl = nullptr;
        fs::remove_all(dir_);
    }
    // Opening the stream truncates, so calling this again with the same name and another size is
    // how a test lets a file change. The temporary stream is closed at the end of the statement,
    // so the bytes are on disk when the path is returned.
    std::string File(const std::string &name, size_t size) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }
    // The entry returned still belongs to the server's list, so callers do not free it. Its slot
    // can pass to another file later.
    static DlnaDmsEntry *Add(const std::string &path, uint32_t updated = 3) {
        std::lock_guard<std::recursive_mutex> lock(gPrivateFileMutex);
        return DlnaDmsAddPrivateFile(path.c_str(), updated);
    }
    // Asks the server's own lookup which file a URL of this entry serves. The path is token,
    // update id, name; 9 stands in the token's place. An empty result means that the lookup found
    // nothing.
    static std::string Served(const DlnaDmsEntry *entry, uint32_t updated) {
        std::string path = "/upnp/service/local/9/" + std::to_string(updated) + "/" + entry->url;
        DlnaWebMediaSource source;
        return DlnaDmsResolveWebPath(path.c_str(), false, &source) == 0 ? source.path : "";
    }
    fs::path dir_;
};

TEST_F(PrivateFiles, NamedAfterTheFile) {
    DlnaDmsEntry *song = Add(File("song.MP3", 10));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->title, "song");
    // The type is found whatever the case of the extension, and the MIME row's spelling is lower
    // case, while the URL below keeps the file's own ".MP3".
    EXPECT_EQ(song->mime.extension, "mp3");
    EXPECT_EQ(song->url, std::to_string(song->iObjectId) + ".MP3");
    DlnaDmsEntry *amp = Add(File("a&b.jpg", 10));
    ASSERT_NE(amp, nullptr);
    EXPECT_EQ(amp->title, "a&b") << "kept raw; the DIDL-Lite writer escapes it once";
    char *didl = DlnaGeneratePrivateFileMetadata(amp);
    ASSERT_NE(didl, nullptr);
    // Seeing "&amp;" just once in the output shows that the title was not already escaped when it
    // was stored.
    EXPECT_NE(std::strstr(didl, "<dc:title>a&amp;b</dc:title>"), nullptr) << didl;
    EXPECT_NE(std::strstr(didl, "/upnp/service/local/"), nullptr) << didl;
    free(didl);
    EXPECT_EQ(Add(File("notes", 10)), nullptr) << "no extension, no MIME row";
    EXPECT_EQ(Add((dir_ / "missing.mp3").string()), nullptr);
}

TEST_F(PrivateFiles, ReusedWhileUnchangedNewOnceGrown) {
    std::string path = File("clip.mp4", 10);
    DlnaDmsEntry *first = Add(path);
    ASSERT_NE(first, nullptr);
    int32_t id = first->iObjectId;
    // The same pointer, not merely an equal entry: an unchanged file takes no second slot.
    EXPECT_EQ(Add(path), first);
    // Same path, 20 bytes instead of 10. The changed size is what makes the server treat it as a
    // new file with a new id.
    File("clip.mp4", 20);
    DlnaDmsEntry *grown = Add(path);
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown->iObjectId, id);
    EXPECT_EQ(grown->ullSize, 20u);
}

TEST_F(PrivateFiles, StaleUrlServesNothingOnceTheSlotIsReused) {
    std::string firstPath = File("p0.jpg", 5);
    DlnaDmsEntry *first = Add(firstPath, 3);
    ASSERT_NE(first, nullptr);
    // Copied, because the entry behind first is replaced once its slot is reused, and the old URL
    // is needed at the end.
    std::string firstUrl = first->url;
    EXPECT_EQ(Served(first, 3), firstPath);
    EXPECT_EQ(Served(first, 4), "") << "another update id";
    // Ten more files after p0.jpg make eleven. Ids run from 0, so the last one has id 10, and
    // finding it in slot 0 shows that the list has wrapped round after ten slots.
    for (int i = 1; i <= 10; ++i)
        ASSERT_NE(Add(File("p" + std::to_string(i) + ".jpg", 5), 3), nullptr);
    {
        // Held only for this block, so this mutex is free again when the lookup below takes its
        // locks.
        std::lock_guard<std::recursive_mutex> lock(gPrivateFileMutex);
        DlnaDmsEntry *now = DlnaDmsGetPrivateEntry(0);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->iObjectId, 10) << "the eleventh file took slot 0";
    }
    // The web path's lookup takes the server's locks in their order itself.
    DlnaWebMediaSource source;
    // The URL still carries id 0 and a matching update id. It must fail because its entry is gone,
    // rather than serve the newer file that now sits in the slot.
    EXPECT_EQ(DlnaDmsResolveWebPath(("/upnp/service/local/9/3/" + firstUrl).c_str(), false, &source), 1);
}

TEST_F(PrivateFiles, IdsStartAgainAfterTheLimit) {
    // One past the largest id allowed; the next entry must start from 0 instead of using it.
    giDlnaEntryID = kDlnaDmsPrivateIdMax + 1;
    DlnaDmsEntry *entry = Add(File("wrap.jpg", 5));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->iObjectId, 0);
}

TEST_F(PrivateFiles, UrlCarriesTokenUpdateIdAndName) {
    DlnaDmsEntry *entry = Add(File("seven.jpg", 5), 3);
    ASSERT_NE(entry, nullptr);
    char *url = DlnaGeneratePrivateFileURI(entry, -1);
    ASSERT_NE(url, nullptr);
    std::string expected = "/upnp/service/local/" + std::to_string(ulDlnaResetToken.load()) + "/3/" +
                           std::to_string(entry->iObjectId) + ".jpg";
    // Searched for rather than compared whole, since the URL also has a scheme and a host in front
    // of the path.
    EXPECT_NE(std::string(url).find(expected), std::string::npos) << url;
    free(url);
    uint32_t id = 0;
    // Returns 0 on success and takes the id from the digits of the last path segment. A bare file
    // name without the service path is refused with 1.
    EXPECT_EQ(DlnaDmsGetVideoId("/upnp/service/local/7/7.mp4", &id), 0u);
    EXPECT_EQ(id, 7u);
    EXPECT_EQ(DlnaDmsGetVideoId("7.mp4", &id), 1u);
}

TEST(UploadNames, StayInTheUploadDirectory) {
    const struct {
        const char *name;
        bool safe;
    } rows[] = {{"clip.mpeg", true}, {"a b & c.jpeg", true}, {"", false},        {".", false},
                {"..", false},       {"a/b.jpeg", false},    {"../x", false},   {"tab\there", false}};
    // A name is one plain path component: a slash, "." or ".." could lead out of the directory.
    // Blanks and "&" are fine, but a control character such as a tab is not, and neither is an
    // empty name.
    for (const auto &r : rows) EXPECT_EQ(DlnaDmsIsSafeUploadName(r.name), r.safe) << r.name;
}

// Two rows sit on the limits. 2147483647 is the largest int32_t id and 4294967295 the largest
// uint32_t update id; 4294967296 must be refused, not wrapped to 0. An id must be above 0, and
// digits followed by anything else do not count as a number.
TEST(ImportUrl, ObjectAndUpdateId) {
    const struct {
        const char *url;
        bool ok;
        int32_t id;
        uint32_t updated;
    } rows[] = {
        {"/upnp/service/77/5/item?id=12", true, 12, 5},
        {"http://1.2.3.4:5/upnp/service/77/4294967295/item?id=2147483647", true, 2147483647, 4294967295u},
        {"/upnp/service/77/5/item?id=0", false, 0, 0},
        {"/upnp/service/77/5/item?id=-3", false, 0, 0},
        {"/upnp/service/77/x5/item?id=12", false, 0, 0},
        {"/upnp/service/77//item?id=12", false, 0, 0},
        {"/upnp/service/77/5/item?id=12x", false, 0, 0},
        {"/upnp/service/77/4294967296/item?id=1", false, 0, 0},
        {"/upnp/service/77/5/12", false, 0, 0},
    };
    for (const auto &r : rows) {
        int32_t id = 0;
        uint32_t updated = 0;
        EXPECT_EQ(DlnaDmsParseImportUrl(r.url, &id, &updated), r.ok) << r.url;
        // The outputs are compared only after a success; what a refused URL leaves in them is not
        // checked.
        if (r.ok) { EXPECT_EQ(std::make_pair(id, updated), std::make_pair(r.id, r.updated)) << r.url; }
    }
}

// Wraps attributes and child elements in a DIDL-Lite document that declares the prefixes dc and
// upnp. The caller can therefore leave out or alter any part of the item.
std::string Item(const std::string &attrs, const std::string &body) {
    return "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\">"
           "<item " + attrs + ">" + body + "</item></DIDL-Lite>";
}

TEST(CreateObjectItem, Checks) {
    ASSERT_EQ(DlnaApiSetDmsMimeTypeList(gstDlnaDmsMimeTypeListDefault, kDlnaDmsDefaultMimeRowsInstalled), 0);
    const std::string any = "id=\"\" parentID=\"DLNA.ORG_AnyContainer\" ";
    const std::string photo = "<dc:title>t</dc:title><upnp:class>object.item.imageItem.photo</upnp:class>";
    const struct {
        std::string xml;
        // The container the request is addressed to. A parentID of "12" agrees with container 12,
        // while "13" for the same container is refused; DLNA.ORG_AnyContainer goes with 0.
        int32_t container;
        // 0 accepts the item. 1003 is the answer to restricted, whether it is "1" or left out, and
        // 1 stands for the other refusals, such as a missing title or a filled-in id.
        uint32_t result;
        // Without a res, or with only wildcards in it, the class decides: a photo becomes jpeg and
        // a movie mpeg. A named MIME type wins over that, so image/png gives png, and an unknown
        // one is refused.
        const char *extension;
    } rows[] = {
        {Item(any + "restricted=\"0\"", photo), 0, 0, "jpeg"},
        {Item(any + "restricted=\"false\"", photo), 0, 0, "jpeg"},
        {Item(any + "restricted=\"1\"", photo), 0, 1003, ""},
        {Item(any, photo), 0, 1003, ""},
        {Item("id=\"\" parentID=\"12\" restricted=\"0\"", photo), 12, 0, "jpeg"},
        {Item("id=\"\" parentID=\"13\" restricted=\"0\"", photo), 12, 1, ""},
        {Item("id=\"5\" parentID=\"DLNA.ORG_AnyContainer\" restricted=\"0\"", photo), 0, 1, ""},
        {Item(any + "restricted=\"0\" dlnaManaged=\"1\"", photo), 0, 1, ""},
        {Item(any + "restricted=\"0\"", "<dc:title>t</dc:title><upnp:class>object.item.videoItem.movie</upnp:class>"),
         0, 0, "mpeg"},
        {Item(any + "restricted=\"0\"", "<dc:title>t</dc:title><upnp:class>object.container</upnp:class>"), 0, 1, ""},
        {Item(any + "restricted=\"0\"", photo + "<res protocolInfo=\"*:*:*:*\"></res>"), 0, 0, "jpeg"},
        {Item(any + "restricted=\"0\"", photo + "<res protocolInfo=\"http-get:*:no/such:*\"></res>"), 0, 1, ""},
        {Item(any + "restricted=\"0\"", photo + "<res protocolInfo=\"http-get:*:image/png:*\"></res>"), 0, 0, "png"},
        {Item(any + "restricted=\"0\"", "<upnp:class>object.item.imageItem.photo</upnp:class>"), 0, 1, ""},
    };
    for (const auto &r : rows) {
        IXML_Document *doc = nullptr;
        ASSERT_EQ(ixmlParseBufferEx(r.xml.c_str(), &doc), IXML_SUCCESS) << r.xml;
        DlnaCreateItem item;
        // EXPECT, not ASSERT, so that a failing row still reaches the line that frees its
        // document.
        EXPECT_EQ(DlnaDmsCheckCreateObjItem(doc, r.container, &item), r.result) << r.xml;
        if (r.result == 0) { EXPECT_EQ(item.row.extension, r.extension) << r.xml; }
        ixmlDocument_free(doc);
    }
}

}  // namespace

namespace mirror {

namespace fs = std::filesystem;

// Puts a small real directory tree on disk and shares it through a bare handle. The handle is
// zeroed apart from the one shared directory, so the server need not run.
class EntryTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(DlnaApiSetDmsMimeTypeList(gstDlnaDmsMimeTypeListDefault, kDlnaDmsDefaultMimeRowsInstalled), 0);
        dir_ = (fs::temp_directory_path() / ("mirror-" + std::to_string(getpid()))).string();
        fs::create_directories(dir_ + "/music/sub");
        // Holds a file of a known type, so its absence from the list can only come from the hidden
        // folder.
        fs::create_directories(dir_ + "/.hidden");
        for (const auto &f : {"/music/a.mp3", "/music/b.mp3", "/music/sub/c.jpg", "/music/notes.txt", "/.hidden/d.mp3"})
            std::ofstream(dir_ + f) << "1234";
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        pgstDlnaDmsHdl = static_cast<DlnaDmsHdl *>(calloc(1, sizeof(DlnaDmsHdl)));
        // Allocated with strdup because TearDown gives it back with free.
        pgstDlnaDmsHdl->apcSharedDirs[0] = strdup(dir_.c_str());
        pgstDlnaDmsHdl->ulSharedDirCount = 1;
    }
    void TearDown() override {
        // The entries are freed while the handle that holds their root still exists; only then
        // does the handle go.
        DlnaDmsFreeAllMetadataList();
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        free(pgstDlnaDmsHdl->apcSharedDirs[0]);
        free(pgstDlnaDmsHdl);
        pgstDlnaDmsHdl = nullptr;
        fs::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(EntryTree, MirrorsTheSharedDirectories) {
    ASSERT_EQ(DlnaDmsRebuildMetadataList(pgstDlnaDmsHdl), 0u);
    DlnaDmsEntry *music = DlnaDmsFindDirEntry((dir_ + "/music").c_str());
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->iChildCount, 3) << "a.mp3, b.mp3 and sub; the text file has no type";
    // Three files of 4 bytes: a.mp3, b.mp3 and c.jpg. A folder's size includes what lies in its
    // subfolders, but not the text file that was left out.
    EXPECT_EQ(music->ullSize, 12u);
    EXPECT_FALSE(DlnaCheckForExistEntry((dir_ + "/.hidden/d.mp3").c_str()));
    DlnaDmsEntry *c = DlnaDmsFindEntryByName(pgstDlnaDmsHdl->pstRootEntry, "c.jpg");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->title, "c");
    // The rule the list keeps: an entry's object id is its index. Removing one therefore has to
    // renumber those behind it, as the next steps show.
    for (size_t i = 0; i < gstMetaDataList.size(); ++i) EXPECT_EQ(gstMetaDataList[i]->iObjectId, static_cast<int32_t>(i));
    // Removing a file moves the later entries down.
    int32_t cId = c->iObjectId;
    DlnaDmsEntry *a = DlnaDmsFindEntryByPath(pgstDlnaDmsHdl->pstRootEntry, (dir_ + "/music/a.mp3").c_str());
    ASSERT_NE(a, nullptr);
    // Makes sure a.mp3 comes before c.jpg; otherwise its removal would not move c and the check on
    // the id would mean nothing.
    ASSERT_LT(a->iObjectId, cId);
    ASSERT_EQ(DlnaDmsDelFileFromDirEntry(music, "a.mp3"), 0u);
    // The entry itself stays where it is and the pointer c remains usable; only its id changes.
    EXPECT_EQ(c->iObjectId, cId - 1);
    EXPECT_EQ(music->iChildCount, 2);
    // 12 less the 4 bytes of a.mp3.
    EXPECT_EQ(music->ullSize, 8u);
    std::ofstream(dir_ + "/music/e.mp3") << "12";
    // 0 means added, 1 refused. A name already present and one that leads out of the folder are
    // both turned away, so the count rises only once, from 2 to 3.
    EXPECT_EQ(DlnaDmsAddFileToDirEntry(music, "e.mp3"), 0u);
    EXPECT_EQ(DlnaDmsAddFileToDirEntry(music, "e.mp3"), 1u) << "already there";
    EXPECT_EQ(DlnaDmsAddFileToDirEntry(music, "../x.mp3"), 1u);
    EXPECT_EQ(music->iChildCount, 3);
    // A folder goes with what it holds.
    size_t before = gstMetaDataList.size();
    DlnaDmsDelEntryFromMetadata(DlnaDmsFindDirEntry((dir_ + "/music/sub").c_str()));
    // The two are the folder sub and c.jpg inside it.
    EXPECT_EQ(gstMetaDataList.size(), before - 2);
}

}  // namespace mirror
