// The media server's provider of the web server's media paths: resolution
// (web_media_paths.cpp) and the application's stream and photo-copy
// callbacks, called with the web server's instance ids.
#include "server/web_media.h"

#include <cstdio>
#include <memory>

#include "core/log.h"
#include "core/stream_bridge.h"
#include "dlna_dms.h"
#include "server/dms_callbacks.h"

namespace {

class DmsWebMedia final : public DlnaWebMediaProvider {
public:
    int Resolve(const char *path, bool forOpen, DlnaWebMediaSource *source) override {
        return DlnaDmsResolveWebPath(path, forOpen, source);
    }

    int OpenStream(uint32_t instanceId, const DlnaWebMediaSource &source) override {
        DlnaDmsOpenMediaInd open = g_stDlnaDmsIndHdl.pFnDlnaDmsOpenMediaInd.load();
        if (!open) return 0;  // the stream stays open; reads then fail
        DlnaDmsMediaStreamInfo media{const_cast<char *>(source.path.c_str()), source.streamKind, -1, 0};
        return open(instanceId, source.mediaId, &media, 0) == 0 ? 0 : 1;
    }

    int ReadStream(uint32_t instanceId, uint32_t mediaId, char *buf, size_t length) override {
        DlnaDmsReadMediaInd read = g_stDlnaDmsIndHdl.pFnDlnaDmsReadMediaInd.load();
        if (!read) return -1;
        uint32_t n = length > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(length);
        return read(instanceId, mediaId, n, buf, 0);
    }

    int SeekStream(uint32_t instanceId, uint32_t mediaId, int64_t offset, int origin) override {
        DlnaDmsSeekMediaInd seek = g_stDlnaDmsIndHdl.pFnDlnaDmsSeekMediaInd.load();
        if (!seek) return -1;
        int32_t rc = seek(instanceId, mediaId, offset, origin, 0);
        // Success is 0 or the position asked for (the web server seeks once,
        // before the first read). Anything else fails the request instead of
        // serving bytes of another place as the range: the stream bridge
        // answers a failed seek with 1.
        bool fromStart = origin == SEEK_SET || origin == SEEK_CUR;
        return rc == 0 || (fromStart && rc >= 0 && rc == offset) ? 0 : -1;
    }

    void CloseStream(uint32_t instanceId, uint32_t mediaId) override {
        if (DlnaDmsCloseMediaInd close = g_stDlnaDmsIndHdl.pFnDlnaDmsCloseMediaInd.load())
            close(instanceId, mediaId, 0);
    }

    void ReleaseCompressedCopy(const std::string &path) override {
        if (DlnaDmsReleaseCompressPictureInd release = g_stDlnaDmsIndHdl.pFnDlnaDmsReleaseCompressPictureInd.load())
            release(path.c_str(), 1);
    }
};

}  // namespace

// The stream bridge reads the application's stream slots through this.
static DlnaStreamSlots StreamSlots() {
    return {g_stDlnaDmsIndHdl.pFnDlnaDmsStreamOpenInd.load(), g_stDlnaDmsIndHdl.pFnDlnaDmsStreamReadInd.load(),
            g_stDlnaDmsIndHdl.pFnDlnaDmsStreamSeekInd.load(), g_stDlnaDmsIndHdl.pFnDlnaDmsStreamCloseInd.load()};
}

void DlnaDmsInstallWebMedia() {
    DlnaStreamBridgeSetSlotSource(StreamSlots);
    DlnaWebSetMediaProvider(std::make_shared<DmsWebMedia>());
}
void DlnaDmsRemoveWebMedia() { DlnaWebSetMediaProvider(nullptr); }
