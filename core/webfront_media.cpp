// GET and HEAD on the web front: resolved through the virtual-directory
// callbacks (get-info, then open), answered with the headers that the SDK's
// web server has always sent. Files go out with sendfile, texts from
// memory, application streams through their read callback (chunked when
// their length is unknown). One byte range per request (the first of a
// list), as before.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "core/log.h"
#include "core/webfront.h"
#include "core/webfront_internal.h"
#include "core/webserver.h"

namespace webfront {

namespace {

bool ReadNumber(const char *&p, uint64_t *value) {
    if (*p < '0' || *p > '9') return false;
    uint64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (v > (UINT64_MAX - 9) / 10) return false;
        v = v * 10 + static_cast<uint64_t>(*p - '0');
    }
    *value = v;
    return true;
}

}  // namespace

Range ParseRange(const char *header, uint64_t size) {
    Range range;
    if (!header) return range;
    const char *p = header;
    while (*p == ' ') ++p;
    if (strncasecmp(p, "bytes=", 6) != 0) return range;
    p += 6;
    while (*p == ' ') ++p;
    uint64_t a = 0, b = 0;
    bool hasFirst = ReadNumber(p, &a);
    if (*p++ != '-') return range;
    bool hasLast = ReadNumber(p, &b);
    while (*p == ' ') ++p;
    if ((*p && *p != ',') || (!hasFirst && !hasLast) || (hasFirst && hasLast && b < a)) return range;
    range.asked = true;
    if (!hasFirst) {  // the last b bytes
        if (b == 0 || size == 0) {
            range.satisfiable = false;
            return range;
        }
        range.first = b >= size ? 0 : size - b;
        range.last = size - 1;
        return range;
    }
    if (a >= size) {
        range.satisfiable = false;
        return range;
    }
    range.first = a;
    range.last = hasLast && b < size ? b : size - 1;
    return range;
}

namespace {

constexpr size_t kStreamBlock = 64 * 1024;
constexpr const char kServedRoot[] = "/upnp/service";

struct InfoFree {
    void operator()(UpnpFileInfo *info) const { UpnpFileInfo_delete(info); }
};
using InfoPtr = std::unique_ptr<UpnpFileInfo, InfoFree>;

struct ResponseFree {
    void operator()(MHD_Response *response) const { MHD_destroy_response(response); }
};
using ResponsePtr = std::unique_ptr<MHD_Response, ResponseFree>;

bool UnderServedRoot(const char *url) {
    const size_t n = sizeof kServedRoot - 1;
    return std::strncmp(url, kServedRoot, n) == 0 && (url[n] == '/' || url[n] == 0);
}

std::string HttpDate(time_t t) {
    char text[64];
    tm parts{};
    gmtime_r(&t, &parts);
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// "Name: value\r\n" lines (the DLNA fourth field) as headers.
void AddExtraHeaders(MHD_Response *response, const char *extra) {
    if (!extra) return;
    std::string lines = extra;
    size_t at = 0;
    while (at < lines.size()) {
        size_t end = lines.find("\r\n", at);
        std::string line = lines.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? lines.size() : end + 2;
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        size_t value = line.find_first_not_of(' ', colon + 1);
        MHD_add_response_header(response, line.substr(0, colon).c_str(),
                                value == std::string::npos ? "" : line.c_str() + value);
    }
}

void AddCommonHeaders(MHD_Response *response, const UpnpFileInfo *info) {
    const char *type = UpnpFileInfo_get_ContentType(info);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type && *type ? type : "application/octet-stream");
    MHD_add_response_header(response, MHD_HTTP_HEADER_ACCEPT_RANGES, "bytes");
    MHD_add_response_header(response, MHD_HTTP_HEADER_LAST_MODIFIED,
                            HttpDate(UpnpFileInfo_get_LastModified(info)).c_str());
    MHD_add_response_header(response, "SERVER", ServerHeader());
    MHD_add_response_header(response, "X-User-Agent", "redsonic");
    AddExtraHeaders(response, UpnpFileInfo_get_ExtraHeaders(info));
}

MHD_Result QueueRangeRefused(MHD_Connection *connection, uint64_t size) {
    ResponsePtr response(MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT));
    if (!response) return MHD_NO;
    MHD_add_response_header(response.get(), "SERVER", ServerHeader());
    MHD_add_response_header(response.get(), MHD_HTTP_HEADER_CONTENT_RANGE, ("bytes */" + std::to_string(size)).c_str());
    return MHD_queue_response(connection, MHD_HTTP_RANGE_NOT_SATISFIABLE, response.get());
}

ssize_t ReadStream(void *cls, uint64_t, char *buf, size_t max) {
    int n = DlnaWebRead(static_cast<UpnpWebFileHandle>(cls), buf, max, nullptr);
    return n > 0 ? n : MHD_CONTENT_READER_END_OF_STREAM;
}

ssize_t NoBody(void *, uint64_t, char *, size_t) { return MHD_CONTENT_READER_END_WITH_ERROR; }

// The body of an open handle, its byte range applied. nullptr when the
// range cannot be served (*refused set) or on failure.
MHD_Response *MakeBody(UpnpWebFileHandle handle, const UpnpFileInfo *info, const char *rangeHeader, Range *range,
                       uint64_t *size, bool *refused) {
    DlnaWebBody body = DlnaWebDescribe(handle);
    off_t infoLength = UpnpFileInfo_get_FileLength(info);
    bool known = true;
    switch (body.kind) {
    case DlnaWebBody::File: {
        struct stat st {};
        if (fstat(body.fd, &st) != 0) return nullptr;
        *size = static_cast<uint64_t>(st.st_size);
        break;
    }
    case DlnaWebBody::Memory: *size = body.length; break;
    case DlnaWebBody::Stream:
        known = infoLength >= 0;
        *size = known ? static_cast<uint64_t>(infoLength) : 0;
        break;
    }
    if (known) *range = ParseRange(rangeHeader, *size);
    if (range->asked && !range->satisfiable) {
        *refused = true;
        return nullptr;
    }
    uint64_t first = range->asked ? range->first : 0;
    uint64_t count = range->asked ? range->last - range->first + 1 : *size;
    switch (body.kind) {
    case DlnaWebBody::File: {
        int fd = dup(body.fd);  // the response closes its own descriptor
        if (fd < 0) return nullptr;
        MHD_Response *r = MHD_create_response_from_fd_at_offset64(count, fd, first);
        if (!r) close(fd);
        return r;
    }
    case DlnaWebBody::Memory:
        return MHD_create_response_from_buffer(count, const_cast<char *>(body.text + first), MHD_RESPMEM_MUST_COPY);
    case DlnaWebBody::Stream:
        if (range->asked && DlnaWebSeek(handle, static_cast<off_t>(first), SEEK_CUR, nullptr) != 0) {
            *refused = true;
            return nullptr;
        }
        return MHD_create_response_from_callback(known ? count : MHD_SIZE_UNKNOWN, kStreamBlock, ReadStream, handle,
                                                 nullptr);
    }
    return nullptr;
}

}  // namespace

MHD_Result ServeMedia(MHD_Connection *connection, Request *request, const char *url, bool head) {
    if (!UnderServedRoot(url)) return QueueText(connection, MHD_HTTP_NOT_FOUND, "", nullptr);
    const std::string path = CallbackPath(url, *request);
    InfoPtr info(UpnpFileInfo_new());
    if (!info) return MHD_NO;
    if (DlnaWebGetItemInfo(path.c_str(), info.get(), nullptr) != 0)
        return QueueText(connection, MHD_HTTP_NOT_FOUND, "", nullptr);
    if (!UpnpFileInfo_get_IsReadable(info.get())) return QueueText(connection, MHD_HTTP_FORBIDDEN, "", nullptr);

    ResponsePtr response;
    Range range;
    uint64_t size = 0;
    if (head) {
        // No open: a HEAD answers from get-info alone and starts no stream.
        off_t length = UpnpFileInfo_get_FileLength(info.get());
        response.reset(MHD_create_response_from_callback(length >= 0 ? static_cast<uint64_t>(length)
                                                                     : MHD_SIZE_UNKNOWN,
                                                         kStreamBlock, NoBody, nullptr, nullptr));
    } else {
        request->handle = DlnaWebOpen(path.c_str(), UPNP_READ, nullptr);
        if (!request->handle) return QueueText(connection, MHD_HTTP_NOT_FOUND, "", nullptr);
        bool refused = false;
        response.reset(MakeBody(request->handle, info.get(),
                                MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_RANGE),
                                &range, &size, &refused));
        if (refused) return QueueRangeRefused(connection, size);
    }
    if (!response) return QueueText(connection, MHD_HTTP_INTERNAL_SERVER_ERROR, "", nullptr);
    AddCommonHeaders(response.get(), info.get());
    if (range.asked) {
        std::string text = "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" +
                           std::to_string(size);
        MHD_add_response_header(response.get(), MHD_HTTP_HEADER_CONTENT_RANGE, text.c_str());
    }
    if (!head) {
        // A peer that stops reading (a paused renderer) keeps its
        // connection longer than an idle one.
        MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT, kDlnaWebSendTimeoutSecs);
        request->longTimeout = true;
    }
    return MHD_queue_response(connection, range.asked ? MHD_HTTP_PARTIAL_CONTENT : MHD_HTTP_OK, response.get());
}

}  // namespace webfront
