// The web server's media paths, resolved to what lies behind them: the
// content database's lookups (which serve shared objects only) and the
// private-file entries; the photo rule in web_media_photo.cpp.
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <strings.h>

#include "contentdb/readers.h"
#include "contentdb/web_lookups.h"
#include "core/log.h"
#include "core/role_hooks.h"
#include "server/web_media.h"
#include "server/web_media_photo.h"

namespace {

// Turns a request path into a filled source or a refusal. DlnaDmsResolveWebPath reads the path's
// trailing number with DlnaDmsWebPathId, then picks a resolver by substring: private files,
// thumbnail, lyric or subtitle text, or the object itself, which becomes a stream or a local file.
// Private entries and plain objects end in the photo rule, which must come last because it may
// replace the path and types set before it. The private-file table pointer is the state that
// requests share.
struct HeapFree {
    void operator()(char *text) const { std::free(text); }
};
using Heap = std::unique_ptr<char, HeapFree>;

constexpr char kTextOp[] = "DLNA.ORG_OP=01";

// Borrowed, not copied: the installed table must stay alive while a request may still be using it,
// because storing nullptr does not wait for one that has already loaded the pointer.
std::atomic<const DlnaDmsPrivateFileLookup *> g_privateFiles{nullptr};

bool Contains(const char *path, const char *part) { return std::strstr(path, part) != nullptr; }

// The type of a stored protocolInfo ("http-get:*:MIME:FOURTH").
void TypeFromProtocolInfo(const char *protocolInfo, DlnaWebMediaSource *source) {
    // Either getter may yield null, which becomes an empty string here because a std::string
    // cannot be assigned a null pointer.
    Heap mime(DlnaDBMimeGetProtoContentType(protocolInfo));
    Heap fourth(DlnaDBMimeGetProfileType(protocolInfo));
    source->contentType = mime ? mime.get() : "";
    source->fourthField = fourth ? fourth.get() : "";
}

void TypeFromObject(int32_t objectId, DlnaWebMediaSource *source) {
    Heap protocolInfo(DlnaDBGetItemMimeType(static_cast<uint32_t>(objectId)));
    TypeFromProtocolInfo(protocolInfo.get(), source);
}

int LocalText(const std::string &path, const char *contentType, DlnaWebMediaSource *source) {
    if (path.empty()) return 1;
    source->kind = DlnaWebMediaSource::LocalFile;
    source->path = path;
    source->contentType = contentType;
    source->fourthField = kTextOp;
    return 0;
}

int ResolvePrivate(const char *path, bool forOpen, int64_t id, DlnaWebMediaSource *source) {
    // Loaded once, so the null checks and the calls below see the same table even if it is
    // replaced or removed during the request.
    const DlnaDmsPrivateFileLookup *lookup = g_privateFiles.load();
    if (!lookup) return 1;
    std::string file;
    if (Contains(path, "/upnp/service/local/lyric")) {
        if (!lookup->lyric || !lookup->lyric(static_cast<uint32_t>(id), &file)) return 1;
        return LocalText(file, "text/lrc", source);
    }
    if (Contains(path, "/upnp/service/local/subtitle")) {
        // The last segment is the subtitle's index and the one before it the entry:
        // ".../subtitle/12/0.srt" asks for index 0 of entry 12.
        int64_t entryId = DlnaDmsWebPathId(path, 1);
        if (entryId < 0 || !lookup->subtitle ||
            !lookup->subtitle(static_cast<uint32_t>(entryId), static_cast<uint32_t>(id), &file))
            return 1;
        return LocalText(file, "text/srt", source);
    }
    std::string protocolInfo;
    // Here the segment before the entry id is the update id: ".../local/5/12.jpg" asks for entry
    // 12 with update id 5.
    int64_t itemUpdatedId = DlnaDmsWebPathId(path, 1);
    if (itemUpdatedId < 0 || !lookup->entry ||
        !lookup->entry(static_cast<uint32_t>(id), static_cast<uint32_t>(itemUpdatedId), &file, &protocolInfo) ||
        file.empty())
        return 1;
    source->kind = DlnaWebMediaSource::LocalFile;
    source->path = file;
    TypeFromProtocolInfo(protocolInfo.c_str(), source);
    return DlnaDmsApplyPhotoRule(forOpen, source);
}

int ResolveThumbnail(int32_t id, DlnaWebMediaSource *source) {
    Heap file(DlnaDBGetItemThumbnailUri(static_cast<uint32_t>(id)));
    if (!file) return 1;
    source->kind = DlnaWebMediaSource::LocalFile;
    source->path = file.get();
    // Typed as the DIDL-Lite announces the thumbnail, not as the object.
    const char *dot = std::strrchr(file.get(), '.');
    // Without a dot the extension is empty and the object's own type is used. A dot in a directory
    // name does no harm: "/a.b/file" gives "b/file", which matches none of the extensions.
    const char *ext = dot ? dot + 1 : "";
    if (!strcasecmp(ext, "jpg") || !strcasecmp(ext, "jpeg") || !strcasecmp(ext, "jpe")) {
        source->contentType = "image/jpeg";
        source->fourthField = "DLNA.ORG_PN=JPEG_TN";
    } else if (!strcasecmp(ext, "png")) {
        source->contentType = "image/png";
        source->fourthField = "DLNA.ORG_PN=PNG_TN";
    } else {
        TypeFromObject(id, source);
    }
    return 0;
}

// An application stream: its length as the web server announces it.
int StreamLength(const char *path, int32_t id, DlnaWebMediaSource *source) {
    // These two have no length to announce, so the body is sent chunked.
    if (Contains(path, "/upnp/service/epg") || Contains(path, "/upnp/service/channel")) {
        source->streamLength = UPNP_USING_CHUNKED;
        return 0;
    }
    if (Contains(path, "/upnp/service/pvr")) {
        DlnaDBResult *read = nullptr;
        if (DlnaDBGetMetadata(static_cast<uint32_t>(id), &read) != 0) return 1;
        // Takes ownership before the checks below, so the early return frees the result too. The
        // kind must be checked before the cast, since the record's type depends on it.
        DlnaDBResultPtr entry(read);
        if (entry->ulKind != DLNA_DB_OBJ_PVR_ITEM || !DlnaDBRecordOf(entry.get())) return 1;
        source->streamLength = static_cast<const DlnaPVRItemMetaData *>(DlnaDBRecordOf(entry.get()))->llSize;
        source->lastModified = time(nullptr);
        return 0;
    }
    struct stat st {};  // a download: the stored file's size
    if (stat(source->path.c_str(), &st) != 0) {
        DLNA_LOGE("stat() call failed for file: %s  ", source->path.c_str());
        return 1;
    }
    source->streamLength = st.st_size;
    source->lastModified = st.st_mtime;
    return 0;
}

bool IsStreamPath(const char *path) {
    return Contains(path, "/upnp/service/epg") || Contains(path, "/upnp/service/channel") ||
           Contains(path, "/upnp/service/pvr") || Contains(path, "/upnp/service/download");
}

int ResolveObject(const char *path, bool forOpen, int32_t id, DlnaWebMediaSource *source) {
    Heap uri(DlnaDBGetItemUri(static_cast<uint32_t>(id), source));
    if (!uri) return 1;
    // Set before StreamLength runs, which calls stat() on this path for a download.
    source->path = uri.get();
    TypeFromObject(id, source);
    if (IsStreamPath(path)) {
        source->kind = DlnaWebMediaSource::Stream;
        return StreamLength(path, id, source);
    }
    source->kind = DlnaWebMediaSource::LocalFile;
    return DlnaDmsApplyPhotoRule(forOpen, source);
}

}  // namespace

// Walks backwards from the end, dropping nth segments. For "/local/5/12.jpg", nth 0 reads "12.jpg"
// as 12; nth 1 moves the end to the slash before it and reads "5". Too few slashes give -1, while
// a trailing slash leaves an empty segment, which reads as 0.
int64_t DlnaDmsWebPathId(const char *path, int nth) {
    if (!path) return -1;
    const char *end = path + std::strlen(path);
    for (int i = 0; i < nth; ++i) {
        const char *slash = end;
        while (slash > path && *(slash - 1) != '/') --slash;
        if (slash == path) return -1;
        end = slash - 1;
    }
    const char *begin = end;
    while (begin > path && *(begin - 1) != '/') --begin;
    int64_t id = 0;
    for (const char *p = begin; p < end && *p >= '0' && *p <= '9'; ++p) {
        id = id * 10 + (*p - '0');
        // Tested after each digit, so the value stays small enough that the next multiplication
        // cannot overflow 64 bits, and callers can cast the result to 32 bits without loss.
        // 2147483647 passes, 2147483648 gives -1.
        if (id > INT32_MAX) return -1;
    }
    return id;
}

void DlnaDmsSetPrivateFileLookup(const DlnaDmsPrivateFileLookup *lookup) { g_privateFiles.store(lookup); }

int DlnaDmsResolveWebPath(const char *path, bool forOpen, DlnaWebMediaSource *source) {
    if (!path || !source || !DlnaDmsHandleExists()) return 1;
    if (!std::strchr(path, '/') || !Contains(path, "/upnp/service")) return 1;
    // Checked before *source is reset, so a path refused up to here leaves the caller's source
    // untouched. A later refusal may leave it partly filled.
    int64_t id = DlnaDmsWebPathId(path);
    if (id < 0) return 1;
    *source = DlnaWebMediaSource{};
    // Private ids belong to another numbering than database ids; without this branch they would
    // fall through to ResolveObject and be looked up as content objects.
    if (Contains(path, "/upnp/service/local")) return ResolvePrivate(path, forOpen, id, source);
    if (Contains(path, "/upnp/service/TN")) return ResolveThumbnail(static_cast<int32_t>(id), source);
    if (Contains(path, "/upnp/service/lyric") || Contains(path, "/upnp/service/subtitle")) {
        bool lyric = Contains(path, "/upnp/service/lyric");
        Heap file(DlnaDBGetItemSubTitleOrLyricUri(static_cast<int32_t>(id),
                                                  lyric ? DLNA_DB_EXTEND_LYRIC : DLNA_DB_EXTEND_SUBTITLE));
        return file ? LocalText(file.get(), lyric ? "text/lrc" : "text/srt", source) : 1;
    }
    // Any other path under the service prefix counts as an object id, including one without
    // digits, which asks for object 0.
    return ResolveObject(path, forOpen, static_cast<int32_t>(id), source);
}
