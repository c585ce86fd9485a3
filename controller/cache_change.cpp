// The change information of a ContentDirectory event: SystemUpdateID, the
// ids of LastDel and the classes of ChangedClass.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controller/cache_records.h"
#include "core/convert.h"
#include "core/ixml_owners.h"
#include "core/log.h"
#include "core/xml_readers.h"

namespace {

// The attribute of every element named tag, in document order, into a
// heap array of heap texts (NULL where the attribute is absent).
bool CollectAttributes(IXML_Document *doc, const char *tag, const char *attribute, char ***out, uint32_t *count) {
    DlnaXmlNodeList list(ixmlDocument_getElementsByTagName(doc, tag));
    const unsigned long n = list ? ixmlNodeList_length(list.get()) : 0;
    if (n == 0) return true;
    auto **texts = static_cast<char **>(std::calloc(n, sizeof(char *)));
    if (!texts) return false;
    *out = texts;
    *count = static_cast<uint32_t>(n);
    // Walk the list once (its item lookup is linear).
    unsigned long i = 0;
    for (IXML_NodeList *node = list.get(); node && i < n; node = node->next, ++i) {
        const char *value = ixmlElement_getAttribute(reinterpret_cast<IXML_Element *>(node->nodeItem), attribute);
        if (value && !(texts[i] = strdup(value))) return false;
    }
    return true;
}

// A list value holds any number of elements side by side: parsed inside
// one wrapper element (a ChangedClass of two classes is no document alone).
bool ParseList(const char *text, const char *tag, const char *attribute, char ***out, uint32_t *count,
               const char *failure) {
    std::string buffer;
    buffer.reserve(std::strlen(text) + 24);
    buffer = "<objIDList>";
    buffer += text;
    buffer += "</objIDList>";
    IXML_Document *parsed = nullptr;
    if (ixmlParseBufferEx(buffer.c_str(), &parsed) != IXML_SUCCESS || !parsed) {
        DLNA_LOGE("%s", failure);
        return false;
    }
    DlnaXmlDoc doc(parsed);
    return CollectAttributes(doc.get(), tag, attribute, out, count);
}

void FreeTexts(char ***texts, uint32_t *count) {
    for (uint32_t i = 0; *texts && i < *count; ++i) std::free((*texts)[i]);
    std::free(*texts);
    *texts = nullptr;
    *count = 0;
}

}  // namespace

int32_t DlnaDmcCacheParseMeidaChange(const char *propertySet, DlnaDmcCacheLastChange *change) {
    if (!propertySet || !change) return 1;
    *change = DlnaDmcCacheLastChange{};
    IXML_Document *parsed = nullptr;
    if (ixmlParseBufferEx(propertySet, &parsed) != IXML_SUCCESS || !parsed) {
        DLNA_LOGE("OUT %s ixmlParseBuffer fail\r\n", __func__);
        return 1;
    }
    DlnaXmlDoc doc(parsed);
    const char *updateId = DlnaDocumentGetChildElementValue(doc.get(), "SystemUpdateID");
    change->iSystemUpdateId = updateId ? static_cast<int32_t>(std::strtol(updateId, nullptr, 10)) : 0;
    const char *lastDel = DlnaDocumentGetChildElementValue(doc.get(), "LastDel");
    if (lastDel && *lastDel &&
        !ParseList(lastDel, "objDel", "objID", &change->ppcLastDelIds, &change->ulLastDelCount,
                   "ixmlParseBuffer pcLastDel fail \r\n")) {
        DlnaDmcCacheFreeLastChange(change);
        return 1;
    }
    const char *changed = DlnaDocumentGetChildElementValue(doc.get(), "ChangedClass");
    if (changed && *changed &&
        !ParseList(changed, "objClass", "class", &change->ppcChangedClasses, &change->ulChangedClassCount,
                   "ixmlParseBuffer ChangedClass fail \r\n")) {
        DlnaDmcCacheFreeLastChange(change);
        return 1;
    }
    DLNA_LOGV("OUT %s  success \r\n", __func__);
    return 0;
}

void DlnaDmcCacheFreeLastChange(DlnaDmcCacheLastChange *change) {
    if (!change) return;
    FreeTexts(&change->ppcLastDelIds, &change->ulLastDelCount);
    FreeTexts(&change->ppcChangedClasses, &change->ulChangedClassCount);
}
