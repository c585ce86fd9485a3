// LastChange texts as the control points read them from an event: the
// controller's RenderingControl reader (InstanceID, Mute, Volume and the
// channel) and the Remote UI control point's RCU reader (CursorState and
// Text). The input is the LastChange value as the SDK unescaped it from
// the property set.
#include <string>

#include "controller/dmc_events.h"
#include "core/ixml_owners.h"
#include "document_with_text.h"
#include "rui/ruicp_handle.h"

namespace {

const char kPropertySet[] =
    "<e:propertyset xmlns:e=\"urn:schemas-upnp-org:event-1-0\"><e:property><LastChange/></e:property>"
    "</e:propertyset>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string value(reinterpret_cast<const char *>(data), size);
    DlnaXmlDoc propertySet = DocumentWithText(kPropertySet, "LastChange", value);

    std::string text;
    if (DlnaXmlDoc lastChange = DlnaDmcParseLastChange(propertySet.get(), &text)) {
        int32_t mute = -1, instance = -1, volume = -1;
        uint32_t channel = 0;
        DlnaDmcProcessLastChangeResult(lastChange.get(), &mute, &instance, &volume, &channel);
    }
    RuiRcuLastChange change;
    RuiRcuCPReadLastChange(value.c_str(), &change);
    return 0;
}
