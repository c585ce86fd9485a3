// Stand-ins for the content cache, which builds on the tracking and the
// event processing. Each keeps the contract its callers rely on and does
// no more.
#include "controller/dmc_events.h"
#include "controller/dmc_handle.h"
#include "core/log.h"

int32_t DlnaDmcCacheInit(const DlnaCacheConfig *) { return DLNA_RET_SUCCESS; }
void DlnaDmcCacheDeInit() {}
int32_t DlnaDmcStartCacheTask(uint32_t) { return DLNA_RET_SUCCESS; }
void DlnaDmcCacheDeviceDownProcess(uint32_t) {}
void DlnaDmcCacheDestroyThreadPool() {}
int32_t DlnaDmcCacheLastChangeProcess(uint32_t, const char *, uint32_t) { return DLNA_RET_SUCCESS; }
