// The SDK web server's six virtual-directory callbacks. A request path maps
// to one of three sources: a local file, a text in memory (service and
// device descriptions), or a stream the application serves through the
// media server's callbacks. Media paths are resolved by the media server
// through the provider it installs while it runs.
#pragma once

#include <upnp.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

int DlnaWebGetItemInfo(const char *path, UpnpFileInfo *info, const void *cookie);
UpnpWebFileHandle DlnaWebOpen(const char *path, enum UpnpOpenFileMode mode, const void *cookie);
int DlnaWebRead(UpnpWebFileHandle handle, char *buf, size_t length, const void *cookie);
int DlnaWebWrite(UpnpWebFileHandle handle, char *buf, size_t length, const void *cookie);
int DlnaWebSeek(UpnpWebFileHandle handle, off_t offset, int origin, const void *cookie);
int DlnaWebClose(UpnpWebFileHandle handle, const void *cookie);

// What an open read handle serves, for the web front: a local file (the
// descriptor stays the handle's), a text in memory (valid until close), or
// a stream read through DlnaWebRead.
struct DlnaWebBody {
    enum Kind { File, Memory, Stream };
    Kind kind = Stream;
    int fd = -1;
    const char *text = nullptr;
    uint64_t length = 0;
};
DlnaWebBody DlnaWebDescribe(UpnpWebFileHandle handle);

constexpr const char *kDlnaXmlContentType = "text/xml; charset=\"utf-8\"";

// A media path as the media server resolves it.
struct DlnaWebMediaSource {
    enum Kind { LocalFile, Stream };
    Kind kind = LocalFile;
    std::string path;          // file path, or the stored resource text of a stream
    std::string contentType;   // MIME type ("" when unknown)
    std::string fourthField;   // DLNA fourth field of the protocolInfo ("" when none)
    // Streams: the length to announce (-3 = unknown, sent chunked, or the
    // size), the application's media id and stream kind (0 download, 1 PVR,
    // 2 EPG). Files: the length comes from the file system.
    int64_t streamLength = UPNP_USING_CHUNKED;
    time_t lastModified = 0;
    uint32_t mediaId = 0;
    uint32_t streamKind = 0;
    bool compressedCopy = false;  // the server's small copy of a photo
};

// Installed by the media server while it runs. Called on the web server's
// threads, many at once.
class DlnaWebMediaProvider {
public:
    virtual ~DlnaWebMediaProvider() = default;
    // 0 with *source filled; non-zero when the path names nothing servable.
    // forOpen distinguishes the open from get-info (the photo rule asks the
    // application for its small copy with different callbacks).
    virtual int Resolve(const char *path, bool forOpen, DlnaWebMediaSource *source) = 0;
    // Streams: 0 keeps the open stream; the instance id is the web server's.
    virtual int OpenStream(uint32_t instanceId, const DlnaWebMediaSource &source) = 0;
    virtual int ReadStream(uint32_t instanceId, uint32_t mediaId, char *buf, size_t length) = 0;
    virtual int SeekStream(uint32_t instanceId, uint32_t mediaId, int64_t offset, int origin) = 0;
    virtual void CloseStream(uint32_t instanceId, uint32_t mediaId) = 0;
    // Hands a served small photo copy back to the application.
    virtual void ReleaseCompressedCopy(const std::string &path) = 0;
};

// nullptr removes it. Requests already being served keep the provider they
// started with until they close.
void DlnaWebSetMediaProvider(std::shared_ptr<DlnaWebMediaProvider> provider);
