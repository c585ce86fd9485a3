// URIs, DIDL-Lite metadata and the other texts from controllers that the
// renderer stores: what it accepts, and how it reads the protocolInfo of
// the media set, for texts as a hostile peer would send them.
#include <chrono>
#include <random>

#include "renderer/dmr_metadata.h"
#include "renderer_fixture.h"

namespace renderertest {
namespace {

class MetadataTest : public RendererTest {};

std::string Filled(size_t size) { return std::string(size, 'm'); }

// DIDL-Lite of about size bytes: one item whose res comes after depth
// nested vendor elements.
std::string Nested(size_t size) {
    std::string open, close;
    while (open.size() + close.size() + 200 < size) {
        open += "<d>";
        close = "</d>" + close;
    }
    return "<DIDL-Lite><item>" + open + close +
           "<res protocolInfo=\"http-get:*:audio/mpeg:*\">http://h/a</res></item></DIDL-Lite>";
}

TEST_F(MetadataTest, TextsBeyondTheLimitsAreRefusedAndReachNoSlot) {
    RegisterRecordingPlayer();
    const struct {
        const char *action;
        const char *argument;
        size_t limit;
    } rows[] = {
        {"SetAVTransportURI", "CurrentURI", DLNA_DMR_MAX_URI_LEN},
        {"SetAVTransportURI", "CurrentURIMetaData", DLNA_DMR_MAX_METADATA_LEN},
        {"SetNextAVTransportURI", "NextURI", DLNA_DMR_MAX_URI_LEN},
        {"SetNextAVTransportURI", "NextURIMetaData", DLNA_DMR_MAX_METADATA_LEN},
        {"Play", "Speed", 256},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.argument);
        for (size_t size : {row.limit, row.limit + 1}) {
            SetUp();
            RegisterRecordingPlayer();
            Args args = {{"InstanceID", "0"}, {row.argument, Filled(size)}};
            if (std::string(row.action) == "SetNextAVTransportURI" && std::string(row.argument) != "NextURI")
                args.emplace_back("NextURI", "http://h/next");
            auto request = Run(kAvt, row.action, args);
            if (size == row.limit) {
                EXPECT_EQ(request->ErrCode(), 0) << request->ErrStr();
                EXPECT_EQ(gPlayer.calls, 1);
                continue;
            }
            EXPECT_EQ(request->ErrCode(), 501);
            EXPECT_EQ(request->ErrStr(),
                      std::string(row.argument) + " longer than " + std::to_string(row.limit) + " bytes");
            EXPECT_EQ(gPlayer.calls, 0);
            EXPECT_EQ(H().ulAvtChangeMask, 0u);
            EXPECT_EQ(H().enTransportState, DLNA_DMR_TRANSPORT_STATE_NO_MEDIA_PRESENT);
            EXPECT_TRUE(H().pcAVTransportURIMetaData.empty() && H().pcNextAVTransportURI.empty());
        }
    }
}

// The protocolInfo is read once, when the media is set: asking for it is a
// copy, however the metadata is built.
TEST_F(MetadataTest, ConnectionInfoStaysQuickForMetadataAtTheLimit) {
    const struct {
        const char *label;
        std::string metaData;
        const char *protocolInfo;
    } rows[] = {
        {"nested far deeper than DIDL-Lite", Nested(DLNA_DMR_MAX_METADATA_LEN), ""},
        {"wide", [] {
             std::string s = "<DIDL-Lite><item>";
             while (s.size() + 100 < DLNA_DMR_MAX_METADATA_LEN)
                 s += "<res protocolInfo=\"http-get:*:audio/mpeg:*\">http://h/a</res>";
             return s + "</item></DIDL-Lite>";
         }(),
         "http-get:*:audio/mpeg:*"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_LE(row.metaData.size(), DLNA_DMR_MAX_METADATA_LEN);
        auto start = std::chrono::steady_clock::now();
        Answer(kAvt, "SetAVTransportURI", {{"InstanceID", "0"}, {"CurrentURIMetaData", row.metaData}});
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(Answer(kCms, "GetCurrentConnectionInfo", {{"ConnectionID", "0"}})["ProtocolInfo"],
                      row.protocolInfo);
        auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 500);
    }
}

TEST(DidlResReader, HostileAndOddDocuments) {
    auto many = [](const char *piece, int count) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += piece;
        return s;
    };
    std::string manyNamespaces = "<DIDL-Lite";
    for (int i = 0; i < 65; ++i)
        manyNamespaces += " xmlns:n" + std::to_string(i) + "=\"urn:n\"";
    manyNamespaces += "><res protocolInfo=\"a\"/></DIDL-Lite>";
    const struct {
        const char *label;
        std::string text;
        const char *protocolInfo;
    } rows[] = {
        {"declaration, comment and CDATA before the res",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- <res protocolInfo=\"c\"/> --><DIDL-Lite><item>"
         "<![CDATA[<res protocolInfo=\"d\"/>]]><res protocolInfo=\"a>b\"/></item></DIDL-Lite>",
         "a>b"},
        {"single quotes and spaces", "<DIDL-Lite ><res  protocolInfo = 'x:y' >u</res ></DIDL-Lite>", "x:y"},
        {"first res lacks protocolInfo", "<DIDL-Lite><res/><res protocolInfo=\"b\"/></DIDL-Lite>", ""},
        {"64 levels", "<DIDL-Lite>" + many("<d>", 62) + "<res protocolInfo=\"a\"/>" + many("</d>", 62) +
                          "</DIDL-Lite>", "a"},
        {"65 levels", "<DIDL-Lite>" + many("<d>", 63) + "<res protocolInfo=\"a\"/>" + many("</d>", 63) +
                          "</DIDL-Lite>", ""},
        {"too many namespaces", manyNamespaces, ""},
        {"unterminated comment", "<DIDL-Lite><res protocolInfo=\"a\"/><!-- </DIDL-Lite>", ""},
        {"two roots", "<DIDL-Lite><res protocolInfo=\"a\"/></DIDL-Lite><DIDL-Lite/>", ""},
        {"text outside the root", "x<DIDL-Lite><res protocolInfo=\"a\"/></DIDL-Lite>", ""},
        {"unquoted attribute", "<DIDL-Lite><res protocolInfo=a/></DIDL-Lite>", ""},
        {"unknown entity", "<DIDL-Lite><res protocolInfo=\"&nbsp;\"/></DIDL-Lite>", ""},
        {"empty", "", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(DlnaDmrFirstResProtocolInfo(row.text), row.protocolInfo) << row.label;
}

// Damaged documents (bytes cut, doubled, replaced by markup characters)
// are read without a fault (the sanitizer build watches the reads).
TEST(DidlResReader, DamagedDocumentsAreReadSafely) {
    const std::string base =
        "<?xml version=\"1.0\"?><DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><item id=\"1\"><dc:title>A &amp; B</dc:title><!-- c -->"
        "<res protocolInfo=\"http-get:*:audio/mpeg:*\">http://h/a?x=1&amp;y=2</res></item></DIDL-Lite>";
    const char marks[] = "<>/=\"'&;:!?[]- x";
    std::mt19937 random(12345);
    for (int i = 0; i < 20000; ++i) {
        std::string text = base;
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0 && !text.empty(); --edits) {
            size_t at = random() % text.size();
            switch (random() % 3) {
            case 0: text.erase(at, 1 + random() % 8); break;
            case 1: text.insert(at, text.substr(at, 1 + random() % 8)); break;
            default: text[at] = marks[random() % (sizeof marks - 1)]; break;
            }
        }
        // Decoding only shortens: a value never outgrows its text.
        EXPECT_LE(DlnaDmrFirstResProtocolInfo(text).size(), text.size()) << text;
    }
}

}  // namespace
}  // namespace renderertest
