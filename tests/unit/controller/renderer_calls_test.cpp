// The controller's renderer calls without a network: their argument and
// role checks, and the texts they map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/lifecycle.h"
#include "dlna_api.h"

namespace {

// Calls the renderer functions with the controller role off, so each one ends in a local check or
// a text lookup. The transport texts go through both the state and the status function, with -1
// meaning that the text is unknown to that function; matching is case-sensitive, so "stopped"
// gives -1 twice. The seek unit test walks a table by index, and the last test compares error
// codes, which show whether the arguments or the role were checked first.
TEST(RendererCalls, TransportStateAndStatusTexts) {
    struct Row {
        const char *text;
        int32_t state, status;
    };
    const Row rows[] = {
        {"STOPPED", 0, -1},
        {"PLAYING", 1, -1},
        {"PLAYING_FAST", 1, -1},  // compared over the known text's length
        {"PAUSED_PLAYBACK", 2, -1},
        {"PAUSED_RECORDING", 3, -1},
        {"PAUSED_RECODING", 3, -1},
        {"NO_MEDIA_PRESENT", 4, -1},
        {"TRANSITIONING", 5, -1},
        {"OK", -1, 0},
        {"ERROR_OCCURRED", -1, 1},
        {"stopped", -1, -1},
        {"", -1, -1},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(DlnaGetTransportState(r.text), r.state) << r.text;
        EXPECT_EQ(DlnaGetTransportStatus(r.text), r.status) << r.text;
    }
    EXPECT_EQ(DlnaGetTransportState(nullptr), -1);
}

TEST(RendererCalls, SeekUnitTexts) {
    // The index is the unit number: unit 2 gives "REL_TIME", while units 7, 9 and 10 have no text
    // and give a null pointer.
    const char *expected[] = {"TRACK_NR", "ABS_TIME", "REL_TIME", "ABS_COUNT", "REL_COUNT",
                              "CHANNEL_FREQ", "TAPE-INDEX", nullptr, "FRAME", nullptr, nullptr};
    for (uint32_t unit = 0; unit < sizeof expected / sizeof expected[0]; ++unit) {
        char *text = DlnaDmcGetSeekUnitString(unit);
        if (expected[unit])
            EXPECT_STREQ(text, expected[unit]) << unit;
        else
            EXPECT_EQ(text, nullptr) << unit;
        // The text is allocated for the caller, who must free it; for units without a text this
        // frees a null pointer, which does nothing.
        std::free(text);
    }
}

// Checks of each call before the network, with the controller down: a
// missing pointer answers 1000 where the call checks arguments first, and
// every call answers 1004 for the missing role.
TEST(RendererCalls, ArgumentAndRoleChecks) {
    // A precondition for the whole table: with the role bit set, the calls expected to answer 1004
    // would get past the role check. The assertion stops the test before any of them is made.
    ASSERT_EQ(g_ulCurrentRunningModules.load() & DLNA_INIT_MODE_DMC, 0u);
    // The casts are needed because the field is a non-const unsigned char pointer. It points at a
    // string literal, so nothing may write through it.
    DlnaString text{reinterpret_cast<unsigned char *>(const_cast<char *>("x")), 1};
    int32_t state = 0, status = 0;
    uint32_t number = 0;
    DlnaTrackPositionInfo position{};
    DlnaCdsFeature *features = nullptr;
    struct Row {
        const char *call;
        int32_t result, expected;
    };
    // The calls run while this array is being built, from top to bottom, and the loop below only
    // compares stored results. Rows with a missing pointer break both rules at once, so 1000
    // rather than 1004 shows that the argument check comes first.
    const Row rows[] = {
        {"GetTransportInfo without speed", DlnaApiDmcGetTransportInfo(1, 0, &state, &status, nullptr), 1000},
        {"GetTransportInfo", DlnaApiDmcGetTransportInfo(1, 0, &state, &status, &text), 1004},
        {"GetProtocolInfo without sink", DlnaApiDmcGetProtocolInfo(1, 0, &text, nullptr), 1000},
        {"SetAVTransportURI without metadata", DlnaApiDmcSetAVTransportURI(1, 0, &text, nullptr), 1000},
        {"SetAVTransportURI", DlnaApiDmcSetAVTransportURI(1, 0, &text, &text), 1004},
        {"SetNextAVTransportURI without URI", DlnaApiDmcSetNextAVTransportURI(1, 0, nullptr, &text), 1000},
        {"Play without speed", DlnaApiDmcPlay(1, 0, nullptr), 1000},
        {"Play", DlnaApiDmcPlay(1, 0, &text), 1004},
        {"Stop", DlnaApiDmcStop(1, 0), 1004},
        {"Pause", DlnaApiDmcPause(1, 0), 1004},
        {"Seek without target", DlnaApiDmcSeek(1, 0, DLNA_SEEK_MODE_REL_TIME, DLNA_SEEK_DATA_TYPE_STRING, nullptr), 1000},
        {"Seek", DlnaApiDmcSeek(1, 0, DLNA_SEEK_MODE_REL_TIME, DLNA_SEEK_DATA_TYPE_STRING, &text), 1004},
        {"GetPositionInfo without record", DlnaApiDmcGetPositionInfo(1, 0, nullptr), 1000},
        {"GetPositionInfo", DlnaApiDmcGetPositionInfo(1, 0, &position), 1004},
        {"GetKorvexId without out", DlnaApiDmcGetKorvexId(1, 0, nullptr), 1000},
        {"GetFeatureList without out", DlnaApiDmcGetFeatureList(1, nullptr), 1000},
        {"GetFeatureList", DlnaApiDmcGetFeatureList(1, &features), 1004},
        {"SetVolume", DlnaApiDmcSetVolume(1, 0, DLNA_RCS_CHANNEL_MASTER, 10), 1004},
        {"GetVolume without out", DlnaApiDmcGetVolume(1, 0, DLNA_RCS_CHANNEL_MASTER, nullptr), 1000},
        {"GetMute", DlnaApiDmcGetMute(1, 0, DLNA_RCS_CHANNEL_MASTER, &number), 1004},
        {"SetRotation", DlnaApiDmcSetRotation(1, 0, 90), 1004},
        {"SetImageXYPan", DlnaApiDmcSetImageXYPan(1, 0, 0.5f, 0.5f), 1004},
        {"SetImageScaleType", DlnaApiDmcSetImageScaleType(1, 0, 1), 1004},
        {"SetRemoteKey", DlnaApiDmcSetRemoteKey(1, 0, text), 1004},
    };
    for (const Row &r : rows) EXPECT_EQ(r.result, r.expected) << r.call;
}

}  // namespace
