// Pieces of the web front shared by its files: the record of one request
// and the handlers of its three kinds.
#pragma once

#include <microhttpd.h>
#include <upnp.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/web_upload.h"

namespace webfront {

struct Request {
    enum class Kind { Undecided, Media, Forward, Upload };
    std::string rawUri;  // as received, query included
    Kind kind = Kind::Undecided;
    // Forward: the body received so far; tooLarge once it passed the bound.
    std::string body;
    bool tooLarge = false;
    size_t held = 0;  // bytes counted against kDlnaWebMaxHeldBodies
    // Upload.
    std::unique_ptr<DlnaWebUploadSink> sink;
    bool sinkFailed = false;
    // Media: the open handle, closed when the request completes.
    UpnpWebFileHandle handle = nullptr;
    bool longTimeout = false;
};

// The byte range of a Range header over a body of size bytes: "bytes=a-b",
// "bytes=a-", "bytes=-n", the first of a list. A header of another form is
// not asked (the whole body is sent); an asked and satisfiable range has
// first <= last < size.
struct Range {
    bool asked = false;
    bool satisfiable = true;
    uint64_t first = 0;
    uint64_t last = 0;
};
Range ParseRange(const char *header, uint64_t size);

// The decoded path with the request's query (as the virtual-directory
// callbacks have always been given it).
std::string CallbackPath(const char *url, const Request &request);

// The SDK's SERVER text, added to every answer of the front.
const char *ServerHeader();
MHD_Result QueueText(MHD_Connection *connection, unsigned status, const std::string &text, const char *contentType);

MHD_Result ServeMedia(MHD_Connection *connection, Request *request, const char *url, bool head);
// First call of a forwarded request: 413 at once for a declared length
// above the bound, else MHD_YES to receive the body.
MHD_Result BeginForward(MHD_Connection *connection, Request *request);
MHD_Result FinishForward(MHD_Connection *connection, Request *request, const char *method);
// Counts bytes of control bodies held by the front; false (nothing counted)
// when the total would pass kDlnaWebMaxHeldBodies.
bool HoldBody(Request *request, size_t bytes);
void ReleaseBody(Request *request);
// The SDK's internal address and port (set while the front runs).
void SetForwardTarget(const char *address, unsigned short port);

}  // namespace webfront
