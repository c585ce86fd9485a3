// Least controller role: registers the control point, so that the life
// cycle runs end to end. Replaced by the controller core.
#include "core/role_hooks.h"
#include "dlna_api.h"

namespace {

bool g_running = false;
UpnpClient_Handle g_client = -1;

int ClientCallback(Upnp_EventType, const void *, void *) { return 0; }

}  // namespace

int32_t DlnaDmcInit() {
    int32_t ret = UpnpCommonInitCP(DLNA_INIT_MODE_DMC, reinterpret_cast<void *>(&ClientCallback), nullptr, &g_client);
    if (ret == 0) g_running = true;
    return ret;
}
int32_t DlnaDmcDeInit() {
    g_running = false;
    UpnpCommonDestroyCP(DLNA_INIT_MODE_DMC, g_client);
    g_client = -1;
    return 0;
}
bool DlnaDmcIsRunning() { return g_running; }
UpnpClient_Handle DlnaDmcGetClientHandle() { return g_client; }
void DlnaDmcCacheDestroyThreadPool() {}
