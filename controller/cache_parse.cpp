// DIDL-Lite of remote servers into cache records.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "controller/cache_records.h"
#include "core/class_types.h"
#include "core/ixml_owners.h"
#include "core/log.h"
#include "core/xml_peer_text.h"

namespace {

// The node after node in document order below root (its children first
// when descend), or nullptr at the end.
IXML_Node *NextInOrder(IXML_Node *node, IXML_Node *root, bool descend) {
    // With descend false the children of node are passed over, but its siblings and those of its
    // ancestors still follow.
    if (descend)
        if (IXML_Node *child = ixmlNode_getFirstChild(node)) return child;
    while (node && node != root && !ixmlNode_getNextSibling(node)) node = ixmlNode_getParentNode(node);
    return !node || node == root ? nullptr : ixmlNode_getNextSibling(node);
}

// What one object element holds: the first element of each name within
// it, all upnp:subtitleuri and all description elements, in one walk.
class ObjectView {
public:
    // Walks the whole subtree once, at any depth, so that the many lookups of a record need no
    // walk of their own. The object element itself is not entered, only what lies below it.
    explicit ObjectView(IXML_Element *object) : object_(object) {
        IXML_Node *root = reinterpret_cast<IXML_Node *>(object);
        for (IXML_Node *node = ixmlNode_getFirstChild(root); node; node = NextInOrder(node, root, true)) {
            const char *name = ixmlNode_getNodeType(node) == eELEMENT_NODE ? ixmlNode_getNodeName(node) : nullptr;
            if (!name) continue;
            auto *element = reinterpret_cast<IXML_Element *>(node);
            // emplace does not replace an existing key, so the first element of a name in document
            // order wins. Of several res elements, the first one supplies the URI and all res
            // attributes.
            first_.emplace(name, element);
            if (std::strcmp(name, "upnp:subtitleuri") == 0) subtitles.push_back(element);
            if (std::strcmp(name, "description") == 0) descriptions.push_back(element);
        }
        // Looked up after the walk, when the map is complete, and kept because most fields of some
        // records are attributes of it.
        res_ = Element("res");
    }

    // Names are compared with their prefix as written in the document: dc:title is found, while a
    // plain title is another name.
    IXML_Element *Element(const char *name) const {
        auto it = first_.find(name);
        return it == first_.end() ? nullptr : it->second;
    }
    // Reads the object element's own attributes, such as id and parentID; those of the first res
    // go through ResAttr. Both give nullptr for an attribute that is absent.
    const char *Attr(const char *name) const { return ixmlElement_getAttribute(object_, name); }
    const char *ResAttr(const char *name) const { return res_ ? ixmlElement_getAttribute(res_, name) : nullptr; }
    const char *Text(const char *name) const { return TextOf(Element(name)); }
    const char *AttrOf(const char *element, const char *name) const {
        IXML_Element *e = Element(element);
        return e ? ixmlElement_getAttribute(e, name) : nullptr;
    }

    // Gives the text only when the first child is a text node; an empty element, or one that
    // starts with a child element, counts as having no text. The pointer belongs to the document
    // and is valid only as long as that is.
    static const char *TextOf(IXML_Element *element) {
        if (!element) return nullptr;
        IXML_Node *child = ixmlNode_getFirstChild(reinterpret_cast<IXML_Node *>(element));
        if (!child || ixmlNode_getNodeType(child) != eTEXT_NODE) return nullptr;
        return ixmlNode_getNodeValue(child);
    }

    std::vector<IXML_Element *> subtitles;
    std::vector<IXML_Element *> descriptions;

private:
    IXML_Element *object_;
    IXML_Element *res_ = nullptr;
    // The keys point at the node names inside the document and are not copies, so a view must not
    // outlive its document or see it changed.
    std::unordered_map<std::string_view, IXML_Element *> first_;
};

// Copies texts into a record, remembering a text too long or a failed
// allocation.
struct Filler {
    // The two flags have different results: noMemory ends the parsing of the page, tooLong drops
    // just this object. Both stay set, so the fill functions can copy every field and leave the
    // check to FillRecord.
    bool noMemory = false;
    bool tooLong = false;

    void Text(DlnaString *out, const char *text) {
        // An absent element or attribute is no error; the field keeps the value it had in the new
        // record.
        if (!text) return;
        const size_t len = std::strlen(text);
        if (len > kDlnaDmcCacheMaxText) {
            tooLong = true;
            return;
        }
        if (!DlnaDmcSetString(out, text, len)) noMemory = true;
    }
    int32_t Result() const { return noMemory ? 1001 : 0; }
};

// Decimal, as atoi reads it (no digits: 0), clamped to the type.
int64_t Number(const char *text, int64_t low, int64_t high) {
    // Absent text gives 0, so a record cannot tell a missing number from a zero. Reading stops at
    // the first character that is no digit: "12abc" gives 12.
    if (!text) return 0;
    errno = 0;
    long long value = std::strtoll(text, nullptr, 10);
    // strtoll itself stops at the 64-bit limits, so even longer numbers end up in this clamp.
    if (value < low) return low;
    if (value > high) return high;
    return value;
}
// "-5" gives 0 and "5000000000" gives 4294967295 instead of wrapping round.
uint32_t U32(const char *text) { return static_cast<uint32_t>(Number(text, 0, UINT32_MAX)); }
int32_t I32(const char *text) { return static_cast<int32_t>(Number(text, INT32_MIN, INT32_MAX)); }
// A size: digits only, 64 bits; anything else (negative, not a number) 0.
uint64_t Size(const char *text) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t') ++text;
    // strtoull accepts a minus sign and would turn "-1" into 18446744073709551615, so the first
    // character must be a digit. Text after the digits is ignored: "12 MB" gives 12.
    if (*text < '0' || *text > '9') return 0;
    errno = 0;
    unsigned long long value = std::strtoull(text, nullptr, 10);
    // A number beyond 64 bits counts as unknown, 0, and is not clamped as in Number.
    return errno == ERANGE ? 0 : value;
}
uint32_t Flag(const char *text) {
    // Only these two spellings count as words; "1" becomes 1 through U32, while "false" and "True"
    // have no digits and become 0.
    if (text && (std::strcmp(text, "true") == 0 || std::strcmp(text, "TRUE") == 0)) return 1;
    return U32(text);
}

// Fills the head that all records except containers share. Ids are attributes of the object, title
// and class are child elements, and the URI is the text of the first res.
void DlnaDmcCacheGetBaseItemInfo(const ObjectView &v, DlnaDmcBaseItemInfo *head, Filler *f) {
    f->Text(&head->stId, v.Attr("id"));
    f->Text(&head->stRefId, v.Attr("refID"));
    f->Text(&head->stParentId, v.Attr("parentID"));
    f->Text(&head->stTitle, v.Text("dc:title"));
    f->Text(&head->stClass, v.Text("upnp:class"));
    f->Text(&head->stResUri, v.Text("res"));
    f->Text(&head->stProtocolInfo, v.ResAttr("protocolInfo"));
    head->ullSize = Size(v.ResAttr("size"));
}

// Properties of the file, such as the resolution, are attributes of the first res; those of the
// work, such as date and album, are elements. The other kinds follow the same split, so check
// which side a new field is on.
void DlnaDmcCacheGetImageInfo(const ObjectView &v, DlnaDmcImageInfo *r, Filler *f) {
    f->Text(&r->stResolution, v.ResAttr("resolution"));
    f->Text(&r->stDate, v.Text("dc:date"));
    f->Text(&r->stAlbum, v.Text("upnp:album"));
    r->ulColorDepth = U32(v.ResAttr("colorDepth"));
}

void DlnaDmcCacheGetAudioInfo(const ObjectView &v, DlnaDmcAudioInfo *r, Filler *f) {
    f->Text(&r->stDuration, v.ResAttr("duration"));
    f->Text(&r->stArtist, v.Text("upnp:artist"));
    f->Text(&r->stAlbum, v.Text("upnp:album"));
    f->Text(&r->stGenre, v.Text("upnp:genre"));
    r->ulBitrate = U32(v.ResAttr("bitrate"));
    r->ulSampleFrequency = U32(v.ResAttr("sampleFrequency"));
    f->Text(&r->stLyricsURI, v.Text("upnp:lyricsURI"));
    f->Text(&r->stComposer, v.ResAttr("composer"));
    r->ulNrAudioChannels = U32(v.ResAttr("nrAudioChannels"));
    f->Text(&r->stDate, v.Text("dc:date"));
    f->Text(&r->stYear, v.ResAttr("year"));
    f->Text(&r->stCopyright, v.ResAttr("copyright"));
    f->Text(&r->stEntertainmentURI, v.ResAttr("entertainmentURI"));
}

void DlnaDmcCacheGetVideoInfo(const ObjectView &v, DlnaDmcVideoInfo *r, Filler *f) {
    f->Text(&r->stResolution, v.ResAttr("resolution"));
    f->Text(&r->stDuration, v.ResAttr("duration"));
    f->Text(&r->stAlbum, v.Text("upnp:album"));
    f->Text(&r->stDate, v.Text("dc:date"));
    r->ulBitrate = U32(v.ResAttr("bitrate"));
    r->ulColorDepth = U32(v.ResAttr("colorDepth"));
    r->ulNrAudioChannels = U32(v.ResAttr("nrAudioChannels"));
    // Without subtitles the list pointer stays as it was in the new record, so readers must expect
    // a record that has no list.
    if (v.subtitles.empty()) return;
    auto *list = static_cast<DlnaDmcSubTitleList *>(std::calloc(1, sizeof(DlnaDmcSubTitleList)));
    // Both blocks must exist before the record gets the list; if the second allocation fails, the
    // first is freed here because nothing else refers to it yet.
    if (!list || !(list->pstSubTitles = static_cast<DlnaDmsSubTitleInfo *>(
                       std::calloc(v.subtitles.size(), sizeof(DlnaDmsSubTitleInfo))))) {
        std::free(list);
        f->noMemory = true;
        return;
    }
    r->pstSubTitleList = list;
    // The count is set before the texts are copied. The entries are zeroed, so a copy that fails
    // half-way leaves a list whose untouched entries are empty.
    list->ulCount = static_cast<uint32_t>(v.subtitles.size());
    for (size_t i = 0; i < v.subtitles.size(); ++i) {
        f->Text(&list->pstSubTitles[i].stLanguage, ixmlElement_getAttribute(v.subtitles[i], "language"));
        f->Text(&list->pstSubTitles[i].stPath, ObjectView::TextOf(v.subtitles[i]));
    }
}

void DlnaDmcCacheGetChannelInfo(const ObjectView &v, DlnaDmcChannelInfo *r, Filler *f) {
    r->iChannelNr = I32(v.Text("upnp:channelNr"));
    f->Text(&r->stChannelName, v.Text("upnp:channelName"));
    f->Text(&r->stIcon, v.Text("upnp:icon"));
    r->iChannelId = I32(v.Text("upnp:channelID"));
    // The type is an attribute of the upnp:channelID element whose text is the id; AttrOf gives
    // nullptr when the element is missing, and the field is left alone.
    f->Text(&r->stChannelIdType, v.AttrOf("upnp:channelID", "type"));
    r->iContentSource = I32(v.ResAttr("contentSource"));
    r->iProgramRating = I32(v.ResAttr("programRating"));
    r->iRecordable = I32(v.Text("upnp:recordable"));
    f->Text(&r->stIPTVContentId, v.ResAttr("iptvContentID"));
    f->Text(&r->stIPTVUserId, v.ResAttr("iptvUserID"));
    f->Text(&r->stPrice, v.Text("upnp:price"));
    f->Text(&r->stPriceCurrency, v.AttrOf("upnp:price", "currency"));
}

void DlnaDmcCacheGetDownloadInfo(const ObjectView &v, DlnaDmcDownloadInfo *r, Filler *f) {
    f->Text(&r->stProgramTitle, v.Text("upnp:programTitle"));
    f->Text(&r->stDMRType, v.ResAttr("upnp:DMRType"));
    f->Text(&r->stAppMetadata, v.Text("upnp:appMetadata"));
    r->ulBitrate = U32(v.ResAttr("bitrate"));
    f->Text(&r->stDuration, v.ResAttr("duration"));
    f->Text(&r->stIPTVContentId, v.ResAttr("iptvContentID"));
    f->Text(&r->stDate, v.Text("upnp:dateTime"));
}

void DlnaDmcCacheGetEPGInfo(const ObjectView &v, DlnaDmcEPGInfo *r, Filler *f) {
    r->iChannelNr = I32(v.Text("upnp:channelNr"));
    f->Text(&r->stChannelName, v.Text("upnp:channelName"));
    r->iChannelId = I32(v.Text("upnp:channelID"));
    f->Text(&r->stChannelIdType, v.AttrOf("upnp:channelID", "type"));
    f->Text(&r->stProgramTitle, v.Text("upnp:programTitle"));
    f->Text(&r->stProgramId, v.Text("upnp:programID"));
    r->iContentSource = I32(v.ResAttr("contentSource"));
    r->iProgramRating = I32(v.ResAttr("programRating"));
    r->iPlayState = I32(v.ResAttr("playstate"));
    r->iRecordable = I32(v.Text("upnp:recordable"));
    f->Text(&r->stScheduledStartTime, v.Text("upnp:scheduledStartTime"));
    f->Text(&r->stScheduledEndTime, v.Text("upnp:scheduledEndTime"));
    // This is the element with the dc: prefix, a single text. The unprefixed description elements
    // that ObjectView collects are used only for PVR records.
    f->Text(&r->stDescription, v.Text("dc:description"));
    f->Text(&r->stEpgProviderName, v.Text("upnp:epgProviderName"));
    f->Text(&r->stIPTVContentId, v.ResAttr("iptvContentID"));
    f->Text(&r->stIPTVUserId, v.ResAttr("iptvUserID"));
    f->Text(&r->stGenre, v.Text("upnp:genre"));
    f->Text(&r->stActor, v.Text("upnp:actor"));
    f->Text(&r->stDirector, v.Text("upnp:director"));
    f->Text(&r->stPublisher, v.Text("dc:publisher"));
    f->Text(&r->stLanguage, v.Text("dc:language"));
    f->Text(&r->stPrice, v.Text("upnp:price"));
    f->Text(&r->stPriceCurrency, v.AttrOf("upnp:price", "currency"));
}

void DlnaDmcCacheGetPVRInfo(const ObjectView &v, DlnaDmcPVRInfo *r, Filler *f) {
    f->Text(&r->stScheduleId, v.Text("upnp:scheduleId"));
    f->Text(&r->stParentScheduleId, v.Text("upnp:parentScheduledId"));
    f->Text(&r->stExtendInfo, v.Text("upnp:extendInfo"));
    f->Text(&r->stRecordType, v.Text("upnp:recordType"));
    f->Text(&r->stChannelKey, v.Text("upnp:channelKey"));
    f->Text(&r->stCreateTime, v.Text("upnp:createTime"));
    f->Text(&r->stStartTime, v.Text("upnp:startTime"));
    f->Text(&r->stEndTime, v.Text("upnp:endTime"));
    r->ulBitrate = U32(v.ResAttr("bitrate"));
    f->Text(&r->stDuration, v.ResAttr("duration"));
    r->ulContentSource = U32(v.ResAttr("contentSource"));
    f->Text(&r->stIPTVContentId, v.ResAttr("iptvContentID"));
    f->Text(&r->stIPTVUserId, v.ResAttr("iptvUserID"));
    f->Text(&r->stProgramRating, v.ResAttr("programRating"));
    r->ulContentType = U32(v.ResAttr("contentType"));
    r->ulState = U32(v.Text("upnp:state"));
    // Each description element holds one language's code, title and text, so a recording can have
    // several entries; with none, the array and its count are left as they were.
    if (v.descriptions.empty()) return;
    r->pstDesInfo = static_cast<DlnaPVRDesInfo *>(std::calloc(v.descriptions.size(), sizeof(DlnaPVRDesInfo)));
    if (!r->pstDesInfo) {
        f->noMemory = true;
        return;
    }
    // Set only after the array exists, so the count does not promise entries that were not
    // allocated.
    r->ulDesCount = static_cast<uint32_t>(v.descriptions.size());
    for (size_t i = 0; i < v.descriptions.size(); ++i) {
        IXML_Element *d = v.descriptions[i];
        // Every call builds a new view of the description element and walks it again. The elements
        // are small, and the text returned stays valid because the document owns it.
        f->Text(&r->pstDesInfo[i].stProgramLanguageCode, DlnaDmcCacheGetChildElementValue(d, "ProgramLanguageCode"));
        f->Text(&r->pstDesInfo[i].stProgramTitle, DlnaDmcCacheGetChildElementValue(d, "ProgramTitle"));
        f->Text(&r->pstDesInfo[i].stProgramDes, DlnaDmcCacheGetChildElementValue(d, "ProgramDes"));
    }
}

// Containers do not share the common head, so id, parent, title and class are read here and not by
// DlnaDmcCacheGetBaseItemInfo.
void DlnaDmcCacheGetContainerInfo(const ObjectView &v, DlnaDmcContainerInfo *r, Filler *f) {
    f->Text(&r->stId, v.Attr("id"));
    f->Text(&r->stParentId, v.Attr("parentID"));
    f->Text(&r->stTitle, v.Text("dc:title"));
    r->ulChildCount = U32(v.Attr("childCount"));
    f->Text(&r->stClass, v.Text("upnp:class"));
    r->ulRestricted = Flag(v.Attr("restricted"));
    f->Text(&r->stConnectedPort, v.Attr("connectedPort"));
    // Read back from the copied field, so the class must have been filled above. With no class,
    // the fields of the special containers are left out.
    const char *cls = reinterpret_cast<const char *>(r->stClass.pucBuf);
    if (!cls) return;
    // An exact comparison: a class derived from one of these two gets only the common container
    // fields.
    if (std::strcmp(cls, "object.container.channelGroup") == 0) {
        f->Text(&r->stChannelGroupName, v.Text("upnp:channelGroupName"));
        f->Text(&r->stChannelGroupNameId, v.AttrOf("upnp:channelGroupName", "id"));
        f->Text(&r->stContainerType, v.Text("dlna:containerType"));
    } else if (std::strcmp(cls, "object.container.epgContainer") == 0) {
        r->iChannelNr = I32(v.Text("upnp:channelNr"));
        f->Text(&r->stChannelName, v.Text("upnp:channelName"));
        r->iChannelId = I32(v.Text("upnp:channelID"));
        r->iChannelIdType = I32(v.AttrOf("upnp:channelID", "type"));
    }
}

// Fills one record of the media type from its element. 0, 1001, or 1 for
// an object with a text beyond the limit (skipped).
int32_t FillRecord(uint32_t deviceId, uint32_t mediaType, const ObjectView &v, void *record) {
    Filler f;
    if (mediaType == DLNA_DMC_MEDIA_TYPE_CONTAINER) {
        auto *c = static_cast<DlnaDmcContainerInfo *>(record);
        c->ulDeviceId = deviceId;
        DlnaDmcCacheGetContainerInfo(v, c, &f);
    } else {
        // The cast relies on the base item info being at the very start of each record that is not
        // a container; a record type laid out otherwise would be corrupted here.
        auto *head = static_cast<DlnaDmcBaseItemInfo *>(record);
        head->ulDeviceId = deviceId;
        DlnaDmcCacheGetBaseItemInfo(v, head, &f);
        switch (mediaType) {
        case DLNA_DMC_MEDIA_TYPE_IMAGE: DlnaDmcCacheGetImageInfo(v, static_cast<DlnaDmcImageInfo *>(record), &f); break;
        case DLNA_DMC_MEDIA_TYPE_AUDIO: DlnaDmcCacheGetAudioInfo(v, static_cast<DlnaDmcAudioInfo *>(record), &f); break;
        case DLNA_DMC_MEDIA_TYPE_VIDEO: DlnaDmcCacheGetVideoInfo(v, static_cast<DlnaDmcVideoInfo *>(record), &f); break;
        case DLNA_DMC_MEDIA_TYPE_CHANNEL: DlnaDmcCacheGetChannelInfo(v, static_cast<DlnaDmcChannelInfo *>(record), &f); break;
        case DLNA_DMC_MEDIA_TYPE_DOWNLOAD: DlnaDmcCacheGetDownloadInfo(v, static_cast<DlnaDmcDownloadInfo *>(record), &f); break;
        case DLNA_DMC_MEDIA_TYPE_EPG: DlnaDmcCacheGetEPGInfo(v, static_cast<DlnaDmcEPGInfo *>(record), &f); break;
        case DLNA_DMC_MEDIA_TYPE_PVR: DlnaDmcCacheGetPVRInfo(v, static_cast<DlnaDmcPVRInfo *>(record), &f); break;
        default: break;
        }
    }
    // Out of memory goes first, since it must end the page even when the same object also has a
    // text that is too long.
    if (f.noMemory) return 1001;
    return f.tooLong ? 1 : 0;
}

// The container and item elements of the document, in document order
// (not looking inside objects).
void CollectObjects(IXML_Document *doc, std::vector<IXML_Element *> *containers, std::vector<IXML_Element *> *items) {
    IXML_Node *root = reinterpret_cast<IXML_Node *>(doc);
    IXML_Node *node = ixmlNode_getFirstChild(root);
    while (node) {
        // An element that is neither a container nor an item, such as the DIDL-Lite root, is
        // entered. An object is not, so an item nested in a container is not collected as an entry
        // of its own.
        bool descend = true;
        if (ixmlNode_getNodeType(node) == eELEMENT_NODE) {
            const char *name = ixmlNode_getNodeName(node);
            if (name && std::strcmp(name, "container") == 0) {
                containers->push_back(reinterpret_cast<IXML_Element *>(node));
                descend = false;
            } else if (name && std::strcmp(name, "item") == 0) {
                items->push_back(reinterpret_cast<IXML_Element *>(node));
                descend = false;
            }
        }
        node = NextInOrder(node, root, descend);
    }
}

}  // namespace

const char *DlnaDmcCacheGetChildElementValue(IXML_Element *element, const char *tag) {
    if (!element || !tag) return nullptr;
    // The view finds tag at any depth below element, not only among its direct children. The view
    // goes away here, but the text belongs to the document and stays valid with it.
    return ObjectView(element).Text(tag);
}

// Looks for the table row that is the class itself or its nearest ancestor. The table ends at the
// row whose class is null.
int32_t DlnaDmcCacheGetMediaTypeByClass(const char *upnpClass, uint32_t *mediaType) {
    if (!upnpClass || !mediaType) return 1000;
    size_t best = 0;
    uint32_t type = 0;
    for (const DlnaClassType *row = g_DlnaClassType; row->pcUpnpClass; ++row) {
        const size_t len = std::strlen(row->pcUpnpClass);
        if (std::strncmp(upnpClass, row->pcUpnpClass, len) != 0) continue;
        // A prefix counts only when it ends at a dot or at the end of the class: a row object.item
        // (11 characters) matches object.item.videoItem but not object.items.
        if (upnpClass[len] != '\0' && upnpClass[len] != '.') continue;
        if (upnpClass[len] == '\0') {  // exact: decides
            *mediaType = row->ulMediaType;
            return 0;
        }
        // The longest match wins whatever the order of the table: for object.item.videoItem.movie
        // a row object.item.videoItem (21) beats object.item (11).
        if (len > best) {
            best = len;
            type = row->ulMediaType;
        }
    }
    // No row is an ancestor of the class; *mediaType is left unchanged, so callers must test the
    // result first.
    if (!best) return 1;
    *mediaType = type;
    return 0;
}

// Builds the records of one page from a document that stays the caller's. *result is null unless 0
// is returned, and then the caller owns the page.
int32_t DlnaDmcCacheParseActionResponse(uint32_t deviceId, IXML_Document *didl, uint32_t numberReturned,
                                        DlnaDmcCacheMediaInfoResult **result) {
    if (!result) return 1000;
    *result = nullptr;
    if (!didl) return 1;
    std::vector<IXML_Element *> containers, items;
    CollectObjects(didl, &containers, &items);
    // Entries for the objects present, never more than the answer says.
    const uint64_t present = containers.size() + items.size();
    // The smaller of the two counts. With 3 containers and 4 items present and numberReturned 5,
    // there are 5 slots, taken by the 3 containers and the first 2 items.
    const uint32_t slots = static_cast<uint32_t>(present < numberReturned ? present : numberReturned);
    DlnaDmcCacheMediaInfoResult *out = DlnaDmcCacheNewResult(slots);
    if (!out) {
        DLNA_LOGE("malloc for media info result \r\n");
        return 1001;
    }
    uint32_t filled = 0;
    // Returns 0 both for a stored object and for one skipped on purpose; any other value ends the
    // whole page.
    auto add = [&](IXML_Element *element, bool isContainer) -> int32_t {
        ObjectView view(element);
        uint32_t type = DLNA_DMC_MEDIA_TYPE_CONTAINER;
        if (!isContainer) {
            const char *cls = view.Text("upnp:class");
            if (!cls || DlnaDmcCacheGetMediaTypeByClass(cls, &type) != 0) {
                DLNA_LOGV("not cache meida = %s\r\n", cls ? cls : "(none)");
                return 0;  // skipped, the page goes on
            }
        }
        void *record = DlnaDmcCacheNewRecord(type);
        // From here on the record must either be freed through its entry or be stored in the page.
        if (!record) return 1001;
        DlnaDmcCacheMediaInfo entry{type, record};
        int32_t ret = FillRecord(deviceId, type, view, record);
        if (ret != 0) {
            // Frees the partly filled record, including the texts already copied, before deciding
            // whether the page goes on.
            DlnaDmcCacheFreeEntry(&entry);
            if (ret == 1) DLNA_LOGW("object with a text beyond %zu bytes skipped\r\n", kDlnaDmcCacheMaxText);
            return ret == 1 ? 0 : ret;
        }
        // filled grows only for stored objects and read for every object looked at, so filled
        // cannot pass slots. Skipped objects leave no gap between entries.
        out->pstMediaInfo[filled++] = entry;
        return 0;
    };
    // Counts containers and items together. A skipped object uses up its place too and is not
    // replaced by a later one.
    size_t read = 0;
    for (size_t i = 0; i < containers.size() && read < slots; ++i, ++read)
        if (int32_t ret = add(containers[i], true)) {
            // The count is set to the entries stored so far before the page is freed, as the
            // remaining slots hold no records.
            out->ulCount = filled;
            DlnaDmcCacheFreeMediaInfoResult(&out);
            return ret;
        }
    // Items come after all containers in the result, even where the document mixes the two.
    for (size_t i = 0; i < items.size() && read < slots; ++i, ++read)
        if (int32_t ret = add(items[i], false)) {
            out->ulCount = filled;
            DlnaDmcCacheFreeMediaInfoResult(&out);
            return ret;
        }
    // May be less than numberReturned, as skipped objects are not counted; the index of the next
    // page therefore has to come from the answer's count and not from this one.
    out->ulCount = filled;
    *result = out;
    return 0;
}

// The same result as above from the text of the DIDL-Lite instead of a parsed document.
int32_t DlnaDmcCacheParseResultText(uint32_t deviceId, const char *didlText, uint32_t numberReturned,
                                    DlnaDmcCacheMediaInfoResult **result) {
    if (!result) return 1000;
    *result = nullptr;
    if (!didlText) return 1;
    IXML_Document *parsed = nullptr;
    if (DlnaXmlParsePeerText(didlText, &parsed) != IXML_SUCCESS || !parsed) {
        DLNA_LOGE("ixmlLoadDocument fail\r\n");
        return 1;
    }
    // Owns the document until the return, after the records have taken their copies.
    DlnaXmlDoc doc(parsed);
    return DlnaDmcCacheParseActionResponse(deviceId, doc.get(), numberReturned, result);
}
