#include "core/xml_readers.h"

#include <cstdlib>
#include <cstring>

#include "core/convert.h"
#include "core/log.h"

namespace {

bool NameMatches(IXML_Node *node, const char *tagName) {
    if (ixmlNode_getNodeType(node) != eELEMENT_NODE) return false;
    const char *name = ixmlNode_getNodeName(node);
    return name && (std::strcmp(name, tagName) == 0 || std::strcmp(tagName, "*") == 0);
}

// First element named tagName in document order: the node itself, then its
// descendants. Walks without recursion or allocation.
IXML_Node *FindElement(IXML_Node *root, const char *tagName) {
    IXML_Node *node = root;
    while (node) {
        if (NameMatches(node, tagName)) return node;
        if (IXML_Node *child = ixmlNode_getFirstChild(node)) {
            node = child;
            continue;
        }
        while (node && node != root && !ixmlNode_getNextSibling(node)) node = ixmlNode_getParentNode(node);
        if (!node || node == root) return nullptr;
        node = ixmlNode_getNextSibling(node);
    }
    return nullptr;
}

const char *TextOf(IXML_Node *element) {
    if (!element) return nullptr;
    IXML_Node *child = ixmlNode_getFirstChild(element);
    if (!child || ixmlNode_getNodeType(child) != eTEXT_NODE) return nullptr;
    return ixmlNode_getNodeValue(child);
}

// The argument's text in the request's argument document, or nullptr.
const char *ArgumentText(const UpnpActionRequest *request, const char *name) {
    IXML_Document *doc = UpnpActionRequest_get_ActionRequest(request);
    return doc ? DlnaDocumentGetChildElementValue(doc, name) : nullptr;
}

}  // namespace

const char *DlnaElementGetChildElementValue(IXML_Element *element, const char *tagName) {
    if (!element || !tagName) {
        DLNA_LOGE("Invalid Parameter has been Passed to DlnaElementGetChildElementValue\r\n");
        return nullptr;
    }
    return TextOf(FindElement(reinterpret_cast<IXML_Node *>(element), tagName));
}

const char *DlnaDocumentGetChildElementValue(IXML_Document *doc, const char *tagName) {
    if (!doc || !tagName) {
        DLNA_LOGE("Invalid Parameter has been Passed to DlnaDocumentGetChildElementValue\r\n");
        return nullptr;
    }
    return TextOf(FindElement(reinterpret_cast<IXML_Node *>(doc), tagName));
}

const char *DlnaElementGetAttributeValue(IXML_Element *element, const char *name) {
    if (!element || !name) {
        DLNA_LOGE("Invalid Parameter has been Passed to DlnaElementGetAttributeValue\r\n");
        return nullptr;
    }
    return ixmlElement_getAttribute(element, name);
}

char *DlnaGetStr(const UpnpActionRequest *request, const char *name) {
    if (!request || !name) {
        DLNA_LOGE("Invalid Parameter has been Passed to DlnaGetStr\r\n");
        return nullptr;
    }
    const char *text = ArgumentText(request, name);
    return text ? strdup(text) : nullptr;
}

int32_t DlnaGetInt(const UpnpActionRequest *request, const char *name) {
    if (!request || !name) {
        DLNA_LOGE("Invalid Parameter has been Passed to DlnaGetInt\r\n");
        return kDlnaInvalidSInt;
    }
    const char *text = ArgumentText(request, name);
    return text ? DlnaConvAscToSInt(text) : kDlnaInvalidSInt;
}

int32_t DlnaGetIntValue(const UpnpActionRequest *request, const char *name, int32_t *value) {
    if (!request || !name || !value) {
        DLNA_LOGE("Invalid Parameter has been Passed to DlnaGetIntValue\r\n");
        return 1;
    }
    const char *text = ArgumentText(request, name);
    if (!text) return 1;
    *value = DlnaConvAscToSInt(text);
    return 0;
}

uint32_t DlnaGetUInt(const UpnpActionRequest *request, const char *name) {
    if (!request || !name) {
        DLNA_LOGE("Invalid Parameter has been Passed to DlnaGetUInt\r\n");
        return kDlnaInvalidUInt;
    }
    const char *text = ArgumentText(request, name);
    if (!text && std::strcmp(name, "ObjectID") == 0) text = ArgumentText(request, "ContainerID");
    return text ? DlnaConvAscToUInt(text) : kDlnaInvalidUInt;
}
