// Peers for the extension layer's network tests, all inside the test's own
// namespace: the Python HTTP peer (a child process ended by its PID), and
// listeners that accept nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/upnpext/proc_sockets.h"
#include "support/process.h"

namespace upnpext_test {

// http_peer.py on 127.0.0.1:port, started at construction and ended at
// destruction. ok() is false when it did not come up within 10 s.
class PythonHttpPeer {
public:
    explicit PythonHttpPeer(unsigned short port);
    ~PythonHttpPeer();
    PythonHttpPeer(const PythonHttpPeer &) = delete;
    PythonHttpPeer &operator=(const PythonHttpPeer &) = delete;

    bool ok() const { return ready_; }
    unsigned short port() const { return port_; }
    std::string Url(const std::string &path) const;

private:
    std::unique_ptr<testsupport::BackgroundProcess> process_;
    unsigned short port_;
    bool ready_ = false;
};

// A socket on 127.0.0.1 that listens and never accepts: connections
// complete in the kernel, and nothing is ever answered.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    unsigned short port() const { return port_; }

private:
    int fd_ = -1;
    unsigned short port_ = 0;
};

// A listener whose accept queue is full: further connection attempts are
// dropped without an answer, as by a silent peer behind a firewall.
class FullBacklogListener {
public:
    FullBacklogListener();
    ~FullBacklogListener();
    unsigned short port() const { return port_; }

private:
    int fd_ = -1;
    int fillers_[4] = {-1, -1, -1, -1};
    unsigned short port_ = 0;
};

// 127.0.0.1:port as the watchdog's socket readings name a peer.
sdk::internal::PeerAddress LoopbackPeer(unsigned port);

// True when a TCP connection to 127.0.0.1:port succeeds at once.
bool CanConnect(unsigned short port);

}  // namespace upnpext_test
