// A peer's device description, as the control points read it after the
// download (every device element, its services, their URLs). SCPDs come
// from a fixed fetcher: fuzz_scpd reads those.
#include <memory>
#include <string>

#include "core/ixml_owners.h"
#include "core/peer_description.h"
#include "core/xml_peer_text.h"

namespace {

const char kScpd[] =
    "<?xml version=\"1.0\"?><scpd xmlns=\"urn:schemas-upnp-org:service-1-0\"><actionList>"
    "<action><name>Browse</name></action><action><name>GetSystemUpdateID</name></action></actionList>"
    "<serviceStateTable><stateVariable><name>SystemUpdateID</name></stateVariable></serviceStateTable></scpd>";

int FixedScpd(const char *, std::string *text) {
    *text = kScpd;
    return 0;
}

int32_t Keep(const char *, std::unique_ptr<DlnaPeerDev> node, const DlnaClientTypeMask *, DlnaDeviceInfo *) {
    return node ? 0 : 1;
}

int32_t Refuse(const char *) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool once = (DlnaClientSetScpdFetcher(FixedScpd), true);
    (void)once;
    std::string text(reinterpret_cast<const char *>(data), size);
    IXML_Document *raw = nullptr;
    if (DlnaXmlParsePeerText(text.c_str(), &raw) != IXML_SUCCESS || !raw) return 0;
    DlnaXmlDoc doc(raw);
    static const DlnaClientTypeMask kEverything{0xFFFFFFFFu, 0xFFFFFFFFu};
    DlnaClientParseDevDescription(doc.get(), "http://192.0.2.1:8200/desc.xml", 1800, &kEverything, Keep, Refuse);
    DlnaClientParsebaseURL(doc.get());
    return 0;
}
