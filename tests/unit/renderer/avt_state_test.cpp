// The transport state machine over every state and command, and the rule
// that a command the player refuses changes nothing.
#include "renderer_fixture.h"

namespace renderertest {
namespace {

using State = DlnaDmrTransportState;
constexpr State kStopped = DLNA_DMR_TRANSPORT_STATE_STOPPED;
constexpr State kPlaying = DLNA_DMR_TRANSPORT_STATE_PLAYING;
constexpr State kPaused = DLNA_DMR_TRANSPORT_STATE_PAUSED_PLAYBACK;
constexpr State kRecording = DLNA_DMR_TRANSPORT_STATE_RECORDING;
constexpr State kPausedRec = DLNA_DMR_TRANSPORT_STATE_PAUSED_RECORDING;
constexpr State kNoMedia = DLNA_DMR_TRANSPORT_STATE_NO_MEDIA_PRESENT;
constexpr State kAllStates[] = {kStopped, kPlaying, kPaused, kRecording, kPausedRec, kNoMedia};

struct Command {
    const char *label;
    const char *action;
    Args args;
};

const Command kCommands[] = {
    {"SetAVTransportURI with URI", "SetAVTransportURI",
     {{"InstanceID", "0"}, {"CurrentURI", "http://h/a.mp4"}, {"CurrentURIMetaData", ""}}},
    {"SetAVTransportURI with metadata only", "SetAVTransportURI",
     {{"InstanceID", "0"}, {"CurrentURIMetaData", "<DIDL-Lite/>"}}},
    {"SetAVTransportURI with neither", "SetAVTransportURI", {{"InstanceID", "0"}}},
    {"Play", "Play", {{"InstanceID", "0"}, {"Speed", "1"}}},
    {"Stop", "Stop", {{"InstanceID", "0"}}},
    {"Pause", "Pause", {{"InstanceID", "0"}}},
    {"Next", "Next", {{"InstanceID", "0"}}},
    {"Previous", "Previous", {{"InstanceID", "0"}}},
};

// The expected outcome: the new state, or -1 for 701.
int Expected(State from, const std::string &label) {
    if (label == "SetAVTransportURI with neither")
        return kNoMedia;
    if (label.rfind("SetAVTransportURI", 0) == 0 || label == "Stop")
        return kStopped;
    if (label == "Play")
        return kPlaying;
    if (label == "Pause")
        return from == kPlaying ? kPaused : from == kRecording ? kPausedRec : -1;
    return from == kStopped || from == kPlaying ? kPlaying : -1;  // Next, Previous
}

class AvtStateTest : public RendererTest {};

TEST_F(AvtStateTest, EveryCommandFromEveryState) {
    for (bool withPlayer : {false, true}) {
        if (withPlayer)
            RegisterRecordingPlayer();
        for (State from : kAllStates) {
            for (const Command &c : kCommands) {
                H().enTransportState = from;
                gPlayer = Player{};
                auto request = Run(kAvt, c.action, c.args);
                int expected = Expected(from, c.label);
                std::string where = std::string(c.label) + " from " + DlnaDmrStateText(from) +
                                    (withPlayer ? " with player" : " without player");
                if (expected < 0) {
                    EXPECT_EQ(request->ErrCode(), 701) << where;
                    EXPECT_EQ(H().enTransportState, from) << where;
                    EXPECT_EQ(gPlayer.calls, 0) << where;
                } else {
                    EXPECT_EQ(request->ErrCode(), 0) << where << ": " << request->ErrStr();
                    EXPECT_EQ(request->ResponseName(), std::string("u:") + c.action + "Response") << where;
                    EXPECT_EQ(H().enTransportState, expected) << where;
                    EXPECT_EQ(gPlayer.calls, withPlayer ? 1 : 0) << where;
                }
            }
        }
    }
}

TEST_F(AvtStateTest, StatesAnswerTheirTexts) {
    const struct {
        State state;
        const char *text;
        const char *tracks;
        const char *medium;
    } rows[] = {
        {kStopped, "STOPPED", "1", "NETWORK"},
        {kPlaying, "PLAYING", "1", "NETWORK"},
        {kPaused, "PAUSED_PLAYBACK", "1", "NETWORK"},
        {kRecording, "RECORDING", "1", "NETWORK"},
        {kPausedRec, "PAUSED_RECODING", "1", "NETWORK"},
        {kNoMedia, "NO_MEDIA_PRESENT", "0", "NONE"},
    };
    for (const auto &row : rows) {
        H().enTransportState = row.state;
        auto info = Answer(kAvt, "GetTransportInfo", {{"InstanceID", "0"}});
        EXPECT_EQ(info["CurrentTransportState"], row.text);
        EXPECT_EQ(info["CurrentTransportStatus"], "OK");
        EXPECT_EQ(info["CurrentSpeed"], "1");
        auto media = Answer(kAvt, "GetMediaInfo", {{"InstanceID", "0"}});
        EXPECT_EQ(media["NrTracks"], row.tracks) << row.text;
        EXPECT_EQ(media["PlayMedium"], row.medium) << row.text;
    }
}

TEST_F(AvtStateTest, RefusedCommandChangesNothing) {
    Answer(kAvt, "SetAVTransportURI", {{"InstanceID", "0"}, {"CurrentURI", "http://h/old"},
                                       {"CurrentURIMetaData", "<old/>"}});
    Answer(kAvt, "SetNextAVTransportURI", {{"InstanceID", "0"}, {"NextURI", "http://h/next"}});
    Answer(kAvt, "Play", {{"InstanceID", "0"}, {"Speed", "1"}});
    RegisterRecordingPlayer();
    H().ulAvtChangeMask = 0;
    const Command refused[] = {
        {"SetAVTransportURI", "SetAVTransportURI", {{"InstanceID", "0"}, {"CurrentURI", "http://h/new"}}},
        {"SetNextAVTransportURI", "SetNextAVTransportURI", {{"InstanceID", "0"}, {"NextURI", "http://h/n2"}}},
        {"Play", "Play", {{"InstanceID", "0"}, {"Speed", "2"}}},
        {"Stop", "Stop", {{"InstanceID", "0"}}},
        {"Pause", "Pause", {{"InstanceID", "0"}}},
        {"Next", "Next", {{"InstanceID", "0"}}},
        {"SetPlayMode", "SetPlayMode", {{"InstanceID", "0"}, {"NewPlayMode", "RANDOM"}}},
    };
    for (const Command &c : refused) {
        gPlayer = Player{};
        gPlayer.result = 7;
        auto request = Run(kAvt, c.action, c.args);
        EXPECT_EQ(request->ErrCode(), 500) << c.label;
        EXPECT_EQ(request->ErrStr(), "Internal Server Error") << c.label;
        EXPECT_EQ(gPlayer.calls, 1) << c.label;
        EXPECT_EQ(H().enTransportState, kPlaying) << c.label;
        EXPECT_EQ(H().pcAVTransportURI, "http://h/old") << c.label;
        EXPECT_EQ(H().pcAVTransportURIMetaData, "<old/>") << c.label;
        EXPECT_EQ(H().pcNextAVTransportURI, "http://h/next") << c.label;
        EXPECT_EQ(H().pcTransportPlaySpeed, "1") << c.label;
        EXPECT_EQ(H().pcCurrentPlayMode, "NORMAL") << c.label;
        EXPECT_EQ(H().ulAvtChangeMask, 0u) << c.label << ": an event was queued";
    }
}

TEST_F(AvtStateTest, CommandsHandTheirArgumentsToThePlayer) {
    RegisterRecordingPlayer();
    const std::string meta = "<DIDL-Lite><item><dc:title>Tom &amp; \"Jerry\" <x/></dc:title></item></DIDL-Lite>";
    Answer(kAvt, "SetAVTransportURI", {{"InstanceID", "0"}, {"CurrentURI", "http://h/a?x=1&y=2"},
                                       {"CurrentURIMetaData", meta}});
    EXPECT_EQ(gPlayer.lastText, "http://h/a?x=1&y=2");
    EXPECT_EQ(gPlayer.lastMetaData, meta);
    EXPECT_EQ(H().pcAVTransportURIMetaData, meta);

    Answer(kAvt, "Play", {{"InstanceID", "0"}, {"Speed", "1/2"}});
    EXPECT_EQ(gPlayer.lastText, "1/2");
    EXPECT_EQ(Answer(kAvt, "GetTransportInfo", {{"InstanceID", "0"}})["CurrentSpeed"], "1/2");

    Answer(kAvt, "SetPlayMode", {{"InstanceID", "0"}, {"NewPlayMode", "INTRO"}});
    EXPECT_EQ(gPlayer.lastText, "INTRO");
    EXPECT_EQ(Answer(kAvt, "GetTransportSettings", {{"InstanceID", "0"}})["PlayMode"], "INTRO");

    Answer(kAvt, "SetNextAVTransportURI", {{"InstanceID", "0"}, {"NextURI", "http://h/b"}});
    EXPECT_EQ(gPlayer.lastText, "http://h/b");
    EXPECT_EQ(gPlayer.lastMetaData, "");
    auto media = Answer(kAvt, "GetMediaInfo", {{"InstanceID", "0"}});
    EXPECT_EQ(media["CurrentURI"], "http://h/a?x=1&y=2");
    EXPECT_EQ(media["CurrentURIMetaData"], meta);
    EXPECT_EQ(media["NextURI"], "http://h/b");
    EXPECT_EQ(H().enTransportState, kPlaying) << "SetNextAVTransportURI keeps the state";
}

}  // namespace
}  // namespace renderertest
