// The heart-beat: every tracked device's ConnectionManager is probed every
// 5 s; the fourth miss in a row removes the device. A job names its device
// by id only and ends when the device or the controller is gone.
#include <cstdint>
#include <string>

#include "controller/dmc_handle.h"
#include "core/lifecycle.h"
#include "core/log.h"

namespace {

// Runs one self-renewing timer job per device: a run copies the probe URL under the content lock,
// probes with that lock released, then looks the device up again and either schedules the next run
// or removes the device. The timer does not repeat by itself, so a run that returns early ends
// that device's heart-beat. The id travels inside the job's pointer argument, which leaves nothing
// to allocate or free.
void *PackId(uint32_t id) { return reinterpret_cast<void *>(static_cast<uintptr_t>(id)); }
uint32_t UnpackId(void *arg) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(arg)); }

// The URL to probe: the device's ConnectionManager (any version).
bool ProbeUrl(uint32_t id, std::string *url) {
    // The URL is copied into the caller's string because the device may be removed once this lock
    // is released.
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    if (!DlnaDmcIsRunning()) {
        DLNA_LOGE("DMC is not init.");
        return false;
    }
    DlnaPeerDev *dev = DlnaClientGetDevByDevId(&g_stDlnaDmcHdl.stPeers, id);
    if (!dev) {
        DLNA_LOGI("can't find the dev id: %u", id);
        return false;
    }
    const DlnaSrvInfo *cms = DlnaClientGetServiceByKind(dev, DLNA_SERVICE_TYPE_CMS);
    if (!cms) {
        DLNA_LOGW("Device doesn't support the service=%s", "urn:schemas-upnp-org:service:ConnectionManager:1");
        return false;
    }
    *url = cms->controlURL;
    return true;
}

}  // namespace

void DlnaDmcStartHeartBeat(DlnaPeerDev *dev) {
    sdk::TimerThread *timer = sdk::gTimerThread.load();
    if (!dev || !timer) return;
    sdk::ThreadPoolJob job;
    sdk::TPJobInit(&job, DlnaDmcHeartBeatTimeout2, PackId(dev->ulDeviceId));
    sdk::TPJobSetPriority(&job, sdk::MED_PRIORITY);
    int timerId = kDlnaNoTimer;
    if (sdk::TimerThreadSchedule(timer, kDlnaDmcHeartBeatMs, sdk::REL_MSEC, &job, sdk::SHORT_TERM, &timerId) == 0)
        dev->iHeartBeatTimerId = timerId;
    else
        DLNA_LOGE("Heart-beat of device %u not scheduled", dev->ulDeviceId);
}

void *DlnaDmcHeartBeatTimeout2(void *arg) {
    // Must stay declared before the lock below: locals are destroyed in reverse order, so the lock
    // goes first.
    DlnaDmcIndicationScope indications;  // a removal's device-down after the lock
    const uint32_t id = UnpackId(arg);
    if (!DlnaRoleRunning(DLNA_INIT_MODE_DMC)) {
        DLNA_LOGI("Stack is not initialzed Heatbeat beatHeart will not be sent any more");
        return nullptr;
    }
    std::string url;
    if (!ProbeUrl(id, &url)) return nullptr;
    sdk::uri_type parsed;
    if (sdk::http_FixStrUrl(url.c_str(), url.size(), &parsed) != 0) return nullptr;
    const int answer = sdk::HttpUpnpCheckDevIsConnect(parsed);

    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    // The probe ran without the lock, so the device or the controller may have gone meanwhile; no
    // earlier pointer is reused.
    DlnaPeerDev *dev = DlnaDmcIsRunning() ? DlnaClientGetDevByDevId(&g_stDlnaDmcHdl.stPeers, id) : nullptr;
    if (!dev) return nullptr;
    if (answer == 0) {
        dev->ulHeartBeatMisses = 0;
    } else {
        ++dev->ulHeartBeatMisses;
        DLNA_LOGW("get response for heartBeat timeout!!! device %u, %u in a row", id, dev->ulHeartBeatMisses);
        // The count is raised before the test: misses 1, 2 and 3 fall through to a new run, and 4
        // > 3 removes. One answer in between starts again from 0.
        if (dev->ulHeartBeatMisses > kDlnaDmcHeartBeatMaxMisses) {
            // Copied so that the text passed to the removal does not depend on the entry being
            // removed.
            const std::string udn = dev->udn;
            DLNA_LOGW("No Notify received For Alive,delete the Device : %s", udn.c_str());
            DlnaDmcRemoveDevice(DlnaUdnUuid(udn.c_str()));
            return nullptr;
        }
    }
    DlnaDmcStartHeartBeat(dev);
    return nullptr;
}
