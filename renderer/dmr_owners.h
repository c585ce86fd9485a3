// Owners for what the renderer gets from the C libraries: malloc'ed texts
// (the argument readers), IXML documents and DOM strings.
#pragma once

#include <ixml.h>

#include <cstdlib>
#include <memory>

struct DlnaDmrFreeText {
    void operator()(char *text) const { std::free(text); }
};
using DlnaDmrHeapText = std::unique_ptr<char, DlnaDmrFreeText>;

struct DlnaDmrFreeDocument {
    void operator()(IXML_Document *doc) const { ixmlDocument_free(doc); }
};
using DlnaDmrDocument = std::unique_ptr<IXML_Document, DlnaDmrFreeDocument>;

struct DlnaDmrFreeDomString {
    void operator()(DOMString text) const { ixmlFreeDOMString(text); }
};
using DlnaDmrDomString = std::unique_ptr<char, DlnaDmrFreeDomString>;
