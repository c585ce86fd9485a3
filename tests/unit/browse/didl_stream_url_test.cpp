// The res of a channel or EPG event stored with this server's own stream
// URL follows the server's current address and port (the writers store
// only that form, with the address of the day); any other stored URL is
// written as it stands.
#include <deque>

#include "tests/unit/browse/browse_fixture.h"

namespace browsetest {
namespace {

// Writes hand-made records straight through WriteAndParse, with no database. The rows show the
// rule: host and port do not matter, but the path must be the one for the record's own kind and
// end after the id. A query after the id, the other kind's path or another scheme leaves the URL
// as stored.
TEST(DidlStreamUrls, OwnStreamUrlsFollowTheCurrentAddress) {
    // A deque keeps its elements in place when it grows, so the pointers handed out by text stay
    // valid. A vector would move the strings, and short ones hold their characters inside
    // themselves.
    std::deque<std::string> keep;
    auto text = [&keep](const std::string &s) {
        keep.push_back(s);
        return DlnaDBText{&keep.back()[0], static_cast<uint32_t>(keep.back().size())};
    };
    // Taken from the same function that WriteAndParse uses, so the expected URLs hold whatever
    // address this run has.
    const std::string base = DlnaDidlMakeContext(0).base;
    const struct {
        const char *label;
        bool epg;
        std::string stored, written;
    } rows[] = {
        {"channel stored at an old address", false, "http://10.0.0.9:49152/upnp/service/channel/57",
         base + "/upnp/service/channel/57"},
        {"EPG event stored at an old port", true, "http://10.0.0.9:1/upnp/service/epg/58",
         base + "/upnp/service/epg/58"},
        {"a host name: only this server's URLs are stored in this form", false,
         "http://box.local/upnp/service/channel/57", base + "/upnp/service/channel/57"},
        {"our form with more after the id", false, "http://10.0.0.9:1/upnp/service/channel/57?x",
         "http://10.0.0.9:1/upnp/service/channel/57?x"},
        {"an EPG path on a channel", false, "http://10.0.0.9:1/upnp/service/epg/57",
         "http://10.0.0.9:1/upnp/service/epg/57"},
        {"an application URL", true, "rtsp://10.0.0.9/live", "rtsp://10.0.0.9/live"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.label);
        std::vector<Object> objects;
        if (r.epg) {
            DlnaEpgItemMetaData e{};
            e.iReferenceID = -1;
            // The id matches the 58 in the stored EPG URLs, as 57 does for the channels below.
            e.iObjectId = 58;
            e.stTitle = text("Show");
            e.stClass = text("object.item.epgItem");
            e.stVideoUri = text(r.stored);
            e.stMimeType = text("http-get:*:video/mpeg:*");
            // The result refers to the record through this pointer, so record and slot must live
            // until WriteAndParse returns; that is why each branch makes the call itself.
            void *slot = &e;
            DlnaDBResult result{0, 1, 0, &slot};
            result.ulKind = DLNA_DB_OBJ_EPG_ITEM;
            objects = WriteAndParse(result, 0);
        } else {
            DlnaChannelItemMetaData c{};
            c.iReferenceID = -1;
            c.iObjectId = 57;
            c.stTitle = text("News");
            c.stClass = text("object.item.videoItem.videoBroadcast");
            c.stVideoUri = text(r.stored);
            c.stMimeType = text("http-get:*:video/mpeg:*");
            void *slot = &c;
            DlnaDBResult result{0, 1, 0, &slot};
            result.ulKind = DLNA_DB_OBJ_CHANNEL_ITEM;
            objects = WriteAndParse(result, 0);
        }
        ASSERT_EQ(objects.size(), 1u);
        // Stops before the next line would read through a null pointer.
        ASSERT_NE(objects[0].First("res"), nullptr);
        EXPECT_EQ(objects[0].First("res")->text, r.written);
    }
}

}  // namespace
}  // namespace browsetest
