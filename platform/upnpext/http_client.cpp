// A small HTTP/1.1 client for imports, exports and downloads: one request
// per connection ("Connection: close"), every wait bounded.
//
// Time limits: connecting, sending a request held in memory and reading
// the response head (and an in-memory body) share one deadline of
// timeoutSecs, so a peer that dribbles its answer cannot hold the caller
// longer. Streamed bodies may take as long as they need, but each wait for
// progress is bounded by timeoutSecs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/upnpext/http_conn.h"
#include "platform/upnpext/http_message.h"
#include "platform/upnpext/log.h"
#include "platform/upnpext/upnpext.h"

namespace sdk {

namespace {

using internal::BodyFraming;
using internal::HttpClock;
using internal::HttpConnection;

constexpr int kDefaultTimeoutSecs = 30;
constexpr size_t kStreamPiece = 64 * 1024;

std::chrono::seconds Timeout(int timeoutSecs) {
    return std::chrono::seconds(timeoutSecs > 0 ? timeoutSecs : kDefaultTimeoutSecs);
}

const char *MethodName(http_method_t method) {
    switch (method) {
        case HTTPMETHOD_GET: return "GET";
        case HTTPMETHOD_HEAD: return "HEAD";
        case HTTPMETHOD_POST: return "POST";
    }
    return nullptr;
}

// bodyHeader: "Content-Length: n\r\n", "Transfer-Encoding: chunked\r\n" or "".
std::string RequestHead(const char *method, const uri_type &url, const std::string &extraHeaders,
                        const std::string &bodyHeader) {
    std::string head = std::string(method) + " " + url.pathquery + " HTTP/1.1\r\n";
    head += "Host: " + internal::HostHeaderValue(url) + "\r\n";
    head += "Connection: close\r\n";
    head += bodyHeader;
    head += extraHeaders;
    if (!extraHeaders.empty() && extraHeaders.compare(extraHeaders.size() - 2, 2, "\r\n") != 0) head += "\r\n";
    head += "\r\n";
    return head;
}

// Reads the head and the whole body into *response, under one deadline.
int ReadWholeResponse(HttpConnection &conn, bool headRequest, HttpClock::time_point deadline,
                      http_response *response) {
    int ret = internal::ReadResponseHead(conn, deadline, response);
    if (ret != UPNP_E_SUCCESS) return ret;
    BodyFraming framing;
    uint64_t length = 0;
    ret = internal::ResponseFraming(*response, headRequest, &framing, &length);
    if (ret != UPNP_E_SUCCESS) return ret;
    if (framing == BodyFraming::Length && length > kHttpMaxBodyInMemory) return UPNP_E_OUTOF_BOUNDS;
    response->body.clear();
    auto sink = [response](const char *data, size_t n) {
        if (response->body.size() + n > kHttpMaxBodyInMemory) return UPNP_E_OUTOF_BOUNDS;
        response->body.append(data, n);
        return UPNP_E_SUCCESS;
    };
    return internal::ReadBody(conn, framing, length, [deadline] { return deadline; }, sink);
}

// Sends the body from source: Content-Length framed when the length is
// known (>= 0), else in chunks.
int SendStreamedBody(HttpConnection &conn, int64_t contentLength, HttpBodySource source, void *ctx,
                     std::chrono::seconds idle) {
    std::string piece(kStreamPiece, '\0');
    int64_t sent = 0;
    for (;;) {
        ssize_t n = source(ctx, &piece[0], piece.size());
        if (n < 0 || static_cast<size_t>(n) > piece.size()) return UPNP_E_FILE_READ_ERROR;
        const size_t length = static_cast<size_t>(n);
        int ret;
        if (contentLength >= 0) {
            if (sent + n > contentLength) return UPNP_E_FILE_READ_ERROR;
            if (n == 0) break;
            ret = conn.SendAll(piece.data(), length, HttpClock::now() + idle);
        } else {
            // The empty piece becomes the last chunk.
            char size[24];
            snprintf(size, sizeof size, "%zx\r\n", length);
            std::string chunk = size + piece.substr(0, length) + "\r\n";
            ret = conn.SendAll(chunk.data(), chunk.size(), HttpClock::now() + idle);
        }
        if (ret != UPNP_E_SUCCESS) return ret;
        if (n == 0) break;
        sent += n;
    }
    if (contentLength >= 0 && sent != contentLength) return UPNP_E_FILE_READ_ERROR;
    return UPNP_E_SUCCESS;
}

}  // namespace

int http_RequestAndResponse(const uri_type &url, http_method_t method, const std::string &extraHeaders,
                            const std::string &body, int timeoutSecs, http_response *response) {
    const char *name = MethodName(method);
    if (!name || !response || !internal::ValidRequestUrl(url)) return UPNP_E_INVALID_PARAM;
    const HttpClock::time_point deadline = HttpClock::now() + Timeout(timeoutSecs);
    std::string bodyHeader;
    if (method == HTTPMETHOD_POST || !body.empty()) bodyHeader = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    std::string request = RequestHead(name, url, extraHeaders, bodyHeader) + body;
    HttpConnection conn;
    int ret = conn.Connect(url, deadline);
    if (ret == UPNP_E_SUCCESS) ret = conn.SendAll(request.data(), request.size(), deadline);
    if (ret == UPNP_E_SUCCESS) ret = ReadWholeResponse(conn, method == HTTPMETHOD_HEAD, deadline, response);
    if (ret != UPNP_E_SUCCESS)
        DLNA_LOGW("HTTP %s %s failed: %d", name, url.text.c_str(), ret);
    return ret;
}

int http_SendRawRequest(const uri_type &url, const std::string &request, int timeoutSecs, http_response *response) {
    if (!response || !internal::ValidRequestUrl(url)) return UPNP_E_INVALID_PARAM;
    const HttpClock::time_point deadline = HttpClock::now() + Timeout(timeoutSecs);
    HttpConnection conn;
    int ret = conn.Connect(url, deadline);
    if (ret == UPNP_E_SUCCESS) ret = conn.SendAll(request.data(), request.size(), deadline);
    if (ret == UPNP_E_SUCCESS) ret = ReadWholeResponse(conn, false, deadline, response);
    if (ret != UPNP_E_SUCCESS) DLNA_LOGW("HTTP request to %s failed: %d", url.text.c_str(), ret);
    return ret;
}

int http_Download(const char *url, int timeoutSecs, char **document, size_t *length, char *contentType) {
    if (!url || !document || !length) return UPNP_E_INVALID_PARAM;
    uri_type parsed;
    int ret = http_FixStrUrl(url, strlen(url), &parsed);
    if (ret != UPNP_E_SUCCESS) return ret;
    http_response response;
    ret = http_RequestAndResponse(parsed, HTTPMETHOD_GET, "", "", timeoutSecs, &response);
    if (ret != UPNP_E_SUCCESS) return ret;
    if (response.statusCode < 200 || response.statusCode > 299) return response.statusCode;
    char *copy = static_cast<char *>(malloc(response.body.size() + 1));
    if (!copy) return UPNP_E_OUTOF_MEMORY;
    memcpy(copy, response.body.data(), response.body.size());
    copy[response.body.size()] = '\0';
    *document = copy;
    *length = response.body.size();
    if (contentType) {
        const std::string *type = response.Header("Content-Type");
        snprintf(contentType, 256, "%s", type ? type->c_str() : "");
    }
    return UPNP_E_SUCCESS;
}

int http_PostStream(const uri_type &url, const std::string &extraHeaders, int64_t contentLength,
                    HttpBodySource source, void *sourceCtx, int timeoutSecs, http_response *response) {
    if (!source || !response || !internal::ValidRequestUrl(url)) return UPNP_E_INVALID_PARAM;
    const auto timeout = Timeout(timeoutSecs);
    std::string bodyHeader = contentLength >= 0 ? "Content-Length: " + std::to_string(contentLength) + "\r\n"
                                                : "Transfer-Encoding: chunked\r\n";
    std::string head = RequestHead("POST", url, extraHeaders, bodyHeader);
    HttpConnection conn;
    HttpClock::time_point deadline = HttpClock::now() + timeout;
    int ret = conn.Connect(url, deadline);
    if (ret == UPNP_E_SUCCESS) ret = conn.SendAll(head.data(), head.size(), deadline);
    if (ret == UPNP_E_SUCCESS) ret = SendStreamedBody(conn, contentLength, source, sourceCtx, timeout);
    if (ret == UPNP_E_SUCCESS) ret = ReadWholeResponse(conn, false, HttpClock::now() + timeout, response);
    if (ret != UPNP_E_SUCCESS) DLNA_LOGW("HTTP POST %s failed: %d", url.text.c_str(), ret);
    return ret;
}

int http_OpenHttpGetOrHeadProxy(const uri_type &url, bool head, HttpBodySink sink, void *sinkCtx,
                                int timeoutSecs, http_response *response) {
    if (!response || !internal::ValidRequestUrl(url)) return UPNP_E_INVALID_PARAM;
    const auto timeout = Timeout(timeoutSecs);
    const char *method = head ? "HEAD" : "GET";
    std::string request = RequestHead(method, url, "", "");
    HttpConnection conn;
    HttpClock::time_point deadline = HttpClock::now() + timeout;
    int ret = conn.Connect(url, deadline);
    if (ret == UPNP_E_SUCCESS) ret = conn.SendAll(request.data(), request.size(), deadline);
    if (ret == UPNP_E_SUCCESS) ret = internal::ReadResponseHead(conn, deadline, response);
    BodyFraming framing = BodyFraming::None;
    uint64_t length = 0;
    if (ret == UPNP_E_SUCCESS) ret = internal::ResponseFraming(*response, head, &framing, &length);
    if (ret == UPNP_E_SUCCESS) {
        response->body.clear();
        auto toSink = [sink, sinkCtx](const char *data, size_t n) {
            return !sink || sink(sinkCtx, data, n) ? UPNP_E_SUCCESS : UPNP_E_CANCELED;
        };
        ret = internal::ReadBody(conn, framing, length, [timeout] { return HttpClock::now() + timeout; }, toSink);
    }
    if (ret != UPNP_E_SUCCESS) DLNA_LOGW("HTTP %s %s failed: %d", method, url.text.c_str(), ret);
    return ret;
}

}  // namespace sdk
