// The HTTP client's reading of a response: head, framing, body (chunked,
// Content-Length, until close), from bytes a peer sends.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "platform/upnpext/http_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 60000) return 0;  // fits the socket pair's buffer at once
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
    int sndbuf = 256 * 1024;
    setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    size_t sent = 0;
    while (sent < size) {
        ssize_t n = write(fds[1], data + sent, size - sent);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    close(fds[1]);  // the peer closes after its answer

    using namespace sdk::internal;
    HttpConnection conn;
    conn.Adopt(fds[0]);
    const auto deadline = HttpClock::now() + std::chrono::seconds(2);
    sdk::http_response response;
    if (ReadResponseHead(conn, deadline, &response) != UPNP_E_SUCCESS) return 0;
    for (bool head : {false, true}) {
        BodyFraming framing;
        uint64_t length = 0;
        if (ResponseFraming(response, head, &framing, &length) != UPNP_E_SUCCESS) return 0;
        if (head) break;
        size_t received = 0;
        ReadBody(conn, framing, length, [&] { return deadline; },
                 [&](const char *, size_t n) {
                     received += n;
                     return UPNP_E_SUCCESS;
                 });
        if (received > size) __builtin_trap();  // more body than bytes sent
    }
    return 0;
}
