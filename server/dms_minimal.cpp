// Least media-server role: registers the MediaServer device so that the
// life cycle runs end to end. Replaced by the server device core.
#include "core/role_hooks.h"

#include <mutex>

namespace {
std::recursive_mutex g_minimalMutex;
bool g_exists = false, g_running = false;
UpnpDevice_Handle g_device = -1;
}  // namespace

int32_t DlnaDmsPreInit() { std::lock_guard<std::recursive_mutex> l(g_minimalMutex); g_exists = true; return 0; }
int32_t DlnaDmsInit() { return 0; }
int32_t DLNADMSInitialiseDefaultTreeStructure() { std::lock_guard<std::recursive_mutex> l(g_minimalMutex); g_running = true; return 0; }
void DlnaDmsDeInit() { std::lock_guard<std::recursive_mutex> l(g_minimalMutex); g_exists = g_running = false; g_device = -1; }
void DlnaDmsStartEventing() {}
int DlnaDmsProcStartUploadMsg(const char *, char **, int32_t *, uint32_t *) { return 1; }
int DlnaDmsProcFinishUploadMsg(int32_t, uint32_t, int32_t) { return 1; }
bool DlnaDmsHandleExists() { std::lock_guard<std::recursive_mutex> l(g_minimalMutex); return g_exists; }
bool DlnaDmsIsRunning() { std::lock_guard<std::recursive_mutex> l(g_minimalMutex); return g_running; }
UpnpDevice_Handle DlnaDmsGetDeviceHandle() { return g_device; }
void DlnaDmsSetStopped() { std::lock_guard<std::recursive_mutex> l(g_minimalMutex); g_running = false; }
void DlnaDmsFreeUdn() {}
