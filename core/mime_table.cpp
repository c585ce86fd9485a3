// The server's MIME table and the ConnectionManager protocolInfo lists.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/config.h"
#include "core/log.h"

std::recursive_mutex gMimeStrMutex;
char *g_DmsMimeStr = nullptr;
char *g_DmrMimeStr = nullptr;

// Source list of the server: the DLNA profiles it names, then every MIME
// type it may serve.
const char *const g_DmsMimeStrDefault =
    "http-get:*:video/x-ms-asf:DLNA.ORG_PN=VC1_ASF_AP_L1_WMA,"
    "http-get:*:video/mpeg:DLNA.ORG_PN=MPEG_PS_PAL,"
    "http-get:*:audio/L16:DLNA.ORG_PN=LPCM,"
    "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_SM,"
    "http-get:*:video/x-ms-wmv:DLNA.ORG_PN=WMVMED_FULL,"
    "http-get:*:video/x-ms-wmv:*,"
    "http-get:*:video/avi:*,"
    "http-get:*:video/x-dv:*,"
    "http-get:*:video/x-motion-jpeg:*,"
    "http-get:*:video/mpeg:*,"
    "http-get:*:video/mp2p:*,"
    "http-get:*:video/mp2t:*,"
    "http-get:*:video/mpeg2:*,"
    "http-get:*:video/mp4:*,"
    "http-get:*:video/x-nerodigital-ps:*,"
    "http-get:*:video/quicktime:*,"
    "http-get:*:video/flv:*,"
    "http-get:*:video/3gpp:*,"
    "http-get:*:video/x-realvideo:*,"
    "http-get:*:video/x-pn-realvideo:*,"
    "http-get:*:video/3gpp2:*,"
    "http-get:*:application/octet-stream:*,"
    "http-get:*:audio/3gpp:*,"
    "http-get:*:audio/x-aac:*,"
    "http-get:*:audio/x-ac3:*,"
    "http-get:*:audio/aiff:*,"
    "http-get:*:audio/x-atrac3:*,"
    "http-get:*:audio/basic:*,"
    "http-get:*:audio/x-dts:*,"
    "http-get:*:audio/midi:*,"
    "http-get:*:audio/mp1:*,"
    "http-get:*:audio/mp2:*,"
    "http-get:*:audio/mpeg:*,"
    "http-get:*:audio/mp4:*,"
    "http-get:*:audio/x-ogg:*,"
    "http-get:*:audio/wav:*,"
    "http-get:*:audio/L16:*,"
    "http-get:*:audio/x-ms-wma:*,"
    "http-get:*:audio/mpeg:*,"
    "http-get:*:audio/x-pn-realaudio:*,"
    "http-get:*:audio/x-flac:*,"
    "http-get:*:audio/ape:*,"
    "http-get:*:image/bmp:*,"
    "http-get:*:image/x-icon:*,"
    "http-get:*:image/gif:*,"
    "http-get:*:image/jpeg:*,"
    "http-get:*:image/x-ms-bmp:*,"
    "http-get:*:image/png:*,"
    "http-get:*:image/x-portable-anymap:*,"
    "http-get:*:image/x-portable-pixmap:*,"
    "http-get:*:image/x-quicktime:*,"
    "http-get:*:image/tiff:*";

// Sink list of the renderer.
const char *const g_DmrMimeStrDefault =
    "http-get:*:video/mpeg:DLNA.ORG_PN=MPEG_PS_PAL,"
    "http-get:*:video/x-ms-asf:DLNA.ORG_PN=VC1_ASF_AP_L1_WMA,"
    "http-get:*:video/vnd.dlna.mpeg-tts:DLNA.ORG_PN=MPEG_TS_SD_EU,"
    "http-get:*:video/mpeg:DLNA.ORG_PN=MPEG_TS_SD_EU_ISO,"
    "http-get:*:video/vnd.dlna.mpeg-tts:DLNA.ORG_PN=MPEG_TS_SD_EU_T,"
    "http-get:*:video/mpeg:DLNA.ORG_PN=MPEG1,"
    "http-get:*:audio/L16:DLNA.ORG_PN=LPCM,"
    "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_SM,"
    "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_MED,"
    "http-get:*:video/mpeg:DLNA.ORG_PN=MPEG_PS_NTSC,"
    "http-get:*:video/vnd.dlna.mpeg-tts:DLNA.ORG_PN=MPEG_TS_SD_NA,"
    "http-get:*:video/vnd.dlna.mpeg-tts:DLNA.ORG_PN=MPEG_TS_SD_NA_T,"
    "http-get:*:video/mpeg:DLNA.ORG_PN=MPEG_TS_SD_NA_ISO,"
    "http-get:*:video/x-ms-asf:*,"
    "http-get:*:video/avi:*,"
    "http-get:*:application/vnd.rn-realmedia-vbr:*,"
    "http-get:*:application/octet-stream:*,"
    "http-get:*:video/x-ms-wmv:*,"
    "http-get:*:video/mp4:*,"
    "http-get:*:video/mpeg2:*,"
    "http-get:*:video/mpeg:*,"
    "http-get:*:video/mp2p:*,"
    "http-get:*:video/3gpp:*,"
    "http-get:*:video/3gpp2:*,"
    "http-get:*:video/MP2T:*,"
    "http-get:*:video/flv:*,"
    "http-get:*:video/msvideo:*,"
    "http-get:*:video/x-msvideo:*,"
    "http-get:*:video/quicktime:*,"
    "http-get:*:audio/mpeg:*,"
    "http-get:*:audio/x-ms-wma:*,"
    "http-get:*:audio/amr:*,"
    "http-get:*:audio/x-aac:*,"
    "http-get:*:audio/x-ac3:*,"
    "http-get:*:audio/mp4:*,"
    "http-get:*:audio/x-ogg:*,"
    "http-get:*:audio/wav:*,"
    "http-get:*:audio/x-pn-realaudio:*,"
    "http-get:*:video/x-pn-realvideo:*,"
    "http-get:*:audio/ape:*,"
    "http-get:*:image/bmp:*,"
    "http-get:*:image/gif:*,"
    "http-get:*:image/png:*,"
    "http-get:*:image/tiff:*,"
    "http-get:*:video/x-matroska:*,"
    "http-get:*:image/jpeg:*";

namespace {

// Guards the pointer only; a table itself never changes once published.
std::mutex g_mimeTableMutex;
std::shared_ptr<const DlnaMimeTable> g_mimeTable;

bool RowsComplete(const DlnaDmsMimeType *rows, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (!rows[i].pcExtension || !rows[i].pcUpnpClass || !rows[i].pcProtocolInfo) {
            DLNA_LOGE("Mime type row %u has a text missing", i);
            return false;
        }
    }
    return true;
}

void PublishTable(std::shared_ptr<const DlnaMimeTable> table) {
    // The old table goes when its last reader lets go, outside this lock.
    std::lock_guard<std::mutex> lock(g_mimeTableMutex);
    g_mimeTable.swap(table);
}

int32_t SetProtocolInfo(char **list, const char *text) {
    if (!text) {
        DLNA_LOGE("Invalid Parameter has been passed");
        return DLNA_RET_FAILURE;
    }
    char *copy = strdup(text);
    if (!copy) {
        DLNA_LOGE("Memory allocate fail ");
        return DLNA_RET_FAILURE;
    }
    std::lock_guard<std::recursive_mutex> lock(gMimeStrMutex);
    std::free(*list);
    *list = copy;
    return DLNA_RET_SUCCESS;
}

void FreeProtocolInfo(char **list) {
    std::lock_guard<std::recursive_mutex> lock(gMimeStrMutex);
    std::free(*list);
    *list = nullptr;
}

}  // namespace

DlnaMimeTable::DlnaMimeTable(const DlnaDmsMimeType *rows, uint32_t count) {
    // Reserved up front: a string that moved would leave its row dangling.
    texts_.reserve(static_cast<size_t>(count) * 3);
    rows_.reserve(static_cast<size_t>(count) + 1);
    auto keep = [this](const char *text) -> char * {
        if (!text) return nullptr;
        texts_.emplace_back(text);
        return texts_.back().data();
    };
    for (uint32_t i = 0; i < count; ++i) {
        DlnaDmsMimeType row{};
        row.pcExtension = keep(rows[i].pcExtension);
        row.pcUpnpClass = keep(rows[i].pcUpnpClass);
        row.pcProtocolInfo = keep(rows[i].pcProtocolInfo);
        rows_.push_back(row);
    }
    rows_.push_back(DlnaDmsMimeType{});
}

const DlnaDmsMimeType *DlnaMimeTable::FindByExtension(const char *ext) const {
    if (!ext) return nullptr;
    for (const DlnaDmsMimeType &row : rows_)
        if (row.pcExtension && strcasecmp(row.pcExtension, ext) == 0) return &row;
    return nullptr;
}

std::shared_ptr<const DlnaMimeTable> DlnaDmsMimeTypeListSnapshot() {
    std::lock_guard<std::mutex> lock(g_mimeTableMutex);
    return g_mimeTable;
}

extern "C" int32_t DlnaApiSetDmsMimeTypeList(const DlnaDmsMimeType *rows, uint32_t count) {
    if (!rows || count == 0) {
        DLNA_LOGE("Invalid Parameter has been passed");
        return DLNA_RET_FAILURE;
    }
    // A refused list leaves the current table in place.
    if (!RowsComplete(rows, count)) return DLNA_RET_FAILURE;
    std::shared_ptr<const DlnaMimeTable> table;
    try {
        table = std::make_shared<const DlnaMimeTable>(rows, count);
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("Memory allocate fail ");
        return DLNA_RET_FAILURE;
    }
    PublishTable(std::move(table));
    return DLNA_RET_SUCCESS;
}

extern "C" void DlnaDmsFreeMimeTypeList(void) { PublishTable(nullptr); }

extern "C" int32_t DlnaApiSetDmsProtocolInfo(const char *text) { return SetProtocolInfo(&g_DmsMimeStr, text); }
extern "C" int32_t DlnaApiSetDmrProtocolInfo(const char *text) { return SetProtocolInfo(&g_DmrMimeStr, text); }
extern "C" void DlnaDmsFreeProtocolInfo(void) { FreeProtocolInfo(&g_DmsMimeStr); }
extern "C" void DlnaDmrFreeProtocolInfo(void) { FreeProtocolInfo(&g_DmrMimeStr); }

// The callers hold gMimeStrMutex around this call and their use of the text.
extern "C" const char *DlnaCmsCollectProtoInfo(uint32_t role) {
    switch (role) {
    case 0: return g_DmsMimeStr;
    case 1: return g_DmrMimeStr;
    default: return "";
    }
}
