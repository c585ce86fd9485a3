// Control and event requests on the web front: the body is bounded in size
// (413 at once above the bound) and, for SOAP, in element nesting and count
// (a SOAP fault), then the request goes to the SDK on its internal port as
// one whole request and the SDK's answer comes back unchanged. The SDK
// sees the front's address as the peer's (nothing reads it); the CALLBACK
// of a SUBSCRIBE names the subscriber itself.
#include <strings.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "core/log.h"
#include "core/webfront.h"
#include "core/webfront_internal.h"
#include "platform/upnpext/upnpext.h"

namespace webfront {

namespace {

constexpr int kForwardTimeoutSecs = 60;

std::atomic<size_t> g_heldBodies{0};

std::mutex g_targetMutex;
std::string g_targetAddress;
unsigned short g_targetPort = 0;

// Hop-by-hop headers and the framing, which the forwarded request sets.
bool Dropped(const char *name) {
    static const char *const kDropped[] = {"Connection", "Keep-Alive", "Transfer-Encoding", "Content-Length",
                                           "Expect", "TE", "Upgrade", "Proxy-Connection"};
    for (const char *d : kDropped)
        if (!strcasecmp(name, d)) return true;
    return false;
}

bool Printable(const char *text) {
    for (const char *p = text; *p; ++p)
        if (*p == '\r' || *p == '\n') return false;
    return true;
}

MHD_Result CopyHeader(void *cls, MHD_ValueKind, const char *name, const char *value) {
    auto *head = static_cast<std::string *>(cls);
    if (name && !Dropped(name) && Printable(name) && Printable(value ? value : ""))
        *head += std::string(name) + ": " + (value ? value : "") + "\r\n";
    return MHD_YES;
}

bool IsSoap(const char *method) { return !std::strcmp(method, "POST") || !std::strcmp(method, "M-POST"); }

MHD_Result QueueSoapFault(MHD_Connection *connection, int code, const char *text) {
    std::string body =
        "<?xml version=\"1.0\"?>\n"
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><s:Fault>"
        "<faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>"
        "<UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" +
        std::to_string(code) + "</errorCode><errorDescription>" + text +
        "</errorDescription></UPnPError></detail></s:Fault></s:Body></s:Envelope>\n";
    MHD_Response *response =
        MHD_create_response_from_buffer(body.size(), const_cast<char *>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/xml; charset=\"utf-8\"");
    MHD_add_response_header(response, "EXT", " ");
    MHD_add_response_header(response, "SERVER", ServerHeader());
    MHD_Result ret = MHD_queue_response(connection, MHD_HTTP_INTERNAL_SERVER_ERROR, response);
    MHD_destroy_response(response);
    return ret;
}

MHD_Result QueueAnswer(MHD_Connection *connection, const sdk::http_response &answer) {
    MHD_Response *response = MHD_create_response_from_buffer(
        answer.body.size(), const_cast<char *>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    for (const auto &header : answer.headers) {
        const char *name = header.first.c_str();
        // X-User-Agent is the SDK's own marker (peers ignore it); without it
        // the answer leaves at once, with it a new connection's answer
        // waited some milliseconds (a size threshold of the library's
        // sending, not understood yet).
        if (Dropped(name) || !strcasecmp(name, "Date") || !strcasecmp(name, "X-User-Agent")) continue;
        // The library refuses an empty value; "EXT:" of a control answer
        // has one by definition, and a blank reads the same.
        MHD_add_response_header(response, name, header.second.empty() ? " " : header.second.c_str());
    }
    MHD_Result ret = MHD_queue_response(connection, static_cast<unsigned>(answer.statusCode), response);
    MHD_destroy_response(response);
    return ret;
}

}  // namespace

bool HoldBody(Request *request, size_t bytes) {
    size_t now = g_heldBodies.load();
    do {
        if (now + bytes > kDlnaWebMaxHeldBodies) return false;
    } while (!g_heldBodies.compare_exchange_weak(now, now + bytes));
    request->held += bytes;
    return true;
}

void ReleaseBody(Request *request) {
    g_heldBodies -= request->held;
    request->held = 0;
}

void SetForwardTarget(const char *address, unsigned short port) {
    std::lock_guard<std::mutex> lock(g_targetMutex);
    g_targetAddress = address ? address : "";
    g_targetPort = port;
}

MHD_Result BeginForward(MHD_Connection *connection, Request *request) {
    const char *length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (length) {
        char *end = nullptr;
        unsigned long long declared = std::strtoull(length, &end, 10);
        if (declared > kDlnaWebMaxControlBody) {
            request->tooLarge = true;
            return QueueText(connection, 413, "", nullptr);
        }
        if (!HoldBody(request, static_cast<size_t>(declared))) {
            request->tooLarge = true;
            return QueueText(connection, MHD_HTTP_SERVICE_UNAVAILABLE, "", nullptr);
        }
    }
    return MHD_YES;
}

MHD_Result FinishForward(MHD_Connection *connection, Request *request, const char *method) {
    if (IsSoap(method)) {
        DlnaXmlShape shape = DlnaWebCheckXmlShape(request->body.data(), request->body.size());
        if (shape != DlnaXmlShape::Ok) {
            DLNA_LOGW("control request to %s refused: XML shape %d", request->rawUri.c_str(), static_cast<int>(shape));
            return QueueSoapFault(connection, 402, "Invalid Args");
        }
    }
    sdk::uri_type target;
    {
        std::lock_guard<std::mutex> lock(g_targetMutex);
        target.host = g_targetAddress;
        target.port = g_targetPort;
    }
    target.scheme = "http";
    target.pathquery = request->rawUri.empty() ? "/" : request->rawUri;
    target.text = "http://" + target.host + ":" + std::to_string(target.port) + target.pathquery;

    std::string head = std::string(method) + " " + target.pathquery + " HTTP/1.1\r\n";
    MHD_get_connection_values(connection, MHD_HEADER_KIND, CopyHeader, &head);
    if (IsSoap(method) || !request->body.empty())
        head += "Content-Length: " + std::to_string(request->body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    sdk::http_response answer;
    if (sdk::http_SendRawRequest(target, head + request->body, kForwardTimeoutSecs, &answer) != UPNP_E_SUCCESS ||
        answer.statusCode < 100 || answer.statusCode > 599)
        return QueueText(connection, MHD_HTTP_BAD_GATEWAY, "", nullptr);
    return QueueAnswer(connection, answer);
}

}  // namespace webfront

namespace {

// Skips to the end of a construct that ends with close; false when the
// text ends first.
bool SkipPast(const char *&p, const char *end, const char *close) {
    const size_t n = std::strlen(close);
    for (; p + n <= end; ++p) {
        if (std::memcmp(p, close, n) == 0) {
            p += n;
            return true;
        }
    }
    return false;
}

bool StartsWith(const char *p, const char *end, const char *text) {
    const size_t n = std::strlen(text);
    return static_cast<size_t>(end - p) >= n && std::memcmp(p, text, n) == 0;
}

}  // namespace

// A linear scan of the markup: element depth and the number of elements
// and attributes, processing instructions, comments and CDATA sections
// skipped (each must end: the SDK's parser reads past an open CDATA
// section), a document type declaration refused (SOAP has none).
DlnaXmlShape DlnaWebCheckXmlShape(const char *data, size_t length) {
    const char *p = data;
    const char *end = data + length;
    int depth = 0;
    int items = 0;
    while (p < end) {
        if (*p != '<') {
            ++p;
            continue;
        }
        if (StartsWith(p, end, "<?")) {
            if (!SkipPast(p, end, "?>")) return DlnaXmlShape::Unterminated;
        } else if (StartsWith(p, end, "<!--")) {
            if (!SkipPast(p, end, "-->")) return DlnaXmlShape::Unterminated;
        } else if (StartsWith(p, end, "<![CDATA[")) {
            if (!SkipPast(p, end, "]]>")) return DlnaXmlShape::Unterminated;
        } else if (StartsWith(p, end, "<!")) {
            return DlnaXmlShape::Doctype;
        } else if (StartsWith(p, end, "</")) {
            if (!SkipPast(p, end, ">")) return DlnaXmlShape::Unterminated;
            if (depth > 0) --depth;
        } else {
            ++p;
            char quote = 0;
            bool selfClosing = false;
            for (;; ++p) {
                if (p >= end) return DlnaXmlShape::Unterminated;
                if (quote) {
                    if (*p == quote) quote = 0;
                } else if (*p == '"' || *p == '\'') {
                    quote = *p;
                } else if (*p == '=') {
                    ++items;
                } else if (*p == '>') {
                    selfClosing = *(p - 1) == '/';
                    ++p;
                    break;
                }
            }
            ++items;
            if (!selfClosing && ++depth > kDlnaWebMaxXmlDepth) return DlnaXmlShape::TooDeep;
            if (items > kDlnaWebMaxXmlItems) return DlnaXmlShape::TooMany;
        }
    }
    return DlnaXmlShape::Ok;
}
