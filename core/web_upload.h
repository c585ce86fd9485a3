// Where the body of an HTTP POST upload goes. The web front opens a sink
// for a POST to an upload path (an importUri, query included), hands it the
// body in pieces as they arrive, whatever the body's size, and finishes it
// once with the outcome. The media server's upload work plugs in here.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class DlnaWebUploadSink {
public:
    virtual ~DlnaWebUploadSink() = default;
    // 0 when the piece is stored; non-zero fails the upload (the rest of
    // the body is dropped and the peer is answered 500).
    virtual int Write(const char *data, size_t length) = 0;
    // Called once: success when the whole body arrived and every write
    // succeeded; false when the peer went away or a write failed.
    virtual void Finish(bool success) = 0;
};

// nullptr refuses the upload (answered 500).
using DlnaWebUploadOpener = std::unique_ptr<DlnaWebUploadSink> (*)(const std::string &pathWithQuery);

// nullptr restores the default: the server's upload hooks name a file
// that receives the body (the virtual directory's write path).
void DlnaWebSetUploadOpener(DlnaWebUploadOpener opener);
// Opens a sink with the installed opener.
std::unique_ptr<DlnaWebUploadSink> DlnaWebOpenUpload(const std::string &pathWithQuery);
// The default sink.
std::unique_ptr<DlnaWebUploadSink> DlnaWebOpenUploadFile(const std::string &pathWithQuery);
