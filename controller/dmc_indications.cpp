// Device-up and device-down indications and the automatic browse's pages,
// raised after the content lock is released.
//
// They are decided under gGetContentMutex (a device enters or leaves the
// peer list), and an application that calls the stack from them (an action
// to the device that just came up) must not find that lock held by its own
// thread while another thread waits for it. Inside an indication scope
// (the controller's SDK callback, a heart-beat job) they are queued in the
// order decided and delivered, in that order and by one thread at a time,
// once no lock is held. Outside a scope they are delivered at once.
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "controller/dmc_handle.h"
#include "core/log.h"
#include "core/role_hooks.h"

namespace {

std::mutex g_queueMutex;
std::deque<std::function<void()>> g_queue;
bool g_delivering = false;  // under g_queueMutex

thread_local int t_scopes = 0;

// Copied at the time the device came up: the description's texts live only
// as long as its parse.
struct DeviceUp {
    uint32_t type, id;
    std::string name, manufacturer, baseUrl, udn;
    bool hasInfo, hasBase, hasUdn;
    int32_t makerProductType, versionCompare;

    void operator()() {
        DlnaDmpDeviceUpInd slot = DlnaDmcCurrentSlot(&DlnaDmcIndHdl::pFnDlnaDmpDeviceUpInd);
        if (!slot || !DlnaDmcIsRunning()) return;
        auto text = [](std::string &s) {
            return DlnaString{reinterpret_cast<unsigned char *>(&s[0]), static_cast<uint32_t>(s.size())};
        };
        DlnaString ip = text(manufacturer), base = text(baseUrl), u = text(udn);
        DlnaDeviceInfo info{hasBase ? &base : nullptr, hasUdn ? &u : nullptr, &ip, makerProductType, versionCompare};
        int32_t ret = slot(type, id, name.c_str(), static_cast<uint32_t>(name.size()), hasInfo ? &info : nullptr);
        if (ret != 0) DLNA_LOGW("DLNA_DMP_DEVICE_UP_IND Return Failure ,Ret code = %d", ret);
    }
};

void DeliverDeviceDown(uint32_t deviceId) {
    DlnaDmpDeviceDownInd slot = DlnaDmcCurrentSlot(&DlnaDmcIndHdl::pFnDlnaDmpDeviceDownInd);
    if (!slot) return;
    int32_t ret = slot(deviceId, 0);
    if (ret != 0) DLNA_LOGW("DLNA_DMP_DEVICE_DOWN_IND Return Failure ,Ret code = %d", ret);
}

std::string Copy(const DlnaString *s) {
    return s && s->pucBuf ? std::string(reinterpret_cast<const char *>(s->pucBuf), s->ulLen) : std::string();
}

}  // namespace

DlnaDmcIndicationScope::DlnaDmcIndicationScope() { ++t_scopes; }

DlnaDmcIndicationScope::~DlnaDmcIndicationScope() {
    if (--t_scopes == 0) DlnaDmcDeliverIndications();
}

void DlnaDmcRaise(std::function<void()> indication) {
    if (t_scopes == 0) {
        indication();
        return;
    }
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_queue.push_back(std::move(indication));
}

void DlnaDmcDeliverIndications() {
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard<std::mutex> lock(g_queueMutex);
            if (g_delivering || g_queue.empty()) return;
            g_delivering = true;
            next = std::move(g_queue.front());
            g_queue.pop_front();
        }
        next();
        std::lock_guard<std::mutex> lock(g_queueMutex);
        g_delivering = false;
    }
}

void DlnaDmcRaiseDeviceUp(const DlnaPeerDev &dev, const DlnaDeviceInfo *info) {
    DeviceUp up{static_cast<uint32_t>(dev.enDeviceType),
                dev.ulDeviceId,
                dev.friendlyName,
                dev.manufacturer,
                Copy(info ? info->pstBaseURL : nullptr),
                Copy(info ? info->pstUDN : nullptr),
                info != nullptr,
                info && info->pstBaseURL,
                info && info->pstUDN,
                info ? info->iMakerProductType : 0,
                info ? info->iVersionCompare : 0};
    DlnaDmcRaise(std::move(up));
}

void DlnaDmcDeviceDownInd(uint32_t deviceId) {
    DlnaDmcRaise([deviceId] { DeliverDeviceDown(deviceId); });
}
