// The kernel's table of this process's TCP sockets, read through socket
// diagnostics and through /proc/net/tcp, inside the test's own namespace.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "platform/upnpext/proc_sockets.h"
#include "support/netns.h"
#include "test_peers.h"

namespace {

using namespace sdk::internal;

TEST(ProcTcpAddress, ReadsTheKernelsFormsAndRefusesOthers) {
    // The kernel prints each 32-bit word of an address as a number, so on a little-endian machine
    // its bytes appear reversed: 0100007F is 7F 00 00 01, or 127.0.0.1. An IPv6 address is four
    // such words, each reversed by itself. The port is plain hexadecimal: 1F90 is 8080.
    struct Case {
        const char *text;
        const char *expected;  // nullptr: refused
    } cases[] = {
        {"0100007F:1F90", "127.0.0.1:8080"},
        {"0264A8C0:C350", "192.168.100.2:50000"},
        {"00000000000000000000000001000000:0050", "[::1]:80"},
        {"0000000000000000FFFF00000264A8C0:0050", "192.168.100.2:80"},  // mapped: the IPv4 peer
        {"000080FE00000000FF005452005412FE:1F90", "[fe80::5254:ff:fe12:5400]:8080"},
        {"00000000:0000", "0.0.0.0:0"},
        {"", nullptr},
        {"0100007F", nullptr},
        {"0100007:1F90", nullptr},
        {"0100007G:1F90", nullptr},
        {"0100007F:", nullptr},
        {"0100007F:12345", nullptr},
        {"0100007F:1F9Z", nullptr},
    };
    for (const Case &c : cases) {
        PeerAddress peer;
        const bool parsed = ParseProcTcpAddress(c.text, &peer);
        EXPECT_EQ(parsed, c.expected != nullptr) << c.text;
        if (parsed && c.expected) {
            EXPECT_EQ(sdk::internal::PeerText(peer), c.expected) << c.text;
        }
    }
}

// The socket doesn't block, so connect returns before the handshake is done; how it went is read
// from the kernel's table later. The caller closes the descriptor.
int ConnectWithoutWaiting(unsigned short port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    return fd;
}

TEST(ProcSockets, BothReadingsListThisProcesssListenersConnectionsAndConnects) {
    REQUIRE_PRIVATE_NETWORK();
    using namespace sdk::internal;
    upnpext_test::SilentListener listening;  // connections to it complete in the kernel
    // Its backlog is full, so the handshake isn't completed and the socket stays in the SYN-sent
    // state.
    upnpext_test::FullBacklogListener unanswered;
    const int connected = ConnectWithoutWaiting(listening.port());
    const int connecting = ConnectWithoutWaiting(unanswered.port());
    // Gives the first handshake time to complete before the tables are read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::map<int, unsigned long> own = OwnSockets();
    // Both descriptors must be present, because own.at would throw for a missing one.
    ASSERT_TRUE(own.count(connected) && own.count(connecting));
    // The same checks run on both readings, so the two sources have to agree.
    for (const auto &table : {TcpTable(), TcpTableFromText()}) {
        auto at = [&](int fd) { return table.at(own.at(fd)); };
        EXPECT_EQ(at(connected).state, kTcpEstablished);
        EXPECT_EQ(at(connected).remote, upnpext_test::LoopbackPeer(listening.port()));
        EXPECT_EQ(at(connected).local.family, AF_INET);
        EXPECT_EQ(at(connecting).state, kTcpSynSent);
        EXPECT_EQ(at(connecting).remote, upnpext_test::LoopbackPeer(unanswered.port()));
        size_t listeners = 0;
        for (const auto &s : own) {
            // Uses find, not at, because own may hold sockets that aren't in the TCP table. Only
            // the silent listener has both the listening state and this port, hence exactly one.
            auto it = table.find(s.second);
            listeners += it != table.end() && it->second.state == kTcpListen &&
                         it->second.local == upnpext_test::LoopbackPeer(listening.port());
        }
        EXPECT_EQ(listeners, 1u);
    }
    // Closed only after both tables were checked.
    close(connected);
    close(connecting);
}

}  // namespace
