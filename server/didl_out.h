// The DIDL-Lite writers' own helpers: one object appended to the answer's
// buffer, piece by piece, with the request's context. Used only by
// server/didl_*.cpp.
#pragma once

#include <cstdint>
#include <cstring>

#include "contentdb/results.h"
#include "server/didl_writer.h"

inline bool DlnaDidlHas(const DlnaDBText &t) { return t.pcBuf && t.ulLen != 0; }
inline bool DlnaDidlHas(const DlnaString &t) { return t.pucBuf && t.ulLen != 0; }
inline bool DlnaDidlHas(const char *t) { return t && *t; }
inline bool DlnaDidlIsAbsoluteUrl(const char *text) { return text && std::strstr(text, "http://"); }

class DlnaDidlOut {
public:
    DlnaDidlOut(DlnaStrBuff *buf, const DlnaDidlContext &context) : buf_(buf), ctx_(context) {}

    const DlnaDidlContext &Context() const { return ctx_; }
    // res elements, and their size attribute, as the filter asks.
    bool ResWanted() const { return (ctx_.bits & (DLNA_FILTER_RES | DLNA_FILTER_RES_PROTOCOL | DLNA_FILTER_RES_SIZE)) != 0; }
    bool SizeWanted() const { return (ctx_.bits & DLNA_FILTER_RES_SIZE) != 0; }
    bool ChildCountWanted() const { return (ctx_.bits & DLNA_FILTER_CHILD_COUNT) != 0; }
    bool SearchableWanted() const { return (ctx_.bits & DLNA_FILTER_SEARCHABLE) != 0; }

    // Markup of this file's own literals.
    void Raw(const char *text, size_t n) { DlnaStrBuffAppendBytes(buf_, text, n); }
    void Raw(const char *text) { Raw(text, std::strlen(text)); }
    void Int(int64_t value);
    void UInt(uint64_t value);
    // Stored or caller texts.
    void Esc(const char *text, size_t n) { DlnaDidlAppendEscaped(buf_, text, n); }
    void Esc(const char *text) { Esc(text, std::strlen(text)); }
    void Esc(const DlnaDBText &t) { Esc(t.pcBuf, t.ulLen); }
    void Esc(const DlnaString &t) { Esc(reinterpret_cast<const char *>(t.pucBuf), t.ulLen); }

    // "<name"; attributes; ">"; "</name>".
    void Open(const char *name);
    void EndStart() { Raw(">", 1); }
    void Close(const char *name);
    template <typename T>
    void Attr(const char *name, const T &text) {  // written when present
        if (DlnaDidlHas(text)) {
            AttrName(name);
            Esc(text);
            Raw("\"", 1);
        }
    }
    void AttrStr(const char *name, const char *text);  // written when not NULL
    void AttrInt(const char *name, int64_t value);

    // "<name>text</name>", written when the text is present.
    template <typename T>
    void Element(const char *name, const T &text) {
        if (DlnaDidlHas(text)) {
            Open(name);
            EndStart();
            Esc(text);
            Close(name);
        }
    }
    void ElementInt(const char *name, int64_t value);
    // "<name attr="value">text</name>", written when both are present.
    void ElementWithAttr(const char *name, const char *attr, const DlnaDBText &value, const DlnaDBText &text);

    // Heads; Close("item") / Close("container") end them. ContainerHead
    // leaves the start tag open for further attributes: EndStart() ends it.
    void ItemHead(int32_t referenceId, int32_t objectId, int32_t parentId, int32_t restricted);
    void ContainerHead(int32_t referenceId, int32_t objectId, int32_t parentId, uint32_t childCount,
                       const int32_t *restricted);

    // base + dir + ["/" token] + "/" id.
    void ServerUrl(const char *dir, bool withToken, int32_t id);
    // The content of a stored resource: the stored text when it holds
    // "http://", else the server's URL.
    void Resource(const DlnaDBText &stored, const char *dir, bool withToken, int32_t id);
    // Ends the open res start tag of a photo, music or video item and
    // writes its content: the stored URL, the importUri of an upload in
    // progress (empty element), or the media URL.
    void MediaResource(const DlnaDBText &stored, int32_t uploading, int32_t id);
    // The second res of a jpeg or png thumbnail.
    void ThumbnailResource(const DlnaDBText &thumbnail, int32_t id);

private:
    void AttrName(const char *name);

    DlnaStrBuff *buf_;
    const DlnaDidlContext &ctx_;
};

// Per-kind writers (didl_items.cpp, didl_tv.cpp, didl_containers.cpp).
void DlnaDidlWritePhoto(DlnaDidlOut &out, const DlnaImageItemMetaData &r);
void DlnaDidlWriteMusic(DlnaDidlOut &out, const DlnaAudioItemMetaData &r);
void DlnaDidlWriteVideo(DlnaDidlOut &out, const DlnaVideoItemMetaData &r);
void DlnaDidlWriteEpgItem(DlnaDidlOut &out, const DlnaEpgItemMetaData &r);
void DlnaDidlWriteChannel(DlnaDidlOut &out, const DlnaChannelItemMetaData &r);
void DlnaDidlWriteDownload(DlnaDidlOut &out, const DlnaDownloadItemMetaData &r);
void DlnaDidlWritePvr(DlnaDidlOut &out, const DlnaPVRItemMetaData &r);
void DlnaDidlWriteChannelGroup(DlnaDidlOut &out, const DlnaChannelGroupContainerMetaData &r);
void DlnaDidlWriteEpgContainer(DlnaDidlOut &out, const DlnaEpgContainerMetaData &r);
void DlnaDidlWriteGenre(DlnaDidlOut &out, const DlnaGenreContainerMetaData &r);
void DlnaDidlWritePerson(DlnaDidlOut &out, const DlnaPersonContainerMetaData &r);
void DlnaDidlWriteAlbum(DlnaDidlOut &out, const DlnaAlbumContainerMetaData &r);
void DlnaDidlWriteSimpleContainer(DlnaDidlOut &out, const DlnaSimpleContainerMetaData &r);
