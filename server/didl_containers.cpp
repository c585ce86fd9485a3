// DIDL-Lite of the stored containers: channel groups, EPG containers,
// genres, persons, albums and plain containers.
#include "server/didl_out.h"

namespace {

// Head, title and class of the kinds that share the container head.
template <typename Record>
void Head(DlnaDidlOut &out, const Record &r) {
    out.ContainerHead(r.iReferenceID, r.iObjectId, r.iParentId, r.ulChildCount, &r.iRestricted);
    out.EndStart();
    out.Element("dc:title", r.stTitle);
    out.Element("upnp:class", r.stClass);
}

}  // namespace

void DlnaDidlWriteChannelGroup(DlnaDidlOut &out, const DlnaChannelGroupContainerMetaData &r) {
    Head(out, r);
    if (DlnaDidlHas(r.stChannelGroupName)) {
        out.Open("upnp:channelGroupName");
        out.Attr("id", r.stChannelGroupNameId);
        out.EndStart();
        out.Esc(r.stChannelGroupName);
        out.Close("upnp:channelGroupName");
    }
    out.Element("dlna:containerType", r.stDlnaContainerType);
    out.Close("container");
}

void DlnaDidlWriteEpgContainer(DlnaDidlOut &out, const DlnaEpgContainerMetaData &r) {
    Head(out, r);
    out.ElementInt("upnp:channelNr", r.iChannelNr);
    out.Element("upnp:channelName", r.stChannelName);
    out.ElementWithAttr("upnp:channelID", "type", r.stChannelIdType, r.stChannelId);
    out.Close("container");
}

void DlnaDidlWriteGenre(DlnaDidlOut &out, const DlnaGenreContainerMetaData &r) {
    Head(out, r);
    out.Element("Genre", r.stGenre);
    out.Element("Description", r.stDescription);
    out.Close("container");
}

void DlnaDidlWritePerson(DlnaDidlOut &out, const DlnaPersonContainerMetaData &r) {
    Head(out, r);
    out.Element("Language", r.stLanguage);
    out.Element("Genre", r.stGenre);
    out.Close("container");
}

void DlnaDidlWriteAlbum(DlnaDidlOut &out, const DlnaAlbumContainerMetaData &r) {
    // Albums carry no restricted attribute.
    out.ContainerHead(r.iReferenceID, r.iObjectId, r.iParentId, r.ulChildCount, nullptr);
    out.EndStart();
    out.Element("dc:title", r.stTitle);
    out.Element("upnp:class", r.stClass);
    out.Close("container");
}

void DlnaDidlWriteSimpleContainer(DlnaDidlOut &out, const DlnaSimpleContainerMetaData &r) {
    out.ContainerHead(r.iReferenceID, r.iObjectId, r.iParentId, r.ulChildCount, &r.iRestricted);
    out.Attr("connectedPort", r.stConnectedPort);
    out.EndStart();
    out.Element("dc:title", r.stTitle);
    out.Element("upnp:class", r.stClass);
    out.Close("container");
}
