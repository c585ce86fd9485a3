// DIDL-Lite of the shared media items: photos, music tracks and videos.
#include <strings.h>

#include "core/log.h"
#include "server/didl_out.h"

namespace {

// "WxH" as the resolution attribute.
void Resolution(DlnaDidlOut &out, int32_t width, int32_t height) {
    out.Raw(" resolution=\"");
    out.Int(width);
    out.Raw("x", 1);
    out.Int(height);
    out.Raw("\"", 1);
}

void AlbumArt(DlnaDidlOut &out, const DlnaDBText &thumbnail, int32_t id) {
    if (!DlnaDidlHas(thumbnail)) return;
    const char *dot = std::strrchr(thumbnail.pcBuf, '.');
    if (!dot) return;
    const char *extension = dot + 1;
    out.Open("upnp:albumArtURI");
    if (!strcasecmp(extension, "jpg") || !strcasecmp(extension, "jpeg") || !strcasecmp(extension, "jpe"))
        out.Raw(" dlna:profileID=\"JPEG_TN\"");
    else if (!strcasecmp(extension, "png"))
        out.Raw(" dlna:profileID=\"PNG_TN\"");
    else
        DLNA_LOGI("file extension is other thanjpeg and png");
    out.Raw(" xmlns:dlna=\"urn:schemas-dlna-org:metadata-1-0/\"");
    out.EndStart();
    out.Resource(thumbnail, "/upnp/service/TN", true, id);
    out.Close("upnp:albumArtURI");
}

void SubtitleList(DlnaDidlOut &out, const DlnaDmsSubTitleInfo *subtitles, uint32_t count) {
    if (!subtitles || count == 0) return;
    out.Open("upnp:subtitleList");
    out.EndStart();
    for (uint32_t i = 0; i < count; ++i) {
        out.Open("upnp:subtitleuri");
        out.Attr("language", subtitles[i].stLanguage);
        out.EndStart();
        if (DlnaDidlHas(subtitles[i].stPath)) out.Esc(subtitles[i].stPath);
        out.Close("upnp:subtitleuri");
    }
    out.Close("upnp:subtitleList");
}

// dc:date zero-padded, whatever the stored text's padding.
void DateElement(DlnaDidlOut &out, const DlnaDBText &stored) {
    if (!DlnaDidlHas(stored)) return;
    out.Element("dc:date", DlnaDidlIsoDate(stored.pcBuf, stored.ulLen).c_str());
}

}  // namespace

void DlnaDidlWritePhoto(DlnaDidlOut &out, const DlnaImageItemMetaData &r) {
    out.ItemHead(r.iReferenceID, r.iObjectId, r.iParentId, r.iRestricted);
    out.Element("dc:title", r.stTitle);
    out.Element("upnp:class", r.stClass);
    DateElement(out, r.stDateTaken);
    out.Element("upnp:album", r.stAlbum);
    if (out.ResWanted()) {
        out.Open("res");
        out.Attr("protocolInfo", r.stMimeType);
        if (r.iWidth > 0 && r.iHeight > 0) Resolution(out, r.iWidth, r.iHeight);
        if (out.SizeWanted()) out.AttrInt("size", r.llSize);
        out.AttrInt("colorDepth", r.iColorDepth);
        out.MediaResource(r.stPhotoURI, r.iUploadInprogress, r.iObjectId);
        out.ThumbnailResource(r.stThumbnailsURI, r.iObjectId);
    }
    out.Close("item");
}

void DlnaDidlWriteMusic(DlnaDidlOut &out, const DlnaAudioItemMetaData &r) {
    out.ItemHead(r.iReferenceID, r.iObjectId, r.iParentId, r.iRestricted);
    out.Element("dc:title", r.stTitle);
    out.Element("upnp:class", r.stClass);
    DateElement(out, r.stDateAdded);
    out.Element("upnp:album", r.stAlbum);
    out.Element("upnp:lyricsURI", r.stLyricURI);
    out.Element("upnp:artist", r.stArtist);
    out.Element("korvex:datamodified", r.stDateModified);
    out.Element("upnp:genre", r.stGenre);
    if (out.ResWanted()) {
        out.Open("res");
        out.Attr("protocolInfo", r.stMimeType);
        if (out.SizeWanted()) out.AttrInt("size", r.llSize);
        out.Attr("duration", r.stDuration);
        out.Attr("year", r.stYear);
        out.Attr("copyright", r.stCopyright);
        out.Attr("composer", r.stComposer);
        out.AttrInt("bitrate", r.iBitrate);
        out.Attr("sampleFrequency", r.stSampleRate);
        out.AttrInt("nrAudioChannels", r.iNrAudioChannels);
        out.Attr("entertainmentURI", r.stEntertainmentURI);
        out.MediaResource(r.stMusicURI, r.iUploadInprogress, r.iObjectId);
    }
    AlbumArt(out, r.stThumbnailsURI, r.iObjectId);
    out.Close("item");
}

void DlnaDidlWriteVideo(DlnaDidlOut &out, const DlnaVideoItemMetaData &r) {
    out.ItemHead(r.iReferenceID, r.iObjectId, r.iParentId, r.iRestricted);
    out.Element("dc:title", r.stTitle);
    out.Element("upnp:class", r.stClass);
    DateElement(out, r.stDateTaken);
    out.Element("upnp:album", r.stAlbum);
    SubtitleList(out, r.pstSubTitles, r.ulSubTitleCount);
    if (out.ResWanted()) {
        out.Open("res");
        out.Attr("protocolInfo", r.stMimeType);
        if (r.iWidth != 0 && r.iHeight != 0) Resolution(out, r.iWidth, r.iHeight);
        if (out.SizeWanted()) out.AttrInt("size", r.llSize);
        out.Attr("duration", r.stDuration);
        out.AttrInt("bitrate", r.iBitrate);
        out.AttrInt("colorDepth", r.iColorDepth);
        out.AttrInt("nrAudioChannels", r.iNrAudioChannels);
        out.MediaResource(r.stVideoURI, r.iUploadInprogress, r.iObjectId);
        out.ThumbnailResource(r.stThumbnailsURI, r.iObjectId);
    }
    out.Close("item");
}
