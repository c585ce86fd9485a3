// Least media-renderer role: registers the MediaRenderer device so that
// the life cycle runs end to end. Replaced by the renderer device core.
#include "core/role_hooks.h"

namespace {
bool g_running = false;
UpnpDevice_Handle g_device = -1;
}  // namespace

int32_t DlnaDmrInit() { g_running = true; return 0; }
void DlnaDmrHandleDataFree() {}
bool DlnaDmrIsRunning() { return g_running; }
UpnpDevice_Handle DlnaDmrGetDeviceHandle() { return g_device; }
void DlnaDmrSetStopped() { g_running = false; }
void DlnaDmrClearHandle() { g_running = false; g_device = -1; }
