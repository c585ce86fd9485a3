// Readers over documents of the SDK's XML parser: element and attribute
// texts, typed arguments of a SOAP request, and the FeatureList document.
//
// Element lookups compare the element's name as written (prefix included)
// and search the element itself and its descendants in document order.
#pragma once

#include <upnp.h>
#include <ixml.h>

#include <cstdint>

#include "dlna_types.h"

// Text of the first element named tagName when its first child is a text
// node: a pointer into the document (no copy); nullptr otherwise.
const char *DlnaElementGetChildElementValue(IXML_Element *element, const char *tagName);
const char *DlnaDocumentGetChildElementValue(IXML_Document *doc, const char *tagName);
// The attribute's value (a pointer into the document) or nullptr.
const char *DlnaElementGetAttributeValue(IXML_Element *element, const char *name);

// ---- Arguments of a SOAP request (its argument document) ----

// Heap (malloc) copy of the argument's text; nullptr when the argument or
// its text is missing.
char *DlnaGetStr(const UpnpActionRequest *request, const char *name);
// DlnaConvAscToSInt of the argument's text; 0x7FFFFFFF when missing.
int32_t DlnaGetInt(const UpnpActionRequest *request, const char *name);
// 0 with *value set (0x7FFFFFFF for a text that is not a number); 1 with
// *value untouched when the argument or its text is missing.
int32_t DlnaGetIntValue(const UpnpActionRequest *request, const char *name, int32_t *value);
// DlnaConvAscToUInt of the argument's text; 0xFFFFFFFF when missing.
// "ObjectID" falls back to "ContainerID" (Search carries the latter).
uint32_t DlnaGetUInt(const UpnpActionRequest *request, const char *name);

// ---- FeatureList (controller side) ----

// Parses a GetFeatureList "Features" value: the Feature elements without
// declaration and root (as the server writes them) are wrapped into a
// Features document; a value that is a whole document already is parsed as
// it stands. 0 with *doc set (freed with ixmlDocument_free); 1.
int32_t DlnaXmlBufferToDoc(const char *body, IXML_Document **doc);
// Every Feature element with a name attribute, in document order, into the
// chain that starts at the caller's record first (texts are heap copies,
// objectIDs nullptr when absent). 1 when the document has no Feature at all
// or memory runs out (the chain is then emptied); 0 otherwise, with first
// untouched when no Feature has a name.
int32_t DlnaDocumentGetFeature(IXML_Document *doc, DlnaCdsFeature *first);
