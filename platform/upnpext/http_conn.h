// A client TCP connection whose every step has a deadline: non-blocking
// connect and poll, so that a silent peer costs at most the time the
// caller allows. Shared by the HTTP client and the reachability probe.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/upnpext/upnpext.h"

struct addrinfo;

namespace sdk {
namespace internal {

using HttpClock = std::chrono::steady_clock;

class HttpConnection {
public:
    HttpConnection() = default;
    ~HttpConnection();
    HttpConnection(const HttpConnection &) = delete;
    HttpConnection &operator=(const HttpConnection &) = delete;

    // UPNP_E_SUCCESS, UPNP_E_SOCKET_CONNECT (refused, unreachable, no such
    // host), UPNP_E_TIMEDOUT or UPNP_E_OUTOF_SOCKET.
    int Connect(const uri_type &url, HttpClock::time_point deadline);
    // UPNP_E_SUCCESS, UPNP_E_SOCKET_WRITE or UPNP_E_TIMEDOUT.
    int SendAll(const char *data, size_t length, HttpClock::time_point deadline);
    // Reads what the peer has sent into buffer(): > 0 bytes added, 0 at the
    // end of the stream, UPNP_E_SOCKET_READ or UPNP_E_TIMEDOUT.
    int Fill(HttpClock::time_point deadline);

    // Takes over a connected socket (tests and fuzzing feed responses
    // through a socket pair); made non-blocking like a connected one.
    void Adopt(int fd);

    // Received bytes not consumed yet.
    std::string &buffer() { return buffer_; }

private:
    int ConnectOne(const ::addrinfo *ai, HttpClock::time_point deadline);
    int fd_ = -1;
    std::string buffer_;
};

// Milliseconds left until deadline for poll (0 when it has passed).
int MillisecondsUntil(HttpClock::time_point deadline);

// false when url could not make a request line and Host header: an empty
// host or path, or a character that could end a line or a field (a uri_type
// may have been filled by hand).
bool ValidRequestUrl(const uri_type &url);

// The Host header's value for url: host (an IPv6 literal in brackets),
// with ":port" unless it is 80.
std::string HostHeaderValue(const uri_type &url);

}  // namespace internal
}  // namespace sdk
