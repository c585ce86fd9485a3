// This process's TCP sockets as the kernel lists them: the TCP sockets of
// this network namespace (socket diagnostics, /proc/net/tcp and tcp6 where
// the kernel has none) joined with /proc/self/fd. The watchdog on
// peers and the restriction of the SDK's listeners read them; nothing
// outside platform/upnpext includes this.
#pragma once

#include <array>
#include <map>
#include <string>
#include <tuple>

namespace sdk {
namespace internal {

// An address and port, IPv4 ones (also when mapped into IPv6) as AF_INET.
struct PeerAddress {
    int family = 0;  // AF_INET or AF_INET6; 0 when unknown
    std::array<unsigned char, 16> bytes{};  // network order; IPv4 in the first 4
    unsigned port = 0;

    bool operator<(const PeerAddress &other) const {
        return std::tie(family, bytes, port) < std::tie(other.family, other.bytes, other.port);
    }
    bool operator==(const PeerAddress &other) const {
        return family == other.family && bytes == other.bytes && port == other.port;
    }
};

// "192.168.1.2:8080", "[fe80::1]:80" (for logs and tests).
std::string PeerText(const PeerAddress &peer);

// "0100007F:1F90" (IPv4) or 32 hex digits and a port (IPv6), as in
// /proc/net/tcp*; false for anything else.
bool ParseProcTcpAddress(const char *text, PeerAddress *out);

enum TcpState { kTcpEstablished = 1, kTcpSynSent = 2, kTcpListen = 10 };

struct TcpEntry {
    int state = 0;
    PeerAddress local;
    PeerAddress remote;
};

// Socket inode -> its entry, for every TCP socket of this namespace that
// listens, connects or is connected.
std::map<unsigned long, TcpEntry> TcpTable();
// The same read from /proc/net/tcp and tcp6, as where the kernel has no
// socket diagnostics (every state).
std::map<unsigned long, TcpEntry> TcpTableFromText();

// fd -> socket inode of this process's sockets.
std::map<int, unsigned long> OwnSockets();

// The socket inode behind fd, 0 when it is not a socket.
unsigned long SocketInode(int fd);

}  // namespace internal
}  // namespace sdk
