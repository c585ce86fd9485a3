// The renderer's SDK device callback: action requests through the service
// table (or the application's generic callback), subscriptions with their
// initial events.
#include <upnptools.h>

#include <cstring>
#include <string>

#include "core/config.h"
#include "core/log.h"
#include "renderer/dmr_handle.h"
#include "core/ixml_owners.h"

const DlnaServiceTblRow gDlnaDmrServiceTbl[] = {
    {kDlnaDmrAvtServiceId, "urn:schemas-upnp-org:service:AVTransport:1", gDlnaDmrAvtActionFnTbl},
    {kDlnaDmrRcsServiceId, "urn:schemas-upnp-org:service:RenderingControl:1", gDlnaDmrRcsActionFnTbl},
    {kDlnaDmrCmsServiceId, "urn:schemas-upnp-org:service:ConnectionManager:1", gDlnaDmrCmsActionFnTbl},
    {kDlnaDmrXdrcsServiceId, "urn:schemas-upnp-org:service:X-DVQ_RemoteControl:1", gDlnaDmrXdrcsActionFnTbl},
    {nullptr, nullptr, nullptr},
};

namespace {

DlnaActionHandlerInd LookupGenericCallback(bool *roleUp, UpnpDevice_Handle *device) {
    DlnaActionHandlerInd callback = gstDlnaDmrIndHdl.pFnDlnaDmrActionHandlerInd.load();
    std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
    *roleUp = gstDlnaDmrHdl.ulInitFlag == 1;
    *device = gstDlnaDmrHdl.hDevice;
    return callback;
}

const DlnaGenericActionRoute kGenericRoute{LookupGenericCallback, "DMR is not init."};

const char kEmptyPropertySet[] = "<e:propertyset xmlns:e=\"urn:schemas-upnp-org:event-1-0\"></e:propertyset>";

struct Subscription {
    UpnpDevice_Handle device;
    const char *udn;
    const char *serviceId;
    const char *sid;
};

bool Accept(const Subscription &sub, const void *propertySet, bool isText) {
    int rc = sdk::UpnpAcceptSubscriptionExt(sub.device, sub.udn, sub.serviceId, propertySet, sub.sid, isText ? 1 : 0);
    if (rc != UPNP_E_SUCCESS) {
        DLNA_LOGE("UpnpAcceptSubscriptionExt failed for %s, return value = %d", sub.serviceId, rc);
        return false;
    }
    return true;
}

bool AddProperty(IXML_Document **propertySet, const char *name, const char *value) {
    int rc = UpnpAddToPropertySet(propertySet, name, value);
    if (rc != UPNP_E_SUCCESS) {
        DLNA_LOGE("UpnpAddToPropertySet failed for %s, return value = %d", name, rc);
        return false;
    }
    return true;
}

int32_t AcceptConnectionManager(const Subscription &sub) {
    IXML_Document *raw = nullptr;
    bool built;
    {
        std::lock_guard<std::recursive_mutex> lock(gMimeStrMutex);
        const char *sink = DlnaCmsCollectProtoInfo(1);
        built = AddProperty(&raw, "SourceProtocolInfo", "") && AddProperty(&raw, "CurrentConnectionIDs", "0") &&
                AddProperty(&raw, "SinkProtocolInfo", sink ? sink : "");
    }
    DlnaXmlDoc propertySet(raw);
    return built && Accept(sub, propertySet.get(), false) ? 0 : 1;
}

int32_t AcceptRenderingControl(const Subscription &sub) {
    std::string lastChange;
    {
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        if (!DlnaDmrCreateRcsNotifyResponse(true, &lastChange))
            return 1;
    }
    IXML_Document *raw = nullptr;
    bool built = AddProperty(&raw, "LastChange", lastChange.c_str());
    DlnaXmlDoc propertySet(raw);
    if (!built || !Accept(sub, propertySet.get(), false))
        return 1;
    std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
    DlnaDmrRcsStartNotifyTimer();
    return 0;
}

int32_t AcceptAvTransport(const Subscription &sub) {
    // The initial form carries KorvexId beside LastChange.
    std::string propertySet;
    {
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        if (!DlnaDmrCreateAvtNotifyResponse(true, &propertySet))
            return 1;
    }
    if (!Accept(sub, propertySet.c_str(), true))
        return 1;
    std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
    DlnaDmrAvtStartNotifyTimer();
    return 0;
}

// Any other service (the remote-key service): the application decides.
int32_t AcceptByApplication(const Subscription &sub) {
    DlnaDmrHandleSubscribeInd decide = gstDlnaDmrIndHdl.pFnDlnaDmrHandleSubscribeInd.load();
    if (!decide) {
        DLNA_LOGE("DLNA_DMR_HANDLE_SUBSCRIBE_IND is null");
        return 0;
    }
    DlnaParamsList initial{nullptr, nullptr, 0};
    if (decide(sub.serviceId, &initial, 0) != 0) {
        DLNA_LOGE("Subscription to %s refused by the application", sub.serviceId);
        return 1;
    }
    // The list stays the application's.
    if (DlnaCheckParamListValid(&initial) != 0) {
        DLNA_LOGE("Invalid initial variables for %s", sub.serviceId);
        return 1;
    }
    // No variables: an empty property set (the SDK makes no document of an
    // empty list, and a subscription without its initial event is refused).
    if (initial.iParamCount == 0)
        return Accept(sub, kEmptyPropertySet, true) ? 0 : 1;
    IXML_Document *raw = nullptr;
    bool built = DlnaAddParamsToPropertySet(&initial, &raw) == 0;
    DlnaXmlDoc propertySet(raw);
    return built && Accept(sub, propertySet.get(), false) ? 0 : 1;
}

}  // namespace

void DlnaDmrHandleActionRequest(UpnpActionRequest *request) {
    DlnaDispatchActionRequest(request, gDlnaDmrServiceTbl, kGenericRoute);
}

int32_t DlnaDmrHandleSubRequest(const UpnpSubscriptionRequest *request) {
    const char *udn = UpnpSubscriptionRequest_get_UDN_cstr(request);
    Subscription sub{-1, udn, UpnpSubscriptionRequest_get_ServiceId_cstr(request),
                     UpnpSubscriptionRequest_get_SID_cstr(request)};
    if (!udn || !sub.serviceId || !sub.sid)
        return 0;
    {
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        if (gstDlnaDmrHdl.pcUdn.empty() || gstDlnaDmrHdl.pcUdn != udn)
            return 0;
        sub.device = gstDlnaDmrHdl.hDevice;
    }
    if (std::strcmp(sub.serviceId, kDlnaDmrCmsServiceId) == 0)
        return AcceptConnectionManager(sub);
    if (std::strcmp(sub.serviceId, kDlnaDmrRcsServiceId) == 0)
        return AcceptRenderingControl(sub);
    if (std::strcmp(sub.serviceId, kDlnaDmrAvtServiceId) == 0)
        return AcceptAvTransport(sub);
    return AcceptByApplication(sub);
}

int DlnaDmrHandleCallback(Upnp_EventType type, const void *event, void *cookie) {
    if (!event)
        return 0;
    {
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        if (gstDlnaDmrHdl.ulInitFlag != 1) {
            DLNA_LOGE("DMR Not Init !! ");
            return 0;
        }
    }
    switch (type) {
    case UPNP_CONTROL_ACTION_REQUEST:
        DlnaDmrHandleActionRequest(static_cast<UpnpActionRequest *>(const_cast<void *>(event)));
        break;
    case UPNP_EVENT_SUBSCRIPTION_REQUEST:
        DlnaDmrHandleSubRequest(static_cast<const UpnpSubscriptionRequest *>(event));
        break;
    default:
        break;
    }
    return 0;
}
