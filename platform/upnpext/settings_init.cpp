// Settings of the layer and the SDK's start and finish, with the timer
// thread and the send pool that live as long as the SDK is up.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <random>
#include <string>

#include "platform/upnpext/internal.h"
#include "platform/upnpext/log.h"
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

std::atomic<const WebFront *> g_webFront{nullptr};
std::atomic<const WebFront *> g_runningFront{nullptr};
std::atomic<unsigned short> g_frontPort{0};

// Internal ports of the SDK behind a web front: above the kernel's
// ephemeral range and away from the 49152 + n that peers are configured with.
constexpr unsigned kSdkPortLow = 61000;
constexpr unsigned kSdkPortHigh = 65535;

bool Bindable(int family, unsigned short port) {
    int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return family == AF_INET6;  // no IPv6 here: nothing to collide with
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    int ret;
    if (family == AF_INET) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        ret = bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    } else {
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(port);
        a.sin6_addr = in6addr_any;
        ret = bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    }
    close(fd);
    return ret == 0;
}

// A port the SDK can take on every address, IPv4 and IPv6 (it always binds
// both); 0 when none was found.
unsigned short InternalSdkPort(unsigned short avoid) {
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<unsigned> pick(kSdkPortLow, kSdkPortHigh);
    for (int attempt = 0; attempt < 64; ++attempt) {
        auto port = static_cast<unsigned short>(pick(random));
        if (port != avoid && Bindable(AF_INET, port) && Bindable(AF_INET6, port)) return port;
    }
    return 0;
}

void StopFront() {
    if (const WebFront *front = g_runningFront.exchange(nullptr)) front->stop();
    g_frontPort = 0;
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

void SetWebFront(const WebFront *front) { g_webFront = front; }

unsigned short WebServerPort() {
    unsigned short front = g_frontPort;
    return front ? front : UpnpGetServerPort();
}

int UpnpInit() {
    std::lock_guard<std::mutex> life(g_lifeMutex);
    if (g_initialised) return UPNP_E_INIT;
    std::string name;
    const WebFront *front = g_webFront;
    const unsigned short configured = internal::ConfiguredPort();
    unsigned short sdkPort = configured;
    if (front && (sdkPort = InternalSdkPort(configured)) == 0) {
        DLNA_LOGE("no free internal port for the SDK");
        return UPNP_E_SOCKET_BIND;
    }
    int ret = StartSdk(internal::ConfiguredInterface(), sdkPort, &name);
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("SDK init on \"%s\" failed: %d", internal::ConfiguredInterface().c_str(), ret);
        return ret;
    }
    ret = StartThreads();
    if (ret != UPNP_E_SUCCESS) {
        ::UpnpFinish();
        return ret;
    }
    if (front) {
        unsigned short bound = 0;
        ret = front->start(UpnpGetServerIpAddress(), configured, UpnpGetServerPort(), &bound);
        if (ret != UPNP_E_SUCCESS) {
            DLNA_LOGE("web front on port %u failed: %d", configured, ret);
            StopThreads();
            ::UpnpFinish();
            return ret;
        }
        g_runningFront = front;
        g_frontPort = bound;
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

namespace {
constexpr size_t kMaxFinishHooks = 4;
std::atomic<FinishHook> g_finishHooks[kMaxFinishHooks];
int FinishUnderLifeLock(bool *finished);
}  // namespace

void UpnpAddFinishHook(FinishHook hook) {
    for (auto &slot : g_finishHooks) {
        FinishHook empty = nullptr;
        if (slot.load() == hook || slot.compare_exchange_strong(empty, hook)) return;
    }
}

int UpnpFinish() {
    bool finished = false;
    int ret = FinishUnderLifeLock(&finished);
    if (!finished) return ret;
    for (auto &slot : g_finishHooks)
        if (FinishHook hook = slot.load()) hook();
    return ret;
}

namespace {
int FinishUnderLifeLock(bool *finished) {
    std::lock_guard<std::mutex> life(g_lifeMutex);
    if (!g_initialised) return UPNP_E_FINISH;
    *finished = true;
    g_finishing = true;
    // No search sends from now on; one in progress ends first.
    { std::lock_guard<std::mutex> search(g_searchMutex); }
    // Event deliveries and calls still waiting on peers end now: the SDK's
    // finish waits for its threads.
    internal::FinishStalledConnectWatchdog();
    // The timer first: its jobs call into the SDK and must not run while
    // it comes down.
    if (TimerThread *timer = gTimerThread.exchange(nullptr)) TimerThreadShutdown(&timer);
    // The front next: its open transfers end and no request reaches the
    // SDK while it comes down.
    StopFront();
    int ret = ::UpnpFinish();
    internal::StopStalledConnectWatchdog();
    StopThreads();
    internal::ForgetAllHandles();
    g_initialised = false;
    g_finishing = false;
    return ret;
}
}  // namespace

bool UpnpIsInitialised() { return g_initialised; }

namespace {

#if defined(__SANITIZE_THREAD__)
#define DLNA_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DLNA_TSAN 1
#endif
#endif

#ifdef DLNA_TSAN
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

// ThreadSanitizer is not told of the search's own accesses to the SDK's
// SSDP socket. The SDK's server thread closes that socket at the finish
// after a datagram the sanitizer sees no order in (g_searchMutex makes the
// order real). A suppression alone matches only while the search's stack
// is still in the thread's history, which a long-running host outlives.
// Locks stay watched, and threads the SDK starts meanwhile are not ignored.
class SearchUnwatched {
public:
#ifdef DLNA_TSAN
    SearchUnwatched() { __tsan_ignore_thread_begin(); }
    ~SearchUnwatched() { __tsan_ignore_thread_end(); }
#else
    SearchUnwatched() = default;
#endif
    SearchUnwatched(const SearchUnwatched &) = delete;
    SearchUnwatched &operator=(const SearchUnwatched &) = delete;
};

// A frame of its own between the caller and the SDK: stacks through the
// SDK (built without frame pointers) lose the frame that calls into it,
// and the sanitizers' suppressions name sdk::UpnpSearchAsync.
__attribute__((noinline)) int SendSearch(UpnpClient_Handle client, int mx, const char *target, const void *cookie) {
    [[maybe_unused]] SearchUnwatched unwatched;
    return ::UpnpSearchAsync(client, mx, target, cookie);
}

}  // namespace

int UpnpSearchAsync(UpnpClient_Handle client, int mx, const char *target, const void *cookie) {
    std::lock_guard<std::mutex> search(g_searchMutex);
    if (!g_initialised || g_finishing) return UPNP_E_FINISH;
    return SendSearch(client, mx, target, cookie);
}

}  // namespace sdk
