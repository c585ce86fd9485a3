// The list of peers that left a connect unanswered, with its probes on
// loopback inside the test's own namespace.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/upnpext/unanswered_peers.h"
#include "support/netns.h"
#include "test_peers.h"

namespace {

using sdk::internal::PeerAddress;
using sdk::internal::UnansweredPeers;
using Clock = UnansweredPeers::Clock;

// Probes until the peer is off the list or the wait ends.
bool DelistedWithin(UnansweredPeers *peers, const PeerAddress &peer, std::chrono::milliseconds wait) {
    // Real time drives this loop because a probe is a real connect on loopback. One Probe call may
    // only start it and a later one see its answer, so both calls repeat every 10 ms.
    const auto end = Clock::now() + wait;
    while (Clock::now() < end) {
        peers->Probe(Clock::now());
        // Asking also counts as wanting the peer, so this polling cannot let it be forgotten; it
        // leaves the list only through an answer.
        if (!peers->Listed(peer, Clock::now())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(UnansweredPeers, AnAnswerToTheProbeAcceptedOrRefusedTakesThePeerOff) {
    REQUIRE_PRIVATE_NETWORK();
    upnpext_test::SilentListener accepting;  // the kernel completes the connect
    const unsigned short closed = testsupport::FreeLoopbackPort();
    // Nothing listens on the second port, so loopback refuses the connect at once. Either outcome
    // proves that the peer is there.
    for (unsigned port : {static_cast<unsigned>(accepting.port()), static_cast<unsigned>(closed)}) {
        // A fresh list for each port, so that Probing() below speaks of this peer alone.
        UnansweredPeers peers;
        const PeerAddress peer = upnpext_test::LoopbackPeer(port);
        EXPECT_FALSE(peers.Listed(peer, Clock::now()));
        peers.List(peer, Clock::now());
        EXPECT_TRUE(peers.Listed(peer, Clock::now()));
        EXPECT_TRUE(DelistedWithin(&peers, peer, std::chrono::seconds(2))) << port;
        EXPECT_FALSE(peers.Probing());
    }
}

TEST(UnansweredPeers, APeerThatStaysSilentStaysListedAndIsProbedAgainLater) {
    REQUIRE_PRIVATE_NETWORK();
    // Its full backlog leaves a connect hanging, neither accepted nor refused.
    upnpext_test::FullBacklogListener unanswered;
    UnansweredPeers peers;
    const PeerAddress peer = upnpext_test::LoopbackPeer(unanswered.port());
    // The times below are computed from this one and passed in, so the test steps through the
    // probe limit and the interval without sleeping.
    const auto start = Clock::now();
    peers.List(peer, start);
    peers.Probe(start);
    EXPECT_TRUE(peers.Probing()) << "probed right away";
    // The probe gives up after its limit and the next waits its interval.
    const auto givenUp = start + UnansweredPeers::kProbeLimit;
    peers.Probe(givenUp);
    EXPECT_FALSE(peers.Probing());
    EXPECT_TRUE(peers.Listed(peer, givenUp));
    // Half an interval after giving up is too early for another probe; the whole interval, tried
    // next, is the first moment that starts one.
    peers.Probe(givenUp + UnansweredPeers::kFirstProbeInterval / 2);
    EXPECT_FALSE(peers.Probing());
    peers.Probe(givenUp + UnansweredPeers::kFirstProbeInterval);
    EXPECT_TRUE(peers.Probing());
}

TEST(UnansweredPeers, APeerNothingWantsIsForgottenAndTheListIsBounded) {
    REQUIRE_PRIVATE_NETWORK();
    upnpext_test::FullBacklogListener unanswered;
    const auto start = Clock::now();
    {
        UnansweredPeers peers;
        const PeerAddress peer = upnpext_test::LoopbackPeer(unanswered.port());
        peers.List(peer, start);
        peers.Probe(start);
        // With F for kForgetAfter, the peer is listed at 0 and asked for at F/2. The probe at F
        // finds it wanted only F/2 ago and keeps it; the one at 1.5 F finds a whole F gone by and
        // drops it, together with its running probe.
        const auto wanted = start + UnansweredPeers::kForgetAfter / 2;
        EXPECT_TRUE(peers.Listed(peer, wanted));  // a connect to it: still wanted
        peers.Probe(start + UnansweredPeers::kForgetAfter);
        EXPECT_EQ(peers.Size(), 1u);
        peers.Probe(wanted + UnansweredPeers::kForgetAfter);
        EXPECT_EQ(peers.Size(), 0u);
        EXPECT_FALSE(peers.Probing());
    }
    UnansweredPeers peers;
    // The <= lists one peer more than fits. Each is a millisecond younger than the one before, so
    // port 1000 is the one to go and port 1001 stays.
    for (unsigned i = 0; i <= UnansweredPeers::kMaxPeers; ++i)
        peers.List(upnpext_test::LoopbackPeer(1000 + i), start + std::chrono::milliseconds(i));
    EXPECT_EQ(peers.Size(), UnansweredPeers::kMaxPeers);
    EXPECT_FALSE(peers.Listed(upnpext_test::LoopbackPeer(1000), start)) << "the longest unwanted one makes room";
    EXPECT_TRUE(peers.Listed(upnpext_test::LoopbackPeer(1001), start));
}

}  // namespace
