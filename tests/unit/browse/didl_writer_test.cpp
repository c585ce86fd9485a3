// The DIDL-Lite writers: each object kind written from a record and parsed
// back with the XML parser; texts that XML cannot carry as they are; URL
// forms; what the filter bits add.
#include <deque>

#include "core/lifecycle.h"
#include "tests/unit/browse/browse_fixture.h"

namespace browsetest {
namespace {

// Texts of the records, kept alive for the test.
class Texts {
public:
    // Stores a copy and hands out its address and length. A deque does not move its elements when
    // it grows at the end, so earlier pointers stay valid, even for short strings that keep their
    // characters inside the object; a vector would move them. An empty text gives a non-null
    // pointer with length 0.
    DlnaDBText operator()(const std::string &text) {
        store_.push_back(text);
        return DlnaDBText{&store_.back()[0], static_cast<uint32_t>(store_.back().size())};
    }
    DlnaString Counted(const std::string &text) {
        DlnaDBText t = (*this)(text);
        return DlnaString{reinterpret_cast<unsigned char *>(t.pcBuf), t.ulLen};
    }

private:
    std::deque<std::string> store_;
};

// One record wrapped as a query result: result points to slot and slot points to record, all
// inside the same object. A copied Entry would still point into its source, so entries are built
// in place and not copied.
template <typename Record>
struct Entry {
    // Value-initialised, so a field that a test leaves out is zero or null. A zero reference id
    // still counts as a reference, which is why the tests write -1 where there is none.
    Record record{};
    void *slot = &record;
    DlnaDBResult result{0, 1, 0, &slot};
    explicit Entry(uint32_t kind) { result.ulKind = kind; }
};

std::string Base() { return DlnaDidlMakeContext(0).base; }
std::string Token() { return std::to_string(ulDlnaResetToken.load()); }

// What XML makes of the escaped text: written into an element, parsed.
std::string RoundTrip(const std::string &raw) {
    DlnaStrBuffPtr buf(DlnaAllocStrBuff());
    DlnaStrBuffAppendStr(buf.get(), "<a b=\"");
    // The same text goes into an attribute and into element content, because XML treats the two
    // differently: a literal tab or line feed in an attribute becomes a space, and an unescaped
    // quote would end the value.
    DlnaDidlAppendEscaped(buf.get(), raw.data(), raw.size());
    DlnaStrBuffAppendStr(buf.get(), "\">");
    DlnaDidlAppendEscaped(buf.get(), raw.data(), raw.size());
    DlnaStrBuffAppendStr(buf.get(), "</a>");
    testsupport::IxmlDoc doc = testsupport::ParseXml(DlnaStrBuffGetBuff(buf.get()));
    // A failure comes back as a string, so the caller's comparison prints the markup that did not
    // parse.
    if (!doc) return "<does not parse: " + std::string(DlnaStrBuffGetBuff(buf.get())) + ">";
    IXML_Node *a = testsupport::RootElement(doc.get());
    std::string text = testsupport::TextOf(a);
    const char *attr = ixmlElement_getAttribute(reinterpret_cast<IXML_Element *>(a), "b");
    // Both places must give the same text, so a row needs only one expected value. The null test
    // comes first because a std::string cannot be compared with a null pointer.
    if (!attr || text != attr) return "<attribute differs: " + std::string(attr ? attr : "NULL") + ">";
    return text;
}

TEST(DidlText, RawTextsReachTheParserIntactOrRepaired) {
    const struct {
        const char *label;
        // A counted string, since one row holds a NUL at which a plain literal would end. The
        // control character row has 11 bytes: a, 01, b, 1F, c, tab, d, LF, e, CR, f. Its literal
        // is split because a hex escape would otherwise swallow the b or c that follows.
        std::string raw;
        // EF BF BD is U+FFFD. Each byte of an ill-formed sequence is replaced on its own: C0 AF
        // gives two of them, ED A0 80 three, F4 90 80 80 four. The ! after E9 survives, so a
        // broken lead byte takes nothing else with it. U+FFFE is well-formed UTF-8 but no XML
        // character and is dropped; an incomplete character at the end is dropped too, with no
        // replacement.
        std::string parsed;
    } rows[] = {
        {"the five specials", "Tom & Jerry <\"1\"> 'x'", "Tom & Jerry <\"1\"> 'x'"},
        {"an entity-like text stays text", "&amp;", "&amp;"},
        {"C0 controls dropped, tab LF CR kept", std::string("a\x01" "b\x1F" "c\td\ne\rf", 11), "abc\td\ne\rf"},
        {"a NUL inside the counted text", std::string("a\0b", 3), "ab"},
        {"UTF-8 of 2, 3 and 4 bytes kept", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5"},
        {"a Latin-1 byte repaired", "caf\xE9!", "caf\xEF\xBF\xBD!"},
        {"a stray continuation byte", "a\x80z", "a\xEF\xBF\xBDz"},
        {"an overlong form", "\xC0\xAFx", "\xEF\xBF\xBD\xEF\xBF\xBDx"},
        {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"U+FFFE and U+FFFF dropped", "a\xEF\xBF\xBE\xEF\xBF\xBFz", "az"},
        {"a text cut inside its last character", "abc\xE2\x82", "abc"},
    };
    for (const auto &r : rows) EXPECT_EQ(RoundTrip(r.raw), r.parsed) << r.label;
}

TEST(DidlText, DatesGoOutZeroPadded) {
    const struct {
        // Two forms are recognised, a date alone and a date with T and three time fields. There,
        // single digits are padded: 12:1:15 becomes 12:01:15 and 2014-4-3 becomes 2014-04-03. A
        // missing field, a trailing Z or a space for the T makes the whole text pass through
        // unpadded, so 2014-04-30T9:5 keeps its 9:5.
        const char *stored, *written;
    } rows[] = {
        {"2026-12-29T12:1:15", "2026-12-29T12:01:15"},
        {"2014-04-30T9:5:7", "2014-04-30T09:05:07"},
        {"2014-04-30T23:59:59", "2014-04-30T23:59:59"},
        {"2014-4-3", "2014-04-03"},
        {"2014-05-03", "2014-05-03"},
        // Not the form above: as stored.
        {"2014", "2014"},
        {"2014-04-30T9:5", "2014-04-30T9:5"},
        {"2014-04-30T9:5:7Z", "2014-04-30T9:5:7Z"},
        {"2014-04-30 09:05:07", "2014-04-30 09:05:07"},
        {"yesterday", "yesterday"},
        {"", ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(DlnaDidlIsoDate(r.stored, strlen(r.stored)), r.written) << r.stored;
}

TEST(DidlText, CutsEndOnACharacterBoundary) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC";  // a, e-acute (2 bytes), euro (3 bytes)
    const struct {
        // The characters end after bytes 1, 3 and 6. A limit of 5 falls inside the euro, which
        // takes bytes 4 to 6, so the cut goes back to 3. A limit past the end gives the whole
        // length, 6 for 100.
        size_t max, cut;
    } rows[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {100, 6}};
    for (const auto &r : rows) EXPECT_EQ(DlnaUtf8CutLength(text.data(), text.size(), r.max), r.cut) << r.max;
}

class DidlWriters : public ::testing::Test {
protected:
    Texts t;
};

TEST_F(DidlWriters, PhotoResourcesAndThumbnails) {
    const struct {
        const char *label;
        // For the reference, -1 means none, while 0 is written as refID 0. A width of 0 leaves out
        // the resolution attribute. While uploading is set, the res element has an importUri and
        // no text.
        int32_t width, reference, uploading;
        std::string uri, thumbnail;
        bool resolution;
        // The extension of the thumbnail decides, whatever its case: PNG and jpe give a second res
        // with PNG_TN or JPEG_TN, while gif or a name without a dot gives none.
        std::vector<std::string> secondRes;  // protocolInfo of the thumbnail res, if any
        // An absolute http URI is written as stored. A local path is replaced by a server URL that
        // ends in the object id, 200 here, so the path itself does not reach the client.
        std::string content;
    } rows[] = {
        {"local path, PNG thumbnail in upper case", 640, -1, 0, "/m/a.jpg", "/m/a.PNG", true,
         {"http-get:*:image/png:DLNA.ORG_PN=PNG_TN"}, Base() + "/upnp/service/" + Token() + "/200"},
        {"width 0, jpe thumbnail", 0, 0, 0, "/m/a.jpg", "/t/a.jpe", false,
         {"http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_TN"}, Base() + "/upnp/service/" + Token() + "/200"},
        {"absolute URI, GIF thumbnail", 640, 7, 0, "http://cam/p?a=1&b=2", "/t/a.gif", true, {},
         "http://cam/p?a=1&b=2"},
        {"upload in progress, thumbnail without dot", 640, -1, 1, "/m/a.jpg", "thumb", true, {}, ""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.label);
        Entry<DlnaImageItemMetaData> e(DLNA_DB_OBJ_PHOTO_ITEM);
        e.record = DlnaImageItemMetaData{r.reference, 200, 10, 1, 1, r.uploading, t("object.item.imageItem.photo"),
                                         t("Beach"), t("http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_LRG"), r.width, 480,
                                         123456789012LL, t(r.uri), t("2014-05-03"), t(r.thumbnail), t("Holidays"), 24};
        std::vector<Object> objects = WriteAndParse(e.result, DLNA_FILTER_ALL);
        ASSERT_EQ(objects.size(), 1u);
        const Object &o = objects[0];
        EXPECT_EQ(o.tag, "item");
        EXPECT_EQ(o.Attr("id"), "200");
        EXPECT_EQ(o.Attr("parentID"), "10");
        EXPECT_EQ(o.Attr("restricted"), "1");
        EXPECT_EQ(o.Attr("refID"), r.reference == -1 ? "<none>" : std::to_string(r.reference));
        EXPECT_EQ(o.Text("dc:title"), "Beach");
        EXPECT_EQ(o.Text("dc:date"), "2014-05-03");
        EXPECT_EQ(o.Text("upnp:album"), "Holidays");
        auto res = o.All("res");
        ASSERT_EQ(res.size(), 1 + r.secondRes.size());
        const Attrs &a = res[0]->attrs;
        EXPECT_EQ(a.at("protocolInfo"), "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_LRG");
        EXPECT_EQ(a.count("resolution") ? a.at("resolution") : "<none>", r.resolution ? "640x480" : "<none>");
        // More than 32 bits can hold, so a size narrowed on its way would show here.
        EXPECT_EQ(a.at("size"), "123456789012");
        EXPECT_EQ(a.at("colorDepth"), "24");
        EXPECT_EQ(res[0]->text, r.content);
        if (r.uploading)
            EXPECT_EQ(a.at("importUri"), Base() + "/upnp/service/" + Token() + "/item?id=200");
        else
            EXPECT_EQ(a.count("importUri"), 0u);
        if (!r.secondRes.empty()) {
            EXPECT_EQ(res[1]->attrs.at("protocolInfo"), r.secondRes[0]);
            EXPECT_EQ(res[1]->text, Base() + "/upnp/service/TN/" + Token() + "/200");
        }
    }
}

TEST_F(DidlWriters, MusicWithAlbumArtAndVideoWithSubtitles) {
    Entry<DlnaAudioItemMetaData> m(DLNA_DB_OBJ_MUSIC_ITEM);
    m.record.iReferenceID = -1;
    m.record.iObjectId = 300;
    m.record.iParentId = 20;
    m.record.stTitle = t("Song");
    m.record.stClass = t("object.item.audioItem.musicTrack");
    m.record.stMimeType = t("http-get:*:audio/mpeg:DLNA.ORG_PN=MP3");
    m.record.stMusicURI = t("/m/song.mp3");
    m.record.llSize = 4000000;
    m.record.stArtist = t("Artist & Co");
    m.record.stDateAdded = t("2026-12-29T12:1:5");  // as the scanner stores it
    m.record.stThumbnailsURI = t("http://art.example/a&b/cover.JPG");
    m.record.iBitrate = 320000;
    m.record.iNrAudioChannels = 2;
    // Only the protocol bit is set. The size stored above must stay out, while bitrate and channel
    // count are expected all the same.
    std::vector<Object> music = WriteAndParse(m.result, DLNA_FILTER_RES_PROTOCOL);
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].Text("upnp:artist"), "Artist & Co");
    EXPECT_EQ(music[0].Text("dc:date"), "2026-12-29T12:01:05");
    const Element *art = music[0].First("upnp:albumArtURI");
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->text, "http://art.example/a&b/cover.JPG");
    EXPECT_EQ(art->attrs.at("dlna:profileID"), "JPEG_TN");
    const Element *res = music[0].First("res");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->attrs.count("size"), 0u) << "res@protocolInfo alone asks for no size";
    EXPECT_EQ(res->attrs.at("bitrate"), "320000");
    EXPECT_EQ(res->attrs.at("nrAudioChannels"), "2");
    EXPECT_EQ(res->text, Base() + "/upnp/service/" + Token() + "/300");

    Entry<DlnaVideoItemMetaData> v(DLNA_DB_OBJ_VIDEO_ITEM);
    v.record.iReferenceID = -1;
    v.record.iObjectId = 400;
    v.record.iParentId = 30;
    v.record.stTitle = t("Film");
    v.record.stClass = t("object.item.videoItem");
    v.record.stMimeType = t("http-get:*:video/mp4:*");
    v.record.stVideoURI = t("/v/film.mp4");
    v.record.iWidth = 1920;
    v.record.iHeight = 1080;
    // The second entry has a null language of length 0. The record keeps only a pointer to this
    // local array, so the array has to live until the last write of the record below.
    DlnaDmsSubTitleInfo subs[] = {{t.Counted("http://s/1"), t.Counted("en")}, {t.Counted("http://s/2"), {nullptr, 0}}};
    v.record.pstSubTitles = subs;
    v.record.ulSubTitleCount = 2;
    std::vector<Object> video = WriteAndParse(v.result, DLNA_FILTER_RES);
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].First("res")->attrs.at("resolution"), "1920x1080");
    const Element *list = video[0].First("upnp:subtitleList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->children.size(), 2u);
    EXPECT_EQ(list->children[0].attrs.at("language"), "en");
    EXPECT_EQ(list->children[0].text, "http://s/1");
    EXPECT_EQ(list->children[1].attrs.count("language"), 0u) << "no language, still a well-formed element";
    EXPECT_EQ(list->children[1].text, "http://s/2");

    // Without res bits only the descriptive elements are written.
    std::vector<Object> bare = WriteAndParse(v.result, DLNA_FILTER_SEARCHABLE | DLNA_FILTER_CHILD_COUNT);
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_TRUE(bare[0].All("res").empty());
    EXPECT_EQ(bare[0].Text("dc:title"), "Film");
}

TEST_F(DidlWriters, ApplicationItemsAlwaysCarryTheirResource) {
    Entry<DlnaChannelItemMetaData> c(DLNA_DB_OBJ_CHANNEL_ITEM);
    c.record.iReferenceID = -1;
    c.record.iObjectId = 57;
    c.record.iParentId = 5;
    c.record.stTitle = t("News 24");
    c.record.stClass = t("object.item.videoItem.videoBroadcast");
    c.record.iChannelNr = 24;
    c.record.stChannelId = t("24");
    c.record.stChannelIdType = t("DIGITAL");
    // A channel record holds the complete URL, and it is expected to be passed on as it is.
    // Recordings and downloads hold a file path instead and get a URL built from a form name and
    // the object id: pvr/900 and download/800.
    c.record.stVideoUri = t(Base() + "/upnp/service/channel/57");
    c.record.stMimeType = t("http-get:*:video/mpeg:*");
    Entry<DlnaPVRItemMetaData> p(DLNA_DB_OBJ_PVR_ITEM);
    p.record.iReferenceID = -1;
    p.record.iObjectId = 900;
    p.record.iParentId = 9;
    p.record.stTitle = t("Recording");
    p.record.stClass = t("object.item.pvrItem");
    p.record.stFilePath = t("/pvr/rec1.ts");
    p.record.llSize = 5000;
    p.record.iState = 2;
    // A full entry, one without a title and one without a text. A null field must leave out its
    // element rather than write an empty one.
    DlnaPVRDesInfo descriptions[] = {{t.Counted("en"), t.Counted("News"), t.Counted("The news")},
                                     {t.Counted("fr"), {nullptr, 0}, t.Counted("Les nouvelles")},
                                     {t.Counted("de"), t.Counted("Nachrichten"), {nullptr, 0}}};
    p.record.pstDescriptions = descriptions;
    p.record.ulDescriptionCount = 3;
    Entry<DlnaDownloadItemMetaData> d(DLNA_DB_OBJ_DOWNLOAD_ITEM);
    d.record.iReferenceID = -1;
    d.record.iObjectId = 800;
    d.record.iParentId = 8;
    d.record.stTitle = t("Download");
    d.record.stClass = t("object.item.download");
    d.record.stFilePath = t("/dl/file.mp4");
    d.record.llSize = 77;

    // Zero bits: the res of a channel is expected even so, unlike that of the video item in the
    // test above, which is gone without res bits.
    std::vector<Object> channel = WriteAndParse(c.result, 0);
    ASSERT_EQ(channel.size(), 1u);
    EXPECT_EQ(channel[0].Text("upnp:channelNr"), "24");
    EXPECT_EQ(channel[0].First("upnp:channelID")->attrs.at("type"), "DIGITAL");
    EXPECT_EQ(channel[0].First("upnp:channelID")->text, "24");
    ASSERT_EQ(channel[0].All("res").size(), 1u) << "with no filter bits";
    EXPECT_EQ(channel[0].First("res")->text, Base() + "/upnp/service/channel/57");

    std::vector<Object> pvr = WriteAndParse(p.result, DLNA_FILTER_RES_SIZE);
    ASSERT_EQ(pvr.size(), 1u);
    EXPECT_EQ(pvr[0].Text("upnp:state"), "2");
    EXPECT_EQ(pvr[0].First("res")->text, Base() + "/upnp/service/pvr/900");
    EXPECT_EQ(pvr[0].First("res")->attrs.at("size"), "5000");
    const Element *list = pvr[0].First("descriptionList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->children.size(), 3u);
    // Each description is flattened to name=text in document order, so one comparison checks the
    // names, their order and that a null field left no element.
    std::vector<std::vector<std::string>> texts;
    for (const Element &desc : list->children) {
        std::vector<std::string> row;
        for (const Element &field : desc.children) row.push_back(field.name + "=" + field.text);
        texts.push_back(row);
    }
    EXPECT_EQ(texts, (std::vector<std::vector<std::string>>{
                         {"ProgramLanguageCode=en", "ProgramTitle=News", "ProgramDes=The news"},
                         {"ProgramLanguageCode=fr", "ProgramDes=Les nouvelles"},
                         {"ProgramLanguageCode=de", "ProgramTitle=Nachrichten"}}));

    std::vector<Object> download = WriteAndParse(d.result, 0);
    ASSERT_EQ(download.size(), 1u);
    EXPECT_EQ(download[0].First("res")->text, Base() + "/upnp/service/download/800") << "no token in the form";
    EXPECT_EQ(download[0].First("res")->attrs.count("size"), 0u);
}

TEST_F(DidlWriters, ContainerAttributesFollowTheFilter) {
    Entry<DlnaSimpleContainerMetaData> folder(DLNA_DB_OBJ_SIMPLE_CONTAINER);
    folder.record.iReferenceID = -1;
    folder.record.iObjectId = 101;
    folder.record.iParentId = 7;
    folder.record.stTitle = t("media");
    folder.record.stClass = t("object.container.storageFolder");
    folder.record.iRestricted = 1;
    // Zero is a count like any other: with the child count bit the attribute is written as 0, not
    // left out.
    folder.record.ulChildCount = 0;
    folder.record.stConnectedPort = t("usb1");
    Entry<DlnaAlbumContainerMetaData> album(DLNA_DB_OBJ_ALBUM_CONTAINER);
    album.record.iReferenceID = -1;
    album.record.iObjectId = 150;
    album.record.iParentId = 11;
    album.record.stTitle = t("Holidays");
    album.record.stClass = t("object.container.album.photoAlbum");
    // Set to 1 and yet expected nowhere in the album's attributes. The genre below leaves the
    // field at 0 and does get a restricted attribute of 0.
    album.record.iRestricted = 1;
    album.record.ulChildCount = 3;
    Entry<DlnaGenreContainerMetaData> genre(DLNA_DB_OBJ_GENRE_CONTAINER);
    genre.record.iReferenceID = 151;
    genre.record.iObjectId = 152;
    genre.record.iParentId = 22;
    genre.record.stTitle = t("Rock & Roll");
    genre.record.stClass = t("object.container.genre.musicGenre");
    genre.record.ulChildCount = 5;
    genre.record.stGenre = t("Rock");

    const struct {
        const char *label;
        const DlnaDBResult *entry;
        uint32_t bits;
        // The whole map is compared, so an attribute too many fails the row just as a missing one
        // does. The genre row would fail, for example, if its child count of 5 were written
        // without the bit.
        Attrs attrs;
    } rows[] = {
        {"folder, childCount 0 and searchable", &folder.result, DLNA_FILTER_ALL,
         {{"id", "101"}, {"parentID", "7"}, {"childCount", "0"}, {"restricted", "1"}, {"searchable", "1"},
          {"connectedPort", "usb1"}}},
        {"folder without filter bits", &folder.result, 0,
         {{"id", "101"}, {"parentID", "7"}, {"restricted", "1"}, {"connectedPort", "usb1"}}},
        {"album: never restricted", &album.result, DLNA_FILTER_CHILD_COUNT,
         {{"id", "150"}, {"parentID", "11"}, {"childCount", "3"}}},
        {"genre reference", &genre.result, DLNA_FILTER_SEARCHABLE,
         {{"id", "152"}, {"refID", "151"}, {"parentID", "22"}, {"restricted", "0"}, {"searchable", "1"}}},
    };
    for (const auto &r : rows) {
        std::vector<Object> objects = WriteAndParse(*r.entry, r.bits);
        ASSERT_EQ(objects.size(), 1u) << r.label;
        EXPECT_EQ(objects[0].tag, "container") << r.label;
        EXPECT_EQ(objects[0].attrs, r.attrs) << r.label;
    }
    std::vector<Object> g = WriteAndParse(genre.result, 0);
    EXPECT_EQ(g[0].Text("dc:title"), "Rock & Roll");
    EXPECT_EQ(g[0].Text("Genre"), "Rock");
}

TEST_F(DidlWriters, KindWithoutWriterWritesNothing) {
    Entry<DlnaSimpleContainerMetaData> e(DLNA_DB_OBJ_ID_LIST);
    // Starts as true, so the last check proves that the helper set it to false.
    bool written = true;
    EXPECT_TRUE(WriteAndParse(e.result, DLNA_FILTER_ALL, &written).empty());
    EXPECT_FALSE(written);
}

TEST_F(DidlWriters, InMemoryItemsAndTheCreatedItem) {
    DlnaDmsSubTitleNode second{{nullptr, 0}, t.Counted("/p/film.fr.srt"), nullptr};
    DlnaDmsSubTitleNode first{t.Counted("en"), t.Counted("/p/film.en.srt"), &second};
    DlnaDmsSubTitleList subtitles{&first, &second, 2};
    DlnaDmsDidlItemInfo item{7, -1, "1", "object.item.videoItem", "Film <1>", "http-get:*:video/mp4:*", 1234,
                             "7.mp4", t.Counted("/p/film.lrc"), &subtitles};
    // Both items go into one buffer between one root start and one root end, since an XML document
    // has a single root element. The objects are then expected in the order written.
    DlnaStrBuffPtr buf(DlnaAllocStrBuff());
    DlnaDidlAppendRootStart(buf.get());
    // The last argument turns up in the res URL, as the 3 before 7.mp4; for the created item below
    // it is the 4 before item?id=7.
    DlnaDmsDidlAddItem(buf.get(), &item, DLNA_FILTER_RES | DLNA_FILTER_RES_SIZE, 0, 1, 3);
    DlnaDmsDidlAddImportItem(buf.get(), &item, "a&b", 4);
    DlnaDidlAppendRootEnd(buf.get());
    std::vector<Object> objects = ParseDidl(DlnaStrBuffGetBuff(buf.get()));
    ASSERT_EQ(objects.size(), 2u);
    const Object &local = objects[0];
    EXPECT_EQ(local.Text("dc:title"), "Film <1>");
    EXPECT_EQ(local.Text("upnp:lyricsURI"), Base() + "/upnp/service/local/lyric/7");
    const Element *list = local.First("upnp:subtitleList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->children.size(), 2u);
    // Subtitles are numbered from 0 in list order, so the second one ends in 1. As with the lyric,
    // the URL has the item's id and no file path.
    EXPECT_EQ(list->children[1].text, Base() + "/upnp/service/local/subtitle/7/1");
    EXPECT_EQ(local.First("res")->attrs.at("size"), "1234");
    EXPECT_EQ(local.First("res")->text, Base() + "/upnp/service/local/" + Token() + "/3/7.mp4");
    const Object &created = objects[1];
    EXPECT_EQ(created.First("res")->attrs.at("importUri"), Base() + "/upnp/service/" + Token() + "/4/item?id=7");
    // The text passed in is written behind a space, and its & comes back whole after parsing.
    EXPECT_EQ(created.First("res")->text, " a&b");
}

}  // namespace
}  // namespace browsetest
