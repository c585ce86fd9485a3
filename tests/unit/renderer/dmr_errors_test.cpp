// The UPnP errors the renderer answers, one row per rule, through the
// renderer's dispatch; and that a refused request reaches no callback.
#include "renderer_fixture.h"

namespace renderertest {
namespace {

struct ErrorRow {
    const char *label;
    const char *serviceId;
    const char *action;
    Args args;
    int code;
    const char *text;
};

const char kTransforms[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TransformSettings "
    "xmlns=\"urn:schemas-upnp-org:av:TransformSettings\">%s</TransformSettings>";

std::string TransformDoc(const std::string &body) {
    std::string doc = kTransforms;
    return doc.replace(doc.find("%s"), 2, body);
}

std::string Transform(const char *name, const char *value) {
    return std::string("<transform name=\"") + name + "\"><value>" + value + "</value></transform>";
}

const Args kId0{{"InstanceID", "0"}};

Args With(Args base, const Args &more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

const std::vector<ErrorRow> &Rows() {
    static const std::vector<ErrorRow> rows = {
        {"unknown service", "urn:upnp-org:serviceId:Nope", "Play", kId0, 401, "Unknown Service ID"},
        {"unknown action", kAvt, "Record", kId0, 401, "Invalid Action"},
        {"InstanceID missing", kAvt, "Stop", {}, 402, "Invalid Args"},
        {"InstanceID not a number", kAvt, "Stop", {{"InstanceID", "zero"}}, 402, "Invalid Args"},
        {"InstanceID with trailing blank", kAvt, "GetTransportInfo", {{"InstanceID", "0 "}}, 402, "Invalid Args"},
        {"InstanceID 1 on AVTransport", kAvt, "GetTransportInfo", {{"InstanceID", "1"}}, 718, "Invalid InstanceID"},
        {"InstanceID 1 on GetMediaInfo", kAvt, "GetMediaInfo", {{"InstanceID", "1"}}, 718, "Invalid InstanceID"},
        {"InstanceID -1 on RenderingControl", kRcs, "ListPresets", {{"InstanceID", "-1"}}, 702, "Invalid InstanceID"},
        {"InstanceID 1 on the key service", kXdrcs, "X_DVQ_RemoteKey", {{"InstanceID", "1"}, {"KeyCode", "OK"}}, 718,
         "Invalid InstanceID"},
        {"negative InstanceID on the key service", kXdrcs, "X_DVQ_RemoteKey", {{"InstanceID", "-1"}, {"KeyCode", "OK"}},
         402, "Invalid Args"},
        {"KeyCode missing", kXdrcs, "X_DVQ_RemoteKey", kId0, 402, "Invalid Args"},
        {"key action spelled with a hyphen", kXdrcs, "X-DVQ_RemoteKey", kId0, 401, "Invalid Action"},
        {"Play without Speed", kAvt, "Play", kId0, 402, "Invalid Args"},
        {"Pause without media", kAvt, "Pause", kId0, 701, "Transition not available"},
        {"Next without media", kAvt, "Next", kId0, 701, "Transition not available"},
        {"Previous without media", kAvt, "Previous", kId0, 701, "Transition not available"},
        {"SetPlayMode missing", kAvt, "SetPlayMode", kId0, 402, "Invalid Args"},
        {"SetPlayMode prefix of a mode", kAvt, "SetPlayMode", With(kId0, {{"NewPlayMode", "NORMALX"}}), 712,
         "Play mode not supported"},
        {"SetPlayMode lower case", kAvt, "SetPlayMode", With(kId0, {{"NewPlayMode", "normal"}}), 712,
         "Play mode not supported"},
        {"SetNextAVTransportURI without NextURI", kAvt, "SetNextAVTransportURI", kId0, 401, "Invalid Action"},
        {"Seek without Unit", kAvt, "Seek", With(kId0, {{"Target", "1"}}), 402, "Invalid Args"},
        {"Seek unit unknown", kAvt, "Seek", With(kId0, {{"Unit", "SECONDS"}, {"Target", "1"}}), 710,
         "Seek mode not supported"},
        {"Seek unit in lower case", kAvt, "Seek", With(kId0, {{"Unit", "rel_time"}, {"Target", "0:00:01"}}), 710,
         "Seek mode not supported"},
        {"Seek without Target", kAvt, "Seek", With(kId0, {{"Unit", "TRACK_NR"}}), 711, "Illegal seek target"},
        {"Seek empty target", kAvt, "Seek", With(kId0, {{"Unit", "TRACK_NR"}, {"Target", ""}}), 711,
         "Illegal seek target"},
        {"Seek letters as track", kAvt, "Seek", With(kId0, {{"Unit", "TRACK_NR"}, {"Target", "abc"}}), 711,
         "Illegal seek target"},
        {"Seek negative unsigned", kAvt, "Seek", With(kId0, {{"Unit", "TRACK_NR"}, {"Target", "-1"}}), 711,
         "Illegal seek target"},
        {"Seek unsigned overflow", kAvt, "Seek", With(kId0, {{"Unit", "FRAME"}, {"Target", "4294967296"}}), 711,
         "Illegal seek target"},
        {"Seek signed overflow", kAvt, "Seek", With(kId0, {{"Unit", "REL_COUNT"}, {"Target", "2147483648"}}), 711,
         "Illegal seek target"},
        {"Seek float overflow", kAvt, "Seek", With(kId0, {{"Unit", "CHANNEL_FREQ"}, {"Target", "1e39"}}), 711,
         "Illegal seek target"},
        {"Seek float not finite", kAvt, "Seek", With(kId0, {{"Unit", "CHANNEL_FREQ"}, {"Target", "inf"}}), 711,
         "Illegal seek target"},
        {"GetVolume without Channel", kRcs, "GetVolume", kId0, 402, "Invalid Args"},
        {"GetVolume channel lower case", kRcs, "GetVolume", With(kId0, {{"Channel", "master"}}), 703,
         "Invalid Channel"},
        {"SetVolume 101", kRcs, "SetVolume", With(kId0, {{"Channel", "Master"}, {"DesiredVolume", "101"}}), 601,
         "Argument Value Out of Range"},
        {"SetVolume missing", kRcs, "SetVolume", With(kId0, {{"Channel", "Master"}}), 601,
         "Argument Value Out of Range"},
        {"SetVolume negative", kRcs, "SetVolume", With(kId0, {{"Channel", "Master"}, {"DesiredVolume", "-5"}}), 601,
         "Argument Value Out of Range"},
        {"SetMute missing", kRcs, "SetMute", With(kId0, {{"Channel", "Master"}}), 402, "Invalid Args"},
        {"SetMute 2", kRcs, "SetMute", With(kId0, {{"Channel", "Master"}, {"DesiredMute", "2"}}), 601,
         "Argument Value Out of Range"},
        {"SetMute -1", kRcs, "SetMute", With(kId0, {{"Channel", "Master"}, {"DesiredMute", "-1"}}), 601,
         "Argument Value Out of Range"},
        {"SetMute other word", kRcs, "SetMute", With(kId0, {{"Channel", "Master"}, {"DesiredMute", "on"}}), 601,
         "Argument Value Out of Range"},
        {"SelectPreset unknown", kRcs, "SelectPreset", With(kId0, {{"PresetName", "Vendor defined"}}), 701,
         "Invalid Name"},
        {"SelectPreset missing", kRcs, "SelectPreset", kId0, 402, "Invalid Args"},
        {"SetTransforms missing", kRcs, "SetTransforms", kId0, 402, "Invalid Args"},
        {"SetTransforms not XML", kRcs, "SetTransforms", With(kId0, {{"DesiredTransformValues", "<a"}}), 402,
         "Invalid Args"},
        {"SetTransforms without transform", kRcs, "SetTransforms",
         With(kId0, {{"DesiredTransformValues", TransformDoc("")}}), 402, "Invalid Args"},
        {"SetTransforms unknown name", kRcs, "SetTransforms",
         With(kId0, {{"DesiredTransformValues", TransformDoc(Transform("Zoom", "2"))}}), 402, "Invalid Args"},
        {"SetTransforms without value", kRcs, "SetTransforms",
         With(kId0, {{"DesiredTransformValues", TransformDoc("<transform name=\"Rotation\"/>")}}), 402,
         "Invalid Args"},
        {"SetTransforms rotation out of range", kRcs, "SetTransforms",
         With(kId0, {{"DesiredTransformValues", TransformDoc(Transform("Rotation", "99999999999"))}}), 402,
         "Invalid Args"},
        {"GetCurrentConnectionInfo 1", kCms, "GetCurrentConnectionInfo", {{"ConnectionID", "1"}}, 706,
         "Invalid connection reference"},
        {"GetCurrentConnectionInfo abc", kCms, "GetCurrentConnectionInfo", {{"ConnectionID", "abc"}}, 402,
         "Invalid Args"},
        {"GetProtocolInfo with an argument", kCms, "GetProtocolInfo", {{"Extra", "1"}}, 402, "Invalid Args"},
        {"GetCurrentConnectionIDs with an argument", kCms, "GetCurrentConnectionIDs", {{"Extra", "1"}}, 402,
         "Invalid Args"},
    };
    return rows;
}

class DmrErrorTest : public RendererTest {};

TEST_F(DmrErrorTest, EachRuleAnswersItsCodeAndCallsNothing) {
    RegisterRecordingPlayer();
    for (const ErrorRow &row : Rows()) {
        gPlayer = Player{};
        auto request = Run(row.serviceId, row.action, row.args);
        EXPECT_EQ(request->ErrCode(), row.code) << row.label;
        EXPECT_EQ(request->ErrStr(), row.text) << row.label;
        EXPECT_EQ(request->Result(), nullptr) << row.label;
        EXPECT_EQ(gPlayer.calls, 0) << row.label;
    }
    EXPECT_EQ(H().enTransportState, DLNA_DMR_TRANSPORT_STATE_NO_MEDIA_PRESENT);
    EXPECT_EQ(H().ulAvtChangeMask, 0u);
    EXPECT_EQ(H().ulRcsChangeMask, 0u);
}

// A player that refuses a command: 500, or 713 for the transforms.
TEST_F(DmrErrorTest, FailingSlotAnswersItsCode) {
    RegisterRecordingPlayer();
    const struct {
        const char *label;
        const char *serviceId;
        const char *action;
        Args args;
        int code;
    } rows[] = {
        {"SetAVTransportURI", kAvt, "SetAVTransportURI", With(kId0, {{"CurrentURI", "http://h/a"}}), 500},
        {"Play", kAvt, "Play", With(kId0, {{"Speed", "1"}}), 500},
        {"Stop", kAvt, "Stop", kId0, 500},
        {"Seek", kAvt, "Seek", With(kId0, {{"Unit", "REL_TIME"}, {"Target", "0:00:10"}}), 500},
        {"SetPlayMode", kAvt, "SetPlayMode", With(kId0, {{"NewPlayMode", "SHUFFLE"}}), 500},
        {"SetNextAVTransportURI", kAvt, "SetNextAVTransportURI", With(kId0, {{"NextURI", "http://h/b"}}), 500},
        {"SetVolume", kRcs, "SetVolume", With(kId0, {{"Channel", "Master"}, {"DesiredVolume", "30"}}), 500},
        {"SetMute", kRcs, "SetMute", With(kId0, {{"Channel", "Master"}, {"DesiredMute", "1"}}), 500},
        {"X_DVQ_RemoteKey", kXdrcs, "X_DVQ_RemoteKey", With(kId0, {{"KeyCode", "KEY_OK"}}), 500},
        {"SetTransforms", kRcs, "SetTransforms",
         With(kId0, {{"DesiredTransformValues", TransformDoc(Transform("Rotation", "90"))}}), 713},
    };
    for (const auto &row : rows) {
        gPlayer = Player{};
        gPlayer.result = 1;
        auto request = Run(row.serviceId, row.action, row.args);
        EXPECT_EQ(request->ErrCode(), row.code) << row.label;
        EXPECT_EQ(request->Result(), nullptr) << row.label;
        EXPECT_EQ(gPlayer.calls, 1) << row.label;
    }
    EXPECT_EQ(H().ulAvtChangeMask, 0u);
    EXPECT_EQ(H().ulRcsChangeMask, 0u);
}

TEST_F(DmrErrorTest, TransformWithoutItsSlotAnswers713AfterTheEarlierOnes) {
    ASSERT_EQ(DlnaApiRegisterDmrCallback(DLNA_DMR_SET_ROTATION_IND,
                                         reinterpret_cast<void *>(+[](uint32_t, int32_t rotation, uint32_t) {
                                             gPlayer.order.push_back("rotation " + std::to_string(rotation));
                                             return 0;
                                         })),
              0);
    auto request = Run(kRcs, "SetTransforms",
                       With(kId0, {{"DesiredTransformValues",
                                    TransformDoc(Transform("ImageScale", "2") + Transform("Rotation", "90"))}}));
    EXPECT_EQ(request->ErrCode(), 713);
    EXPECT_EQ(request->ErrStr(), "Internal Error");
    EXPECT_EQ(gPlayer.order, std::vector<std::string>{"rotation 90"});
}

TEST_F(DmrErrorTest, RequestsOfAStoppedRendererAreDropped) {
    DlnaDmrSetStopped();
    auto request = std::make_unique<testsupport::ActionRequest>(
        kAvt, "GetTransportInfo", ActionXml(kAvt, "GetTransportInfo", kId0).c_str());
    EXPECT_EQ(DlnaDmrHandleCallback(UPNP_CONTROL_ACTION_REQUEST, request->get(), nullptr), 0);
    EXPECT_EQ(request->ErrCode(), 0);
    EXPECT_EQ(request->Result(), nullptr);
}

}  // namespace
}  // namespace renderertest
