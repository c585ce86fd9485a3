#include "core/peer_description.h"

#include <cstring>
#include <new>

#include <upnptools.h>

#include "core/convert.h"
#include "core/ixml_owners.h"
#include "core/log.h"
#include "core/scpd_texts.h"
#include "platform/upnpext/upnpext.h"

namespace {

struct Prefix {
    const char *text;
    int32_t value;
};

const Prefix kDeviceTypes[] = {
    {"urn:schemas-upnp-org:device:MediaServer", DLNA_DEVICE_TYPE_DMS},
    {"urn:schemas-upnp-org:device:MediaRenderer", DLNA_DEVICE_TYPE_DMR},
    {"urn:schemas-upnp-org:device:RemoteUIClientDevice", DLNA_DEVICE_TYPE_RUIC},
};

const Prefix kServiceNames[] = {
    {"ContentDirectory", DLNA_SERVICE_TYPE_CDS},  {"ConnectionManager", DLNA_SERVICE_TYPE_CMS},
    {"AVTransport", DLNA_SERVICE_TYPE_AVT},       {"RenderingControl", DLNA_SERVICE_TYPE_RCS},
    {"RemoteUIClient", DLNA_SERVICE_TYPE_RUIC},   {"RUIRCUClient", DLNA_SERVICE_TYPE_RUIRCU},
    {"ScheduledRecording", DLNA_SERVICE_TYPE_SRS}, {"X-DVQ_RemoteControl", DLNA_SERVICE_TYPE_REMOTE_KEY},
};

// The versionless types, indexed by DlnaServiceType 0..7.
const char *const kServiceTypePrefixes[] = {
    "urn:schemas-upnp-org:service:ContentDirectory",   "urn:schemas-upnp-org:service:ConnectionManager",
    "urn:schemas-upnp-org:service:AVTransport",        "urn:schemas-upnp-org:service:RenderingControl",
    "urn:schemas-upnp-org:service:RemoteUIClient",     "urn:schemas-upnp-org:service:RUIRCUClient",
    "urn:schemas-upnp-org:service:ScheduledRecording", "urn:schemas-upnp-org:service:X-DVQ_RemoteControl",
};

const char *const kOwnUdnPrefixes[] = {"uuid:bb5e21ce-1111-11b2-f918", "uuid:bb5e21ce-2222-11b2-f918",
                                       "uuid:bb5e21ce-3333-11b2-f918"};

// Product-type codes of the maker's devices (DlnaDeviceInfo) and of the
// node (by exact text).
const char *const kProductNames[] = {"phone", "stb", "pad", "pc", "qm520t"};
constexpr int kOwnVersion = 100;

bool StartsWith(const char *text, const char *prefix) {
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Local name of an element (after any prefix).
const char *LocalName(IXML_Node *node) {
    const char *name = ixmlNode_getNodeName(node);
    if (!name) return "";
    const char *colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

IXML_Element *NextChildElement(IXML_Node *from, const char *name) {
    for (IXML_Node *n = from; n; n = ixmlNode_getNextSibling(n))
        if (ixmlNode_getNodeType(n) == eELEMENT_NODE && std::strcmp(LocalName(n), name) == 0)
            return reinterpret_cast<IXML_Element *>(n);
    return nullptr;
}

// The first direct child element of that name: a device's own fields, not
// those of the devices embedded in it.
IXML_Element *ChildElement(IXML_Element *parent, const char *name) {
    if (!parent) return nullptr;
    return NextChildElement(ixmlNode_getFirstChild(reinterpret_cast<IXML_Node *>(parent)), name);
}

// Text of an element's first child when it is a text node; leading and
// trailing white space dropped. Missing: false.
bool ElementText(IXML_Element *element, std::string *out) {
    if (!element) return false;
    IXML_Node *child = ixmlNode_getFirstChild(reinterpret_cast<IXML_Node *>(element));
    if (!child || ixmlNode_getNodeType(child) != eTEXT_NODE) return false;
    const char *value = ixmlNode_getNodeValue(child);
    if (!value) return false;
    const char *begin = value, *end = value + std::strlen(value);
    while (begin < end && std::strchr(" \t\r\n", *begin)) ++begin;
    while (end > begin && std::strchr(" \t\r\n", end[-1])) --end;
    out->assign(begin, end);
    return true;
}

bool ChildText(IXML_Element *parent, const char *name, std::string *out) {
    return ElementText(ChildElement(parent, name), out);
}

// base + relative, checked to be an absolute http URL.
int32_t ResolveUrl(const char *base, const char *relative, std::string *out) {
    char *absolute = nullptr;
    int ret = UpnpResolveURL2(base, relative, &absolute);
    DlnaMallocText owned(absolute);
    if (ret != UPNP_E_SUCCESS || !absolute) return ret != UPNP_E_SUCCESS ? ret : UPNP_E_INVALID_URL;
    sdk::uri_type parsed;
    if (sdk::http_FixStrUrl(absolute, std::strlen(absolute), &parsed) != 0) return UPNP_E_INVALID_URL;
    *out = absolute;
    return UPNP_E_SUCCESS;
}

int DefaultScpdFetch(const char *url, std::string *text) {
    char *body = nullptr;
    size_t length = 0;
    int ret = sdk::http_Download(url, kDlnaDescriptionTimeoutSecs, &body, &length, nullptr);
    DlnaMallocText owned(body);
    if (ret != 0) return ret;
    if (length > kDlnaMaxDescriptionSize) return UPNP_E_OUTOF_BOUNDS;
    try {
        text->assign(body, length);
    } catch (const std::bad_alloc &) {
        return UPNP_E_OUTOF_MEMORY;
    }
    return 0;
}

std::atomic<DlnaScpdFetchFn> g_scpdFetch{DefaultScpdFetch};

// Names of every element `list` under `item` (action/name, stateVariable/name).
int32_t ParseNames(IXML_Document *scpd, const char *item, std::vector<std::string> *names, const char *noneText,
                   const char *noNameText, const char *duplicateText) {
    if (!scpd) return DLNA_RET_FAILURE;
    DlnaXmlNodeList items(ixmlDocument_getElementsByTagName(scpd, item));
    const unsigned long count = items ? ixmlNodeList_length(items.get()) : 0;
    if (count == 0) {
        DLNA_LOGE("%s", noneText);
        return DLNA_RET_FAILURE;
    }
    for (unsigned long i = 0; i < count; ++i) {
        auto *element = reinterpret_cast<IXML_Element *>(ixmlNodeList_item(items.get(), i));
        std::string name;
        if (!ChildText(element, "name", &name) || name.empty()) {
            DLNA_LOGE("%s", noNameText);
            return DLNA_RET_FAILURE;
        }
        if (DlnaClientIsDuplicateAction(*names, name.c_str())) {
            DLNA_LOGI("%s%s", duplicateText, name.c_str());
            continue;
        }
        try {
            names->push_back(std::move(name));
        } catch (const std::bad_alloc &) {
            return DLNA_RET_OUT_OF_MEMORY;
        }
    }
    return DLNA_RET_SUCCESS;
}

// One service element: 0 kept or skipped (*kept says which); non-zero
// fails the device.
int32_t ParseOneService(DlnaPeerDev *node, IXML_Element *element, const char *baseUrl,
                        const DlnaClientTypeMask *mask) {
    std::string serviceId, serviceType, controlUrl, eventUrl, scpdUrl;
    if (!ChildText(element, "serviceId", &serviceId)) {
        DLNA_LOGE("Mandatory Field serviceId is Missing from the service details present in device description ");
        return DLNA_RET_SUCCESS;
    }
    int32_t kind = DlnaClientGetServiceTypeFromID(serviceId.c_str());
    if (kind == DLNA_SERVICE_TYPE_INVALID) return DLNA_RET_SUCCESS;
    if (kind != DLNA_SERVICE_TYPE_OTHER && !(mask->ulServiceMask & (1u << kind))) return DLNA_RET_SUCCESS;
    IXML_Element *eventElement = ChildElement(element, "eventSubURL");
    if (!ChildText(element, "serviceType", &serviceType) || serviceType.empty() || !eventElement) {
        DLNA_LOGE("Mandatory Field of serviceId %s is missing", serviceId.c_str());
        return DLNA_RET_SUCCESS;
    }
    if (!ChildText(element, "controlURL", &controlUrl) || controlUrl.empty()) {
        DLNA_LOGE("Empty control URL for serviceType = %s", serviceType.c_str());
        return DLNA_RET_SUCCESS;
    }
    ElementText(eventElement, &eventUrl);
    if (DlnaClientIsDuplicateService(node->services, serviceType.c_str())) {
        DLNA_LOGI("Duplicate Service, Present ServiceType = %s ", serviceType.c_str());
        return DLNA_RET_SUCCESS;
    }
    DlnaSrvInfo service;
    try {
        service.serviceId = serviceId;
        service.szServiceType = serviceType;
    } catch (const std::bad_alloc &) {
        return DLNA_RET_FAILURE;
    }
    service.enServiceType = kind;
    int32_t ret = DlnaClientFillServiceInfo(&service, baseUrl, eventUrl.c_str(), controlUrl.c_str());
    if (ret != DLNA_RET_SUCCESS) return ret;
    if (!ChildText(element, "SCPDURL", &scpdUrl) || scpdUrl.empty()) {
        DLNA_LOGV("No SCPDURL for serviceType = %s: service dropped", serviceType.c_str());
        return DLNA_RET_SUCCESS;
    }
    std::string resolved;
    if (ResolveUrl(baseUrl, scpdUrl.c_str(), &resolved) != UPNP_E_SUCCESS) {
        DLNA_LOGE("Resolve of the SCPD URL %s failed", scpdUrl.c_str());
        return DLNA_RET_FAILURE;
    }
    if (DlnaClientDownloadParseServiceDesc(&service, resolved.c_str()) != DLNA_RET_SUCCESS) {
        DLNA_LOGW("Downloading and parsing service Description Failed ");
        return DLNA_RET_SUCCESS;
    }
    try {
        node->services.push_back(std::move(service));
    } catch (const std::bad_alloc &) {
        return DLNA_RET_OUT_OF_MEMORY;
    }
    return DLNA_RET_SUCCESS;
}

struct DeviceFields {
    std::string deviceType, udn, friendlyName, manufacturer, productType, version;
    bool hasType = false, hasUdn = false, hasName = false, hasMaker = false, hasProduct = false;
};

DeviceFields ReadDeviceFields(IXML_Element *device) {
    DeviceFields f;
    f.hasType = ChildText(device, "deviceType", &f.deviceType);
    f.hasUdn = ChildText(device, "UDN", &f.udn) && !f.udn.empty();
    f.hasName = ChildText(device, "friendlyName", &f.friendlyName);
    f.hasMaker = ChildText(device, "manufacturer", &f.manufacturer);
    f.hasProduct = ChildText(device, "productType", &f.productType);
    ChildText(device, "productVersionNumber", &f.version);
    return f;
}

int32_t MakerProductCode(const DeviceFields &f) {
    if (f.manufacturer.find("Korvex") == std::string::npos) return 0;
    if (!f.hasProduct) return -1;
    int32_t code = DlnaClientGetProduct(f.productType.c_str());
    if (code > 0) return code;
    DLNA_LOGI("Korvex device but product type isdifferent(%s) for udn %s, So setting as korvex other ",
              f.productType.c_str(), f.udn.c_str());
    return 6;
}

int32_t NodeProductCode(const DeviceFields &f) {
    if (!f.hasProduct) return -1;
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof kProductNames / sizeof kProductNames[0]); ++i)
        if (f.productType == kProductNames[i]) return i;
    return -1;
}

int32_t VersionCompare(const DeviceFields &f) {
    int32_t version = f.version.empty() ? 0 : DlnaConvAscToSInt(f.version.c_str());
    if (version == kDlnaInvalidSInt || version == 0) return 0;
    int32_t theirs = version / 100, ours = kOwnVersion / 100;
    return theirs == ours ? 0 : (theirs < ours ? 1 : -1);
}

int32_t WantedKind(int32_t kind, const DlnaClientTypeMask *mask) {
    switch (kind) {
    case DLNA_DEVICE_TYPE_DMS: return (mask->ulDeviceMask & 1u) ? kind : -1;
    case DLNA_DEVICE_TYPE_DMR: return (mask->ulDeviceMask & 2u) ? kind : -1;
    case DLNA_DEVICE_TYPE_RUIC: return (mask->ulDeviceMask & 16u) ? kind : -1;
    default: return -1;
    }
}

int32_t ParseOneDevice(IXML_Element *device, const char *baseUrl, int expires, const DlnaClientTypeMask *mask,
                       DlnaPeerAddFn add, DlnaPeerRefuseFn refuse) {
    DeviceFields f = ReadDeviceFields(device);
    bool complete = f.hasType && f.hasUdn && f.hasName && f.hasMaker;
    if (!complete)
        DLNA_LOGE("Invalid Device Description hasbeen Received from peer device, Mandatory Elements are absent. ");
    if (!f.hasUdn) return DLNA_RET_FAILURE;
    int32_t kind = complete ? WantedKind(DlnaClientGetDeviceTypeID(f.deviceType.c_str()), mask) : -1;
    if (kind < 0) {
        DLNA_LOGI("DeviceType not supported devicetype = %d", DlnaClientGetDeviceTypeID(f.deviceType.c_str()));
        return refuse ? refuse(DlnaUdnUuid(f.udn.c_str())) : DLNA_RET_SUCCESS;
    }
    std::unique_ptr<DlnaPeerDev> node = DlnaClientProcessPeerDevice(
        device, f.udn.c_str(), f.friendlyName.c_str(), baseUrl, kind, mask, f.manufacturer.c_str());
    if (!node) {
        DLNA_LOGE("Processing Peer Device Failed.");
        return DLNA_RET_FAILURE;
    }
    node->iProductType = NodeProductCode(f);
    node->ulMaxAge = expires > 0 ? static_cast<uint32_t>(expires) : 0;

    DlnaString baseText{reinterpret_cast<unsigned char *>(const_cast<char *>(baseUrl)),
                        static_cast<uint32_t>(std::strlen(baseUrl))};
    DlnaString udnText{reinterpret_cast<unsigned char *>(const_cast<char *>(f.udn.c_str())),
                       static_cast<uint32_t>(f.udn.size())};
    DlnaDeviceInfo info{&baseText, &udnText, nullptr, MakerProductCode(f), VersionCompare(f)};
    int32_t ret = add(f.udn.c_str(), std::move(node), mask, &info);
    if (ret != DLNA_RET_SUCCESS) DLNA_LOGI("Failed To Add the device udn: %s", f.udn.c_str());
    return ret;
}

}  // namespace

DlnaScpdFetchFn DlnaClientSetScpdFetcher(DlnaScpdFetchFn fetch) {
    return g_scpdFetch.exchange(fetch ? fetch : DefaultScpdFetch);
}

int32_t DlnaCtrlPointProcAdvrOrSearchResponse(const UpnpDiscovery *record, const DlnaClientTypeMask *mask,
                                              DlnaPeerAddFn add, DlnaPeerRefuseFn refuse) {
    if (!record || !mask || !add) return DLNA_RET_FAILURE;
    return DlnaCtrlPointProcLocation(UpnpDiscovery_get_Location_cstr(record), UpnpDiscovery_get_Expires(record), mask,
                                     add, refuse, nullptr);
}

int32_t DlnaCtrlPointProcLocation(const char *location, int expires, const DlnaClientTypeMask *mask,
                                  DlnaPeerAddFn add, DlnaPeerRefuseFn refuse, bool *unreachable) {
    if (unreachable) *unreachable = false;
    if (!mask || !add) return DLNA_RET_FAILURE;
    sdk::uri_type parsed;
    if (!location || sdk::http_FixStrUrl(location, std::strlen(location), &parsed) != 0) {
        DLNA_LOGW("Could not download devicedescription! ret = %d , %s", UPNP_E_INVALID_URL, location ? location : "");
        return DLNA_RET_FAILURE;
    }
    std::string text;
    int ret = DefaultScpdFetch(location, &text);
    if (ret != 0 && unreachable) *unreachable = true;
    DlnaXmlDoc doc;
    if (ret == 0) {
        IXML_Document *parsedDoc = nullptr;
        ret = ixmlParseBufferEx(text.c_str(), &parsedDoc);
        doc.reset(parsedDoc);
    }
    if (ret != 0 || !doc) {
        DLNA_LOGW("Could not download devicedescription! ret = %d , %s", ret, location);
        return DLNA_RET_FAILURE;
    }
    return DlnaClientParseDevDescription(doc.get(), location, expires, mask, add, refuse);
}

int32_t DlnaClientParseDevDescription(IXML_Document *doc, const char *location, int expires,
                                      const DlnaClientTypeMask *mask, DlnaPeerAddFn add, DlnaPeerRefuseFn refuse) {
    if (!doc || !location || !mask || !add) return DLNA_RET_FAILURE;
    std::string base;
    const char *urlBase = DlnaClientParsebaseURL(doc);
    if (urlBase && *urlBase) {
        base = urlBase;
    } else {
        DLNA_LOGI("Base Url Not Found In Device Description. Using Location value .");
        base = location;
    }
    DlnaXmlNodeList devices(ixmlDocument_getElementsByTagName(doc, "device"));
    const unsigned long count = devices ? ixmlNodeList_length(devices.get()) : 0;
    if (count == 0) {
        DLNA_LOGE("Invalid Device Description has been Received from peer device no device information present  ");
        return DLNA_RET_FAILURE;
    }
    int32_t result = DLNA_RET_FAILURE;
    for (unsigned long i = 0; i < count; ++i) {
        auto *device = reinterpret_cast<IXML_Element *>(ixmlNodeList_item(devices.get(), i));
        result = ParseOneDevice(device, base.c_str(), expires, mask, add, refuse);
    }
    return result;
}

std::unique_ptr<DlnaPeerDev> DlnaClientProcessPeerDevice(IXML_Element *device, const char *udn,
                                                         const char *friendlyName, const char *baseUrl,
                                                         int32_t deviceType, const DlnaClientTypeMask *mask,
                                                         const char *manufacturer) {
    std::unique_ptr<DlnaPeerDev> node = DlnaClientAllocServerNode(udn, friendlyName, deviceType, manufacturer);
    if (!node) {
        DLNA_LOGE("Alloc Server Node Failure.");
        return nullptr;
    }
    IXML_Element *serviceList = ChildElement(device, "serviceList");
    if (!serviceList || !ChildElement(serviceList, "service")) {
        DLNA_LOGE("Device doesn't have any services to offer ");
        return nullptr;
    }
    int32_t ret = DlnaClientParseServiceDescription(node.get(), serviceList, baseUrl, mask);
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Could not parse service description! ret = %d ", ret);
        return nullptr;
    }
    return node;
}

int32_t DlnaClientParseServiceDescription(DlnaPeerDev *node, IXML_Element *serviceList, const char *baseUrl,
                                          const DlnaClientTypeMask *mask) {
    if (!node || !serviceList || !baseUrl || !mask) return DLNA_RET_FAILURE;
    IXML_Element *service = ChildElement(serviceList, "service");
    if (!service) DLNA_LOGE("Assert failure");
    for (; service; service = NextChildElement(ixmlNode_getNextSibling(reinterpret_cast<IXML_Node *>(service)),
                                               "service")) {
        int32_t ret = ParseOneService(node, service, baseUrl, mask);
        if (ret != DLNA_RET_SUCCESS) return ret;
    }
    return DLNA_RET_SUCCESS;
}

int32_t DlnaClientFillServiceInfo(DlnaSrvInfo *service, const char *baseUrl, const char *eventSubUrl,
                                  const char *controlUrl) {
    if (!service || !baseUrl || !controlUrl) return DLNA_RET_FAILURE;
    int ret = ResolveUrl(baseUrl, controlUrl, &service->controlURL);
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("Resolve of the control URL %sfailed with return value=%d", controlUrl, ret);
        return ret == UPNP_E_OUTOF_MEMORY ? DLNA_RET_OUT_OF_MEMORY : DLNA_RET_FAILURE;
    }
    if (eventSubUrl && *eventSubUrl) {
        ret = ResolveUrl(baseUrl, eventSubUrl, &service->eventURL);
        if (ret != UPNP_E_SUCCESS) {
            DLNA_LOGE("Resolve of the Event URL %sfailed with return value=%d", eventSubUrl, ret);
            return ret == UPNP_E_OUTOF_MEMORY ? DLNA_RET_OUT_OF_MEMORY : DLNA_RET_FAILURE;
        }
    }
    return DLNA_RET_SUCCESS;
}

int32_t DlnaClientDownloadParseServiceDesc(DlnaSrvInfo *service, const char *url) {
    if (!service || !url) return DLNA_RET_FAILURE;
    std::string text;
    int ret = g_scpdFetch.load()(url, &text);
    if (ret != 0) {
        DLNA_LOGW("Could not download service description %s ! ret = %d  ", url, ret);
        return DLNA_RET_FAILURE;
    }
    IXML_Document *parsed = nullptr;
    if (ixmlParseBufferEx(text.c_str(), &parsed) != IXML_SUCCESS || !parsed) {
        DLNA_LOGW("Could not download service description %s ! ret = %d  ", url, UPNP_E_BAD_RESPONSE);
        return DLNA_RET_FAILURE;
    }
    DlnaXmlDoc scpd(parsed);
    ret = DlnaClientParseServiceActions(service, scpd.get());
    if (ret == DLNA_RET_SUCCESS) ret = DlnaClientParseStateVars(service, scpd.get());
    return ret;
}

int32_t DlnaClientParseServiceActions(DlnaSrvInfo *service, IXML_Document *scpd) {
    if (!service) return DLNA_RET_FAILURE;
    return ParseNames(scpd, "action", &service->actions, "Action list in Service Description is NULL  ",
                      "Action Name Can't be NULL ",
                      "Duplicate Action Present in Service Description, Action Name-:");
}

int32_t DlnaClientParseStateVars(DlnaSrvInfo *service, IXML_Document *scpd) {
    if (!service) return DLNA_RET_FAILURE;
    return ParseNames(scpd, "stateVariable", &service->stateVars,
                      "StateVariable list in Service Description is NULL ", "StateVariable Name Can't be NULL ",
                      "Duplicate State Variable ,Present in Service Description ,StateVariable Name-:");
}

int32_t DlnaClientGetDeviceTypeID(const char *deviceType) {
    for (const Prefix &p : kDeviceTypes)
        if (StartsWith(deviceType, p.text)) return p.value;
    return DLNA_DEVICE_TYPE_OTHER;
}

int32_t DlnaClientGetServiceTypeFromID(const char *serviceId) {
    const char *cut = serviceId ? std::strrchr(serviceId, ':') : nullptr;
    if (!cut && serviceId) cut = std::strrchr(serviceId, '-');
    if (!cut) {
        DLNA_LOGE("The Service Type is not valid. Received service ID-%s  ", serviceId ? serviceId : "");
        return DLNA_SERVICE_TYPE_INVALID;
    }
    for (const Prefix &p : kServiceNames)
        if (StartsWith(cut + 1, p.text)) return p.value;
    return DLNA_SERVICE_TYPE_OTHER;
}

int32_t DlnaClientGetProduct(const char *productType) {
    if (!productType) return -1;
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof kProductNames / sizeof kProductNames[0]); ++i)
        if (StartsWith(productType, kProductNames[i])) return i + 1;
    return 0;
}

const char *DlnaClientParsebaseURL(IXML_Document *doc) {
    if (!doc) return nullptr;
    DlnaXmlNodeList bases(ixmlDocument_getElementsByTagName(doc, "URLBase"));
    if (!bases || ixmlNodeList_length(bases.get()) == 0) return nullptr;
    IXML_Node *child = ixmlNode_getFirstChild(ixmlNodeList_item(bases.get(), 0));
    return child && ixmlNode_getNodeType(child) == eTEXT_NODE ? ixmlNode_getNodeValue(child) : nullptr;
}

int32_t DlnaClientIsDuplicateAction(const std::vector<std::string> &names, const char *name) {
    if (!name) return 0;
    for (const std::string &n : names)
        if (n == name) return 1;
    return 0;
}

int32_t DlnaClientIsDuplicateService(const std::vector<DlnaSrvInfo> &services, const char *serviceType) {
    if (!serviceType) return 0;
    for (const DlnaSrvInfo &s : services)
        if (s.szServiceType == serviceType) return 1;
    return 0;
}

int32_t DlnaClientIsValidServiceType(const char *typeText, int32_t kind) {
    if (kind < 0 || kind >= static_cast<int32_t>(sizeof kServiceTypePrefixes / sizeof kServiceTypePrefixes[0]))
        return 0;
    return StartsWith(typeText, kServiceTypePrefixes[kind]) ? 1 : 0;
}

int32_t isMyStatckDevice(const DlnaPeerDev *node) {
    if (!node) return 0;
    for (const char *prefix : kOwnUdnPrefixes)
        if (StartsWith(node->udn.c_str(), prefix)) return 1;
    return 0;
}

int32_t DlnaParseServiceDescFromLocalXmlDoc(const char *serviceId, IXML_Document **doc) {
    if (!serviceId || !doc) return DLNA_RET_FAILURE;
    const DlnaScpdEntry *entry = DlnaFindScpdByServiceId(serviceId);
    if (!entry) return DLNA_RET_FAILURE;
    return ixmlParseBufferEx(entry->text, doc) == IXML_SUCCESS ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
}
