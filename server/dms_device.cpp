// The server's SDK device callback: action requests through the service
// table (or the application's generic callback), subscriptions with their
// initial events.
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "core/config.h"
#include "core/log.h"
#include "server/dms_callbacks.h"
#include "server/dms_device.h"
#include "server/dms_eventing.h"
#include "server/dms_handle.h"

namespace {

DlnaActionHandlerInd LookupGenericCallback(bool *roleUp, UpnpDevice_Handle *device) {
    DlnaActionHandlerInd callback = g_stDlnaDmsIndHdl.pFnDlnaDmsActionHandlerInd.load();
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    *roleUp = pgstDlnaDmsHdl != nullptr;
    *device = pgstDlnaDmsHdl ? pgstDlnaDmsHdl->iDeviceHandle : -1;
    return callback;
}

const DlnaGenericActionRoute kGenericRoute{LookupGenericCallback, "Dms handle is null "};

struct Subscription {
    UpnpDevice_Handle device = -1;
    std::string udn;
    const char *serviceId = nullptr;
    const char *sid = nullptr;
};

// What the handle holds for the initial events, read under the lock.
struct Counters {
    uint32_t systemUpdateId = 0;
    uint32_t stateUpdateId = 0;
};

int32_t Accept(const Subscription &sub, const DlnaDmsEventVars &vars) {
    IXML_Document *propertySet = DlnaDmsBuildPropertySet(vars);
    if (!propertySet)
        return 1;
    int rc = DlnaDmsAcceptSubscription(sub.device, sub.udn.c_str(), sub.serviceId, propertySet, sub.sid);
    ixmlDocument_free(propertySet);
    if (rc != UPNP_E_SUCCESS) {
        DLNA_LOGE("Failed to accept subscription return val = %d", rc);
        return 1;
    }
    return 0;
}

int32_t AcceptConnectionManager(const Subscription &sub) {
    DlnaDmsEventVars vars;
    {
        std::lock_guard<std::recursive_mutex> lock(gMimeStrMutex);
        const char *source = DlnaCmsCollectProtoInfo(0);
        vars = {{"SourceProtocolInfo", source ? source : ""}, {"CurrentConnectionIDs", "0"}, {"SinkProtocolInfo", ""}};
    }
    return Accept(sub, vars);
}

// Any other service: the application decides and names the variables.
int32_t AcceptByApplication(const Subscription &sub) {
    DlnaDmsHandleSubscribeInd decide = g_stDlnaDmsIndHdl.pFnDlnaDmsHandleSubscribeInd.load();
    if (!decide) {
        DLNA_LOGE("DLNA_DMS_HANDLE_SUBSCRIBE_IND is null");
        return 0;
    }
    DlnaParamsList initial{nullptr, nullptr, 0};
    if (decide(sub.serviceId, &initial, 0) != 0 || DlnaCheckParamListValid(&initial) != 0) {
        DLNA_LOGE("Subscription to %s refused by the application", sub.serviceId);
        return 1;
    }
    // The list stays the application's.
    DlnaDmsEventVars vars;
    for (int32_t i = 0; i < initial.iParamCount; ++i)
        vars.emplace_back(initial.ppcParam_name[i], initial.ppcParamVal[i]);
    return Accept(sub, vars);
}

int32_t HandleSubscription(const UpnpSubscriptionRequest *request) {
    const char *udn = UpnpSubscriptionRequest_get_UDN_cstr(request);
    Subscription sub;
    sub.serviceId = UpnpSubscriptionRequest_get_ServiceId_cstr(request);
    sub.sid = UpnpSubscriptionRequest_get_SID_cstr(request);
    if (!udn || !sub.serviceId || !sub.sid)
        return 1;
    Counters counters;
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        DlnaDmsHdl *h = pgstDlnaDmsHdl;
        if (!h || h->bIsRunning != 1) {
            DLNA_LOGE("DMS is not init.");
            return 1;
        }
        if (!h->pcUDN || std::strcmp(h->pcUDN, udn) != 0) {
            DLNA_LOGE("Failed to Match UDN!!!");
            return 1;
        }
        sub.device = h->iDeviceHandle;
        sub.udn = h->pcUDN;
        counters = {h->SystemUpdateID, h->StateUpdateID};
    }
    if (std::strcmp(sub.serviceId, kDlnaDmsCdsServiceId) == 0)
        return Accept(sub, {{"SystemUpdateID", std::to_string(counters.systemUpdateId)}});
    if (std::strcmp(sub.serviceId, kDlnaDmsCmsServiceId) == 0)
        return AcceptConnectionManager(sub);
    if (std::strcmp(sub.serviceId, kDlnaDmsSrsServiceId) == 0)
        return Accept(sub, {{"StateUpdateID", std::to_string(counters.stateUpdateId)}});
    return AcceptByApplication(sub);
}

}  // namespace

void DlnaDmsHandleActionRequest(UpnpActionRequest *request) {
    DlnaDispatchActionRequest(request, gDlnaDmsServiceTbl, kGenericRoute);
}

int32_t DlnaDmsHandleSubscribeRequest(const UpnpSubscriptionRequest *request) {
    if (!request)
        return 1;
    try {
        return HandleSubscription(request);
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("Memory Allocation failure ");
        return 1;
    }
}

int DlnaDmsDevCallbackEventHandler(Upnp_EventType type, const void *event, void *) {
    if (!event)
        return 0;
    switch (type) {
    case UPNP_CONTROL_ACTION_REQUEST:
        DlnaDmsHandleActionRequest(static_cast<UpnpActionRequest *>(const_cast<void *>(event)));
        break;
    case UPNP_EVENT_SUBSCRIPTION_REQUEST:
        DlnaDmsHandleSubscribeRequest(static_cast<const UpnpSubscriptionRequest *>(event));
        break;
    case UPNP_CONTROL_GET_VAR_REQUEST:
        DLNA_LOGI("State variable queries are not implemented");
        break;
    case UPNP_CONTROL_ACTION_COMPLETE:
    case UPNP_CONTROL_GET_VAR_COMPLETE:
    case UPNP_DISCOVERY_ADVERTISEMENT_ALIVE:
    case UPNP_DISCOVERY_ADVERTISEMENT_BYEBYE:
    case UPNP_DISCOVERY_SEARCH_RESULT:
    case UPNP_DISCOVERY_SEARCH_TIMEOUT:
    case UPNP_EVENT_RECEIVED:
    case UPNP_EVENT_RENEWAL_COMPLETE:
    case UPNP_EVENT_SUBSCRIBE_COMPLETE:
    case UPNP_EVENT_UNSUBSCRIBE_COMPLETE:
        break;
    default:
        DLNA_LOGE("Invalid event type(%d)", static_cast<int>(type));
        break;
    }
    return 0;
}
