// A peer's service description (SCPD): action and state-variable names.
#include <string>

#include "core/ixml_owners.h"
#include "core/peer_description.h"
#include "core/xml_peer_text.h"

// Parses the input as a peer's XML and, when a document results, runs the action reader and then
// the state-variable reader over it, both filling the same service record.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    IXML_Document *raw = nullptr;
    if (DlnaXmlParsePeerText(text.c_str(), &raw) != IXML_SUCCESS || !raw) return 0;
    DlnaXmlDoc doc(raw);
    DlnaSrvInfo service;
    DlnaClientParseServiceActions(&service, doc.get());
    DlnaClientParseStateVars(&service, doc.get());
    return 0;
}
