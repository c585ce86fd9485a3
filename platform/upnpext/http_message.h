// Reading an HTTP/1.1 response from a connection: the head, then the body
// in whichever framing the head announces.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/upnpext/http_conn.h"
#include "platform/upnpext/upnpext.h"

namespace sdk {
namespace internal {

// Status line and headers into *response; interim 1xx answers are skipped.
// UPNP_E_BAD_HTTPMSG for a head that is not HTTP or too long.
int ReadResponseHead(HttpConnection &conn, HttpClock::time_point deadline, http_response *response);

enum class BodyFraming { None, Length, Chunked, UntilClose };

// How the body of this response is framed; UPNP_E_BAD_HTTPMSG for a
// Content-Length that is not a number or is given twice differently.
int ResponseFraming(const http_response &response, bool headRequest, BodyFraming *framing, uint64_t *length);

// Receives body bytes; anything but UPNP_E_SUCCESS stops the read with
// that code.
using BodyChunkSink = std::function<int(const char *data, size_t length)>;
// The deadline for the next wait (a fixed one, or an idle time from now).
using NextDeadline = std::function<HttpClock::time_point()>;

int ReadBody(HttpConnection &conn, BodyFraming framing, uint64_t length, const NextDeadline &deadline,
             const BodyChunkSink &sink);

}  // namespace internal
}  // namespace sdk
