// Least controller role: registers the control point so that the life
// cycle runs end to end. Replaced by the controller core.
#include "core/role_hooks.h"

namespace {
bool g_running = false;
UpnpClient_Handle g_client = -1;
}  // namespace

int32_t DlnaDmcInit() { g_running = true; return 0; }
int32_t DlnaDmcDeInit() { g_running = false; g_client = -1; return 0; }
bool DlnaDmcIsRunning() { return g_running; }
UpnpClient_Handle DlnaDmcGetClientHandle() { return g_client; }
void DlnaDmcCacheDestroyThreadPool() {}
