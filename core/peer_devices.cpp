#include "core/peer_devices.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/config.h"
#include "core/log.h"
#include "core/role_hooks.h"
#include "platform/upnpext/upnpext.h"

std::recursive_mutex gGetContentMutex;
std::atomic<uint32_t> gstRUIAndDLNADeviceCount{0};

namespace {

constexpr uint32_t kNoSystemUpdateId = 0xFFFFFFFFu;
constexpr uint32_t kBrowseBurst = 5;
constexpr uint32_t k801Retries = 3;
constexpr size_t kSidMax = sizeof(Upnp_SID);

std::atomic<DlnaRuiDeviceDownFn> g_ruiDeviceDown{nullptr};

bool SameUuid(const DlnaPeerDev &dev, const char *uuid) {
    return std::strcmp(DlnaUdnUuid(dev.udn.c_str()), DlnaUdnUuid(uuid)) == 0;
}

void RaiseDeviceDown(const DlnaPeerDev &dev) {
    if (dev.enDeviceType == DLNA_DEVICE_TYPE_RUIC) {
        if (DlnaRuiDeviceDownFn fn = g_ruiDeviceDown.load()) fn(dev.ulDeviceId);
        return;
    }
    DlnaDmcDeviceDownInd(dev.ulDeviceId);
}

}  // namespace

uint32_t DlnaClientNextDeviceId() {
    uint32_t id = ++gstRUIAndDLNADeviceCount;
    while (id == 0) id = ++gstRUIAndDLNADeviceCount;
    return id;
}

const char *DlnaUdnUuid(const char *udn) {
    if (!udn) return "";
    return strncasecmp(udn, "uuid:", 5) == 0 ? udn + 5 : udn;
}

std::unique_ptr<DlnaPeerDev> DlnaClientAllocServerNode(const char *udn, const char *friendlyName,
                                                       int32_t deviceType, const char *manufacturer) {
    try {
        auto node = std::make_unique<DlnaPeerDev>();
        node->udn = udn ? udn : "";
        node->friendlyName = friendlyName ? friendlyName : "";
        node->manufacturer = manufacturer ? manufacturer : "";
        node->enDeviceType = deviceType;
        return node;
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("Memory allocation failed");
        return nullptr;
    }
}

int32_t DlnaClientAddPeerDevToList(DlnaPeerDevList *list, std::unique_ptr<DlnaPeerDev> *node) {
    if (!list || !node || !*node) return DLNA_RET_FAILURE;
    if (DlnaClientIsDeviceAlreadyExists(list, node->get())) {
        DLNA_LOGI("Device with UID-%s is already discovered ", (*node)->udn.c_str());
        return DLNA_RET_FAILURE;
    }
    try {
        list->devices.push_back(nullptr);
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("Failed to Allocate Memory for  pstTempDevList While Adding Device UID-%s ", (*node)->udn.c_str());
        return DLNA_RET_OUT_OF_MEMORY;
    }
    DlnaPeerDev &dev = **node;
    dev.ulDeviceId = DlnaClientNextDeviceId();
    dev.ulBrowseSystemUpdateId = kNoSystemUpdateId;
    dev.iAliveTimerId = kDlnaNoTimer;
    dev.ulBurstCount = kBrowseBurst;
    dev.ul801Retries = k801Retries;
    list->devices.back() = std::move(*node);
    DLNA_LOGI("DlnaClientAddPeerDevToList  deviceId = %u ", dev.ulDeviceId);
    return DLNA_RET_SUCCESS;
}

int32_t DlnaClientRemoveDeviceSIDList(const std::vector<DlnaSrvInfo> &services, UpnpClient_Handle client) {
    if (client < 0) return DLNA_RET_FAILURE;
    for (const DlnaSrvInfo &service : services) {
        size_t length = strnlen(service.SID, kSidMax);
        if (length == 0) continue;
        sdk::genaRemoveDeviceSID(client, sdk::Upnp_SID_Ref{length, service.SID});
    }
    return DLNA_RET_SUCCESS;
}

int32_t DlnaClientDelDevByUDNFromList(DlnaPeerDevList *list, const char *uuid) {
    if (!list || !uuid || list->devices.empty()) return DLNA_RET_FAILURE;
    auto it = list->devices.begin();
    while (it != list->devices.end() && !SameUuid(**it, uuid)) ++it;
    if (it == list->devices.end()) return DLNA_RET_FAILURE;

    std::unique_ptr<DlnaPeerDev> dev = std::move(*it);
    list->devices.erase(it);
    if (DlnaClientRemoveDeviceSIDList(dev->services, list->iClientHandle) != DLNA_RET_SUCCESS)
        DLNA_LOGW("Failure in Subscription Ids removal for device with Id -%u.", dev->ulDeviceId);
    RaiseDeviceDown(*dev);
    const uint32_t id = dev->ulDeviceId;
    const bool server = dev->enDeviceType == DLNA_DEVICE_TYPE_DMS;
    dev.reset();
    if (gbUseCache.load() && server) DlnaDmcCacheDeviceDownProcess(id);
    return DLNA_RET_SUCCESS;
}

void DlnaClientFreeAllDevInList(DlnaPeerDevList *list) {
    if (!list) return;
    for (const auto &dev : list->devices) {
        if (dev)
            DLNA_LOGV("Not giving DmpDeviceDownInd toApplication for  DeviceId :%u", dev->ulDeviceId);
        else
            DLNA_LOGE("DMP device list abnormal ");
    }
    list->devices.clear();
}

DlnaPeerDev *DlnaClientGetDevBySid(DlnaPeerDevList *list, const char *sid) {
    if (!list || !sid || !*sid) return nullptr;
    for (const auto &dev : list->devices)
        for (const DlnaSrvInfo &service : dev->services)
            if (strncmp(service.SID, sid, kSidMax) == 0) return dev.get();
    return nullptr;
}

DlnaPeerDev *DlnaClientGetDevByDevId(DlnaPeerDevList *list, uint32_t deviceId) {
    if (!list) return nullptr;
    for (const auto &dev : list->devices)
        if (dev->ulDeviceId == deviceId) return dev.get();
    return nullptr;
}

DlnaPeerDev *DlnaClientGetDevByUDN(DlnaPeerDevList *list, const char *uuid) {
    if (!list || !uuid) return nullptr;
    for (const auto &dev : list->devices)
        if (SameUuid(*dev, uuid)) return dev.get();
    return nullptr;
}

DlnaPeerDev *DlnaClientIsDeviceAlreadyExists(DlnaPeerDevList *list, const DlnaPeerDev *node) {
    if (!list || !node) return nullptr;
    for (const auto &dev : list->devices)
        if (dev->udn == node->udn) return dev.get();
    return nullptr;
}

DlnaSrvInfo *DlnaClientGetCdsServiceInfo(DlnaPeerDev *dev) { return DlnaClientGetServiceByKind(dev, DLNA_SERVICE_TYPE_CDS); }

DlnaSrvInfo *DlnaClientGetServiceByKind(DlnaPeerDev *dev, int32_t kind) {
    if (!dev) return nullptr;
    for (DlnaSrvInfo &service : dev->services)
        if (service.enServiceType == kind) return &service;
    return nullptr;
}

DlnaSrvInfo *DlnaClientGetServiceInfo(DlnaPeerDev *dev, const char *serviceType) {
    if (!dev || !serviceType) return nullptr;
    for (DlnaSrvInfo &service : dev->services)
        if (service.szServiceType == serviceType) return &service;
    return nullptr;
}

int32_t DlnaFreeTimerJobArg(void *arg) {
    if (arg) {
        std::free(*static_cast<char **>(arg));
        std::free(arg);
    }
    return DLNA_RET_SUCCESS;
}

void DlnaClientSetRuiDeviceDownInd(DlnaRuiDeviceDownFn fn) { g_ruiDeviceDown = fn; }
