// A SOAP action sent through the bounded HTTP client: what UpnpSendAction
// does, with a deadline for the whole exchange (the SDK's own send has no
// connect timeout and waits about two minutes for a silent peer).
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/upnpext/log.h"
#include "platform/upnpext/upnpext.h"

namespace sdk {

namespace {

// The printed action goes unchanged between this head and kEnvelopeTail, so each element opened
// here must be closed there in reverse order.
const char kEnvelopeHead[] =
    "<?xml version=\"1.0\"?>\r\n"
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>";
const char kEnvelopeTail[] = "</s:Body></s:Envelope>\r\n";

IXML_Node *FirstElement(IXML_Node *parent) {
    for (IXML_Node *n = parent ? ixmlNode_getFirstChild(parent) : nullptr; n; n = ixmlNode_getNextSibling(n))
        if (ixmlNode_getNodeType(n) == eELEMENT_NODE) return n;
    return nullptr;
}

// Compares without the namespace prefix, so "s:Fault" and "SOAP-ENV:Fault" both match "Fault". A
// null node matches nothing, which lets callers pass on a failed lookup unchecked.
bool LocalNameIs(IXML_Node *node, const char *name) {
    const char *local = node ? ixmlNode_getLocalName(node) : nullptr;
    if (!local && node) local = ixmlNode_getNodeName(node);
    return local && std::strcmp(local, name) == 0;
}

IXML_Node *ChildNamed(IXML_Node *parent, const char *name) {
    for (IXML_Node *n = parent ? ixmlNode_getFirstChild(parent) : nullptr; n; n = ixmlNode_getNextSibling(n))
        if (ixmlNode_getNodeType(n) == eELEMENT_NODE && LocalNameIs(n, name)) return n;
    return nullptr;
}

// The UPnP error code of a SOAP fault element, or 0.
int FaultCode(IXML_Node *fault) {
    // A missing level yields null, which ChildNamed accepts as a parent, so an incomplete fault
    // falls through to 0.
    IXML_Node *error = ChildNamed(ChildNamed(fault, "detail"), "UPnPError");
    IXML_Node *code = ChildNamed(error, "errorCode");
    IXML_Node *text = code ? ixmlNode_getFirstChild(code) : nullptr;
    const char *value = text ? ixmlNode_getNodeValue(text) : nullptr;
    if (!value) return 0;
    char *end = nullptr;
    long n = std::strtol(value, &end, 10);
    // "701" gives 701; "abc" (no digits read), "-5" and "100000" all give 0.
    return (end != value && n > 0 && n < 100000) ? static_cast<int>(n) : 0;
}

}  // namespace

// Returns UPNP_E_SUCCESS with a document in *response that the caller must free, a positive UPnP
// error code taken from the peer's fault, or a negative SDK error. The action is only read and
// stays the caller's.
int UpnpSendActionBounded(const char *controlUrl, const char *serviceType, IXML_Document *action, int timeoutSecs,
                          IXML_Document **response) {
    if (!controlUrl || !serviceType || !action || !response) return UPNP_E_INVALID_PARAM;
    *response = nullptr;
    IXML_Node *actionNode = FirstElement(reinterpret_cast<IXML_Node *>(action));
    // Points into the action document, which must therefore outlive the last use of the name in
    // the log call below.
    const char *actionName = actionNode ? ixmlNode_getLocalName(actionNode) : nullptr;
    if (!actionName) return UPNP_E_INVALID_ACTION;
    uri_type url;
    if (http_FixStrUrl(controlUrl, std::strlen(controlUrl), &url) != 0) return UPNP_E_INVALID_URL;

    DOMString printed = ixmlNodetoString(actionNode);
    if (!printed) return UPNP_E_OUTOF_MEMORY;
    std::string body = std::string(kEnvelopeHead) + printed + kEnvelopeTail;
    ixmlFreeDOMString(printed);
    const std::string headers = std::string("SOAPACTION: \"") + serviceType + "#" + actionName +
                                "\"\r\nContent-Type: text/xml; charset=\"utf-8\"\r\n";
    http_response answer;
    int ret = http_RequestAndResponse(url, HTTPMETHOD_POST, headers, body, timeoutSecs, &answer);
    if (ret != UPNP_E_SUCCESS) return ret;

    IXML_Document *parsed = nullptr;
    // The HTTP status is not tested yet: SOAP faults come with status 500, and their body holds
    // the error code.
    if (answer.body.empty() || ixmlParseBufferEx(answer.body.c_str(), &parsed) != IXML_SUCCESS) {
        DLNA_LOGW("action %s at %s: HTTP %d without a SOAP envelope", actionName, controlUrl, answer.statusCode);
        return UPNP_E_BAD_RESPONSE;
    }
    IXML_Node *envelope = FirstElement(reinterpret_cast<IXML_Node *>(parsed));
    // If the root is not an Envelope or has no Body, first is null and the result stays
    // UPNP_E_BAD_RESPONSE.
    IXML_Node *first = FirstElement(LocalNameIs(envelope, "Envelope") ? ChildNamed(envelope, "Body") : nullptr);
    ret = UPNP_E_BAD_RESPONSE;
    // A fault counts whatever the status; one without a usable code stays UPNP_E_BAD_RESPONSE.
    if (first && LocalNameIs(first, "Fault")) {
        int code = FaultCode(first);
        if (code > 0) ret = code;
    } else if (first && answer.statusCode == 200) {
        // As the SDK hands it out: the response element as a document.
        DOMString element = ixmlNodetoString(first);
        if (!element) {
            ret = UPNP_E_OUTOF_MEMORY;
        } else {
            // Parsing the printed element again gives the caller a document independent of parsed,
            // which is freed below.
            ret = ixmlParseBufferEx(element, response) == IXML_SUCCESS ? UPNP_E_SUCCESS : UPNP_E_BAD_RESPONSE;
            ixmlFreeDOMString(element);
        }
    }
    // Every outcome after a successful parse must reach this line, so the branches above set ret
    // instead of returning.
    ixmlDocument_free(parsed);
    return ret;
}

}  // namespace sdk
