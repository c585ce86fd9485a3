// dlna-host: a small application module on the library's public C API,
// standing in for the box's application. It configures the stack from its
// command line, starts the roles, prints "READY <address>:<port>", then one
// line per application callback, and runs line commands from stdin until
// "quit", the end of input, SIGTERM or SIGINT.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "dlna_api.h"
#include "options.h"
#include "output.h"
#include "roles.h"
#include "rui_api.h"

namespace {

volatile sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

// The SDK's codes that a start passes through (UPNP_E_INVALID_INTERFACE,
// UPNP_E_SOCKET_BIND); the host sees only the public headers.
constexpr int kSdkNoInterface = -121;
constexpr int kSdkPortTaken = -203;

// What a failed start means, and what to do about it.
std::string StartFailure(int ret, const host::Options &o) {
    const std::string where = !o.address.empty() ? o.address : (!o.iface.empty() ? o.iface : "(any)");
    switch (ret) {
    case kSdkNoInterface:
        return "no up IPv4 interface with multicast matches \"" + where +
               "\": list them with `ip -4 addr` and pass --iface NAME or --address IP";
    case kSdkPortTaken:
        return "port " + std::to_string(o.port) + " on " + where +
               " is taken by another program: pass another with --port N";
    case DLNA_RET_WEB_SERVER_FAILURE: return "the SDK's web server could not be set up";
    case DLNA_RET_FAILURE:
        return o.appDir.empty() ? "a server needs --app-dir DIR for its content database"
                                : "a role did not start (the E/ log lines above say why)";
    default: return "a role did not start (the E/ log lines above say why)";
    }
}

int Configure(const host::Options &o) {
    if (o.logLevel >= 0) DlnaApiSetLogLevel(static_cast<uint32_t>(o.logLevel));
    const char *where = !o.address.empty() ? o.address.c_str() : (!o.iface.empty() ? o.iface.c_str() : nullptr);
    DlnaApiSetNetworkInterface(where, static_cast<uint16_t>(o.port));
    if (!o.name.empty() && DlnaApiSetDeviceName(o.name.c_str()) != 0) return 1;
    if (o.product >= 0 && DlnaApiSetProductType(static_cast<DlnaProductType>(o.product)) != 0) return 1;
    if (!o.descDir.empty() && DlnaApiSetConfig(DLNA_CONFIG_DESCRIPTION_PATH, o.descDir.c_str()) != 0) return 1;
    host::AppDir() = o.appDir;
    if (!o.appDir.empty()) {
        DlnaStackConfig config{0, const_cast<char *>(o.appDir.c_str())};
        DlnaStackInitParams params{DLNA_STACK_CONFIG, &config};
        if (DlnaApiSetStackInitParams(&params) != 0) return 1;
    }
    if (!o.cacheDir.empty()) {
        DlnaCacheConfig cache{static_cast<uint32_t>(o.cacheSpace < 0 ? 0 : o.cacheSpace),
                              const_cast<char *>(o.cacheDir.c_str()), static_cast<uint32_t>(o.cacheDir.size())};
        DlnaStackInitParams params{DLNA_CACHE_CONFIG, &cache};
        if (DlnaApiSetStackInitParams(&params) != 0) return 1;
    }
    return 0;
}

int StartRoles(const host::Options &o) {
    host::RegisterAllCallbacks();
    if (o.option >= 0) return DlnaApiStackInit(static_cast<DlnaInitOption>(o.option), nullptr);
    for (int mode : o.modes) {
        int ret = DlnaApiInitModule(static_cast<DlnaInitMode>(mode), nullptr);
        if (ret != 0) return ret;
    }
    return 0;
}

void PrintReady() {
    char address[64] = "";
    uint16_t port = 0;
    if (DlnaApiGetNetworkAddress(address, sizeof address, &port) != 0) std::strcpy(address, "-");
    host::PrintLine(std::string("READY ") + address + ":" + std::to_string(port));
}

// Reads stdin line by line; returns at "quit", end of input or a signal.
void CommandLoop() {
    std::string pending;
    char buf[4096];
    while (!g_stop) {
        pollfd pfd{STDIN_FILENO, POLLIN, 0};
        int ready = poll(&pfd, 1, 200);
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0) continue;
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        pending.append(buf, static_cast<size_t>(n));
        for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!host::RunCommandLine(line)) return;
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    host::Options options;
    if (!host::ParseOptions(argc, argv, &options)) return 2;

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    if (Configure(options) != 0) {
        host::PrintLine("FAILED configuration");
        return 1;
    }
    int ret = StartRoles(options);
    if (ret != 0) {
        host::PrintLine("FAILED " + std::to_string(ret) + ": " + StartFailure(ret, options));
        DlnaApiStackDestroy();
        return 1;
    }
    host::StartRoleWork(options);
    PrintReady();
    CommandLoop();
    RuiApiStackDestroy();
    DlnaApiStackDestroy();
    host::PrintLine("STOPPED");
    return 0;
}
