// The photo rule: large photos are served as the application's small copy.
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "core/config.h"
#include "core/log.h"
#include "server/dms_callbacks.h"
#include "server/web_media_photo.h"

namespace {

// Swaps a resolved photo for the application's smaller copy. The caller fills path and types
// first; IsPhoto, the size limit and a callback then decide in turn. A missing callback, a failed
// one or an unusable answer keeps the original and still returns 0, so only a failed stat()
// refuses the request.
constexpr char kPhotoClass[] = "object.item.imageItem.photo";
constexpr size_t kCopyPathLen = 1024;

bool IsPhoto(const std::string &path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "/a.b/photo" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    // One snapshot of the table for this request.
    std::shared_ptr<const DlnaMimeTable> table = DlnaDmsMimeTypeListSnapshot();
    // The row points into the table, which the shared pointer keeps alive until the return.
    const DlnaDmsMimeType *row = table ? table->FindByExtension(path.c_str() + dot + 1) : nullptr;
    return row && row->pcUpnpClass && std::strcmp(row->pcUpnpClass, kPhotoClass) == 0;
}

}  // namespace

int DlnaDmsApplyPhotoRule(bool forOpen, DlnaWebMediaSource *source) {
    if (!IsPhoto(source->path)) return 0;
    struct stat st {};
    if (stat(source->path.c_str(), &st) != 0) {
        DLNA_LOGE("file is not existing in path= %s.", source->path.c_str());
        return 1;
    }
    int32_t limit = g_iCompressSize.load();
    // Zero or a negative limit turns the rule off. With a limit of 500, a 499-byte photo is served
    // as it is and a 500-byte one goes on.
    if (limit <= 0 || st.st_size < limit) return 0;
    DlnaDmsCompressPictureInd ask = forOpen ? g_stDlnaDmsIndHdl.pFnDlnaDmsCompressPictureInd.load()
                                            : g_stDlnaDmsIndHdl.pFnDlnaDmsGetCompressPictureInd.load();
    if (!ask) return 0;
    char copy[kCopyPathLen] = {};
    if (ask(source->path.c_str(), copy) != 0) return 0;
    // Ends the text inside the buffer even when the callback filled its last byte.
    copy[kCopyPathLen - 1] = '\0';
    if (!copy[0] || source->path == copy) return 0;
    source->path = copy;
    source->contentType = "image/jpeg";
    source->fourthField = "DLNA.ORG_PN=JPEG_SM;DLNA.ORG_OP=01";
    source->compressedCopy = forOpen;
    return 0;
}
