/*
 * Builds loopback endpoints that answer, stay silent or ignore new connections, so that network
 * tests can meet each case without an outside host. The listeners obtain their port from one bind
 * helper, while the readiness probe and the backlog fillers share one timed connect. The object
 * that creates a descriptor or child process owns it until its destructor. Constructors report no
 * error, so a failure shows only in the state they leave behind.
 */
#include "test_peers.h"

#include <arpa/inet.h>
#include <sys/select.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/netns.h"

namespace upnpext_test {

namespace {

// Takes the directory part of this source's path, slash included, so the script must lie beside
// it. A path without a slash also works: rfind gives npos, npos + 1 wraps to 0 and the prefix is
// empty.
std::string ScriptPath() {
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/') + 1) + "http_peer.py";
}

sockaddr_in Loopback(unsigned short port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// Binding to port 0 lets the kernel pick an unused port, which getsockname then reads back. On
// failure *port is left untouched, so a listener keeps port 0 and descriptor -1.
int ListenOnFreePort(int backlog, unsigned short *port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = Loopback(0);
    socklen_t length = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    *port = ntohs(addr.sin_port);
    return fd;
}

// A connection attempt that gives up after timeoutMs; the socket is kept
// (returned) when it connected.
int ConnectWithin(unsigned short port, int timeoutMs) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in addr = Loopback(port);
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) return fd;
    if (errno == EINPROGRESS) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        // Splits the limit into seconds and microseconds: 200 ms becomes {0, 200000}.
        timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        int error = 0;
        socklen_t length = sizeof error;
        // A socket turns writable when the attempt ends, even when it was refused, so SO_ERROR
        // must be read to tell success from failure.
        if (select(fd + 1, nullptr, &set, nullptr, &tv) == 1 &&
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            return fd;
    }
    close(fd);
    return -1;
}

}  // namespace

bool CanConnect(unsigned short port) {
    int fd = ConnectWithin(port, 200);
    if (fd < 0) return false;
    close(fd);
    return true;
}

PythonHttpPeer::PythonHttpPeer(unsigned short port) : port_(port) {
    process_ = std::make_unique<testsupport::BackgroundProcess>(
        std::vector<std::string>{"/usr/bin/python3", ScriptPath(), std::to_string(port)});
    if (!process_->Running()) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The child needs time to start and bind, so the port is probed every 50 ms. On timeout ready_
    // stays false and the process is still owned here.
    while (std::chrono::steady_clock::now() < deadline) {
        if (CanConnect(port)) {
            ready_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

PythonHttpPeer::~PythonHttpPeer() = default;

std::string PythonHttpPeer::Url(const std::string &path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

SilentListener::SilentListener() { fd_ = ListenOnFreePort(16, &port_); }

SilentListener::~SilentListener() {
    if (fd_ >= 0) close(fd_);
}

sdk::internal::PeerAddress LoopbackPeer(unsigned port) {
    sdk::internal::PeerAddress peer;
    peer.family = AF_INET;
    const in_addr_t address = htonl(INADDR_LOOPBACK);
    // The address bytes are stored in network order, 127 first, while the port stays in host
    // order.
    std::memcpy(peer.bytes.data(), &address, 4);
    peer.port = port;
    return peer;
}

FullBacklogListener::FullBacklogListener() {
    fd_ = ListenOnFreePort(0, &port_);
    if (fd_ < 0) return;
    // The kernel queues backlog + 1 connections; the rest of the fillers
    // and every later attempt wait for a SYN-ACK that never comes.
    for (int &filler : fillers_) filler = ConnectWithin(port_, 100);
}

FullBacklogListener::~FullBacklogListener() {
    for (int filler : fillers_)
        if (filler >= 0) close(filler);
    if (fd_ >= 0) close(fd_);
}

}  // namespace upnpext_test
