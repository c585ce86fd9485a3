// Seek targets by unit, position and media information with what the
// player reports, and the ConnectionManager's connection information.
#include <cstdlib>
#include <cstring>

#include "renderer_fixture.h"

namespace renderertest {
namespace {

class AvtSeekInfoTest : public RendererTest {};

TEST(SeekTargetTest, ConvertsByDataTypeWithRangeChecks) {
    const struct {
        const char *text;
        DlnaSeekDataType type;
        bool ok;
        double value;
    } rows[] = {
        {"12", DLNA_SEEK_DATA_TYPE_UINT, true, 12},
        {" 12abc", DLNA_SEEK_DATA_TYPE_UINT, true, 12},
        {"+5", DLNA_SEEK_DATA_TYPE_UINT, true, 5},
        {"4294967295", DLNA_SEEK_DATA_TYPE_UINT, true, 4294967295.0},
        {"4294967296", DLNA_SEEK_DATA_TYPE_UINT, false, 0},
        {"-1", DLNA_SEEK_DATA_TYPE_UINT, false, 0},
        {"99999999999999999999999", DLNA_SEEK_DATA_TYPE_UINT, false, 0},
        {"", DLNA_SEEK_DATA_TYPE_UINT, false, 0},
        {"   ", DLNA_SEEK_DATA_TYPE_UINT, false, 0},
        {"x1", DLNA_SEEK_DATA_TYPE_UINT, false, 0},
        {"+-1", DLNA_SEEK_DATA_TYPE_UINT, false, 0},
        {"-2147483648", DLNA_SEEK_DATA_TYPE_INT, true, -2147483648.0},
        {"2147483647", DLNA_SEEK_DATA_TYPE_INT, true, 2147483647.0},
        {"2147483648", DLNA_SEEK_DATA_TYPE_INT, false, 0},
        {"-2147483649", DLNA_SEEK_DATA_TYPE_INT, false, 0},
        {"\t-7 frames", DLNA_SEEK_DATA_TYPE_INT, true, -7},
        {"- 7", DLNA_SEEK_DATA_TYPE_INT, false, 0},
        {"101.5MHz", DLNA_SEEK_DATA_TYPE_FLOAT, true, 101.5},
        {"+2e3", DLNA_SEEK_DATA_TYPE_FLOAT, true, 2000},
        {"-0.25", DLNA_SEEK_DATA_TYPE_FLOAT, true, -0.25},
        {"3.5e38", DLNA_SEEK_DATA_TYPE_FLOAT, false, 0},
        {"nan", DLNA_SEEK_DATA_TYPE_FLOAT, false, 0},
        {"+-1", DLNA_SEEK_DATA_TYPE_FLOAT, false, 0},
        {".", DLNA_SEEK_DATA_TYPE_FLOAT, false, 0},
    };
    for (const auto &row : rows) {
        DlnaSeekTarget target;
        std::memset(&target, 0, sizeof target);
        int32_t rc = DlnaConvSeekTarget(row.text, row.type, &target);
        EXPECT_EQ(rc == 0, row.ok) << "'" << row.text << "' as type " << row.type;
        if (rc != 0 || !row.ok)
            continue;
        double got = target.fValue;
        if (row.type == DLNA_SEEK_DATA_TYPE_INT)
            got = target.iValue;
        else if (row.type == DLNA_SEEK_DATA_TYPE_UINT)
            got = target.ulValue;
        EXPECT_DOUBLE_EQ(got, row.value) << "'" << row.text << "'";
    }
    DlnaSeekTarget text;
    ASSERT_EQ(DlnaConvSeekTarget(" 0:01:02.5 ", DLNA_SEEK_DATA_TYPE_STRING, &text), 0);
    EXPECT_EQ(Str(&text.stText), " 0:01:02.5 ");
    DlnaFreeSeekTarget(&text, DLNA_SEEK_DATA_TYPE_STRING);
    EXPECT_EQ(text.stText.pucBuf, nullptr);
    EXPECT_EQ(DlnaConvSeekTarget("1", static_cast<DlnaSeekDataType>(4), &text), 1);
}

TEST_F(AvtSeekInfoTest, SeekHandsTheUnitsTargetToThePlayer) {
    RegisterRecordingPlayer();
    const struct {
        const char *unit;
        const char *target;
        DlnaSeekMode mode;
        DlnaSeekDataType type;
    } rows[] = {
        {"TRACK_NR", " 12abc", DLNA_SEEK_MODE_TRACK_NR, DLNA_SEEK_DATA_TYPE_UINT},
        {"ABS_TIME", "1:00:00", DLNA_SEEK_MODE_ABS_TIME, DLNA_SEEK_DATA_TYPE_STRING},
        {"REL_TIME", "0:10:00.000", DLNA_SEEK_MODE_REL_TIME, DLNA_SEEK_DATA_TYPE_STRING},
        {"REL_COUNT", "-3", DLNA_SEEK_MODE_REL_COUNT, DLNA_SEEK_DATA_TYPE_INT},
        {"CHANNEL_FREQ", "88.5", DLNA_SEEK_MODE_CHANNEL_FREQ, DLNA_SEEK_DATA_TYPE_FLOAT},
        {"TAPE-INDEX", "4", DLNA_SEEK_MODE_TAPE_INDEX, DLNA_SEEK_DATA_TYPE_UINT},
        {"REL_TAPE-INDEX", "-4", DLNA_SEEK_MODE_REL_TAPE_INDEX, DLNA_SEEK_DATA_TYPE_INT},
        {"FRAME", "250", DLNA_SEEK_MODE_FRAME, DLNA_SEEK_DATA_TYPE_UINT},
        {"REL_FRAME", "-25", DLNA_SEEK_MODE_REL_FRAME, DLNA_SEEK_DATA_TYPE_INT},
        {"ABS_COUNT", "7", DLNA_SEEK_MODE_ABS_COUNT, DLNA_SEEK_DATA_TYPE_UINT},
    };
    for (const auto &row : rows) {
        gPlayer = Player{};
        auto reply = Answer(kAvt, "Seek", {{"InstanceID", "0"}, {"Unit", row.unit}, {"Target", row.target}});
        EXPECT_TRUE(reply.empty()) << row.unit;
        EXPECT_EQ(gPlayer.seekMode, row.mode) << row.unit;
        EXPECT_EQ(gPlayer.seekType, row.type) << row.unit;
    }
    Answer(kAvt, "Seek", {{"InstanceID", "0"}, {"Unit", "TRACK_NR"}, {"Target", " 12abc"}});
    EXPECT_EQ(gPlayer.lastNumber, 12u);
    Answer(kAvt, "Seek", {{"InstanceID", "0"}, {"Unit", "REL_TIME"}, {"Target", "0:10:00.000"}});
    EXPECT_EQ(gPlayer.lastText, "0:10:00.000");
    EXPECT_EQ(H().ulAvtChangeMask, 0u) << "a seek is not evented";
}

// What the position slot hands back, by field. Texts are malloc'ed for the
// renderer to free.
struct Reported {
    const char *duration;
    uint32_t durationLen;
    const char *metaData;
    const char *uri;
    const char *relTime;
};
Reported gReported;

DlnaString Heap(const char *text, uint32_t len) {
    if (!text)
        return DlnaString{nullptr, 0};
    return DlnaString{reinterpret_cast<unsigned char *>(strdup(text)), len};
}

int32_t ReportPosition(uint32_t, DlnaTrackPositionInfo *info, uint32_t) {
    gPlayer.calls++;
    info->stTrackDuration = Heap(gReported.duration, gReported.durationLen);
    info->stTrackMetaData = Heap(gReported.metaData, gReported.metaData ? std::strlen(gReported.metaData) : 0);
    info->stTrackURI = Heap(gReported.uri, gReported.uri ? std::strlen(gReported.uri) : 0);
    info->stRelTime = Heap(gReported.relTime, gReported.relTime ? std::strlen(gReported.relTime) : 0);
    info->stAbsTime = Heap("9:99:99", 7);
    return gPlayer.result;
}

TEST_F(AvtSeekInfoTest, PositionInfoWithoutMediaAsksNoPlayer) {
    ASSERT_EQ(DlnaApiRegisterDmrCallback(DLNA_DMR_GET_POSITION_INFO_IND, reinterpret_cast<void *>(ReportPosition)), 0);
    auto info = Answer(kAvt, "GetPositionInfo", {{"InstanceID", "0"}});
    EXPECT_EQ(gPlayer.calls, 0);
    std::vector<std::pair<std::string, std::string>> expected = {
        {"Track", "0"},          {"TrackDuration", "0:00:00"}, {"TrackMetaData", ""},   {"TrackURI", ""},
        {"RelTime", "0:00:00"},  {"AbsTime", "NOT_IMPLEMENTED"}, {"RelCount", "2147483647"},
        {"AbsCount", "2147483647"}};
    auto request = Run(kAvt, "GetPositionInfo", {{"InstanceID", "0"}});
    testsupport::NameValues got = request->ResponseArgs();
    EXPECT_EQ(got, expected);
    auto media = Answer(kAvt, "GetMediaInfo", {{"InstanceID", "0"}});
    EXPECT_EQ(media["MediaDuration"], "NOT_IMPLEMENTED");
    EXPECT_EQ(media["NrTracks"], "0");
    EXPECT_EQ(media["PlayMedium"], "NONE");
    EXPECT_EQ(media["RecordMedium"], "NOT_IMPLEMENTED");
    EXPECT_EQ(media["WriteStatus"], "NOT_IMPLEMENTED");
}

TEST_F(AvtSeekInfoTest, PositionInfoTakesWhatThePlayerReports) {
    ASSERT_EQ(DlnaApiRegisterDmrCallback(DLNA_DMR_GET_POSITION_INFO_IND, reinterpret_cast<void *>(ReportPosition)), 0);
    Answer(kAvt, "SetAVTransportURI",
           {{"InstanceID", "0"}, {"CurrentURI", "http://h/set"}, {"CurrentURIMetaData", "<set/>"}});
    const struct {
        const char *label;
        Reported reported;
        const char *duration, *metaData, *uri, *relTime, *mediaDuration;
    } rows[] = {
        {"all reported", {"1:02:03", 7, "<meta & more/>", "http://h/played", "0:00:42"},
         "1:02:03", "<meta & more/>", "http://h/played", "0:00:42", "1:02:03"},
        {"nothing reported", {nullptr, 0, nullptr, nullptr, nullptr},
         "0:00:00", "<set/>", "http://h/set", "0:00:00", ""},
        {"duration of 20 characters", {"00000000000:00:00.00", 20, nullptr, nullptr, "12345678901234567890"},
         "0:00:00", "<set/>", "http://h/set", "0:00:00", "00000000000:00:00.00"},
        {"duration of 19 characters", {"0000000000:00:00.00", 19, nullptr, nullptr, nullptr},
         "0000000000:00:00.00", "<set/>", "http://h/set", "0:00:00", "0000000000:00:00.00"},
        {"length shorter than the text", {"1:02:03", 4, nullptr, nullptr, nullptr},
         "1:02", "<set/>", "http://h/set", "0:00:00", "1:02:03"},
        {"length of 0", {"1:02:03", 0, nullptr, nullptr, nullptr},
         "0:00:00", "<set/>", "http://h/set", "0:00:00", "1:02:03"},
    };
    for (const auto &row : rows) {
        gReported = row.reported;
        auto info = Answer(kAvt, "GetPositionInfo", {{"InstanceID", "0"}});
        EXPECT_EQ(info["Track"], "1") << row.label;
        EXPECT_EQ(info["TrackDuration"], row.duration) << row.label;
        EXPECT_EQ(info["TrackMetaData"], row.metaData) << row.label;
        EXPECT_EQ(info["TrackURI"], row.uri) << row.label;
        EXPECT_EQ(info["RelTime"], row.relTime) << row.label;
        EXPECT_EQ(info["AbsTime"], "NOT_IMPLEMENTED") << row.label;
        auto media = Answer(kAvt, "GetMediaInfo", {{"InstanceID", "0"}});
        EXPECT_EQ(media["MediaDuration"], row.mediaDuration) << row.label;
        EXPECT_EQ(media["NrTracks"], "1") << row.label;
        EXPECT_EQ(media["CurrentURI"], "http://h/set") << row.label;
        EXPECT_EQ(media["PlayMedium"], "NETWORK") << row.label;
    }
    gPlayer.result = 1;
    EXPECT_EQ(Run(kAvt, "GetPositionInfo", {{"InstanceID", "0"}})->ErrCode(), 500);
    EXPECT_EQ(Run(kAvt, "GetMediaInfo", {{"InstanceID", "0"}})->ErrCode(), 500);
}

TEST_F(AvtSeekInfoTest, FixedAnswers) {
    auto caps = Answer(kAvt, "GetDeviceCapabilities", {{"InstanceID", "0"}});
    EXPECT_EQ(caps, (std::map<std::string, std::string>{{"PlayMedia", "NONE,NETWORK"},
                                                        {"RecMedia", "NOT_IMPLEMENTED"},
                                                        {"RecQualityModes", "NOT_IMPLEMENTED"}}));
    auto settings = Answer(kAvt, "GetTransportSettings", {{"InstanceID", "0"}});
    EXPECT_EQ(settings, (std::map<std::string, std::string>{{"PlayMode", "NORMAL"},
                                                            {"RecQualityMode", "NOT_IMPLEMENTED"}}));
    EXPECT_EQ(Answer(kAvt, "GetKorvexId", {{"InstanceID", "0"}})["KorvexId"], "");
    EXPECT_EQ(DlnaApiDmrSetKorvexId(nullptr), 1);
    EXPECT_EQ(DlnaApiDmrSetKorvexId("box-7 & <friends>"), 0);
    EXPECT_EQ(Answer(kAvt, "GetKorvexId", {{"InstanceID", "0"}})["KorvexId"], "box-7 & <friends>");
    DlnaDmrSetStopped();
    EXPECT_EQ(DlnaApiDmrSetKorvexId("later"), 1);
    EXPECT_EQ(Run(kAvt, "GetKorvexId", {{"InstanceID", "0"}})->ErrCode(), 401);
}

TEST_F(AvtSeekInfoTest, ConnectionInfoNamesTheProtocolOfTheMediaSet) {
    const struct {
        const char *label;
        const char *metaData;
        const char *protocolInfo;
    } rows[] = {
        {"no media set", nullptr, ""},
        {"first res of DIDL-Lite",
         "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\"><item><res "
         "protocolInfo=\"http-get:*:video/mp4:DLNA.ORG_PN=AVC\">http://h/a</res><res "
         "protocolInfo=\"http-get:*:video/mpeg:*\">http://h/b</res></item></DIDL-Lite>",
         "http-get:*:video/mp4:DLNA.ORG_PN=AVC"},
        {"prefixed res",
         "<d:DIDL-Lite xmlns:d=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\"><d:item><d:res "
         "protocolInfo=\"a:b:c:d\"/></d:item></d:DIDL-Lite>",
         "a:b:c:d"},
        {"no namespace declared", "<DIDL-Lite><item><res protocolInfo=\"http-get:*:audio/mpeg:*\">u</res></item></DIDL-Lite>",
         "http-get:*:audio/mpeg:*"},
        {"res of another namespace first",
         "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" xmlns:x=\"urn:vendor\"><item>"
         "<x:res protocolInfo=\"vendor\"/><res protocolInfo=\"http-get:*:video/mp4:*\">u</res></item></DIDL-Lite>",
         "http-get:*:video/mp4:*"},
        {"only a res of another default namespace",
         "<DIDL-Lite xmlns=\"urn:vendor\"><item><res protocolInfo=\"vendor\"/></item></DIDL-Lite>", ""},
        {"entities decoded",
         "<DIDL-Lite><item><res protocolInfo=\"http-get:*:audio/L16;rate=44100:&quot;a&amp;b&quot;&#x41;\"/></item>"
         "</DIDL-Lite>",
         "http-get:*:audio/L16;rate=44100:\"a&b\"A"},
        {"res without protocolInfo", "<DIDL-Lite><item><res>http://h/a</res></item></DIDL-Lite>", ""},
        {"not XML", "this is <not xml", ""},
        {"tags that do not close", "<DIDL-Lite><item><res protocolInfo=\"a\"/></DIDL-Lite>", ""},
        {"a document type", "<!DOCTYPE d [<!ENTITY e \"x\">]><DIDL-Lite><res protocolInfo=\"a\"/></DIDL-Lite>", ""},
    };
    for (const auto &row : rows) {
        if (row.metaData)
            Answer(kAvt, "SetAVTransportURI", {{"InstanceID", "0"}, {"CurrentURIMetaData", row.metaData}});
        auto request = Run(kCms, "GetCurrentConnectionInfo", {{"ConnectionID", "0"}});
        ASSERT_EQ(request->ErrCode(), 0) << row.label;
        testsupport::NameValues expected = {{"RcsID", "0"},        {"AVTransportID", "0"},
                                            {"ProtocolInfo", row.protocolInfo},
                                            {"PeerConnectionManager", ""},
                                            {"PeerConnectionID", "-1"}, {"Direction", "Input"},
                                            {"Status", "OK"}};
        EXPECT_EQ(request->ResponseArgs(), expected) << row.label;
    }
}

TEST_F(AvtSeekInfoTest, ProtocolInfoAndConnectionIds) {
    ASSERT_EQ(DlnaApiSetDmrProtocolInfo("http-get:*:audio/mpeg:*,http-get:*:video/mp4:*"), 0);
    auto info = Answer(kCms, "GetProtocolInfo", {});
    EXPECT_EQ(info["Source"], "");
    EXPECT_EQ(info["Sink"], "http-get:*:audio/mpeg:*,http-get:*:video/mp4:*");
    EXPECT_EQ(Answer(kCms, "GetCurrentConnectionIDs", {})["ConnectionIDs"], "0");
    DlnaDmrFreeProtocolInfo();
    EXPECT_EQ(Answer(kCms, "GetProtocolInfo", {})["Sink"], "");
}

TEST_F(AvtSeekInfoTest, RemoteKeyReachesThePlayerOnce) {
    RegisterRecordingPlayer();
    auto request = Run(kXdrcs, "X_DVQ_RemoteKey", {{"InstanceID", "0"}, {"KeyCode", "KEY_VOL_UP & <1>"}});
    EXPECT_EQ(request->ErrCode(), 0);
    EXPECT_EQ(request->ResponseName(), "u:X_DVQ_RemoteKeyResponse");
    EXPECT_EQ(gPlayer.calls, 1);
    EXPECT_EQ(gPlayer.lastText, "KEY_VOL_UP & <1>");
    DlnaDmrClearCallbacks();
    EXPECT_EQ(Run(kXdrcs, "X_DVQ_RemoteKey", {{"InstanceID", "0"}, {"KeyCode", "1"}})->ErrCode(), 0);
}

}  // namespace
}  // namespace renderertest
