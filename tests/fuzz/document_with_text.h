// A document of our own with the fuzz input as the text of one element: a
// value as the SDK hands it over once it has unescaped it from a SOAP
// answer or a property set.
#pragma once

#include <string>

#include "core/ixml_owners.h"

inline DlnaXmlDoc DocumentWithText(const char *xml, const char *element, const std::string &text) {
    IXML_Document *raw = nullptr;
    if (ixmlParseBufferEx(xml, &raw) != IXML_SUCCESS) __builtin_trap();
    DlnaXmlDoc doc(raw);
    IXML_NodeList *found = ixmlDocument_getElementsByTagName(doc.get(), element);
    IXML_Node *node = ixmlNodeList_item(found, 0);
    ixmlNodeList_free(found);
    IXML_Node *textNode = ixmlDocument_createTextNode(doc.get(), text.c_str());
    if (!node || !textNode || ixmlNode_appendChild(node, textNode) != IXML_SUCCESS) __builtin_trap();
    return doc;
}
