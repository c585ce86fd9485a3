// What every DIDL-Lite writer shares: the request's context, the root
// element, the pieces of one object, and the dispatch by object kind.
#include <upnp.h>

#include <charconv>
#include <strings.h>

#include "core/lifecycle.h"
#include "core/log.h"
#include "server/didl_out.h"

namespace {

constexpr char kRootStart[] =
    "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\" "
    "xmlns:dlna=\"urn:schemas-dlna-org:metadata-1-0/\" "
    "xmlns:korvex=\"urn:schemas-upnp-org:metadata-1-0/upnp/korvex/\">";
constexpr char kRootEnd[] = "</DIDL-Lite>";

// The protocolInfo of a thumbnail by its extension, or NULL.
const char *ThumbnailProtocolInfo(const char *extension) {
    if (!strcasecmp(extension, "jpg") || !strcasecmp(extension, "jpeg") || !strcasecmp(extension, "jpe"))
        return "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_TN";
    if (!strcasecmp(extension, "png")) return "http-get:*:image/png:DLNA.ORG_PN=PNG_TN";
    return nullptr;
}

template <typename Record>
const Record &RecordOf(const DlnaDBResult *entry) {
    return *static_cast<const Record *>(DlnaDBRecordOf(entry));
}

}  // namespace

DlnaDidlContext DlnaDidlMakeContext(uint32_t filterBits) {
    DlnaDidlContext context;
    const char *address = UpnpGetServerIpAddress();
    context.base = std::string("http://") + (address ? address : "") + ":" + std::to_string(sdk::WebServerPort());
    context.token = ulDlnaResetToken.load();
    context.bits = filterBits;
    return context;
}

void DlnaDidlAppendRootStart(DlnaStrBuff *buf) { DlnaStrBuffAppendBytes(buf, kRootStart, sizeof kRootStart - 1); }
void DlnaDidlAppendRootEnd(DlnaStrBuff *buf) { DlnaStrBuffAppendBytes(buf, kRootEnd, sizeof kRootEnd - 1); }

// ---- Pieces ----

void DlnaDidlOut::Int(int64_t value) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    Raw(digits, static_cast<size_t>(result.ptr - digits));
}

void DlnaDidlOut::UInt(uint64_t value) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    Raw(digits, static_cast<size_t>(result.ptr - digits));
}

void DlnaDidlOut::Open(const char *name) {
    Raw("<", 1);
    Raw(name);
}

void DlnaDidlOut::Close(const char *name) {
    Raw("</", 2);
    Raw(name);
    Raw(">", 1);
}

void DlnaDidlOut::AttrName(const char *name) {
    Raw(" ", 1);
    Raw(name);
    Raw("=\"", 2);
}

void DlnaDidlOut::AttrStr(const char *name, const char *text) {
    if (!text) return;
    AttrName(name);
    Esc(text);
    Raw("\"", 1);
}

void DlnaDidlOut::AttrInt(const char *name, int64_t value) {
    AttrName(name);
    Int(value);
    Raw("\"", 1);
}

void DlnaDidlOut::ElementInt(const char *name, int64_t value) {
    Open(name);
    EndStart();
    Int(value);
    Close(name);
}

void DlnaDidlOut::ElementWithAttr(const char *name, const char *attr, const DlnaDBText &value,
                                  const DlnaDBText &text) {
    if (!DlnaDidlHas(value) || !DlnaDidlHas(text)) return;
    Open(name);
    Attr(attr, value);
    EndStart();
    Esc(text);
    Close(name);
}

void DlnaDidlOut::ItemHead(int32_t referenceId, int32_t objectId, int32_t parentId, int32_t restricted) {
    Open("item");
    AttrInt("id", objectId);
    if (referenceId != -1) AttrInt("refID", referenceId);
    AttrInt("parentID", parentId);
    AttrInt("restricted", restricted);
    EndStart();
}

void DlnaDidlOut::ContainerHead(int32_t referenceId, int32_t objectId, int32_t parentId, uint32_t childCount,
                                const int32_t *restricted) {
    Open("container");
    AttrInt("id", objectId);
    if (referenceId != -1) AttrInt("refID", referenceId);
    AttrInt("parentID", parentId);
    if (ChildCountWanted()) AttrInt("childCount", childCount);
    if (restricted) AttrInt("restricted", *restricted);
    if (SearchableWanted()) Raw(" searchable=\"1\"");
    // The caller may add attributes before EndStart().
}

void DlnaDidlOut::ServerUrl(const char *dir, bool withToken, int32_t id) {
    Esc(ctx_.base.data(), ctx_.base.size());
    Raw(dir);
    if (withToken) {
        Raw("/", 1);
        UInt(ctx_.token);
    }
    Raw("/", 1);
    Int(id);
}

void DlnaDidlOut::Resource(const DlnaDBText &stored, const char *dir, bool withToken, int32_t id) {
    if (DlnaDidlIsAbsoluteUrl(stored.pcBuf))
        Esc(stored);
    else
        ServerUrl(dir, withToken, id);
}

void DlnaDidlOut::MediaResource(const DlnaDBText &stored, int32_t uploading, int32_t id) {
    if (!DlnaDidlIsAbsoluteUrl(stored.pcBuf) && uploading) {
        AttrName("importUri");
        Esc(ctx_.base.data(), ctx_.base.size());
        Raw("/upnp/service/");
        UInt(ctx_.token);
        Raw("/item?id=");
        Int(id);
        Raw("\"", 1);
        EndStart();
    } else {
        EndStart();
        Resource(stored, "/upnp/service", true, id);
    }
    Close("res");
}

void DlnaDidlOut::ThumbnailResource(const DlnaDBText &thumbnail, int32_t id) {
    if (!DlnaDidlHas(thumbnail)) return;
    const char *dot = std::strrchr(thumbnail.pcBuf, '.');
    if (!dot) return;
    const char *protocolInfo = ThumbnailProtocolInfo(dot + 1);
    if (!protocolInfo) {
        DLNA_LOGI("File extension = %s is not supported for thumbnail uri", dot + 1);
        return;
    }
    Open("res");
    AttrStr("protocolInfo", protocolInfo);
    EndStart();
    Resource(thumbnail, "/upnp/service/TN", true, id);
    Close("res");
}

// ---- Dispatch ----

bool DlnaDidlWriteObject(DlnaStrBuff *buf, const DlnaDBResult *entry, const DlnaDidlContext &context) {
    if (!buf || !DlnaDBRecordOf(entry)) {
        DLNA_LOGE("Non Supported type or Invalid Input  type given: %d", entry ? static_cast<int>(entry->ulKind) : -1);
        return false;
    }
    DlnaDidlOut out(buf, context);
    switch (entry->ulKind) {
    case DLNA_DB_OBJ_PHOTO_ITEM: DlnaDidlWritePhoto(out, RecordOf<DlnaImageItemMetaData>(entry)); return true;
    case DLNA_DB_OBJ_MUSIC_ITEM: DlnaDidlWriteMusic(out, RecordOf<DlnaAudioItemMetaData>(entry)); return true;
    case DLNA_DB_OBJ_VIDEO_ITEM: DlnaDidlWriteVideo(out, RecordOf<DlnaVideoItemMetaData>(entry)); return true;
    case DLNA_DB_OBJ_EPG_ITEM: DlnaDidlWriteEpgItem(out, RecordOf<DlnaEpgItemMetaData>(entry)); return true;
    case DLNA_DB_OBJ_CHANNEL_ITEM: DlnaDidlWriteChannel(out, RecordOf<DlnaChannelItemMetaData>(entry)); return true;
    case DLNA_DB_OBJ_CHANNEL_GROUP:
        DlnaDidlWriteChannelGroup(out, RecordOf<DlnaChannelGroupContainerMetaData>(entry));
        return true;
    case DLNA_DB_OBJ_EPG_CONTAINER:
        DlnaDidlWriteEpgContainer(out, RecordOf<DlnaEpgContainerMetaData>(entry));
        return true;
    case DLNA_DB_OBJ_GENRE_CONTAINER: DlnaDidlWriteGenre(out, RecordOf<DlnaGenreContainerMetaData>(entry)); return true;
    case DLNA_DB_OBJ_PERSON_CONTAINER:
        DlnaDidlWritePerson(out, RecordOf<DlnaPersonContainerMetaData>(entry));
        return true;
    case DLNA_DB_OBJ_ALBUM_CONTAINER: DlnaDidlWriteAlbum(out, RecordOf<DlnaAlbumContainerMetaData>(entry)); return true;
    case DLNA_DB_OBJ_SIMPLE_CONTAINER:
        DlnaDidlWriteSimpleContainer(out, RecordOf<DlnaSimpleContainerMetaData>(entry));
        return true;
    case DLNA_DB_OBJ_DOWNLOAD_ITEM: DlnaDidlWriteDownload(out, RecordOf<DlnaDownloadItemMetaData>(entry)); return true;
    case DLNA_DB_OBJ_PVR_ITEM: DlnaDidlWritePvr(out, RecordOf<DlnaPVRItemMetaData>(entry)); return true;
    default:
        DLNA_LOGE("Non Supported type or Invalid Input  type given: %d", static_cast<int>(entry->ulKind));
        return false;
    }
}

uint32_t DlnaFillObjectBrowseMetadata(DlnaStrBuff *buf, const DlnaDBResult *entry, uint32_t filterBits) {
    DlnaDidlWriteObject(buf, entry, DlnaDidlMakeContext(filterBits));
    return 0;
}
