// Owners for what the SDK's XML parser hands out, for the client layer and
// the control points.
#pragma once

#include <ixml.h>

#include <cstdlib>
#include <memory>

struct DlnaXmlDocFree {
    void operator()(IXML_Document *doc) const { ixmlDocument_free(doc); }
};
struct DlnaXmlNodeListFree {
    void operator()(IXML_NodeList *list) const { ixmlNodeList_free(list); }
};
struct DlnaXmlStringFree {
    void operator()(DOMString text) const { ixmlFreeDOMString(text); }
};
struct DlnaMallocFree {
    void operator()(void *p) const { std::free(p); }
};

using DlnaXmlDoc = std::unique_ptr<IXML_Document, DlnaXmlDocFree>;
using DlnaXmlNodeList = std::unique_ptr<IXML_NodeList, DlnaXmlNodeListFree>;
using DlnaXmlString = std::unique_ptr<char, DlnaXmlStringFree>;
using DlnaMallocText = std::unique_ptr<char, DlnaMallocFree>;
