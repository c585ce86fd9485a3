// Eventing with a property set that is a ready text or a document, and the
// removal of a control point's subscription.
#include <cstring>
#include <memory>
#include <string>

#include "platform/upnpext/log.h"
#include "platform/upnpext/upnpext.h"

namespace sdk {

namespace {

using DocPtr = std::unique_ptr<IXML_Document, decltype(&ixmlDocument_free)>;

// The property set as a document: the caller's, or parsed from the text
// (then owned by *owned).
int PropertySetDocument(const void *propertySet, int isText, DocPtr *owned, IXML_Document **doc) {
    if (!propertySet) return UPNP_E_INVALID_PARAM;
    if (!isText) {
        *doc = static_cast<IXML_Document *>(const_cast<void *>(propertySet));
        return UPNP_E_SUCCESS;
    }
    IXML_Document *parsed = nullptr;
    if (ixmlParseBufferEx(static_cast<const char *>(propertySet), &parsed) != IXML_SUCCESS) {
        DLNA_LOGE("property set text does not parse");
        return UPNP_E_INVALID_PARAM;
    }
    owned->reset(parsed);
    *doc = parsed;
    return UPNP_E_SUCCESS;
}

int IgnoreUnsubscribeResult(Upnp_EventType, const void *, void *) { return 0; }

}  // namespace

int UpnpNotifyExt(UpnpDevice_Handle hnd, const char *udn, const char *serviceId, const void *propertySet,
                  int isText) {
    if (!udn || !serviceId) return UPNP_E_INVALID_PARAM;
    DocPtr owned(nullptr, ixmlDocument_free);
    IXML_Document *doc = nullptr;
    int ret = PropertySetDocument(propertySet, isText, &owned, &doc);
    if (ret != UPNP_E_SUCCESS) return ret;
    return ::UpnpNotifyExt(hnd, udn, serviceId, doc);
}

int UpnpAcceptSubscriptionExt(UpnpDevice_Handle hnd, const char *udn, const char *serviceId,
                              const void *propertySet, const char *subscriptionId, int isText) {
    if (!udn || !serviceId || !subscriptionId) return UPNP_E_INVALID_PARAM;
    Upnp_SID sid = {};
    if (strlen(subscriptionId) >= sizeof sid) return UPNP_E_INVALID_SID;
    memcpy(sid, subscriptionId, strlen(subscriptionId));
    DocPtr owned(nullptr, ixmlDocument_free);
    IXML_Document *doc = nullptr;
    int ret = PropertySetDocument(propertySet, isText, &owned, &doc);
    if (ret != UPNP_E_SUCCESS) return ret;
    return ::UpnpAcceptSubscriptionExt(hnd, udn, serviceId, doc, sid);
}

// The SDK sends the UNSUBSCRIBE on its own threads and then drops the SID;
// this call does not wait for the publisher.
int genaRemoveDeviceSID(UpnpClient_Handle hnd, Upnp_SID_Ref sid) {
    Upnp_SID text = {};
    if (!sid.sid || sid.length == 0 || sid.length >= sizeof text) return UPNP_E_INVALID_SID;
    memcpy(text, sid.sid, sid.length);
    if (strlen(text) != sid.length) return UPNP_E_INVALID_SID;
    return ::UpnpUnSubscribeAsync(hnd, text, IgnoreUnsubscribeResult, nullptr);
}

}  // namespace sdk
