// Data objects that the SDK shares with the stack.
#include "platform/upnpext/upnpext.h"

namespace sdk {

DlnaCommonSysHdl gstDlnaCommonSysHdl{};
RuiCommonHdl g_stRuiCommonHdl{};
std::atomic<uint32_t> g_IsDmsVisibleToDmc{1};
char *g_pcUpnpDeviceName = nullptr;
char *g_pcUpnpProductType = nullptr;
std::atomic<int32_t> giWebServiceBufSize{32768};
std::atomic<TimerThread *> gTimerThread{nullptr};
std::atomic<ThreadPool *> gSendThreadPool{nullptr};

std::atomic<int32_t> gulUpnpLogLevel{3};

void DlnaUpnpSetLogLevel(int32_t level) { gulUpnpLogLevel.store(level, std::memory_order_relaxed); }

}  // namespace sdk
