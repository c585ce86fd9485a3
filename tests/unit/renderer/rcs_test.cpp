// RenderingControl: volume, mute, presets and transforms as the player and
// a control point see them, and the player's own reports.
#include <chrono>

#include "renderer_fixture.h"

namespace renderertest {
namespace {

const Args kId0{{"InstanceID", "0"}};

class RcsTest : public RendererTest {};

TEST_F(RcsTest, VolumeReachesThePlayerAndIsAnsweredForEveryChannel) {
    RegisterRecordingPlayer();
    Answer(kRcs, "SetVolume", {{"InstanceID", "0"}, {"Channel", "LF"}, {"DesiredVolume", "100"}});
    EXPECT_EQ(gPlayer.lastNumber, 100u);
    EXPECT_EQ(gPlayer.lastSigned, DLNA_RCS_CHANNEL_LF);
    for (const char *channel : {"LF", "Master", "T"})
        EXPECT_EQ(Answer(kRcs, "GetVolume", {{"InstanceID", "0"}, {"Channel", channel}})["CurrentVolume"], "100")
            << channel;
}

TEST_F(RcsTest, MuteWordsAndNumbers) {
    RegisterRecordingPlayer();
    const struct {
        const char *desired;
        int32_t mute;
    } rows[] = {{"yes", 1}, {"no", 0}, {"true", 1}, {"false", 0}, {"1", 1}, {"0", 0}, {" 1", 1}};
    for (const auto &row : rows) {
        Answer(kRcs, "SetMute", {{"InstanceID", "0"}, {"Channel", "Master"}, {"DesiredMute", row.desired}});
        EXPECT_EQ(gPlayer.lastNumber, static_cast<uint32_t>(row.mute)) << row.desired;
        EXPECT_EQ(Answer(kRcs, "GetMute", {{"InstanceID", "0"}, {"Channel", "RS"}})["CurrentMute"],
                  std::to_string(row.mute))
            << row.desired;
    }
}

// Without a player behind the slot nothing can change: the action succeeds
// and the old value stays, unevented.
TEST_F(RcsTest, WithoutSlotsVolumeAndMuteStay) {
    H().iVolume = 12;
    auto request = Run(kRcs, "SetVolume", {{"InstanceID", "0"}, {"Channel", "Master"}, {"DesiredVolume", "40"}});
    EXPECT_EQ(request->ErrCode(), 0);
    EXPECT_EQ(request->ResponseName(), "u:SetVolumeResponse");
    EXPECT_EQ(Answer(kRcs, "SetMute", {{"InstanceID", "0"}, {"Channel", "Master"}, {"DesiredMute", "1"}}).size(), 0u);
    EXPECT_EQ(Answer(kRcs, "GetVolume", {{"InstanceID", "0"}, {"Channel", "Master"}})["CurrentVolume"], "12");
    EXPECT_EQ(Answer(kRcs, "GetMute", {{"InstanceID", "0"}, {"Channel", "Master"}})["CurrentMute"], "0");
    EXPECT_EQ(H().ulRcsChangeMask, 0u);
}

TEST_F(RcsTest, PresetsAreListedAndSelectedWithoutThePlayer) {
    RegisterRecordingPlayer();
    EXPECT_EQ(Answer(kRcs, "ListPresets", kId0)["CurrentPresetNameList"], "FactoryDefaults,InstallationDefaults");
    for (const char *preset : {"FactoryDefaults", "InstallationDefaults"})
        Answer(kRcs, "SelectPreset", {{"InstanceID", "0"}, {"PresetName", preset}});
    EXPECT_EQ(gPlayer.calls, 0);
    EXPECT_EQ(H().ulPresetName, kPresetInstallationDefaults);
}

std::string Transforms(const std::string &body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TransformSettings "
           "xmlns=\"urn:schemas-upnp-org:av:TransformSettings\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" +
           body + "</TransformSettings>";
}

std::string T(const char *name, const char *value) {
    return std::string("<transform name=\"") + name + "\"><value>" + value + "</value></transform>";
}

TEST_F(RcsTest, TransformsCallTheirSlotsInOrder) {
    RegisterRecordingPlayer();
    const struct {
        const char *label;
        std::string doc;
        std::vector<std::string> calls;
        float h, v;
        int32_t rotation;
        uint32_t scale;
    } rows[] = {
        {"vertical pan only", Transforms(T("VerticalPan", "0.5")), {"pan"}, 0.0f, 0.5f, 0, 0},
        {"both pans, given twice", Transforms(T("HorizontalPan", "1") + T("HorizontalPan", "-0.25") +
                                              T("VerticalPan", " 2.5xyz")),
         {"pan"}, -0.25f, 2.5f, 0, 0},
        {"scale before rotation in the document", Transforms(T("ImageScale", "3") + T("Rotation", "-90")),
         {"rotation", "scale"}, -1, -1, -90, 3},
        {"nested deeper, no number", Transforms("<group>" + T("Rotation", "abc") + "</group>"), {"rotation"}, -1,
         -1, 0, 0},
        {"all three", Transforms(T("Rotation", "180") + T("VerticalPan", "1") + T("ImageScale", "2")),
         {"pan", "rotation", "scale"}, 0.0f, 1.0f, 180, 2},
    };
    for (const auto &row : rows) {
        gPlayer = Player{};
        gPlayer.lastSigned = 0;
        Answer(kRcs, "SetTransforms", {{"InstanceID", "0"}, {"DesiredTransformValues", row.doc}});
        EXPECT_EQ(gPlayer.order, row.calls) << row.label;
        EXPECT_FLOAT_EQ(gPlayer.lastPanH, row.h) << row.label;
        EXPECT_FLOAT_EQ(gPlayer.lastPanV, row.v) << row.label;
        EXPECT_EQ(gPlayer.lastSigned, row.rotation) << row.label;
        EXPECT_EQ(gPlayer.lastNumber, row.scale) << row.label;
    }
    EXPECT_EQ(H().ulRcsChangeMask, 0u) << "transforms are not evented";
}

// Settings a hostile peer sends are refused at once, before any slot.
TEST_F(RcsTest, OutsizedTransformSettingsAreRefusedQuickly) {
    RegisterRecordingPlayer();
    auto repeat = [](const std::string &piece, size_t times) {
        std::string s;
        for (size_t i = 0; i < times; ++i)
            s += piece;
        return s;
    };
    const struct {
        const char *label;
        std::string doc;
    } rows[] = {
        {"nested 20,000 deep", Transforms(repeat("<g>", 20000) + T("Rotation", "90") + repeat("</g>", 20000))},
        {"17 levels", Transforms(repeat("<g>", 14) + T("Rotation", "90") + repeat("</g>", 14))},
        {"longer than 16 KiB", Transforms(repeat(T("Rotation", "90"), 300))},
    };
    for (const auto &row : rows) {
        gPlayer = Player{};
        testsupport::ActionRequest request(
            kRcs, "SetTransforms",
            ActionXml(kRcs, "SetTransforms", {{"InstanceID", "0"}, {"DesiredTransformValues", row.doc}}).c_str());
        auto start = std::chrono::steady_clock::now();
        DlnaDmrHandleActionRequest(request.get());
        auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(request.ErrCode(), 402) << row.label;
        EXPECT_EQ(gPlayer.calls, 0) << row.label;
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 100) << row.label;
    }
    gPlayer = Player{};
    Answer(kRcs, "SetTransforms",
           {{"InstanceID", "0"},
            {"DesiredTransformValues", Transforms(repeat("<g>", 13) + T("Rotation", "90") + repeat("</g>", 13))}});
    EXPECT_EQ(gPlayer.order, std::vector<std::string>{"rotation"}) << "16 levels are fine";
}

// The player's reports: validated before anything is stored.
TEST_F(RcsTest, NotifyApiRefusesBadReportsWithoutStoringThem) {
    EXPECT_EQ(DlnaApiDmrNotifyVolume(0, DLNA_RCS_CHANNEL_MASTER, 40), 1) << "renderer role not running";
    EXPECT_EQ(H().iVolume, 0);
    g_ulCurrentRunningModules |= DLNA_INIT_MODE_DMR;

    const struct {
        const char *label;
        bool mute;
        uint32_t channel;
        int32_t value;
    } refused[] = {
        {"mute on channel 14", true, 14, 1},
        {"mute on channel 20", true, 20, 1},
        {"mute on a huge channel", true, 0xFFFFFFFFu, 1},
        {"volume on channel 14", false, 14, 40},
        {"volume 101", false, DLNA_RCS_CHANNEL_MASTER, 101},
        {"volume -1", false, DLNA_RCS_CHANNEL_MASTER, -1},
    };
    for (const auto &row : refused) {
        int32_t rc = row.mute ? DlnaApiDmrNotifyMute(0, row.channel, row.value)
                              : DlnaApiDmrNotifyVolume(0, row.channel, row.value);
        EXPECT_EQ(rc, 1) << row.label;
        EXPECT_EQ(H().iMute, 0) << row.label;
        EXPECT_EQ(H().iVolume, 0) << row.label;
        EXPECT_EQ(H().ulRcsChangeMask, 0u) << row.label;
        EXPECT_EQ(g_strDlnaDmrMuteChannel, "Master") << row.label;
    }

    // A refused report leaves the stored value as it was, so a later valid
    // report of that value is still a change.
    DlnaApiDmrNotifyMute(0, DLNA_RCS_CHANNEL_LF, 1);
    EXPECT_EQ(H().iMute, 1);
    EXPECT_EQ(g_strDlnaDmrMuteChannel, "LF");
    EXPECT_EQ(g_strDlnaDmrVolumeChannel, "Master");
    EXPECT_NE(H().ulRcsChangeMask & kRcsMute, 0u) << "no SDK here: the change waits for the timer";

    DlnaApiDmrNotifyVolume(0, DLNA_RCS_CHANNEL_RF, 41);
    EXPECT_EQ(H().iVolume, 41);
    EXPECT_EQ(g_strDlnaDmrVolumeChannel, "RF");

    // Any non-zero mute is mute on; reporting the stored value sends nothing.
    H().ulRcsChangeMask = 0;
    EXPECT_EQ(DlnaApiDmrNotifyMute(0, DLNA_RCS_CHANNEL_MASTER, 5), 0);
    EXPECT_EQ(H().iMute, 1);
    EXPECT_EQ(DlnaApiDmrNotifyVolume(0, DLNA_RCS_CHANNEL_MASTER, 41), 0);
    EXPECT_EQ(H().ulRcsChangeMask, 0u);
    EXPECT_EQ(g_strDlnaDmrMuteChannel, "LF") << "an unchanged report names no new channel";
}

TEST_F(RcsTest, ChannelNames) {
    const char *names[] = {"B", "CF", "LF", "LFC", "LFE", "LS", "Master", "RF", "RFC", "RS", "SD", "SL", "SR", "T"};
    for (int32_t i = 0; i < 14; ++i) {
        EXPECT_EQ(DlnaDmrGetChannel(names[i]), i) << names[i];
        EXPECT_EQ(DlnaDmrIsValidChannel(names[i]), 1) << names[i];
    }
    for (const char *bad : {"", "MASTER", "Master ", "L", "X", "LFCX"}) {
        EXPECT_EQ(DlnaDmrGetChannel(bad), -1) << bad;
        EXPECT_EQ(DlnaDmrIsValidChannel(bad), 0) << bad;
    }
    EXPECT_EQ(DlnaDmrGetChannel(nullptr), -1);
}

}  // namespace
}  // namespace renderertest
