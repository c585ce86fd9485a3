// The DIDL-Lite of a Browse answer, as the controller's automatic browse
// reads it: the Result text of the response, the containers it queues.
#include <string>

#include "core/browse_result.h"
#include "core/ixml_owners.h"

namespace {

const char kResponse[] =
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
    "<u:BrowseResponse xmlns:u=\"urn:schemas-upnp-org:service:ContentDirectory:1\"><Result/>"
    "<NumberReturned>3</NumberReturned><TotalMatches>10</TotalMatches><UpdateID>1</UpdateID>"
    "</u:BrowseResponse></s:Body></s:Envelope>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    IXML_Document *raw = nullptr;
    if (ixmlParseBufferEx(kResponse, &raw) != IXML_SUCCESS) __builtin_trap();
    DlnaXmlDoc response(raw);
    // The Result's text is the input, as the SOAP layer unescaped it.
    std::string didlText(reinterpret_cast<const char *>(data), size);
    IXML_NodeList *results = ixmlDocument_getElementsByTagName(response.get(), "Result");
    IXML_Node *result = ixmlNodeList_item(results, 0);
    ixmlNodeList_free(results);
    IXML_Node *textNode = ixmlDocument_createTextNode(response.get(), didlText.c_str());
    if (!result || !textNode || ixmlNode_appendChild(result, textNode) != IXML_SUCCESS) __builtin_trap();

    std::string text;
    DlnaXmlDoc didl = DlnaCtrlPointGetResultDoc(response.get(), &text);
    if (!didl) return 0;
    DlnaPeerDev server;
    server.containers.push_back({"0", 0, 0});
    uint32_t returned = 0, total = 0, rebrowse = 0;
    DlnaCtrlPointProcessBrowseResult(&server, didl.get(), response.get(), &returned, &total, &rebrowse);
    return 0;
}
