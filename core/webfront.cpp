// The web front's daemon: its listening socket on the advertised port, the
// routing of each request to media, forwarding or upload, and the upload
// path (webfront_media.cpp and webfront_forward.cpp hold the other two).
#include "core/webfront.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <upnpconfig.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "core/log.h"
#include "core/webfront_internal.h"
#include "core/webserver.h"
#include "platform/upnpext/upnpext.h"

namespace webfront {

namespace {

constexpr unsigned short kFirstPort = 49152;
// Memory pool of one connection, 128 KiB. With the limit of 512 connections the pools can reach 64
// MiB together.
constexpr size_t kConnectionMemory = 128 * 1024;
// Each connection has its own thread, so 512 connections reserve up to 256 MiB of stack address
// space.
constexpr size_t kThreadStack = 512 * 1024;

// Guards g_daemon, which is non-null exactly while a started front has not been stopped.
std::mutex g_daemonMutex;
MHD_Daemon *g_daemon = nullptr;

bool SoapAction(MHD_Connection *connection) {
    return MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "SOAPACTION") != nullptr;
}

// A POST is told apart by its SOAPACTION header: with it the request is a control call for the
// SDK, without it an upload. Undecided means the method is not supported.
Request::Kind Classify(MHD_Connection *connection, const char *method) {
    if (!std::strcmp(method, "GET") || !std::strcmp(method, "HEAD")) return Request::Kind::Media;
    if (!std::strcmp(method, "POST")) return SoapAction(connection) ? Request::Kind::Forward : Request::Kind::Upload;
    if (!std::strcmp(method, "M-POST") || !std::strcmp(method, "SUBSCRIBE") || !std::strcmp(method, "UNSUBSCRIBE") ||
        !std::strcmp(method, "NOTIFY"))
        return Request::Kind::Forward;
    return Request::Kind::Undecided;
}

// Returning MHD_YES without queuing a response lets the library go on to deliver the body.
MHD_Result BeginUpload(MHD_Connection *connection, const char *url, Request *request) {
    request->sink = DlnaWebOpenUpload(CallbackPath(url, *request));
    if (!request->sink) return QueueText(connection, MHD_HTTP_INTERNAL_SERVER_ERROR, "", nullptr);
    return MHD_YES;
}

void TakeUploadPiece(Request *request, const char *data, size_t length) {
    if (request->sinkFailed) return;  // the rest of a failed upload is dropped
    if (request->sink->Write(data, length) != 0) {
        request->sinkFailed = true;
        // Reported at the first failed write. The sinkFailed flag then keeps FinishUpload and
        // CompleteRequest from finishing the sink a second time.
        request->sink->Finish(false);
    }
}

MHD_Result FinishUpload(MHD_Connection *connection, Request *request) {
    bool ok = !request->sinkFailed;
    if (ok) request->sink->Finish(true);
    // Dropping the sink also tells CompleteRequest that the upload was finished, so it does not
    // report a failure after a success.
    request->sink.reset();
    return QueueText(connection, ok ? MHD_HTTP_OK : MHD_HTTP_INTERNAL_SERVER_ERROR, "", nullptr);
}

MHD_Result TakeForwardPiece(MHD_Connection *, Request *request, const char *data, size_t length) {
    // Only growth beyond what is already held is reserved. A declared body of 4096 bytes was
    // reserved by BeginForward and adds nothing here. A chunked one with 3000 bytes held and a
    // 1500-byte piece needs 4500, so it reserves 1500 more.
    const size_t need = request->body.size() + length;
    // A chunked body that grew past the bound, or past what the front may
    // hold of all bodies: cut off, the connection closes (the library
    // cannot answer before the body ends).
    if (need > kDlnaWebMaxControlBody || (need > request->held && !HoldBody(request, need - request->held))) {
        request->tooLarge = true;
        request->body.clear();
        return MHD_NO;
    }
    request->body.append(data, length);
    return MHD_YES;
}

// The library calls this several times for one request: first with the headers only, then for each
// piece of the body, and finally with a size of 0 when the body is complete. The request's kind,
// still Undecided at the first call, carries the decision to the later ones.
MHD_Result Answer(void *, MHD_Connection *connection, const char *url, const char *method, const char *,
                  const char *upload, size_t *uploadSize, void **context) {
    auto *request = static_cast<Request *>(*context);
    if (!request) return MHD_NO;
    if (request->kind == Request::Kind::Undecided) {
        request->kind = Classify(connection, method);
        switch (request->kind) {
        case Request::Kind::Media: return ServeMedia(connection, request, url, !std::strcmp(method, "HEAD"));
        case Request::Kind::Forward: return BeginForward(connection, request);
        case Request::Kind::Upload: return BeginUpload(connection, url, request);
        case Request::Kind::Undecided: break;
        }
        return QueueText(connection, MHD_HTTP_NOT_IMPLEMENTED, "", nullptr);
    }
    if (*uploadSize > 0) {
        // Saved before the size is set to 0, which tells the library that the whole piece was
        // consumed. Bytes left unconsumed would be offered again.
        size_t length = *uploadSize;
        *uploadSize = 0;
        if (request->kind == Request::Kind::Upload) {
            TakeUploadPiece(request, upload, length);
            return MHD_YES;
        }
        if (request->kind == Request::Kind::Forward && !request->tooLarge)
            return TakeForwardPiece(connection, request, upload, length);
        return MHD_YES;  // a body of a GET or HEAD, or the rest of a refused one
    }
    if (request->kind == Request::Kind::Upload) return FinishUpload(connection, request);
    if (request->kind == Request::Kind::Forward && !request->tooLarge) return FinishForward(connection, request, method);
    return MHD_YES;
}

// Runs before the first Answer call and creates the state that Answer finds in its context. The
// raw URI is kept because the url passed to Answer lacks the query string.
void *StartRequest(void *, const char *uri, MHD_Connection *) {
    auto *request = new Request;
    request->rawUri = uri ? uri : "";
    return request;
}

// Runs however the request ended, and is the one place that frees the request and gives back its
// share of the held bodies.
void CompleteRequest(void *, MHD_Connection *connection, void **context, MHD_RequestTerminationCode) {
    auto *request = static_cast<Request *>(*context);
    *context = nullptr;
    if (!request) return;
    if (request->sink && !request->sinkFailed) request->sink->Finish(false);  // the peer left mid-upload
    if (request->handle) DlnaWebClose(request->handle, nullptr);
    ReleaseBody(request);
    // The timeout belongs to the connection, not the request, so a following keep-alive request
    // would otherwise inherit the long one.
    if (request->longTimeout) MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT, kDlnaWebIdleTimeoutSecs);
    delete request;
}

void Log(void *, const char *format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    size_t n = std::strlen(text);
    // The library's messages may end in a newline, which is removed before the text goes to the
    // log.
    if (n && text[n - 1] == '\n') text[n - 1] = 0;
    DLNA_LOGW("web front: %s", text);
}

// A listening socket on address:port, or on the first free port from 49152
// when port is below it. -1 with errno set when none could be bound.
int Listen(const char *address, unsigned short port, unsigned short avoid, unsigned short *bound) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    if (inet_pton(AF_INET, address, &a.sin_addr) != 1) {
        errno = EINVAL;
        return -1;
    }
    const bool search = port < kFirstPort;
    // The counter is wider than a port number, so the search ends after 65535 instead of wrapping
    // to 0. With port 0 and avoid 49152, the first port tried is 49153.
    for (unsigned p = search ? kFirstPort : port; p <= 65535; ++p) {
        if (p == avoid) continue;
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        a.sin_port = htons(static_cast<unsigned short>(p));
        if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && listen(fd, 128) == 0) {
            *bound = static_cast<unsigned short>(p);
            return fd;
        }
        // close may overwrite errno, which both the test below and the caller's log message depend
        // on.
        int saved = errno;
        close(fd);
        errno = saved;
        // A requested port that cannot be bound is given up at once. A search moves on only when
        // the port is in use, since other errors would recur on each port.
        if (!search || errno != EADDRINUSE) return -1;
    }
    return -1;
}

int Start(const char *address, unsigned short port, unsigned short sdkPort, unsigned short *boundPort) {
    if (!address || !*address || !boundPort) return UPNP_E_INVALID_PARAM;
    // Held until the daemon is running, so two concurrent starts cannot both pass the check below.
    std::lock_guard<std::mutex> lock(g_daemonMutex);
    if (g_daemon) return UPNP_E_INIT;
    unsigned short bound = 0;
    int fd = Listen(address, port, sdkPort, &bound);
    if (fd < 0) {
        DLNA_LOGE("web front cannot listen on %s:%u: %s", address, port, std::strerror(errno));
        return UPNP_E_SOCKET_BIND;
    }
    // Set before the daemon starts, because a request may arrive and be forwarded as soon as it
    // does.
    SetForwardTarget(address, sdkPort);
    // The socket is already bound and listening, so the port argument is 0 and unused.
    // StartRequest, Answer and CompleteRequest together cover the life of each request.
    g_daemon = MHD_start_daemon(
        MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_USE_ERROR_LOG, 0,
        nullptr, nullptr, Answer, nullptr, MHD_OPTION_LISTEN_SOCKET, fd, MHD_OPTION_CONNECTION_LIMIT,
        kDlnaWebMaxConnections, MHD_OPTION_CONNECTION_TIMEOUT, kDlnaWebIdleTimeoutSecs,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_THREAD_STACK_SIZE, kThreadStack,
        MHD_OPTION_URI_LOG_CALLBACK, StartRequest, nullptr, MHD_OPTION_NOTIFY_COMPLETED, CompleteRequest, nullptr,
        MHD_OPTION_EXTERNAL_LOGGER, Log, nullptr, MHD_OPTION_END);
    if (!g_daemon) {
        // The daemon takes over the socket only when it starts, so after a failure it is closed
        // here.
        close(fd);
        DLNA_LOGE("web front did not start on %s:%u", address, bound);
        return UPNP_E_SOCKET_BIND;
    }
    *boundPort = bound;
    DLNA_LOGI("web front on %s:%u, SDK on port %u", address, bound, sdkPort);
    return UPNP_E_SUCCESS;
}

// The pointer is taken out under the lock but the daemon is stopped outside it, as that can take
// long. A second call finds null and does nothing.
void Stop() {
    MHD_Daemon *daemon;
    {
        std::lock_guard<std::mutex> lock(g_daemonMutex);
        daemon = g_daemon;
        g_daemon = nullptr;
    }
    // Waits for the connection threads: open transfers end once the
    // finish is prepared (reads answer 0), peers' sockets are shut.
    if (daemon) MHD_stop_daemon(daemon);
}

const sdk::WebFront kFront = {Start, Stop};

}  // namespace

// Joins the decoded path with the query exactly as sent: url "/up/a b" and raw URI
// "/up/a%20b?id=7" give "/up/a b?id=7".
std::string CallbackPath(const char *url, const Request &request) {
    std::string path = url ? url : "";
    size_t query = request.rawUri.find('?');
    if (query != std::string::npos) path += request.rawUri.substr(query);
    return path;
}

const char *ServerHeader() {
    // Built once, on the first call, with thread-safe initialisation, so the returned pointer
    // stays valid for connection threads.
    static const std::string text = [] {
        utsname name{};
        uname(&name);
        return std::string(name.sysname) + "/" + name.release + ", UPnP/1.0, Portable SDK for UPnP devices/" +
               UPNP_VERSION_STRING;
    }();
    return text.c_str();
}

// The text is copied, so a temporary may be passed. Destroying the response drops only this
// function's reference; a queued one lives on until it is sent. MHD_NO makes the library close the
// connection.
MHD_Result QueueText(MHD_Connection *connection, unsigned status, const std::string &text, const char *contentType) {
    MHD_Response *response =
        MHD_create_response_from_buffer(text.size(), const_cast<char *>(text.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, "SERVER", ServerHeader());
    if (contentType) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, contentType);
    MHD_Result ret = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return ret;
}

}  // namespace webfront

void DlnaWebFrontInstall() { sdk::SetWebFront(&webfront::kFront); }
