// DIDL-Lite pages into cache records, hostile pages, and the change
// information of ContentDirectory events.
#include <gtest/gtest.h>

#include <string>

#include "controller/cache_records.h"

namespace {

// Feeds DIDL-Lite pages and event texts to the parsers and checks the records, counts and error
// codes that come out. Container and Item write single objects, Page wraps them into a document,
// and Parsed runs the parser and frees its result at the end of the scope. The tests go from order
// and class mapping, through entry counts and damaged input, to the fields of single kinds. The
// last two cover freeing a partly filled result and reading change events. No database is
// involved.
const char kHead[] =
    "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\" xmlns:dlna=\"urn:schemas-dlna-org:metadata-1-0/\">";

std::string Page(const std::string &objects) { return kHead + objects + "</DIDL-Lite>"; }

// The parent, restricted flag and child count are fixed, and the first test checks the last two.
// The id and class go in as raw XML.
std::string Container(const std::string &id, const std::string &cls = "object.container.storageFolder") {
    return "<container id=\"" + id + "\" parentID=\"0\" restricted=\"1\" childCount=\"4\"><dc:title>C " + id +
           "</dc:title><upnp:class>" + cls + "</upnp:class></container>";
}

// Every item gets the same res element whatever its class. Its size, 5000000000, does not fit 32
// bits. Arguments are not escaped, so a caller writes "&amp;" for an ampersand, and extra can
// carry whole elements, placed before res.
std::string Item(const std::string &id, const std::string &cls, const std::string &title = "t",
                 const std::string &extra = "") {
    return "<item id=\"" + id + "\" parentID=\"1\" restricted=\"1\"><dc:title>" + title + "</dc:title><upnp:class>" +
           cls + "</upnp:class>" + extra +
           "<res protocolInfo=\"http-get:*:audio/mpeg:*\" size=\"5000000000\" duration=\"0:03:00.000\" "
           "bitrate=\"16000\">http://h/" + id + "</res></item>";
}

// Parses on construction, as device 7, and holds the return code and the result for the scope.
// After a failed parse the result may be null, so tests check ret before they use the accessors.
struct Parsed {
    DlnaDmcCacheMediaInfoResult *result = nullptr;
    // Neither 0 nor 1, the two codes these tests expect from the parser.
    int32_t ret = -1;
    Parsed(const std::string &text, uint32_t numberReturned) {
        ret = DlnaDmcCacheParseResultText(7, text.c_str(), numberReturned, &result);
    }
    ~Parsed() { DlnaDmcCacheFreeMediaInfoResult(&result); }
    uint32_t Type(uint32_t i) const { return result->pstMediaInfo[i].ulMediaType; }
    // Containers and items keep the id in different structs, so the media type picks the cast.
    // Meant for entries that have an id.
    std::string Id(uint32_t i) const {
        const DlnaDmcCacheMediaInfo &e = result->pstMediaInfo[i];
        const DlnaString &id = e.ulMediaType == DLNA_DMC_MEDIA_TYPE_CONTAINER
                                   ? static_cast<DlnaDmcContainerInfo *>(e.pvMediaInfo)->stId
                                   : static_cast<DlnaDmcBaseItemInfo *>(e.pvMediaInfo)->stId;
        return std::string(reinterpret_cast<const char *>(id.pucBuf), id.ulLen);
    }
    // The cast is unchecked: T has to match Type(i).
    template <typename T>
    T *Record(uint32_t i) const {
        return static_cast<T *>(result->pstMediaInfo[i].pvMediaInfo);
    }
};

// An unset string, with a null buffer, reads as "".
std::string S(const DlnaString &s) { return s.pucBuf ? std::string(reinterpret_cast<const char *>(s.pucBuf), s.ulLen) : ""; }

// The page mixes items and containers. The result lists both containers first, and each group
// keeps its document order.
TEST(CacheParse, ContainersFirstThenItemsInDocumentOrder) {
    const std::string page = Page(Item("m1", "object.item.audioItem.musicTrack") + Container("c1") +
                                  Item("m2", "object.item.audioItem.musicTrack") + Container("c2") +
                                  Item("m3", "object.item.audioItem.musicTrack"));
    Parsed p(page, 5);
    ASSERT_EQ(p.ret, 0);
    ASSERT_EQ(p.result->ulCount, 5u);
    const char *ids[] = {"c1", "c2", "m1", "m2", "m3"};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(p.Id(i), ids[i]);
    EXPECT_EQ(p.Type(0), DLNA_DMC_MEDIA_TYPE_CONTAINER);
    EXPECT_EQ(p.Type(2), DLNA_DMC_MEDIA_TYPE_AUDIO);
    auto *track = p.Record<DlnaDmcAudioInfo>(2);
    // The device id comes from the parse call, as the page does not contain one.
    EXPECT_EQ(track->stBaseInfo.ulDeviceId, 7u);
    EXPECT_EQ(track->stBaseInfo.ullSize, 5000000000ull);  // 64 bits for audio too
    EXPECT_EQ(S(track->stBaseInfo.stResUri), "http://h/m1");
    EXPECT_EQ(S(track->stDuration), "0:03:00.000");
    EXPECT_EQ(track->ulBitrate, 16000u);
    auto *folder = p.Record<DlnaDmcContainerInfo>(0);
    EXPECT_EQ(folder->ulChildCount, 4u);
    EXPECT_EQ(folder->ulRestricted, 1u);
}

// A class matches a known one when it is equal or continues after a dot:
// "audioItem.audioBroadcast" is audio, "audioItemX" is nothing. The more specific entry wins, so
// "videoItem.videoBroadcast" is a channel although it also lies below videoItem.
TEST(CacheParse, ClassesMapByPrefixAndUnknownItemsAreSkipped) {
    struct Case {
        const char *cls;
        uint32_t type;  // 0: skipped
    } cases[] = {
        {"object.item.audioItem", DLNA_DMC_MEDIA_TYPE_AUDIO},
        {"object.item.audioItem.audioBroadcast", DLNA_DMC_MEDIA_TYPE_AUDIO},
        {"object.item.videoItem.movie", DLNA_DMC_MEDIA_TYPE_VIDEO},
        {"object.item.videoItem.musicVideoClip", DLNA_DMC_MEDIA_TYPE_VIDEO},
        {"object.item.videoItem.videoBroadcast", DLNA_DMC_MEDIA_TYPE_CHANNEL},
        {"object.item.imageItem.photo", DLNA_DMC_MEDIA_TYPE_IMAGE},
        {"object.item.epgItem", DLNA_DMC_MEDIA_TYPE_EPG},
        {"object.item.pvr", DLNA_DMC_MEDIA_TYPE_PVR},
        {"object.item.download", DLNA_DMC_MEDIA_TYPE_DOWNLOAD},
        {"object.item", 0},
        {"object.item.activeItem", 0},
        {"object.item.textItem", 0},
        {"object.item.audioItemX", 0},
    };
    for (const Case &c : cases) {
        // The tested item sits between an audio item and a container. The result is "c", "a" and
        // then "x" if its class is known, so index 1 is "a" in both cases and shows that a skipped
        // item does not take its neighbours along.
        Parsed p(Page(Item("a", "object.item.audioItem.musicTrack") + Item("x", c.cls) + Container("c")), 3);
        ASSERT_EQ(p.ret, 0) << c.cls;
        ASSERT_EQ(p.result->ulCount, c.type ? 3u : 2u) << c.cls;
        EXPECT_EQ(p.Id(1), "a") << c.cls;  // the page is kept
        if (c.type) {
            EXPECT_EQ(p.Type(2), c.type) << c.cls;
        }
    }
    uint32_t type = 0;
    EXPECT_EQ(DlnaDmcCacheGetMediaTypeByClass(nullptr, &type), 1000);
    // An item without a class element is skipped like one of unknown class, and the image after it
    // is kept.
    Parsed noClass(Page("<item id=\"n\"><dc:title>x</dc:title></item>" + Item("a", "object.item.imageItem")), 2);
    ASSERT_EQ(noClass.ret, 0);
    EXPECT_EQ(noClass.result->ulCount, 1u);
}

// The result has the smaller of the number of objects present and the number the server claims.
TEST(CacheParse, EntriesFollowTheObjectsPresentNotNumberReturned) {
    const std::string two = Page(Item("a", "object.item.imageItem") + Item("b", "object.item.imageItem"));
    const std::string three = Page(Item("a", "object.item.imageItem") + Item("b", "object.item.imageItem") +
                                   Item("c", "object.item.imageItem"));
    // Claiming 3 with 2 present gives 2, and claiming 2 with 3 present gives 2. The claim of
    // 4294967295 must not be used to size an array. A claim of 0 gives an empty result and still
    // returns 0.
    struct Case {
        const std::string *page;
        uint32_t numberReturned;
        uint32_t count;
    } cases[] = {{&two, 3, 2}, {&three, 2, 2}, {&two, 4294967295u, 2}, {&two, 0, 0}};
    for (const Case &c : cases) {
        Parsed p(*c.page, c.numberReturned);
        ASSERT_EQ(p.ret, 0) << c.numberReturned;
        EXPECT_EQ(p.result->ulCount, c.count) << c.numberReturned;
    }
}

// Text that is not XML fails as a whole, while a bad object or value inside a well-formed page
// costs just that object or value.
TEST(CacheParse, HostilePagesGetABoundedResultOrAnError) {
    {
        Parsed p("this is <not xml", 1);
        EXPECT_EQ(p.ret, 1);
        // A failed parse leaves no result behind for the caller to free.
        EXPECT_EQ(p.result, nullptr);
    }
    {
        // A 10 MB title: that object is left out, the rest kept.
        Parsed p(Page(Item("big", "object.item.imageItem", std::string(10 * 1024 * 1024, 'T')) +
                      Item("ok", "object.item.imageItem")), 2);
        ASSERT_EQ(p.ret, 0);
        // The page announces 2 and holds 2, but the oversized one takes no entry, so "ok" moves up
        // to index 0.
        ASSERT_EQ(p.result->ulCount, 1u);
        EXPECT_EQ(p.Id(0), "ok");
    }
    {
        // Missing attributes and elements, sizes that are not numbers.
        Parsed p(Page("<item><upnp:class>object.item.videoItem</upnp:class><res size=\"-1\"/></item>"
                      "<item id=\"v\"><upnp:class>object.item.videoItem</upnp:class>"
                      "<res size=\"99999999999999999999999\" bitrate=\"x\">u</res></item><container/>"), 9);
        ASSERT_EQ(p.ret, 0);
        // The empty container is kept although it has no class, unlike an item. It comes first, so
        // the two videos are at 1 and 2.
        ASSERT_EQ(p.result->ulCount, 3u);
        // "-1" becomes 0 and does not wrap to the largest 64-bit value.
        EXPECT_EQ(p.Record<DlnaDmcVideoInfo>(1)->stBaseInfo.ullSize, 0u);
        // A missing id leaves the string unset, and the video is stored all the same.
        EXPECT_EQ(p.Record<DlnaDmcVideoInfo>(1)->stBaseInfo.stId.pucBuf, nullptr);
        // This number is larger than 64 bits can hold. It gives 0 too, and is neither cut nor set
        // to the maximum.
        EXPECT_EQ(p.Record<DlnaDmcVideoInfo>(2)->stBaseInfo.ullSize, 0u);
        EXPECT_EQ(p.Record<DlnaDmcVideoInfo>(2)->ulBitrate, 0u);
    }
}

// Runs the parser over many broken forms of one page. Which code comes back is left open, as long
// as it is 0 or 1 and the result stays within the objects that exist.
TEST(CacheParse, CutAndDamagedPagesNeverCrash) {
    // One object each of container, video and recording, with an entity, a subtitle and a
    // description, so that cuts also fall inside nested lists.
    const std::string page = Page(Container("c", "object.container.epgContainer") +
                                  Item("v", "object.item.videoItem", "x &amp; y",
                                       "<upnp:subtitleuri language=\"en\">s</upnp:subtitleuri>") +
                                  Item("r", "object.item.pvr", "r", "<description><ProgramDes>d</ProgramDes></description>"));
    // Moving on by 3 characters keeps the number of parses down. The tested places still spread
    // over tags, attributes and text.
    for (size_t cut = 0; cut <= page.size(); cut += 3) {
        // '\0' stands for no damage character: the page is just cut off at that point. The others
        // are characters with a meaning in XML.
        for (const char damage : {'\0', '<', '"', '&'}) {
            std::string text = page.substr(0, cut);
            // Replaces one character and keeps the rest, so the length stays the same. With cut
            // equal to the size there is no character to replace, and the whole page is parsed.
            if (damage && cut < page.size()) text += damage + page.substr(cut + 1);
            // 100 is more than the page holds, so the claimed number does not hide a count that is
            // too high.
            Parsed p(text, 100);
            EXPECT_TRUE(p.ret == 0 || p.ret == 1) << cut;
            if (p.ret == 0) {
                // Damage may lose objects but must not make the result longer than the three that
                // were written.
                EXPECT_LE(p.result->ulCount, 3u) << cut;
            }
        }
    }
}

// Checks the elements that belong to single kinds, their attributes, and repeated elements that
// become lists.
TEST(CacheParse, KindFieldsListsAndAttributes) {
    const std::string page = Page(
        Item("ch", "object.item.videoItem.videoBroadcast", "News",
             "<upnp:channelNr>7</upnp:channelNr><upnp:channelName>Seven</upnp:channelName>"
             "<upnp:channelID type=\"SI\">42</upnp:channelID><upnp:price currency=\"EUR\">2.50</upnp:price>") +
        Item("v", "object.item.videoItem", "Film",
             "<upnp:subtitleuri language=\"en\">http://h/en.srt</upnp:subtitleuri>"
             "<upnp:subtitleuri>http://h/xx.srt</upnp:subtitleuri>") +
        Item("r", "object.item.pvr", "Rec",
             "<upnp:scheduleId>s1</upnp:scheduleId><upnp:state>3</upnp:state>"
             "<description><ProgramLanguageCode>en</ProgramLanguageCode><ProgramTitle>T1</ProgramTitle>"
             "<ProgramDes>D1</ProgramDes></description><description><ProgramTitle>T2</ProgramTitle></description>") +
        "<container id=\"g\" parentID=\"0\"><dc:title>G</dc:title><upnp:class>object.container.channelGroup"
        "</upnp:class><upnp:channelGroupName id=\"n7\">Sports</upnp:channelGroupName></container>");
    Parsed p(page, 4);
    ASSERT_EQ(p.ret, 0);
    ASSERT_EQ(p.result->ulCount, 4u);
    // The container is last in the page but first in the result, which moves the three items to 1,
    // 2 and 3.
    auto *group = p.Record<DlnaDmcContainerInfo>(0);
    EXPECT_EQ(S(group->stChannelGroupName), "Sports");
    EXPECT_EQ(S(group->stChannelGroupNameId), "n7");
    auto *channel = p.Record<DlnaDmcChannelInfo>(1);
    EXPECT_EQ(channel->iChannelNr, 7);
    // The id comes from the element's text, and its type attribute goes into a field of its own.
    EXPECT_EQ(channel->iChannelId, 42);
    EXPECT_EQ(S(channel->stChannelIdType), "SI");
    EXPECT_EQ(S(channel->stPriceCurrency), "EUR");
    auto *video = p.Record<DlnaDmcVideoInfo>(2);
    ASSERT_NE(video->pstSubTitleList, nullptr);
    // Two subtitleuri elements make two list entries in document order.
    ASSERT_EQ(video->pstSubTitleList->ulCount, 2u);
    EXPECT_EQ(S(video->pstSubTitleList->pstSubTitles[0].stLanguage), "en");
    EXPECT_EQ(S(video->pstSubTitleList->pstSubTitles[1].stPath), "http://h/xx.srt");
    // The second element has no language attribute. Its language stays unset and does not take
    // over "en" from the first.
    EXPECT_EQ(video->pstSubTitleList->pstSubTitles[1].stLanguage.pucBuf, nullptr);
    auto *rec = p.Record<DlnaDmcPVRInfo>(3);
    EXPECT_EQ(S(rec->stScheduleId), "s1");
    EXPECT_EQ(rec->ulState, 3u);
    // Each description element opens a new entry. The second has a title alone, and that title
    // must land in entry 1 and not overwrite "T1".
    ASSERT_EQ(rec->ulDesCount, 2u);
    EXPECT_EQ(S(rec->pstDesInfo[0].stProgramDes), "D1");
    EXPECT_EQ(S(rec->pstDesInfo[1].stProgramTitle), "T2");
}

// Slots 0 and 2 are filled and slot 1 stays as DlnaDmcCacheNewResult made it, so freeing has to
// step over an entry without a record.
TEST(CacheParse, FreeingAResultWithAnEmptySlotAndNull) {
    DlnaDmcCacheMediaInfoResult *result = DlnaDmcCacheNewResult(3);
    ASSERT_NE(result, nullptr);
    result->pstMediaInfo[0] = {DLNA_DMC_MEDIA_TYPE_IMAGE, DlnaDmcCacheNewRecord(DLNA_DMC_MEDIA_TYPE_IMAGE)};
    DlnaDmcSetString(&static_cast<DlnaDmcImageInfo *>(result->pstMediaInfo[0].pvMediaInfo)->stAlbum, "a");
    result->pstMediaInfo[2] = {DLNA_DMC_MEDIA_TYPE_CONTAINER, DlnaDmcCacheNewRecord(DLNA_DMC_MEDIA_TYPE_CONTAINER)};
    DlnaDmcCacheFreeMediaInfoResult(&result);
    // The free call clears the caller's pointer, which is what allows the second call below.
    EXPECT_EQ(result, nullptr);
    // A pointer to a null result and a null argument are different cases, and both have to do
    // nothing.
    DlnaDmcCacheFreeMediaInfoResult(&result);
    DlnaDmcCacheFreeMediaInfoResult(nullptr);
}

// LastDel and ChangedClass carry escaped XML as their text, so they are parsed twice: the event
// first, then the unescaped text. That inner text has several elements side by side and no root of
// its own.
TEST(CacheChange, SystemUpdateIdLastDelAndChangedClass) {
    const char *event =
        "<e:propertyset xmlns:e=\"urn:schemas-upnp-org:event-1-0\">"
        "<e:property><SystemUpdateID>12</SystemUpdateID></e:property>"
        "<e:property><LastDel>&lt;objDel objID=\"5\"/&gt;&lt;objDel objID=\"it's\"/&gt;</LastDel></e:property>"
        "<e:property><ChangedClass>&lt;objClass class=\"object.item.pvr\"/&gt;</ChangedClass></e:property>"
        "</e:propertyset>";
    DlnaDmcCacheLastChange change;
    ASSERT_EQ(DlnaDmcCacheParseMeidaChange(event, &change), 0);
    EXPECT_EQ(change.iSystemUpdateId, 12);
    ASSERT_EQ(change.ulLastDelCount, 2u);
    EXPECT_STREQ(change.ppcLastDelIds[0], "5");
    // A quote inside the double-quoted attribute belongs to the id.
    EXPECT_STREQ(change.ppcLastDelIds[1], "it's");
    ASSERT_EQ(change.ulChangedClassCount, 1u);
    EXPECT_STREQ(change.ppcChangedClasses[0], "object.item.pvr");
    // Frees the lists and sets the count to 0, so the same struct can be used for the next event.
    DlnaDmcCacheFreeLastChange(&change);
    EXPECT_EQ(change.ulLastDelCount, 0u);

    // A server that changed items of two classes lists both side by side.
    const char *twoClasses =
        "<e:propertyset xmlns:e=\"urn:schemas-upnp-org:event-1-0\">"
        "<e:property><SystemUpdateID>40</SystemUpdateID></e:property>"
        "<e:property><LastDel>&lt;objDel objID=\"369\" updateID=\"39\"/&gt;&lt;objDel objID=\"371\" "
        "updateID=\"40\"/&gt;</LastDel></e:property>"
        "<e:property><ChangedClass>&lt;objClass class=\"object.item.imageItem.photo\"/&gt;&lt;objClass "
        "class=\"object.item.audioItem.musicTrack\"/&gt;</ChangedClass></e:property>"
        "</e:propertyset>";
    ASSERT_EQ(DlnaDmcCacheParseMeidaChange(twoClasses, &change), 0);
    ASSERT_EQ(change.ulLastDelCount, 2u);
    // The updateID attributes beside the ids do not disturb the reading of objID.
    EXPECT_STREQ(change.ppcLastDelIds[1], "371");
    ASSERT_EQ(change.ulChangedClassCount, 2u);
    EXPECT_STREQ(change.ppcChangedClasses[0], "object.item.imageItem.photo");
    EXPECT_STREQ(change.ppcChangedClasses[1], "object.item.audioItem.musicTrack");
    DlnaDmcCacheFreeLastChange(&change);

    const char *empty = "<e:propertyset xmlns:e=\"urn:schemas-upnp-org:event-1-0\"><e:property>"
                        "<SystemUpdateID>3</SystemUpdateID></e:property><e:property><LastDel></LastDel></e:property>"
                        "</e:propertyset>";
    // An empty LastDel means that nothing was deleted. It is not an error, though the empty text
    // is no XML document.
    ASSERT_EQ(DlnaDmcCacheParseMeidaChange(empty, &change), 0);
    EXPECT_EQ(change.ulLastDelCount, 0u);
    DlnaDmcCacheFreeLastChange(&change);
    // Here the event itself is malformed.
    EXPECT_EQ(DlnaDmcCacheParseMeidaChange("<not", &change), 1);
    // The event is well-formed, but its text unescapes to "<objDel", a tag that does not end. The
    // whole call fails, as with a broken event.
    const char *badList = "<p><LastDel>&lt;objDel</LastDel></p>";
    EXPECT_EQ(DlnaDmcCacheParseMeidaChange(badList, &change), 1);
    // After a failure there is no id list, so the test has nothing to free.
    EXPECT_EQ(change.ppcLastDelIds, nullptr);
}

}  // namespace
