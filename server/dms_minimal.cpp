// Least media-server role: registers the MediaServer device from its
// description and answers every action 401, so that the life cycle runs end
// to end. Replaced by the server device core.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/descriptions.h"
#include "core/dispatch.h"
#include "core/log.h"
#include "core/role_devices.h"
#include "core/role_hooks.h"

namespace {

// Runs the media-server role with four file-level variables in place of a handle and a database.
// DlnaDmsPreInit marks the role as existing, DlnaDmsInit patches the description, registers the
// device and publishes it, DLNADMSInitialiseDefaultTreeStructure marks it as running, and
// DlnaDmsDeInit resets it all. Control requests go to the common dispatcher with service tables
// that list no action. These functions have the same names as those in dms_lifecycle.cpp, so a
// program can link only one of the two.
std::recursive_mutex g_minimalMutex;
bool g_exists = false, g_running = false;
UpnpDevice_Handle g_device = -1;
char *g_udn = nullptr;

// The null row ends the table, so its being the first makes the table empty. The three services
// share it and are still named to the dispatcher.
const DlnaActionFnTblRow kNoActions[] = {{nullptr, nullptr}};
const DlnaServiceTblRow kServices[] = {
    {"urn:upnp-org:serviceId:ContentDirectory", "urn:schemas-upnp-org:service:ContentDirectory:1", kNoActions},
    {"urn:upnp-org:serviceId:ConnectionManager", "urn:schemas-upnp-org:service:ConnectionManager:1", kNoActions},
    {"urn:upnp-org:serviceId:ScheduledRecording", "urn:schemas-upnp-org:service:ScheduledRecording:2", kNoActions},
    {nullptr, nullptr, nullptr},
};

// Offers no fallback handler and reports the role as down with device -1, whatever the state of
// g_running.
DlnaActionHandlerInd NoGeneric(bool *roleUp, UpnpDevice_Handle *device) {
    *roleUp = false;
    *device = -1;
    return nullptr;
}

// Only action requests are handled; other event types are acknowledged with 0 and otherwise
// ignored.
int DeviceCallback(Upnp_EventType type, const void *event, void *) {
    if (type == UPNP_CONTROL_ACTION_REQUEST)
        DlnaDispatchActionRequest(static_cast<UpnpActionRequest *>(const_cast<void *>(event)), kServices,
                                  {NoGeneric, "Dms handle is null "});
    return 0;
}

}  // namespace

int32_t DlnaDmsPreInit() {
    std::lock_guard<std::recursive_mutex> l(g_minimalMutex);
    g_exists = true;
    return 0;
}

int32_t DlnaDmsInit() {
    char *text = DlnaGetDesByDeviceType(DLNA_DES_KIND_DMS);
    if (!text) return DLNA_RET_FAILURE;
    char *patched = nullptr;
    // The call below writes a new UDN into g_udn, so the one from an earlier registration has to
    // be freed first.
    std::free(g_udn);
    g_udn = nullptr;
    int32_t ret = UpnpCommonChangeDeviceDescription(text, &g_udn, &patched, kDlnaDmsRoleNumber, DLNA_DES_PATCH_DMS);
    std::free(text);
    if (ret != 0) {
        // The call may have set the text before it failed; if not, free accepts the null pointer.
        std::free(patched);
        return ret;
    }
    ret = UpnpCommonInitDevice(DLNA_INIT_MODE_DMS, patched, static_cast<uint32_t>(std::strlen(patched)),
                               reinterpret_cast<void *>(&DeviceCallback), nullptr, &g_device);
    std::free(patched);
    // Published only after a successful registration, when g_device and g_udn are both set.
    if (ret == 0) DlnaPublishRoleDevice(DLNA_EVENT_ROLE_DMS, g_device, g_udn);
    return ret;
}

int32_t DLNADMSInitialiseDefaultTreeStructure() {
    std::lock_guard<std::recursive_mutex> l(g_minimalMutex);
    g_running = true;
    return 0;
}

void DlnaDmsDeInit() {
    std::lock_guard<std::recursive_mutex> l(g_minimalMutex);
    DlnaWithdrawRoleDevice(DLNA_EVENT_ROLE_DMS);
    g_exists = g_running = false;
    g_device = -1;
    std::free(g_udn);
    g_udn = nullptr;
}

void DlnaDmsStartEventing() {}
// Both upload hooks return 1, a failure, and leave their output parameters untouched.
int DlnaDmsProcStartUploadMsg(const char *, char **, int32_t *, uint32_t *) { return 1; }
int DlnaDmsProcFinishUploadMsg(int32_t, uint32_t, int32_t) { return 1; }
bool DlnaDmsHandleExists() {
    std::lock_guard<std::recursive_mutex> l(g_minimalMutex);
    return g_exists;
}
bool DlnaDmsIsRunning() {
    std::lock_guard<std::recursive_mutex> l(g_minimalMutex);
    return g_running;
}
UpnpDevice_Handle DlnaDmsGetDeviceHandle() { return g_device; }
void DlnaDmsSetStopped() {
    std::lock_guard<std::recursive_mutex> l(g_minimalMutex);
    DlnaWithdrawRoleDevice(DLNA_EVENT_ROLE_DMS);
    g_running = false;
}
void DlnaDmsFreeUdn() {
    std::free(g_udn);
    g_udn = nullptr;
}
