// The server's small actions through its dispatch: ConnectionManager, the
// ContentDirectory capability texts, GetSystemUpdateID, GetFeatureList and
// QueryChannelUsability, and the answers to actions it does not handle.
#include "core/config.h"
#include "core/xml_readers.h"
#include "server_fixture.h"

namespace servertest {
namespace {

struct Row {
    const char *label;
    const char *serviceId;
    const char *action;
    Args args;
    int errCode;    // 0: success with exactly `out`
    Vars out;
};

class ServerActions : public ServerHandleTest {
protected:
    void SetUp() override {
        ServerHandleTest::SetUp();
        ASSERT_EQ(DlnaApiSetDmsProtocolInfo("http-get:*:video/mp4:*,http-get:*:audio/mpeg:DLNA.ORG_PN=MP3"), 0);
    }
    void TearDown() override {
        DlnaDmsFreeProtocolInfo();
        ServerHandleTest::TearDown();
    }
    void Check(const Row &r) {
        SCOPED_TRACE(r.label);
        auto request = Dispatch(r.serviceId, r.action, r.args);
        EXPECT_EQ(request->ErrCode(), r.errCode) << request->ErrStr();
        if (r.errCode == 0)
            EXPECT_EQ(request->ResponseArgs(), r.out);
        else
            EXPECT_EQ(request->Result(), nullptr) << "an error carries no out-arguments";
    }
};

const char kCds[] = "urn:upnp-org:serviceId:ContentDirectory";
const char kCms[] = "urn:upnp-org:serviceId:ConnectionManager";

TEST_F(ServerActions, ConnectionManager) {
    const Row rows[] = {
        {"protocol info is the server's list as source", kCms, "GetProtocolInfo", {}, 0,
         {{"Source", "http-get:*:video/mp4:*,http-get:*:audio/mpeg:DLNA.ORG_PN=MP3"}, {"Sink", ""}}},
        {"protocol info with an argument", kCms, "GetProtocolInfo", {{"Extra", "1"}}, 402, {}},
        {"connection ids", kCms, "GetCurrentConnectionIDs", {}, 0, {{"ConnectionIDs", "0"}}},
        {"connection ids with an argument", kCms, "GetCurrentConnectionIDs", {{"ConnectionID", "0"}}, 402, {}},
        {"connection 0", kCms, "GetCurrentConnectionInfo", {{"ConnectionID", "0"}}, 0,
         {{"RcsID", "-1"}, {"AVTransportID", "-1"}, {"ProtocolInfo", ""}, {"PeerConnectionManager", ""},
          {"PeerConnectionID", "-1"}, {"Direction", "Output"}, {"Status", "OK"}}},
        {"connection 1", kCms, "GetCurrentConnectionInfo", {{"ConnectionID", "1"}}, 706, {}},
        {"connection -1", kCms, "GetCurrentConnectionInfo", {{"ConnectionID", "-1"}}, 706, {}},
        {"connection abc", kCms, "GetCurrentConnectionInfo", {{"ConnectionID", "abc"}}, 402, {}},
        {"connection missing", kCms, "GetCurrentConnectionInfo", {}, 402, {}},
        {"connection beyond 32 bits", kCms, "GetCurrentConnectionInfo", {{"ConnectionID", "4294967296"}}, 402, {}},
    };
    for (const Row &r : rows)
        Check(r);
    auto bad = Dispatch(kCms, "GetCurrentConnectionInfo", {{"ConnectionID", "7"}});
    EXPECT_EQ(bad->ErrStr(), "Invalid connection reference");
}

TEST_F(ServerActions, ContentDirectoryCapabilitiesAndSystemUpdateId) {
    H().SystemUpdateID = 0xFFFFFFFFu;
    const Row rows[] = {
        {"search caps", kCds, "GetSearchCapabilities", {}, 0, {{"SearchCaps", "upnp:class,@refID,upnp:objectUpdateID"}}},
        {"sort caps", kCds, "GetSortCapabilities", {}, 0, {{"SortCaps", "dc:date,dc:title"}}},
        {"sort caps with an argument", kCds, "GetSortCapabilities", {{"SortCriteria", ""}}, 402, {}},
        {"search caps with an argument", kCds, "GetSearchCapabilities", {{"X", "1"}}, 402, {}},
        {"update id unsigned", kCds, "GetSystemUpdateID", {}, 0, {{"Id", "4294967295"}}},
        {"update id with an argument", kCds, "GetSystemUpdateID", {{"Id", "1"}}, 402, {}},
        {"feature list with an argument", kCds, "GetFeatureList", {{"X", ""}}, 402, {}},
    };
    for (const Row &r : rows)
        Check(r);

    // A server that does not run has no update id to give: a failure
    // without a code, answered 401.
    H().bIsRunning = 0;
    auto stopped = Dispatch(kCds, "GetSystemUpdateID", {});
    EXPECT_EQ(stopped->ErrCode(), 401);
    EXPECT_EQ(stopped->ErrStr(), "Invalid Action");
}

TEST_F(ServerActions, FeatureListIsTheExactDocument) {
    const std::string expected =
        "<Feature name=\"TUNER\" version=\"1\">\r\n    <objectIDs>5</objectIDs>\r\n</Feature>\r\n"
        "<Feature name=\"EPG\" version=\"1\">\r\n    <objectIDs>6</objectIDs>\r\n</Feature>\r\n";
    auto request = Dispatch(kCds, "GetFeatureList", {});
    ASSERT_EQ(request->ErrCode(), 0) << request->ErrStr();
    EXPECT_EQ(request->ResponseArgs(), (Vars{{"Features", expected}}));
    // The controller's reader finds both features in it.
    IXML_Document *doc = nullptr;
    ASSERT_EQ(DlnaXmlBufferToDoc(expected.c_str(), &doc), 0);
    DlnaCdsFeature first{};
    EXPECT_EQ(DlnaDocumentGetFeature(doc, &first), 0);
    ASSERT_NE(first.pstNext, nullptr);
    EXPECT_STREQ(first.pcName, "TUNER");
    EXPECT_STREQ(first.pcObjectIDs, "5");
    EXPECT_STREQ(first.pstNext->pcName, "EPG");
    EXPECT_STREQ(first.pstNext->pcObjectIDs, "6");
    free(first.pcName);
    free(first.pcObjectIDs);
    DlnaCDSFeatureFree(first.pstNext);
    ixmlDocument_free(doc);
}

// What the tuner callback was given, and what it answers.
struct Tuner {
    int calls = 0;
    uint32_t instance = 99;
    DlnaTVMediaInfo query{};
    int32_t status = 0, error = 0, result = 0;
};
Tuner gTuner;

int32_t TunerCallback(uint32_t instance, DlnaTVMediaInfo *query, int32_t *status, int32_t *error) {
    gTuner.calls++;
    gTuner.instance = instance;
    gTuner.query = *query;
    *status = gTuner.status;
    *error = gTuner.error;
    return gTuner.result;
}

Args TunerArgs(const char *instance, const char *media, const char *uri, const char *stream, const char *signal) {
    Args args;
    if (instance) args.emplace_back("InstanceID", instance);
    if (media) args.emplace_back("MediaID", media);
    if (uri) args.emplace_back("MediaUriType", uri);
    if (stream) args.emplace_back("StreamType", stream);
    if (signal) args.emplace_back("SignalType", signal);
    return args;
}

TEST_F(ServerActions, QueryChannelUsabilityChecksItsArgumentsInOrder) {
    const char *uri = "DLNA_TV_MEDIA_URI_TYPE_EPG", *stream = "DLNA_QUERY_TYPE_RECORE",
               *signal = "DLNA_TV_SIGNAL_TYPE_IPTV";
    const Row rows[] = {
        {"no callback answers 0 and 0", kCds, "QueryChannelUsability", TunerArgs("0", "42", uri, stream, signal), 0,
         {{"TunerStatus", "0"}, {"ErrorCode", "0"}}},
        {"InstanceID 1", kCds, "QueryChannelUsability", TunerArgs("1", "42", uri, stream, signal), 702, {}},
        {"InstanceID missing", kCds, "QueryChannelUsability", TunerArgs(nullptr, "42", uri, stream, signal), 402, {}},
        {"MediaID not a number", kCds, "QueryChannelUsability", TunerArgs("0", "x", uri, stream, signal), 402, {}},
        {"MediaUriType in lower case", kCds, "QueryChannelUsability",
         TunerArgs("0", "42", "dlna_tv_media_uri_type_epg", stream, signal), 703, {}},
        {"MediaUriType missing", kCds, "QueryChannelUsability", TunerArgs("0", "42", nullptr, stream, signal), 402, {}},
        {"StreamType unknown", kCds, "QueryChannelUsability", TunerArgs("0", "42", uri, "RECORD", signal), 703, {}},
        {"SignalType absent", kCds, "QueryChannelUsability", TunerArgs("0", "42", uri, stream, nullptr), 402, {}},
        {"StreamType is judged before SignalType", kCds, "QueryChannelUsability",
         TunerArgs("0", "42", uri, "X", nullptr), 703, {}},
    };
    for (const Row &r : rows)
        Check(r);
}

TEST_F(ServerActions, QueryChannelUsabilityAsksTheApplication) {
    gTuner = Tuner{};
    ASSERT_EQ(DlnaApiRegisterDmsCallback(DLNA_DMS_QUERY_TUNER_USABILITY_IND, reinterpret_cast<void *>(&TunerCallback)),
              0);
    gTuner.status = -3;
    gTuner.error = 17;
    Check({"the application's answer, signed", kCds, "QueryChannelUsability",
           TunerArgs("0", "-7", "DLNA_TV_MEDIA_URI_TYPE_PVR", "DLNA_QUERY_TYPE_OUTPUT_STREAM",
                     "DLNA_TV_SIGNAL_TYPE_DVB"),
           0, {{"TunerStatus", "-3"}, {"ErrorCode", "17"}}});
    EXPECT_EQ(gTuner.calls, 1);
    EXPECT_EQ(gTuner.instance, 0u);
    EXPECT_EQ(static_cast<int32_t>(gTuner.query.ulMediaID), -7);
    EXPECT_EQ(gTuner.query.ulMediaUriType, static_cast<uint32_t>(DLNA_TV_MEDIA_URI_TYPE_PVR));
    EXPECT_EQ(gTuner.query.ulStreamType, static_cast<uint32_t>(DLNA_QUERY_TYPE_OUTPUT_STREAM));
    EXPECT_EQ(gTuner.query.ulSignalType, static_cast<uint32_t>(DLNA_TV_SIGNAL_TYPE_DVB));

    gTuner.result = 1;
    Check({"failing callback", kCds, "QueryChannelUsability",
           TunerArgs("0", "1", "DLNA_TV_MEDIA_URI_TYPE_CHANNEL", "DLNA_QUERY_TYPE_RECORE", "DLNA_TV_SIGNAL_TYPE_IPTV"),
           500, {}});
    // A bad request never reaches the application.
    Check({"bad request", kCds, "QueryChannelUsability", TunerArgs("2", "1", "a", "b", "c"), 702, {}});
    EXPECT_EQ(gTuner.calls, 2);
}

TEST_F(ServerActions, ActionsWithoutAHandlerYet) {
    const Row rows[] = {
        {"unknown action of a known service", kCds, "Bogus", {}, 401, {}},
        {"unknown service", "urn:upnp-org:serviceId:Bogus", "Browse", {}, 401, {}},
        {"Browse has its handler: an ObjectID alone is not enough", kCds, "Browse", {{"ObjectID", "0"}}, 402, {}},
        {"a ScheduledRecording action the box does not offer", "urn:upnp-org:serviceId:ScheduledRecording",
         "GetSortCapabilities", {}, 401, {}},
    };
    for (const Row &r : rows)
        Check(r);
    EXPECT_EQ(Dispatch(kCds, "Bogus", {})->ErrStr(), "Invalid Action");
    EXPECT_EQ(Dispatch("urn:upnp-org:serviceId:Bogus", "Browse", {})->ErrStr(), "Unknown Service ID");
}

}  // namespace
}  // namespace servertest
