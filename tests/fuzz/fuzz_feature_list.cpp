// A server's GetFeatureList answer (Features value) as the controller
// reads it.
#include <cstdlib>
#include <string>

#include "core/ixml_owners.h"
#include "core/xml_readers.h"
#include "dlna_api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    IXML_Document *raw = nullptr;
    if (DlnaXmlBufferToDoc(text.c_str(), &raw) != 0) return 0;
    DlnaXmlDoc doc(raw);
    DlnaCdsFeature first{};
    DlnaDocumentGetFeature(doc.get(), &first);
    // The caller's record holds heap texts; the rest of the chain is heap.
    DlnaCDSFeatureFree(first.pstNext);
    std::free(first.pcName);
    std::free(first.pcObjectIDs);
    return 0;
}
