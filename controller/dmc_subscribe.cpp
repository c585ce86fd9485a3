// Subscriptions to the services of tracked devices, their renewal after a
// failed automatic renewal, and the start of the automatic browse.
#include <cstring>
#include <string>

#include <upnptools.h>

#include "controller/dmc_handle.h"
#include "core/config.h"
#include "core/log.h"
#include "core/udn_list.h"

namespace {

struct Subscription {
    int ret = UPNP_E_SUCCESS;
    int timeout = kDlnaDmcSubscribeTimeout;
    Upnp_SID sid{};
};

// Subscribes with one retry; the content lock is released meanwhile (the
// SDK waits for the peer without a time limit of its own).
Subscription SubscribeUnlocked(DlnaContentLock &lock, const std::string &url, const char *udn) {
    const UpnpClient_Handle client = g_stDlnaDmcHdl.iClientHandle;
    lock.unlock();
    Subscription s;
    s.ret = UpnpSubscribe(client, url.c_str(), &s.timeout, s.sid);
    if (s.ret != UPNP_E_SUCCESS) {
        DLNA_LOGW("Subscription failed For UDN: %s with error message: %s. Trying one more time to subscribe.", udn,
                  UpnpGetErrorMessage(s.ret));
        s.timeout = kDlnaDmcSubscribeTimeout;
        s.ret = UpnpSubscribe(client, url.c_str(), &s.timeout, s.sid);
    }
    lock.lock();
    return s;
}

// The device of that UDN once the lock is back, when it is still the same
// device (same id); nullptr otherwise.
DlnaPeerDev *SameDevice(const std::string &udn, uint32_t id) {
    if (!DlnaDmcIsRunning()) {
        DLNA_LOGE("DMC is not init.");
        return nullptr;
    }
    DlnaPeerDev *dev = DlnaClientGetDevByUDN(&g_stDlnaDmcHdl.stPeers, udn.c_str());
    if (!dev) {
        DLNA_LOGW("Device info is deleted by another thread, UDN :%s", udn.c_str());
        return nullptr;
    }
    if (dev->ulDeviceId != id) {
        DLNA_LOGW("1. Device had got deleted and added again by another thread, UDN :%s", udn.c_str());
        return nullptr;
    }
    return dev;
}

void StoreSubscription(DlnaSrvInfo *service, const Subscription &s) {
    service->iTimeOut = s.timeout;
    std::memcpy(service->SID, s.sid, sizeof service->SID);
    service->SID[sizeof service->SID - 1] = '\0';
}

}  // namespace

int32_t DlnaCheckNeedSubscribe(DlnaContentLock &lock, const DlnaSrvInfo *service) {
    if (!service) return 1;
    switch (service->enServiceType) {
    case DLNA_SERVICE_TYPE_CDS:
    case DLNA_SERVICE_TYPE_AVT:
    case DLNA_SERVICE_TYPE_RCS:
    case DLNA_SERVICE_TYPE_SRS:
    case DLNA_SERVICE_TYPE_OTHER: break;
    default: return 1;
    }
    if (DlnaDmcIsStandardServiceType(service->szServiceType.c_str())) return 0;
    DlnaDmcNeedSubscribeInd slot = g_stDlnaDmcHdl.stIndHdl.pFnDlnaDmcNeedSubscribeInd;
    if (!slot) {
        DLNA_LOGI("DLNA_DMC_NEED_SUBSCRIBE_IND is null");
        return 1;
    }
    // The application is asked without the content lock: its answer may
    // take a while or call back into the controller from another thread.
    const std::string type = service->szServiceType;
    lock.unlock();
    const int32_t verdict = slot(type.c_str(), 0);
    lock.lock();
    if (verdict != 0) {
        DLNA_LOGI("DLNA_DMC_NEED_SUBSCRIBE_IND fail");
        return 1;
    }
    return 0;
}

int32_t DlnaDmcSubscribeDevice(DlnaContentLock &lock, uint32_t deviceId, const std::string &udn) {
    // The lock is given up around every subscription and every question to
    // the application: the device is looked up again each time, and its
    // service list is the same while its id is.
    for (size_t i = 0;; ++i) {
        DlnaPeerDev *dev = SameDevice(udn, deviceId);
        if (!dev) return DLNA_RET_FAILURE;
        if (i >= dev->services.size()) break;
        const bool subscribe = DlnaCheckNeedSubscribe(lock, &dev->services[i]) == 0;
        dev = SameDevice(udn, deviceId);
        if (!dev) return DLNA_RET_FAILURE;
        if (!subscribe) continue;
        const int32_t kind = dev->services[i].enServiceType;
        if (!dev->services[i].eventURL.empty()) {
            const std::string url = dev->services[i].eventURL;
            Subscription s = SubscribeUnlocked(lock, url, udn.c_str());
            dev = SameDevice(udn, deviceId);
            if (!dev) return DLNA_RET_FAILURE;
            if (s.ret != UPNP_E_SUCCESS) {
                DLNA_LOGE("Subscription failed.Device name: '%s', Event url :%s, error message: %s",
                          dev->friendlyName.c_str(), url.c_str(), UpnpGetErrorMessage(s.ret));
                DlnaClientDelDevByUDNFromList(&g_stDlnaDmcHdl.stPeers, udn.c_str());
                return DLNA_RET_FAILURE;
            }
            StoreSubscription(&dev->services[i], s);
            DLNA_LOGI("Subscription Succeed. Device name: '%s', SID %s", dev->friendlyName.c_str(), s.sid);
        }
        if (kind == DLNA_SERVICE_TYPE_CDS && gbDmcAutoBrowseDisable.load() == 0 &&
            DlnaDmcStartBrowseProc(dev) != DLNA_RET_SUCCESS) {
            DLNA_LOGE("Browse failure");
            DlnaDmcRemoveDevice(DlnaUdnUuid(udn.c_str()));
            return DLNA_RET_FAILURE;
        }
    }
    return DLNA_RET_SUCCESS;
}

void DlnaDmcProcessAutoRenewalFail(DlnaContentLock &lock, const UpnpEventSubscribe *event) {
    if (!event) {
        DLNA_LOGE("Event is NULL");
        return;
    }
    const char *sid = UpnpEventSubscribe_get_SID_cstr(event);
    const char *publisher = UpnpEventSubscribe_get_PublisherUrl_cstr(event);
    DlnaPeerDev *dev = DlnaClientGetDevBySid(&g_stDlnaDmcHdl.stPeers, sid);
    if (!dev || !publisher) {
        DLNA_LOGE("Failed to get device by Sid :%s ", sid ? sid : "");
        return;
    }
    const std::string udn = dev->udn, url = publisher;
    const uint32_t id = dev->ulDeviceId;
    Subscription s = SubscribeUnlocked(lock, url, udn.c_str());
    dev = SameDevice(udn, id);
    if (!dev) return;
    DlnaSrvInfo *service = nullptr;
    for (DlnaSrvInfo &candidate : dev->services)
        if (candidate.eventURL == url) service = &candidate;
    if (!service) {
        DLNA_LOGE("service is not found. ");
        return;
    }
    if (s.ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("Subscription failed, del dev from List");
        DlnaDmcRemoveDevice(DlnaUdnUuid(udn.c_str()));
        return;
    }
    StoreSubscription(service, s);
    DLNA_LOGI("Renewal failed and Subscribe again success");
}
