// The check of a CreateObject item: one item element with an empty id, the
// right parentID, restricted "false" or 0, a title, a creatable class and
// a protocolInfo the active MIME table knows.
#include "server/dms_create_item.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/config.h"
#include "core/ixml_owners.h"
#include "core/log.h"
#include "core/xml_readers.h"
#include "server/mime_defaults.h"

namespace {

constexpr char kAnyContainer[] = "DLNA.ORG_AnyContainer";
constexpr size_t kProtocolMimeOffset = 11;  // after "http-get:*:"

bool IsZeroNumber(const char *text) {
    char *end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && errno == 0 && value == 0;
}

DlnaDmsMimeRow RowOf(const DlnaDmsMimeType &row) { return {row.pcExtension, row.pcUpnpClass, row.pcProtocolInfo}; }

}  // namespace

uint32_t DlnaDmsExtractMimeStr(const char *protocolInfo, std::string *mime) {
    if (!protocolInfo || !mime)
        return 1;
    if (std::strcmp(protocolInfo, "*:*:*:*") == 0) {
        mime->clear();
        return 0;
    }
    const char *first = std::strchr(protocolInfo, ':');
    const char *second = first ? std::strchr(first + 1, ':') : nullptr;
    const char *third = second ? std::strchr(second + 1, ':') : nullptr;
    if (!third)
        return 1;
    mime->assign(second + 1, third);
    return 0;
}

int32_t DlnaDmsCheckClass(const char *cls) {
    if (!cls)
        return -1;
    for (uint32_t i = 0; i < kDlnaCreatableClassCount; ++i)
        if (std::strncmp(cls, gstDlnaClassTypeArr[i], std::strlen(gstDlnaClassTypeArr[i])) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

bool DlnaDmsCheckMimeType(const std::string &mime, DlnaDmsMimeRow *row) {
    std::string wanted = mime.substr(0, mime.find(';'));
    std::shared_ptr<const DlnaMimeTable> table = DlnaDmsMimeTypeListSnapshot();
    if (!table || wanted.empty())
        return false;
    for (const DlnaDmsMimeType *r = table->Rows(); r->pcExtension; ++r) {
        if (!r->pcProtocolInfo || !r->pcUpnpClass || std::strlen(r->pcProtocolInfo) <= kProtocolMimeOffset)
            continue;
        const char *begin = r->pcProtocolInfo + kProtocolMimeOffset;
        const char *end = std::strchr(begin, ':');
        std::string rowMime = end ? std::string(begin, end) : std::string(begin);
        if (rowMime == wanted) {
            *row = RowOf(*r);
            return true;
        }
    }
    return false;
}

uint32_t DlnaDmsCreateObjProcessResItem(IXML_Element *item, DlnaCreateItem *out) {
    int32_t index = DlnaDmsCheckClass(DlnaElementGetChildElementValue(item, "upnp:class"));
    if (index < 0)
        return 1;
    DlnaXmlNodeList resList(ixmlElement_getElementsByTagName(item, "res"));
    IXML_Node *res = resList ? ixmlNodeList_item(resList.get(), 0) : nullptr;
    if (!res) {
        out->row = RowOf(gstDlnaDefMimeType[index]);
        return 0;
    }
    auto *resElement = reinterpret_cast<IXML_Element *>(res);
    const char *protocolInfo = DlnaElementGetAttributeValue(resElement, "protocolInfo");
    std::string mime;
    if (!protocolInfo || DlnaDmsExtractMimeStr(protocolInfo, &mime) != 0)
        return 1;
    if (mime.empty()) {
        out->row = RowOf(gstDlnaDefMimeType[index]);
    } else if (!DlnaDmsCheckMimeType(mime, &out->row)) {
        DLNA_LOGE("Invalid Mime Type(%s) is GivenIn the protocolInfo", mime.c_str());
        return 1;
    }
    IXML_Node *text = ixmlNode_getFirstChild(res);
    if (text && ixmlNode_getNodeType(text) == eTEXT_NODE && ixmlNode_getNodeValue(text))
        out->resource = ixmlNode_getNodeValue(text);
    // Blanks around the URL are the peer's layout, not part of it.
    size_t first = out->resource.find_first_not_of(" \t\r\n");
    size_t last = out->resource.find_last_not_of(" \t\r\n");
    out->resource = first == std::string::npos ? "" : out->resource.substr(first, last - first + 1);
    return 0;
}

uint32_t DlnaDmsCheckCreateObjItem(IXML_Document *elements, int32_t containerId, DlnaCreateItem *out) {
    if (!elements || !out)
        return 1;
    DlnaXmlNodeList items(ixmlDocument_getElementsByTagName(elements, "item"));
    if (!items || ixmlNodeList_length(items.get()) != 1)
        return 1;
    auto *item = reinterpret_cast<IXML_Element *>(ixmlNodeList_item(items.get(), 0));
    const char *id = DlnaElementGetAttributeValue(item, "id");
    if (!id || *id)
        return 1;
    const char *parent = DlnaElementGetAttributeValue(item, "parentID");
    if (!parent)
        return 1;
    if (containerId == 0) {
        if (std::strcmp(parent, kAnyContainer) != 0)
            return 1;
    } else {
        char *end = nullptr;
        long value = std::strtol(parent, &end, 10);
        if (end == parent || *end || value != containerId)
            return 1;
    }
    const char *restricted = DlnaElementGetAttributeValue(item, "restricted");
    if (!restricted || (std::strcmp(restricted, "false") != 0 && !IsZeroNumber(restricted)))
        return 1003;
    if (DlnaElementGetAttributeValue(item, "dlnaManaged")) {
        DLNA_LOGE("Unsupported Attribute in Item Element of Create Object.");
        return 1;
    }
    const char *title = DlnaElementGetChildElementValue(item, "dc:title");
    if (!title || !*title)
        return 1;
    out->title = title;
    return DlnaDmsCreateObjProcessResItem(item, out);
}
