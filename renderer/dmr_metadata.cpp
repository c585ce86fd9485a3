#include "renderer/dmr_metadata.h"

#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "core/xml_readers.h"
#include "renderer/dmr_action_common.h"
#include "renderer/xml_scan.h"

namespace {

constexpr std::string_view kDidlLiteNamespace = "urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/";

// DIDL-Lite nests item, res and vendor desc elements a few levels deep and
// declares a handful of namespaces; far more is not metadata.
constexpr DlnaXmlScanLimits kDidlLimits{64, 64};

bool IsDidlRes(const DlnaXmlStartTag &tag) {
    if (tag.localName != "res")
        return false;
    return tag.namespaceUri.empty() ? tag.qname == "res" : tag.namespaceUri == kDidlLiteNamespace;
}

}  // namespace

bool DlnaDmrGetBoundedArg(DlnaActionInfo *info, const char *name, size_t limit, std::string *out) {
    out->clear();
    IXML_Document *doc = UpnpActionRequest_get_ActionRequest(info->pstActionRequest);
    const char *text = doc ? DlnaDocumentGetChildElementValue(doc, name) : nullptr;
    if (!text)
        return true;
    size_t length = strnlen(text, limit + 1);
    if (length > limit) {
        DLNA_LOGW("%s longer than %zu bytes refused", name, limit);
        // The dispatcher copies the text on this thread when the handler returns.
        static thread_local char message[96];
        std::snprintf(message, sizeof message, "%s longer than %zu bytes", name, limit);
        DlnaDmrFail(info, 501, message);
        return false;
    }
    out->assign(text, length);
    return true;
}

std::string DlnaDmrFirstResProtocolInfo(std::string_view metaData) {
    bool found = false;
    std::string protocolInfo;
    bool whole = DlnaXmlScan(metaData, kDidlLimits, [&](const DlnaXmlStartTag &tag) {
        if (found || !IsDidlRes(tag))
            return;
        found = true;
        if (!tag.Attribute("protocolInfo", &protocolInfo))
            protocolInfo.clear();
    });
    return whole ? protocolInfo : std::string();
}
