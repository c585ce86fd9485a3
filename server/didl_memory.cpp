// DIDL-Lite of in-memory entries: private files that the controller pushes
// to renderers, the items CreateObject makes, in-memory containers.
#include "contentdb/add_context.h"
#include "server/didl_out.h"

namespace {

void Head(DlnaDidlOut &out, const DlnaDmsDidlItemInfo &item) {
    out.Open("item");
    out.AttrInt("id", item.iObjectId);
    out.AttrInt("parentID", item.iParentId);
    out.AttrStr("restricted", item.pcRestricted);
    out.EndStart();
    out.Element("dc:title", item.pcTitle);
    out.Element("upnp:class", item.pcClass);
}

// base + "/upnp/service/" + token + "/" + ItemUpdatedId + "/item?id=" + id
void ImportUri(DlnaDidlOut &out, uint32_t itemUpdatedId, int32_t id) {
    out.Raw(" importUri=\"");
    out.Esc(out.Context().base.data(), out.Context().base.size());
    out.Raw("/upnp/service/");
    out.UInt(out.Context().token);
    out.Raw("/", 1);
    out.UInt(itemUpdatedId);
    out.Raw("/item?id=");
    out.Int(id);
    out.Raw("\"", 1);
}

void Subtitles(DlnaDidlOut &out, const DlnaDmsSubTitleList *list, int32_t id) {
    if (!list || !list->pstHead) return;
    out.Open("upnp:subtitleList");
    out.EndStart();
    uint32_t index = 0;
    for (const DlnaDmsSubTitleNode *node = list->pstHead; node; node = node->pstNext, ++index) {
        out.Open("upnp:subtitleuri");
        out.Attr("language", node->stLanguage);
        out.EndStart();
        if (DlnaDidlHas(node->stPath)) {
            out.ServerUrl("/upnp/service/local/subtitle", false, id);
            out.Raw("/", 1);
            out.UInt(index);
        }
        out.Close("upnp:subtitleuri");
    }
    out.Close("upnp:subtitleList");
}

}  // namespace

void DlnaDmsDidlAddItem(DlnaStrBuff *buf, const DlnaDmsDidlItemInfo *item, uint32_t filterBits, uint32_t importFlag,
                        uint32_t localFlag, uint32_t itemUpdatedId) {
    if (!buf || !item) return;
    DlnaDidlContext context = DlnaDidlMakeContext(filterBits);
    DlnaDidlOut out(buf, context);
    Head(out, *item);
    if (item->stLyricPath.ulLen != 0) {
        out.Open("upnp:lyricsURI");
        out.EndStart();
        out.ServerUrl("/upnp/service/local/lyric", false, item->iObjectId);
        out.Close("upnp:lyricsURI");
    }
    Subtitles(out, item->pstSubTitles, item->iObjectId);
    if (out.ResWanted()) {
        out.Open("res");
        out.AttrStr("protocolInfo", item->pcProtocolInfo);
        if (out.SizeWanted()) out.AttrInt("size", static_cast<int64_t>(item->ullSize));
        if (importFlag) {
            ImportUri(out, itemUpdatedId, item->iObjectId);
            out.EndStart();
        } else {
            out.EndStart();
            if (DlnaDidlIsAbsoluteUrl(item->pcUrl)) {
                out.Esc(item->pcUrl);
            } else {
                out.Esc(context.base.data(), context.base.size());
                out.Raw(localFlag ? "/upnp/service/local/" : "/upnp/service/");
                out.UInt(context.token);
                out.Raw("/", 1);
                out.UInt(itemUpdatedId);
                out.Raw("/", 1);
                if (item->pcUrl) out.Esc(item->pcUrl);
            }
        }
        out.Close("res");
    }
    out.Close("item");
}

void DlnaDmsDidlAddImportItem(DlnaStrBuff *buf, const DlnaDmsDidlItemInfo *item, const char *extra,
                              uint32_t itemUpdatedId) {
    if (!buf || !item) return;
    DlnaDidlContext context = DlnaDidlMakeContext(0);
    DlnaDidlOut out(buf, context);
    Head(out, *item);
    out.Open("res");
    out.AttrStr("protocolInfo", item->pcProtocolInfo);
    ImportUri(out, itemUpdatedId, item->iObjectId);
    out.EndStart();
    if (extra) {
        out.Raw(" ", 1);
        out.Esc(extra);
    }
    out.Close("res");
    out.Close("item");
}

void DlnaDmsDidlAddContainer(DlnaStrBuff *buf, const DlnaDmsDidlContainerInfo *container, uint32_t filterBits) {
    if (!buf || !container) return;
    DlnaDidlContext context = DlnaDidlMakeContext(filterBits);
    DlnaDidlOut out(buf, context);
    out.Open("container");
    out.AttrInt("id", container->iObjectId);
    out.AttrInt("parentID", container->iParentId);
    if (out.ChildCountWanted() && container->iChildCount >= 0) out.AttrInt("childCount", container->iChildCount);
    out.AttrStr("restricted", container->pcRestricted);
    if (out.SearchableWanted()) out.AttrStr("searchable", container->pcSearchable);
    out.EndStart();
    out.Element("dc:title", container->pcTitle);
    out.Element("upnp:class", container->pcClass);
    out.Open("upnp:storageUsed");
    out.EndStart();
    out.UInt(container->ullStorageUsed);
    out.Close("upnp:storageUsed");
    out.Close("container");
}
