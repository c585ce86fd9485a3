// The DIDL-Lite of a Browse answer, as the controller's automatic browse
// reads it: the Result text of the response, the containers it queues.
#include <string>

#include "core/browse_result.h"
#include "core/ixml_owners.h"
#include "document_with_text.h"

namespace {

const char kResponse[] =
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
    "<u:BrowseResponse xmlns:u=\"urn:schemas-upnp-org:service:ContentDirectory:1\"><Result/>"
    "<NumberReturned>3</NumberReturned><TotalMatches>10</TotalMatches><UpdateID>1</UpdateID>"
    "</u:BrowseResponse></s:Body></s:Envelope>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The Result's text is the input, as the SOAP layer unescaped it.
    DlnaXmlDoc response =
        DocumentWithText(kResponse, "Result", std::string(reinterpret_cast<const char *>(data), size));

    std::string text;
    DlnaXmlDoc didl = DlnaCtrlPointGetResultDoc(response.get(), &text);
    if (!didl) return 0;
    DlnaPeerDev server;
    server.containers.push_back({"0", 0, 0});
    uint32_t returned = 0, total = 0, rebrowse = 0;
    DlnaCtrlPointProcessBrowseResult(&server, didl.get(), response.get(), &returned, &total, &rebrowse);
    return 0;
}
