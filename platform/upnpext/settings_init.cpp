// Settings of the layer and the SDK's start and finish, with the timer
// thread and the send pool that live as long as the SDK is up.
#include <atomic>
#include <mutex>
#include <string>

#include "core/log.h"
#include "platform/upnpext/internal.h"
#include "platform/upnpext/upnpext.h"

namespace sdk {

namespace {

std::mutex g_settingsMutex;
std::string g_interface;
unsigned short g_port = 0;
std::string g_chosenName;

// Serialises start and finish.
std::mutex g_lifeMutex;
std::atomic<bool> g_initialised{false};
std::atomic<bool> g_finishing{false};
// Held by a search while it sends on the SDK's SSDP socket.
std::mutex g_searchMutex;

// The SDK's own start, in a frame of its own (see SendSearch below): the
// sanitizers' suppressions name StartSdk.
__attribute__((noinline)) int CallSdkInit(const internal::InterfaceInfo &info, bool byAddress, unsigned short port) {
    return byAddress ? ::UpnpInit(info.address.c_str(), port) : ::UpnpInit2(info.name.c_str(), port);
}

// Brings the SDK itself up; *name gets the interface used. The interface
// is checked first: the SDK leaves its thread pools running when it
// refuses an interface, and its next start then hangs on them.
__attribute__((noinline)) int StartSdk(const std::string &wanted, unsigned short port, std::string *name) {
    internal::InterfaceInfo info;
    if (!internal::FindInterface(wanted, &info) || !info.up) {
        DLNA_LOGE("no up IPv4 interface for the SDK matches \"%s\"", wanted.c_str());
        return UPNP_E_INVALID_INTERFACE;
    }
    *name = info.name;
    // The SDK's search by name skips loopback; its address form does not.
    if (internal::IsIPv4Address(wanted) || info.loopback) return CallSdkInit(info, true, port);
    if (!info.multicast) {
        DLNA_LOGE("interface %s has no multicast", info.name.c_str());
        return UPNP_E_INVALID_INTERFACE;
    }
    return CallSdkInit(info, false, port);
}

void StopThreads() {
    if (TimerThread *timer = gTimerThread.exchange(nullptr)) TimerThreadShutdown(&timer);
    if (ThreadPool *pool = gSendThreadPool.exchange(nullptr)) ThreadPoolShutdown(&pool);
}

int StartThreads() {
    TimerThread *timer = nullptr;
    if (TimerThreadInit(&timer) != 0) return UPNP_E_OUTOF_MEMORY;
    gTimerThread = timer;
    ThreadPool *pool = nullptr;
    if (ThreadPoolInit(&pool, nullptr) != 0) {
        StopThreads();
        return UPNP_E_OUTOF_MEMORY;
    }
    gSendThreadPool = pool;
    return UPNP_E_SUCCESS;
}

}  // namespace

namespace internal {

std::string ConfiguredInterface() {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    return g_interface;
}

unsigned short ConfiguredPort() {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    return g_port;
}

std::string ChosenInterfaceName() {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    return g_chosenName;
}

void CancelPreparedFinish() {
    if (g_initialised) g_finishing = false;
}

}  // namespace internal

void SetNetworkInterface(const char *ifaceOrAddress) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_interface = ifaceOrAddress ? ifaceOrAddress : "";
}

void SetNetworkPort(unsigned short port) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_port = port;
}

int UpnpInit() {
    std::lock_guard<std::mutex> life(g_lifeMutex);
    if (g_initialised) return UPNP_E_INIT;
    std::string name;
    int ret = StartSdk(internal::ConfiguredInterface(), internal::ConfiguredPort(), &name);
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("SDK init on \"%s\" failed: %d", internal::ConfiguredInterface().c_str(), ret);
        return ret;
    }
    ret = StartThreads();
    if (ret != UPNP_E_SUCCESS) {
        ::UpnpFinish();
        return ret;
    }
    {
        std::lock_guard<std::mutex> lock(g_settingsMutex);
        g_chosenName = name;
    }
    internal::StartStalledConnectWatchdog();
    g_finishing = false;
    g_initialised = true;
    if (UpnpUpdateIpAndMac() != UPNP_E_SUCCESS) DLNA_LOGW("no MAC address for interface \"%s\"", name.c_str());
    return UPNP_E_SUCCESS;
}

void UpnpPreFinish() { g_finishing = true; }

bool UpnpIsFinishing() { return g_finishing; }

int UpnpFinish() {
    std::lock_guard<std::mutex> life(g_lifeMutex);
    if (!g_initialised) return UPNP_E_FINISH;
    g_finishing = true;
    // No search sends from now on; one in progress ends first.
    { std::lock_guard<std::mutex> search(g_searchMutex); }
    // Event deliveries and calls still waiting on peers end now: the SDK's
    // finish waits for its threads.
    internal::FinishStalledConnectWatchdog();
    // The timer first: its jobs call into the SDK and must not run while
    // it comes down.
    if (TimerThread *timer = gTimerThread.exchange(nullptr)) TimerThreadShutdown(&timer);
    int ret = ::UpnpFinish();
    internal::StopStalledConnectWatchdog();
    StopThreads();
    internal::ForgetAllHandles();
    g_initialised = false;
    g_finishing = false;
    return ret;
}

bool UpnpIsInitialised() { return g_initialised; }

namespace {

// A frame of its own between the caller and the SDK: stacks through the
// SDK (built without frame pointers) lose the frame that calls into it,
// and the sanitizers' suppressions name sdk::UpnpSearchAsync.
__attribute__((noinline)) int SendSearch(UpnpClient_Handle client, int mx, const char *target, const void *cookie) {
    return ::UpnpSearchAsync(client, mx, target, cookie);
}

}  // namespace

int UpnpSearchAsync(UpnpClient_Handle client, int mx, const char *target, const void *cookie) {
    std::lock_guard<std::mutex> search(g_searchMutex);
    if (!g_initialised || g_finishing) return UPNP_E_FINISH;
    return SendSearch(client, mx, target, cookie);
}

}  // namespace sdk
