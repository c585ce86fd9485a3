// RUIRCUClient eventing: the LastChange document (CursorState and Text),
// subscriptions with the initial event, and the 180 ms job that sends what
// SendTextEvent changed.
//
// Each scheduled job carries a token recorded beside its id: a run that
// started while the device stopped or registered anew finds another token
// and ends without sending or re-arming (its removal by id comes too late
// then, and the timer's removal waits for a run that waits for the lock).
#include <upnptools.h>

#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

#include "core/ixml_owners.h"
#include "core/lifecycle.h"
#include "core/rcs_event_template.h"
#include "core/log.h"
#include "rui/ruic_handle.h"

namespace {

constexpr int64_t kRcuEventPeriodMs = 180;

// Never reused, so a stale run never matches a later job. Advanced under
// gRuicDataMutex.
uint64_t gNextToken = 1;

bool AppendValElement(IXML_Document *doc, IXML_Element *parent, const char *name, const char *value) {
    IXML_Element *element = ixmlDocument_createElement(doc, name);
    if (!element) return false;
    if (ixmlElement_setAttribute(element, "val", value) != IXML_SUCCESS ||
        ixmlNode_appendChild(reinterpret_cast<IXML_Node *>(parent), reinterpret_cast<IXML_Node *>(element)) !=
            IXML_SUCCESS) {
        ixmlElement_free(element);
        return false;
    }
    return true;
}

bool BuildNotifyResponse(bool initial, std::string *text) {
    const RuiRuicHdl &h = g_stRuiRuicHdl;
    IXML_Document *raw = nullptr;
    if (ixmlParseBufferEx(kDlnaRcsEventTemplate, &raw) != IXML_SUCCESS) return false;
    DlnaXmlDoc doc(raw);
    auto *event = reinterpret_cast<IXML_Element *>(ixmlNode_getFirstChild(reinterpret_cast<IXML_Node *>(raw)));
    IXML_Element *instance = ixmlDocument_createElement(raw, "InstanceID");
    if (!event || !instance) return false;
    const uint32_t mask = initial ? (kRcuCursorChanged | kRcuTextChanged) : h.ulRcuChangeMask;
    bool built = ixmlElement_setAttribute(instance, "val", "0") == IXML_SUCCESS;
    if (built && (mask & kRcuCursorChanged))
        built = AppendValElement(raw, instance, "CursorState", h.ulCursorStatus != 0 ? "1" : "0");
    if (built && (mask & kRcuTextChanged)) built = AppendValElement(raw, instance, "Text", RuiRcuTextForWire().c_str());
    if (!built || ixmlNode_appendChild(reinterpret_cast<IXML_Node *>(event), reinterpret_cast<IXML_Node *>(instance)) !=
                      IXML_SUCCESS) {
        ixmlElement_free(instance);
        return false;
    }
    DlnaXmlString printed(ixmlPrintDocument(raw));
    if (!printed) return false;
    *text = printed.get();
    return true;
}

DlnaXmlDoc PropertySet(const std::string &lastChange) {
    IXML_Document *raw = nullptr;
    int rc = UpnpAddToPropertySet(&raw, "LastChange", lastChange.c_str());
    DlnaXmlDoc doc(raw);
    if (rc != UPNP_E_SUCCESS) {
        DLNA_LOGE("UpnpAddToPropertySet failed, return value = %d", rc);
        return nullptr;
    }
    return doc;
}

void *TokenArg(uint64_t token) { return reinterpret_cast<void *>(static_cast<uintptr_t>(token)); }

void *RuiClientRcuEventNotifyTimeout(void *arg);

// Caller holds gRuicDataMutex.
void Schedule() {
    RuiRuicHdl &h = g_stRuiRuicHdl;
    h.iRcuTimerId = -1;
    h.ullRcuTimerToken = 0;
    sdk::TimerThread *timer = sdk::gTimerThread;
    if (!timer || sdk::TimerThreadIsShuttingDown(timer)) return;
    uint64_t token = gNextToken++;
    sdk::ThreadPoolJob job;
    sdk::TPJobInit(&job, RuiClientRcuEventNotifyTimeout, TokenArg(token));
    sdk::TPJobSetFreeFunction(&job, nullptr);
    int id = -1;
    if (sdk::TimerThreadSchedule(timer, kRcuEventPeriodMs, sdk::REL_MSEC, &job, sdk::SHORT_TERM, &id) != 0) {
        DLNA_LOGE("Scheduling the RCU event job failed");
        return;
    }
    h.iRcuTimerId = id;
    h.ullRcuTimerToken = token;
}

void *RuiClientRcuEventNotifyTimeout(void *arg) {
    if (!DlnaRoleRunning(DLNA_INIT_MODE_RUIC)) return nullptr;
    std::lock_guard<std::mutex> lock(gRuicDataMutex);
    RuiRuicHdl &h = g_stRuiRuicHdl;
    if (h.ulInitFlag != 1 || h.ullRcuTimerToken == 0 || TokenArg(h.ullRcuTimerToken) != arg) return nullptr;
    if (h.ulRcuChangeMask & (kRcuCursorChanged | kRcuTextChanged)) RuiRcuSendChanges();
    Schedule();
    return nullptr;
}

}  // namespace

bool RcuiRcucCreateNotifyResponse(bool initial, std::string *text) {
    try {
        return BuildNotifyResponse(initial, text);
    } catch (const std::bad_alloc &) {
        return false;
    }
}

bool RuiRcuSendChanges() {
    RuiRuicHdl &h = g_stRuiRuicHdl;
    std::string text;
    if (!RcuiRcucCreateNotifyResponse(false, &text)) {
        DLNA_LOGE("Building the RCU LastChange failed");
        return false;
    }
    DlnaXmlDoc propertySet = PropertySet(text);
    if (!propertySet) return false;
    // The SDK queues the deliveries: no network wait under the lock.
    int rc = sdk::UpnpNotifyExt(h.hDevice, h.pcUdn.c_str(), kRuiRcucServiceId, propertySet.get(), 0);
    if (rc != UPNP_E_SUCCESS) {
        DLNA_LOGE("UpnpNotifyExt failed for RUIRCUClient, return value = %d", rc);
        return false;
    }
    h.ulRcuChangeMask = 0;
    return true;
}

int32_t RuiRcuTimerForget() {
    RuiRuicHdl &h = g_stRuiRuicHdl;
    int32_t id = h.iRcuTimerId;
    h.iRcuTimerId = -1;
    h.ullRcuTimerToken = 0;
    return id;
}

void RuiRcuTimerRemove(int32_t id) {
    sdk::TimerThread *timer = sdk::gTimerThread;
    if (id != -1 && timer && !sdk::TimerThreadIsShuttingDown(timer)) sdk::TimerThreadRemove(timer, id, nullptr);
}

int32_t RuicClientHandleSubRequest(const UpnpSubscriptionRequest *request) {
    const char *udn = UpnpSubscriptionRequest_get_UDN_cstr(request);
    const char *serviceId = UpnpSubscriptionRequest_get_ServiceId_cstr(request);
    const char *sid = UpnpSubscriptionRequest_get_SID_cstr(request);
    if (!udn || !serviceId || !sid) return 0;
    std::string lastChange;
    UpnpDevice_Handle device;
    {
        std::lock_guard<std::mutex> lock(gRuicDataMutex);
        const RuiRuicHdl &h = g_stRuiRuicHdl;
        if (h.ulInitFlag != 1 || h.pcUdn.empty() || h.pcUdn != udn) return 0;
        // RemoteUIClient sends no events.
        if (std::strcmp(serviceId, kRuiRcucServiceId) != 0) return 0;
        if (!RcuiRcucCreateNotifyResponse(true, &lastChange)) return 1;
        device = h.hDevice;
    }
    DlnaXmlDoc propertySet = PropertySet(lastChange);
    if (!propertySet) return 1;
    int rc = sdk::UpnpAcceptSubscriptionExt(device, udn, serviceId, propertySet.get(), sid, 0);
    if (rc != UPNP_E_SUCCESS) {
        DLNA_LOGE("UpnpAcceptSubscriptionExt failed for RUIRCUClient, return value = %d", rc);
        return 1;
    }
    std::lock_guard<std::mutex> lock(gRuicDataMutex);
    if (g_stRuiRuicHdl.ulInitFlag == 1 && g_stRuiRuicHdl.iRcuTimerId == -1) Schedule();
    return 0;
}
