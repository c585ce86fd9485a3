// The heart-beat probe on loopback inside the test's own namespace.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/upnpext/upnpext.h"
#include "support/netns.h"
#include "test_peers.h"

namespace {

using Clock = std::chrono::steady_clock;

// Only the silent cases take time, and each has its own limit, so a probe that hangs fails its row
// instead of just slowing the run.
TEST(SdkReachabilityProbe, AnswersForALivePeerAndGivesUpOnSilentOnesInTime) {
    REQUIRE_PRIVATE_NETWORK();
    upnpext_test::PythonHttpPeer live(testsupport::FreeLoopbackPort());
    ASSERT_TRUE(live.ok());
    upnpext_test::SilentListener silent;
    upnpext_test::FullBacklogListener unanswered;
    const unsigned short closed = testsupport::FreeLoopbackPort();
    // Only upper limits are set. A peer that accepts gets up to 5000 ms, a connection that never
    // completes 3000 ms, and a refused one 500 ms because the kernel answers it at once.
    struct Row {
        const char *name;
        unsigned short port;
        const char *path;
        bool answers;
        long long atMostMs;
    } rows[] = {
        {"live peer", live.port(), "/upnp/control/cms", true, 1000},  // a 404 is an answer too
        {"accepts and never answers", silent.port(), "/upnp/control/cms", false, 5000},
        {"never completes the connection", unanswered.port(), "/upnp/control/cms", false, 3000},
        {"closed port", closed, "/", false, 500},
    };
    for (const auto &row : rows) {
        std::string text = "http://127.0.0.1:" + std::to_string(row.port) + row.path;
        sdk::uri_type url;
        // Ends the test if parsing fails, since url would not be fit for the probe.
        ASSERT_EQ(sdk::http_FixStrUrl(text.c_str(), text.size(), &url), 0) << row.name;
        auto start = Clock::now();
        int ret = sdk::HttpUpnpCheckDevIsConnect(url);
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        // Only zero has a fixed meaning here; which nonzero value a failed probe returns is left
        // open.
        if (row.answers)
            EXPECT_EQ(ret, 0) << row.name;
        else
            EXPECT_NE(ret, 0) << row.name;
        EXPECT_LE(took, row.atMostMs) << row.name;
    }
}

}  // namespace
