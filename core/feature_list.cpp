// The controller's reading of a server's FeatureList.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/convert.h"
#include "core/log.h"
#include "core/xml_readers.h"
#include "core/xml_peer_text.h"
#include "dlna_api.h"

namespace {

// Gives a bare run of Feature elements the single root that XML demands. The xsi prefix has to be
// declared because schemaLocation uses it.
constexpr const char *kFeaturesOpening =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Features xmlns=\"urn:schemas-upnp-org:av:avs\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"urn:schemas-upnp-org:av:avs http://www.upnp.org/schemas/av/avs.xsd\">\r\n";
constexpr const char *kFeaturesClosing = "</Features>";

struct NodeListFree {
    void operator()(IXML_NodeList *list) const { ixmlNodeList_free(list); }
};
using NodeListPtr = std::unique_ptr<IXML_NodeList, NodeListFree>;

bool StartsWith(const char *text, const char *prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Other servers answer with a whole Features document, declaration and
// root included; wrapping that again would only make it unparsable.
bool IsWholeDocument(const char *body) {
    // A UTF-8 byte order mark takes three bytes; stepping over it lets the tests below see the
    // first real character.
    if (StartsWith(body, "\xEF\xBB\xBF")) body += 3;
    while (*body == ' ' || *body == '\t' || *body == '\r' || *body == '\n') ++body;
    if (StartsWith(body, "<?xml")) return true;
    if (!StartsWith(body, "<Features")) return false;
    // The name must end here: "<Features>" and "<Features xmlns=" count as a root,
    // "<FeaturesList>" does not. If the text stops after the name, this reads its terminating
    // zero, which matches nothing.
    char after = body[std::strlen("<Features")];
    return after == ' ' || after == '>' || after == '/' || after == '\t' || after == '\r' || after == '\n';
}

void FreeFeatureTexts(DlnaCdsFeature *record) {
    std::free(record->pcName);
    std::free(record->pcObjectIDs);
    record->pcName = nullptr;
    record->pcObjectIDs = nullptr;
}

// Out of memory half way: the caller's record is emptied, the rest freed.
void EmptyChain(DlnaCdsFeature *first) {
    // The first record is the caller's own storage and must not be freed, so only its texts go and
    // the heap records behind it are released through the saved link.
    DlnaCdsFeature *next = first->pstNext;
    FreeFeatureTexts(first);
    first->pstNext = nullptr;
    DlnaCDSFeatureFree(next);
}

// Fills record from one Feature element; false when out of memory.
bool FillFeature(DlnaCdsFeature *record, IXML_Element *feature, const char *name) {
    record->pcName = ZEMStrndup(name, std::strlen(name));
    if (!record->pcName) {
        DLNA_LOGE("ZEMStrndup failed! ");
        return false;
    }
    // A Feature without objectIDs is accepted and keeps a NULL pcObjectIDs; only a failed copy
    // counts as an error.
    if (const char *ids = DlnaElementGetChildElementValue(feature, "objectIDs")) {
        record->pcObjectIDs = ZEMStrndup(ids, std::strlen(ids));
        if (!record->pcObjectIDs) {
            DLNA_LOGE("ZEMStrndup failed! ");
            return false;
        }
    }
    return true;
}

}  // namespace

// On success the caller owns *doc and frees it. Once the arguments have passed, each failure
// leaves *doc NULL.
int32_t DlnaXmlBufferToDoc(const char *body, IXML_Document **doc) {
    if (!body || !doc) {
        DLNA_LOGE("Invalid Parameter has been Passed to DlnaXmlBufferToDoc\r\n");
        return DLNA_RET_FAILURE;
    }
    std::string text;
    if (IsWholeDocument(body)) {
        text = body;
    } else {
        text.reserve(std::strlen(kFeaturesOpening) + std::strlen(body) + std::strlen(kFeaturesClosing));
        text.append(kFeaturesOpening).append(body).append(kFeaturesClosing);
    }
    *doc = nullptr;
    int ret = DlnaXmlParsePeerText(text.c_str(), doc);
    if (ret != IXML_SUCCESS) {
        DLNA_LOGE("ixmlParseBufferEx return DLNA_RET_FAILURE %d. ", ret);
        *doc = nullptr;
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

// Builds a chain whose head is the caller's record and whose further records are heap allocated.
// Three Feature elements of which the second has no name give two records: the head and one from
// calloc. If no element has a name, the result is success and *first is not written.
int32_t DlnaDocumentGetFeature(IXML_Document *doc, DlnaCdsFeature *first) {
    if (!doc || !first) {
        DLNA_LOGE("Invalid Parameter has been Passed to DlnaDocumentGetFeature\r\n");
        return DLNA_RET_FAILURE;
    }
    NodeListPtr features(ixmlDocument_getElementsByTagName(doc, "Feature"));
    if (!features) {
        DLNA_LOGE("No Feature element in the document ");
        return DLNA_RET_FAILURE;
    }
    DlnaCdsFeature *tail = nullptr;
    unsigned long count = ixmlNodeList_length(features.get());
    for (unsigned long i = 0; i < count; ++i) {
        auto *feature = reinterpret_cast<IXML_Element *>(ixmlNodeList_item(features.get(), i));
        const char *name = ixmlElement_getAttribute(feature, "name");
        if (!name) continue;
        DlnaCdsFeature *record = first;
        if (tail) {
            record = static_cast<DlnaCdsFeature *>(std::calloc(1, sizeof(DlnaCdsFeature)));
            if (!record) {
                DLNA_LOGE("malloc failed! ");
                EmptyChain(first);
                return DLNA_RET_FAILURE;
            }
            // Linked before it is filled, so that EmptyChain also reaches this record when
            // FillFeature fails; calloc has already made its texts and link NULL.
            tail->pstNext = record;
        } else {
            *first = DlnaCdsFeature{};
        }
        tail = record;
        if (!FillFeature(record, feature, name)) {
            EmptyChain(first);
            return DLNA_RET_FAILURE;
        }
    }
    return DLNA_RET_SUCCESS;
}

// Frees the record passed in as well, so a chain whose head is not on the heap must be handed over
// from its second record, as EmptyChain does.
extern "C" void DlnaCDSFeatureFree(DlnaCdsFeature *first) {
    while (first) {
        DlnaCdsFeature *next = first->pstNext;
        FreeFeatureTexts(first);
        std::free(first);
        first = next;
    }
}
