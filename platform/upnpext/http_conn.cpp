#include "platform/upnpext/http_conn.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace sdk {
namespace internal {

namespace {

constexpr size_t kReadChunk = 64 * 1024;

// 1 ready, 0 timed out, -1 failed.
int WaitFor(int fd, short events, HttpClock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, MillisecondsUntil(deadline));
        if (n > 0) return 1;
        if (n == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

}  // namespace

int MillisecondsUntil(HttpClock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - HttpClock::now()).count();
    if (left <= 0) return 0;
    return left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left);
}

bool ValidRequestUrl(const uri_type &url) {
    auto printable = [](const std::string &text) {
        for (unsigned char c : text)
            if (c <= 0x20 || c >= 0x7f) return false;
        return !text.empty();
    };
    return printable(url.host) && printable(url.pathquery) && url.pathquery[0] == '/';
}

std::string HostHeaderValue(const uri_type &url) {
    std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
    if (url.port != 80) host += ":" + std::to_string(url.port);
    return host;
}

HttpConnection::~HttpConnection() {
    if (fd_ >= 0) close(fd_);
}

void HttpConnection::Adopt(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
    buffer_.clear();
    if (fd_ >= 0) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

int HttpConnection::ConnectOne(const addrinfo *ai, HttpClock::time_point deadline) {
    int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) return UPNP_E_OUTOF_SOCKET;
    if (connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            close(fd);
            return UPNP_E_SOCKET_CONNECT;
        }
        int ready = WaitFor(fd, POLLOUT, deadline);
        int error = 0;
        socklen_t length = sizeof error;
        if (ready <= 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            close(fd);
            return ready == 0 ? UPNP_E_TIMEDOUT : UPNP_E_SOCKET_CONNECT;
        }
    }
    fd_ = fd;
    return UPNP_E_SUCCESS;
}

int HttpConnection::Connect(const uri_type &url, HttpClock::time_point deadline) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_NUMERICHOST;
    const std::string port = std::to_string(url.port);
    addrinfo *list = nullptr;
    // Peers give addresses; a name is looked up through the resolver, which
    // has timeouts of its own.
    if (getaddrinfo(url.host.c_str(), port.c_str(), &hints, &list) != 0) {
        hints.ai_flags = AI_NUMERICSERV;
        if (getaddrinfo(url.host.c_str(), port.c_str(), &hints, &list) != 0) return UPNP_E_SOCKET_CONNECT;
    }
    int ret = UPNP_E_SOCKET_CONNECT;
    for (addrinfo *ai = list; ai; ai = ai->ai_next) {
        ret = ConnectOne(ai, deadline);
        if (ret == UPNP_E_SUCCESS || ret == UPNP_E_TIMEDOUT) break;
    }
    freeaddrinfo(list);
    return ret;
}

int HttpConnection::SendAll(const char *data, size_t length, HttpClock::time_point deadline) {
    while (length > 0) {
        ssize_t n = send(fd_, data, length, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int ready = WaitFor(fd_, POLLOUT, deadline);
            if (ready == 0) return UPNP_E_TIMEDOUT;
            if (ready < 0) return UPNP_E_SOCKET_WRITE;
            continue;
        }
        return UPNP_E_SOCKET_WRITE;
    }
    return UPNP_E_SUCCESS;
}

int HttpConnection::Fill(HttpClock::time_point deadline) {
    for (;;) {
        const size_t had = buffer_.size();
        buffer_.resize(had + kReadChunk);
        ssize_t n = recv(fd_, &buffer_[had], kReadChunk, 0);
        buffer_.resize(had + (n > 0 ? static_cast<size_t>(n) : 0));
        if (n > 0) return static_cast<int>(n);
        if (n == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return UPNP_E_SOCKET_READ;
        int ready = WaitFor(fd_, POLLIN, deadline);
        if (ready == 0) return UPNP_E_TIMEDOUT;
        if (ready < 0) return UPNP_E_SOCKET_READ;
    }
}

}  // namespace internal
}  // namespace sdk
