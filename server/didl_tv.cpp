// DIDL-Lite of the application's items: EPG events, channels, downloads
// and recordings. Their res is always written (no filter bits decide it);
// the streams behind them are served through the application.
#include <climits>
#include <string>

#include "server/didl_out.h"

namespace {

void Descriptions(DlnaDidlOut &out, const DlnaPVRDesInfo *list, uint32_t count) {
    if (!list || count == 0) return;
    out.Open("descriptionList");
    out.EndStart();
    for (uint32_t i = 0; i < count; ++i) {
        out.Open("description");
        out.EndStart();
        out.Element("ProgramLanguageCode", list[i].stProgramLanguageCode);
        out.Element("ProgramTitle", list[i].stProgramTitle);
        out.Element("ProgramDes", list[i].stProgramDes);
        out.Close("description");
    }
    out.Close("descriptionList");
}

// The id of a stored URL of this server's own stream form
// "http://HOST:PORT" + dir + "/" + id, or -1 for any other text. Such URLs
// are stored with the address the server had when the object was added.
int64_t OwnStreamId(const DlnaDBText &stored, const char *dir) {
    if (!DlnaDidlHas(stored)) return -1;
    std::string url(stored.pcBuf, stored.ulLen);
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0) return -1;
    size_t path = url.find('/', scheme.size());
    if (path == std::string::npos) return -1;
    const std::string prefix = std::string(dir) + "/";
    if (url.compare(path, prefix.size(), prefix) != 0) return -1;
    std::string digits = url.substr(path + prefix.size());
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    int64_t id = std::stoll(digits);
    return id <= INT32_MAX ? id : -1;
}

// The res of a channel or an EPG event (playstate: EPG only): the stored
// VideoUri, or, when it is this server's own stream URL, that URL with the
// server's current address and port, so that it still answers after an
// address or port change.
template <typename Record>
void BroadcastResource(DlnaDidlOut &out, const Record &r, const int32_t *playState, const char *dir) {
    out.Open("res");
    out.Attr("protocolInfo", r.stMimeType);
    out.AttrInt("contentSource", r.iResContentSource);
    out.AttrInt("programRating", r.iResProgramRating);
    if (playState) out.AttrInt("playstate", *playState);
    out.Attr("iptvContentID", r.stResIPTVContentId);
    out.Attr("iptvUserID", r.stResIPTVUserId);
    out.EndStart();
    int64_t ownId = OwnStreamId(r.stVideoUri, dir);
    if (ownId >= 0)
        out.ServerUrl(dir, false, static_cast<int32_t>(ownId));
    else if (DlnaDidlHas(r.stVideoUri))
        out.Esc(r.stVideoUri);
    out.Close("res");
}

}  // namespace

void DlnaDidlWriteEpgItem(DlnaDidlOut &out, const DlnaEpgItemMetaData &r) {
    out.ItemHead(r.iReferenceID, r.iObjectId, r.iParentId, r.iRestricted);
    out.Element("dc:title", r.stTitle);
    out.Element("upnp:class", r.stClass);
    out.Element("upnp:programTitle", r.stProgramTitle);
    out.Element("upnp:programID", r.stProgramId);
    out.ElementInt("upnp:channelNr", r.iChannelNr);
    out.Element("upnp:channelName", r.stChannelName);
    out.ElementWithAttr("upnp:channelID", "type", r.stChannelIdType, r.stChannelId);
    out.ElementInt("upnp:recordable", r.iRecordable);
    out.Element("upnp:scheduledStartTime", r.stScheduledStartTime);
    out.Element("upnp:scheduledEndTime", r.stScheduledEndTime);
    out.Element("dc:description", r.stDescription);
    out.Element("upnp:epgProviderName", r.stEpgProviderName);
    out.Element("upnp:genre", r.stGenre);
    out.Element("upnp:actor", r.stActor);
    out.Element("upnp:director", r.stDirector);
    out.Element("dc:publisher", r.stPublisher);
    out.Element("dc:language", r.stLanguage);
    out.ElementWithAttr("upnp:price", "currency", r.stPriceCurrency, r.stPrice);
    BroadcastResource(out, r, &r.iResPlayState, "/upnp/service/epg");
    out.Close("item");
}

void DlnaDidlWriteChannel(DlnaDidlOut &out, const DlnaChannelItemMetaData &r) {
    out.ItemHead(r.iReferenceID, r.iObjectId, r.iParentId, r.iRestricted);
    out.Element("dc:title", r.stTitle);
    out.Element("upnp:class", r.stClass);
    out.ElementInt("upnp:channelNr", r.iChannelNr);
    out.Element("upnp:channelName", r.stChannelName);
    out.Element("upnp:icon", r.stChannelIcon);
    out.ElementWithAttr("upnp:channelID", "type", r.stChannelIdType, r.stChannelId);
    out.ElementInt("upnp:recordable", r.iRecordable);
    out.ElementWithAttr("upnp:price", "currency", r.stPriceCurrency, r.stPrice);
    BroadcastResource(out, r, nullptr, "/upnp/service/channel");
    out.Close("item");
}

void DlnaDidlWriteDownload(DlnaDidlOut &out, const DlnaDownloadItemMetaData &r) {
    out.ItemHead(r.iReferenceID, r.iObjectId, r.iParentId, r.iRestricted);
    out.Element("dc:title", r.stTitle);
    out.Element("upnp:class", r.stClass);
    out.Element("upnp:programTitle", r.stProgramTitle);
    out.Element("upnp:appMetadata", r.stAppMetadata);
    out.Element("upnp:dateTime", r.stXDatetime);
    out.Open("res");
    if (out.SizeWanted()) out.AttrInt("size", r.llSize);
    out.Attr("protocolInfo", r.stMimeType);
    out.AttrInt("bitrate", r.iBitrate);
    out.Attr("duration", r.stDuration);
    out.Attr("upnp:DMRType", r.stXDMRType);
    out.Attr("iptvContentID", r.stXContentId);
    out.Attr("iptvUserID", r.stXUserId);
    out.Attr("programRating", r.stXProgramRating);
    out.EndStart();
    out.Resource(r.stFilePath, "/upnp/service/download", false, r.iObjectId);
    out.Close("res");
    out.Close("item");
}

void DlnaDidlWritePvr(DlnaDidlOut &out, const DlnaPVRItemMetaData &r) {
    out.ItemHead(r.iReferenceID, r.iObjectId, r.iParentId, r.iRestricted);
    out.Element("dc:title", r.stTitle);
    out.Element("upnp:class", r.stClass);
    out.Element("upnp:scheduleId", r.stScheduleId);
    out.Element("upnp:recordType", r.stRecordType);
    out.Element("upnp:channelKey", r.stChannelKey);
    out.Element("upnp:parentScheduledId", r.stParentScheduleId);
    out.Element("upnp:createTime", r.stCreateTime);
    out.Element("upnp:startTime", r.stStartTime);
    out.Element("upnp:endTime", r.stEndTime);
    out.Element("upnp:extendInfo", r.stExtendInfo);
    out.ElementInt("upnp:state", r.iState);
    out.Open("res");
    if (out.SizeWanted()) out.AttrInt("size", r.llSize);
    out.Attr("protocolInfo", r.stMimeType);
    out.AttrInt("bitrate", r.iBitrate);
    out.AttrInt("contentSource", r.iContentSource);
    out.Attr("duration", r.stDuration);
    out.Attr("iptvContentID", r.stContentId);
    out.Attr("iptvUserID", r.stUserId);
    out.Attr("programRating", r.stProgramRating);
    out.AttrInt("contentType", r.iContentType);
    out.EndStart();
    out.Resource(r.stFilePath, "/upnp/service/pvr", false, r.iObjectId);
    out.Close("res");
    Descriptions(out, r.pstDescriptions, r.ulDescriptionCount);
    out.Close("item");
}
