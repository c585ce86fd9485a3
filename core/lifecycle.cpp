#include "core/lifecycle.h"

#include "core/log.h"

std::mutex gAPIInitMutex;
std::atomic<uint32_t> g_ulCurrentRunningModules{0};
std::atomic<uint32_t> gbToStopDms{1};
std::atomic<uint32_t> gbToStopDmc{1};
std::atomic<uint32_t> ulDlnaResetToken{0};

// Placeholders until the role life cycle lands.
extern "C" int32_t DlnaAdvtNewDeviceInfo(void) { return 0; }
extern "C" int32_t DlnaApiStackDestroy(void) { return 0; }
extern "C" uint32_t DlnaApiGetRunningModules(void) { return g_ulCurrentRunningModules.load(); }
