// Additions to the SDK's XML parser: a node's text, escaping, and the
// namespace-prefix lookup that lets a response of any version of a service
// be recognised.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/upnpext/upnpext.h"

namespace sdk {

char *getElementValue(IXML_Node *node) {
    if (!node) return nullptr;
    if (ixmlNode_getNodeType(node) != eTEXT_NODE) {
        node = ixmlNode_getFirstChild(node);
        while (node && ixmlNode_getNodeType(node) != eTEXT_NODE) node = ixmlNode_getNextSibling(node);
        if (!node) return nullptr;
    }
    const char *value = ixmlNode_getNodeValue(node);
    return value ? strdup(value) : nullptr;
}

char *ixmlDoXMLEscaping(const char *text) {
    if (!text) return nullptr;
    std::string escaped;
    escaped.reserve(strlen(text) + 16);
    for (const char *p = text; *p; ++p) {
        switch (*p) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&apos;"; break;
            default: escaped += *p; break;
        }
    }
    return strdup(escaped.c_str());
}

IXML_NodeList *ixmlDocument_getElementsByTagNameNSStrStr(IXML_Document *doc, const char *serviceType,
                                                         size_t prefixLen, const char *localName) {
    if (!doc || !serviceType || !localName || strlen(serviceType) < prefixLen) return nullptr;
    std::unique_ptr<IXML_NodeList, decltype(&ixmlNodeList_free)> named(
        ixmlDocument_getElementsByTagNameNS(doc, "*", localName), ixmlNodeList_free);
    const unsigned long count = named ? ixmlNodeList_length(named.get()) : 0;
    for (unsigned long i = 0; i < count; ++i) {
        const char *ns = ixmlNode_getNamespaceURI(ixmlNodeList_item(named.get(), i));
        // The namespace belongs to the document, not to the list.
        if (ns && strlen(ns) >= prefixLen && strncmp(ns, serviceType, prefixLen) == 0)
            return ixmlDocument_getElementsByTagNameNS(doc, ns, localName);
    }
    return nullptr;
}

}  // namespace sdk
