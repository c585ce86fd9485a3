// Small read-only walks over an ixml document for tests: parse a text,
// list an element's child elements, read a child's text.
#pragma once

#include <ixml.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct IxmlDocFree {
    void operator()(IXML_Document *doc) const { ixmlDocument_free(doc); }
};
using IxmlDoc = std::unique_ptr<IXML_Document, IxmlDocFree>;

// nullptr when text does not parse.
inline IxmlDoc ParseXml(const char *text) {
    IXML_Document *doc = nullptr;
    if (!text || ixmlParseBufferEx(text, &doc) != IXML_SUCCESS)
        return nullptr;
    return IxmlDoc(doc);
}

inline IXML_Node *AsNode(IXML_Document *doc) { return reinterpret_cast<IXML_Node *>(doc); }

// Local name of an element ("X_DLNADOC" for "dlna:X_DLNADOC").
inline std::string LocalNameOf(IXML_Node *node) {
    const char *local = ixmlNode_getLocalName(node);
    if (!local)
        local = ixmlNode_getNodeName(node);
    return local ? local : "";
}

inline std::vector<IXML_Node *> ChildElements(IXML_Node *parent) {
    std::vector<IXML_Node *> out;
    for (IXML_Node *c = parent ? ixmlNode_getFirstChild(parent) : nullptr; c; c = ixmlNode_getNextSibling(c))
        if (ixmlNode_getNodeType(c) == eELEMENT_NODE)
            out.push_back(c);
    return out;
}

inline std::vector<std::string> ChildElementNames(IXML_Node *parent) {
    std::vector<std::string> names;
    for (IXML_Node *c : ChildElements(parent))
        names.push_back(LocalNameOf(c));
    return names;
}

// First child element with that local name, or nullptr.
inline IXML_Node *Child(IXML_Node *parent, const char *localName) {
    for (IXML_Node *c : ChildElements(parent))
        if (LocalNameOf(c) == localName)
            return c;
    return nullptr;
}

// Concatenated text of the node's text children ("" when none).
inline std::string TextOf(IXML_Node *node) {
    std::string text;
    for (IXML_Node *c = node ? ixmlNode_getFirstChild(node) : nullptr; c; c = ixmlNode_getNextSibling(c))
        if (ixmlNode_getNodeType(c) == eTEXT_NODE && ixmlNode_getNodeValue(c))
            text += ixmlNode_getNodeValue(c);
    return text;
}

inline std::string ChildText(IXML_Node *parent, const char *localName) { return TextOf(Child(parent, localName)); }

// The document's root element.
inline IXML_Node *RootElement(IXML_Document *doc) {
    std::vector<IXML_Node *> top = ChildElements(AsNode(doc));
    return top.empty() ? nullptr : top.front();
}

}  // namespace testsupport
