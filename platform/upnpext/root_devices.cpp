// Root devices and control points registered through the layer, and the
// handle registry over them.
//
// Stock libupnp keeps several root devices in one process apart only when
// each is registered by a URL of its own: every description is served from
// memory at "/upnp/service/rootdev/<n>.xml" (the web server asks
// GetDescriptionForPath), and the SDK fetches it from there while it
// registers. Its "device registered" flag drops to 0 when any device
// leaves; it is set again while others remain.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/upnpext/internal.h"
#include "platform/upnpext/log.h"
#include "platform/upnpext/upnpext.h"

extern "C" int UpnpSdkDeviceRegisteredV4;  // exported by libupnp, declared in no header

namespace sdk {

const char *const kDescriptionPathPrefix = "/upnp/service/rootdev/";
std::mutex GlobalHndRWLock;

namespace {

// Registrations one at a time, so that the registered flag is put right
// after each unregistration. Not taken by the web server's path.
std::mutex g_registrationMutex;
std::map<int, std::string> g_descriptionPathOf;  // device handle -> served path
std::atomic<unsigned> g_nextDescription{0};

// Served descriptions; taken only briefly, never across an SDK call.
std::mutex g_descriptionsMutex;
std::map<std::string, std::string> g_descriptions;  // path -> text

// Under GlobalHndRWLock.
std::map<int, Handle_Info> g_handles;

using DocPtr = std::unique_ptr<IXML_Document, decltype(&ixmlDocument_free)>;

// The SDK answers a SUBSCRIBE before it calls the device, and the device's
// acceptance sends the initial event at once, so the event followed the
// answer within a millisecond; control points that learn the SID only once
// they have read the answer (GUPnP) then lost it about one time in three.
// A short pause before the device sees the request puts the answer first.
constexpr std::chrono::milliseconds kInitialEventPause{30};

struct DeviceCallback {
    Upnp_FunPtr fun;
    const void *cookie;
};
// Kept for the process (one per distinct callback and cookie): the SDK may
// still call a device that is leaving.
std::mutex g_callbacksMutex;
std::list<DeviceCallback> g_callbacks;

int PausingDeviceCallback(Upnp_EventType type, const void *event, void *cookie) {
    const auto *own = static_cast<const DeviceCallback *>(cookie);
    if (type == UPNP_EVENT_SUBSCRIPTION_REQUEST && !UpnpIsFinishing()) std::this_thread::sleep_for(kInitialEventPause);
    return own->fun(type, event, const_cast<void *>(own->cookie));
}

const DeviceCallback *OwnCallback(Upnp_FunPtr fun, const void *cookie) {
    std::lock_guard<std::mutex> lock(g_callbacksMutex);
    for (const DeviceCallback &c : g_callbacks)
        if (c.fun == fun && c.cookie == cookie) return &c;
    g_callbacks.push_back({fun, cookie});
    return &g_callbacks.back();
}

std::string ChildText(IXML_Node *parent, const char *name) {
    for (IXML_Node *n = ixmlNode_getFirstChild(parent); n; n = ixmlNode_getNextSibling(n)) {
        if (ixmlNode_getNodeType(n) != eELEMENT_NODE) continue;
        const char *local = ixmlNode_getLocalName(n);
        if (!local || std::string(local) != name) continue;
        IXML_Node *text = ixmlNode_getFirstChild(n);
        const char *value = text ? ixmlNode_getNodeValue(text) : nullptr;
        return value ? value : "";
    }
    return "";
}

IXML_Node *Child(IXML_Node *parent, const char *name) {
    for (IXML_Node *n = ixmlNode_getFirstChild(parent); n; n = ixmlNode_getNextSibling(n)) {
        const char *local = ixmlNode_getLocalName(n);
        if (ixmlNode_getNodeType(n) == eELEMENT_NODE && local && std::string(local) == name) return n;
    }
    return nullptr;
}

// The root device's identity and its own services (embedded devices are
// not ours to advertise).
bool ReadDevice(IXML_Document *doc, Handle_Info *info) {
    IXML_Node *root = Child(reinterpret_cast<IXML_Node *>(doc), "root");
    IXML_Node *device = root ? Child(root, "device") : nullptr;
    if (!device) return false;
    info->udn = ChildText(device, "UDN");
    info->deviceType = ChildText(device, "deviceType");
    if (info->udn.empty() || info->deviceType.empty()) return false;
    IXML_Node *list = Child(device, "serviceList");
    for (IXML_Node *s = list ? ixmlNode_getFirstChild(list) : nullptr; s; s = ixmlNode_getNextSibling(s)) {
        const char *local = ixmlNode_getLocalName(s);
        if (ixmlNode_getNodeType(s) != eELEMENT_NODE || !local || std::string(local) != "service") continue;
        info->services.push_back({ChildText(s, "serviceId"), ChildText(s, "serviceType"), ChildText(s, "controlURL"),
                                  ChildText(s, "eventSubURL"), ChildText(s, "SCPDURL")});
    }
    return true;
}

// What the SDK does for a buffer description with configBaseURL: URLBase
// names its web server.
bool SetUrlBase(IXML_Document *doc, const std::string &base) {
    IXML_Node *root = Child(reinterpret_cast<IXML_Node *>(doc), "root");
    if (!root) return false;
    if (IXML_Node *old = Child(root, "URLBase")) {
        // With an out-pointer the removed node is ours to free; without one
        // the parser frees it itself.
        IXML_Node *removed = nullptr;
        if (ixmlNode_removeChild(root, old, &removed) != IXML_SUCCESS) return false;
        ixmlNode_free(removed);
    }
    IXML_Element *element = ixmlDocument_createElement(doc, "URLBase");
    IXML_Node *text = ixmlDocument_createTextNode(doc, base.c_str());
    if (!element || !text) {
        if (element) ixmlElement_free(element);
        if (text) ixmlNode_free(text);
        return false;
    }
    ixmlNode_appendChild(reinterpret_cast<IXML_Node *>(element), text);
    IXML_Node *before = Child(root, "device");
    return ixmlNode_insertBefore(root, reinterpret_cast<IXML_Node *>(element), before) == IXML_SUCCESS;
}

std::string PrintDocument(IXML_Document *doc) {
    DOMString printed = ixmlDocumenttoString(doc);
    std::string text = printed ? printed : "";
    ixmlFreeDOMString(printed);
    return text;
}

std::string ServerRoot() {
    const char *address = UpnpGetServerIpAddress();
    char root[64];
    snprintf(root, sizeof root, "http://%s:%u", address ? address : "", WebServerPort());
    return root;
}

void ServeDescription(const std::string &path, std::string text) {
    std::lock_guard<std::mutex> lock(g_descriptionsMutex);
    g_descriptions[path] = std::move(text);
}

void WithdrawDescription(const std::string &path) {
    std::lock_guard<std::mutex> lock(g_descriptionsMutex);
    g_descriptions.erase(path);
}

size_t DeviceCount() {
    size_t n = 0;
    for (const auto &entry : g_handles)
        if (entry.second.HType == HND_DEVICE) ++n;
    return n;
}

}  // namespace

namespace internal {

void ForgetAllHandles() {
    std::lock_guard<std::mutex> reg(g_registrationMutex);
    {
        std::lock_guard<std::mutex> lock(GlobalHndRWLock);
        g_handles.clear();
    }
    g_descriptionPathOf.clear();
    std::lock_guard<std::mutex> lock(g_descriptionsMutex);
    g_descriptions.clear();
}

}  // namespace internal

int UpnpRegisterRootDevice2(Upnp_DescType descType, const char *description, size_t bufLen, int configBaseURL,
                            Upnp_FunPtr fun, const void *cookie, UpnpDevice_Handle *hnd) {
    if (descType != UPNPREG_BUF_DESC || !description || !fun || !hnd) return UPNP_E_INVALID_PARAM;
    if (!UpnpIsInitialised()) return UPNP_E_FINISH;
    IXML_Document *parsed = nullptr;
    if (ixmlParseBufferEx(std::string(description, bufLen).c_str(), &parsed) != IXML_SUCCESS)
        return UPNP_E_INVALID_DESC;
    DocPtr doc(parsed, ixmlDocument_free);
    Handle_Info info;
    info.HType = HND_DEVICE;
    if (!ReadDevice(doc.get(), &info)) return UPNP_E_INVALID_DESC;
    const std::string root = ServerRoot();
    std::string text = std::string(description, bufLen);
    if (configBaseURL) {
        if (!SetUrlBase(doc.get(), root + "/")) return UPNP_E_OUTOF_MEMORY;
        text = PrintDocument(doc.get());
    }

    std::lock_guard<std::mutex> reg(g_registrationMutex);
    // A role starts again after a prepared finish that did not come: web
    // reads must flow, this registration's own description fetch first.
    internal::CancelPreparedFinish();
    std::string path = kDescriptionPathPrefix + std::to_string(g_nextDescription++) + ".xml";
    info.descriptionURL = root + path;
    ServeDescription(path, std::move(text));
    // The SDK fetches the description from our own web server here.
    int ret = ::UpnpRegisterRootDevice2(UPNPREG_URL_DESC, info.descriptionURL.c_str(), 0, 0, PausingDeviceCallback,
                                        OwnCallback(fun, cookie), hnd);
    if (ret != UPNP_E_SUCCESS) {
        WithdrawDescription(path);
        DLNA_LOGE("registering %s at %s failed: %d", info.udn.c_str(), info.descriptionURL.c_str(), ret);
        return ret;
    }
    g_descriptionPathOf[*hnd] = path;
    {
        std::lock_guard<std::mutex> lock(GlobalHndRWLock);
        g_handles[*hnd] = std::move(info);
    }
    return UPNP_E_SUCCESS;
}

int UpnpUnRegisterRootDevice(UpnpDevice_Handle hnd) {
    std::lock_guard<std::mutex> reg(g_registrationMutex);
    size_t remaining;
    {
        std::lock_guard<std::mutex> lock(GlobalHndRWLock);
        g_handles.erase(hnd);
        remaining = DeviceCount();
    }
    int ret = ::UpnpUnRegisterRootDevice(hnd);
    // The SDK cleared its flag for all devices; the others still answer.
    if (remaining > 0) UpnpSdkDeviceRegisteredV4 = 1;
    auto it = g_descriptionPathOf.find(hnd);
    if (it != g_descriptionPathOf.end()) {
        WithdrawDescription(it->second);
        g_descriptionPathOf.erase(it);
    }
    return ret;
}

bool GetDescriptionForPath(const char *path, std::string *text) {
    if (!path || !text) return false;
    std::string key(path);
    key = key.substr(0, key.find('?'));
    std::lock_guard<std::mutex> lock(g_descriptionsMutex);
    auto it = g_descriptions.find(key);
    if (it == g_descriptions.end()) return false;
    *text = it->second;
    return true;
}

int GetHandleInfo(int handle, Handle_Info **info) {
    auto it = g_handles.find(handle);
    if (it == g_handles.end()) return HND_INVALID;
    if (info) *info = &it->second;
    return it->second.HType;
}

int UpnpRegisterClient(Upnp_FunPtr fun, const void *cookie, UpnpClient_Handle *hnd) {
    if (!fun || !hnd) return UPNP_E_INVALID_PARAM;
    internal::CancelPreparedFinish();
    int ret = ::UpnpRegisterClient(fun, cookie, hnd);
    if (ret != UPNP_E_SUCCESS) return ret;
    Handle_Info info;
    info.HType = HND_CLIENT;
    {
        std::lock_guard<std::mutex> lock(GlobalHndRWLock);
        g_handles[*hnd] = std::move(info);
    }
    return UPNP_E_SUCCESS;
}

// The SDK unsubscribes every subscription of the client here, each with
// a connect that has no timeout; drop subscriptions to silent peers first
// (genaRemoveDeviceSID).
int UpnpUnRegisterClient(UpnpClient_Handle hnd) {
    {
        std::lock_guard<std::mutex> lock(GlobalHndRWLock);
        g_handles.erase(hnd);
    }
    return ::UpnpUnRegisterClient(hnd);
}

}  // namespace sdk
