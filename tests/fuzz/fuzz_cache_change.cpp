// The change information of a ContentDirectory event as the controller and
// its content cache read it: the property set (printed from the SDK's
// document) with SystemUpdateID, the LastDel list (its objDel elements as
// text, or as elements of the property set) and ChangedClass.
#include <cstring>
#include <string>

#include "controller/cache_records.h"
#include "controller/dmc_events.h"
#include "core/ixml_owners.h"
#include "core/xml_peer_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    DlnaDmcCacheLastChange change;
    if (DlnaDmcCacheParseMeidaChange(text.c_str(), &change) == 0) {
        for (uint32_t i = 0; i < change.ulLastDelCount; ++i)
            if (change.ppcLastDelIds[i]) (void)std::strlen(change.ppcLastDelIds[i]);
        for (uint32_t i = 0; i < change.ulChangedClassCount; ++i)
            if (change.ppcChangedClasses[i]) (void)std::strlen(change.ppcChangedClasses[i]);
        DlnaDmcCacheFreeLastChange(&change);
    }
    // The controller reads LastDel of the SDK's own document: text the SDK's
    // parser mishandles (core/xml_peer_text.h) is kept out of the way.
    IXML_Document *raw = nullptr;
    if (DlnaXmlParsePeerText(text.c_str(), &raw) != IXML_SUCCESS) return 0;
    DlnaXmlDoc doc(raw);
    uint32_t flag = 0;
    DlnaDmcParseLastDel(doc.get(), &flag);
    return 0;
}
