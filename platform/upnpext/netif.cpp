// The box's address and MAC as the stack sees them: read from the SDK's
// interface, with an optional fixed MAC for boxes and tests.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/upnpext/internal.h"
#include "platform/upnpext/log.h"
#include "platform/upnpext/upnpext.h"

namespace sdk {

namespace {

// Guards the three variables below.
std::mutex g_identityMutex;
std::string g_macOverride;        // normalised, "" = none
// A fixed array, so the pointer given out stays valid for the life of the process while its text
// may change in place. Holds 12 digits and the terminator.
char g_macText[13] = "";          // what GetMacAddress hands out
internal::InterfaceInfo g_current;

// Gives "" for a null address or one that is not IPv4.
std::string Dotted(const sockaddr *addr) {
    char text[INET_ADDRSTRLEN] = "";
    if (addr && addr->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(addr)->sin_addr, text, sizeof text);
    return text;
}

std::string HexMac(const unsigned char *bytes, size_t length) {
    std::string text;
    char pair[3];
    for (size_t i = 0; i < length; ++i) {
        snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

// "AA:bb-CC..." or "aabbcc..." -> 12 lower-case hex digits; "" if not a MAC.
std::string NormaliseMac(const char *text) {
    std::string digits;
    for (const char *p = text; *p; ++p) {
        if (*p == ':' || *p == '-') continue;
        if (!isxdigit(static_cast<unsigned char>(*p))) return "";
        digits += static_cast<char>(tolower(static_cast<unsigned char>(*p)));
    }
    // Only the number of digits counts, not where the separators stand: "AA:bb-CC:00:11:22"
    // becomes "aabbcc001122".
    return digits.size() == 12 ? digits : "";
}

// Non-IPv4 entries are dropped first, so an interface without an IPv4 address does not match even
// by name.
bool Wanted(const ifaddrs *ifa, const std::string &ifaceOrAddress) {
    if (!ifa->ifa_addr || ifa->ifa_addr->sa_family != AF_INET) return false;
    if (ifaceOrAddress.empty()) return (ifa->ifa_flags & IFF_UP) && !(ifa->ifa_flags & IFF_LOOPBACK);
    if (internal::IsIPv4Address(ifaceOrAddress)) return Dotted(ifa->ifa_addr) == ifaceOrAddress;
    return ifaceOrAddress == ifa->ifa_name;
}

}  // namespace

namespace internal {

bool IsIPv4Address(const std::string &text) {
    in_addr addr{};
    return inet_pton(AF_INET, text.c_str(), &addr) == 1;
}

// The first match in system order wins; *info stays untouched when the result is false.
bool FindInterface(const std::string &ifaceOrAddress, InterfaceInfo *info) {
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    const ifaddrs *found = nullptr;
    for (const ifaddrs *ifa = list; ifa && !found; ifa = ifa->ifa_next)
        if (Wanted(ifa, ifaceOrAddress)) found = ifa;
    if (found) {
        info->name = found->ifa_name;
        info->address = Dotted(found->ifa_addr);
        info->netmask = Dotted(found->ifa_netmask);
        info->up = found->ifa_flags & IFF_UP;
        info->loopback = found->ifa_flags & IFF_LOOPBACK;
        info->multicast = found->ifa_flags & IFF_MULTICAST;
        info->mac.clear();
        // getifaddrs reports the link-layer address in a separate AF_PACKET entry, so a second
        // pass looks for one of the same name. Without a 6-byte address there, mac stays empty.
        for (const ifaddrs *ifa = list; ifa; ifa = ifa->ifa_next) {
            if (!ifa->ifa_addr || ifa->ifa_addr->sa_family != AF_PACKET || info->name != ifa->ifa_name) continue;
            const auto *link = reinterpret_cast<const sockaddr_ll *>(ifa->ifa_addr);
            if (link->sll_halen == 6) info->mac = HexMac(link->sll_addr, 6);
        }
    }
    // found points into this list, so its fields had to be copied before; below it is only
    // compared with nullptr.
    freeifaddrs(list);
    return found != nullptr;
}

}  // namespace internal

// The configured interface goes first, then the chosen one; if both are empty, FindInterface takes
// the first suitable interface. A failed lookup keeps the previous identity. The mutex is taken
// only after the lookup, so readers do not wait for it.
int UpnpUpdateIpAndMac() {
    std::string wanted = internal::ConfiguredInterface();
    if (wanted.empty()) wanted = internal::ChosenInterfaceName();
    internal::InterfaceInfo info;
    if (!internal::FindInterface(wanted, &info)) {
        DLNA_LOGE("no IPv4 interface matches \"%s\"", wanted.c_str());
        return UPNP_E_INVALID_INTERFACE;
    }
    std::lock_guard<std::mutex> lock(g_identityMutex);
    g_current = info;
    const std::string &mac = g_macOverride.empty() ? info.mac : g_macOverride;
    snprintf(g_macText, sizeof g_macText, "%s", mac.c_str());
    return UPNP_E_SUCCESS;
}

// Null drops the override and brings back the MAC of the last update, which is "" before the first
// one. Text that is not a MAC leaves the current override in force.
void SetMacAddressOverride(const char *mac) {
    std::lock_guard<std::mutex> lock(g_identityMutex);
    if (!mac) {
        g_macOverride.clear();
        snprintf(g_macText, sizeof g_macText, "%s", g_current.mac.c_str());
        return;
    }
    std::string normalised = NormaliseMac(mac);
    if (normalised.empty()) {
        DLNA_LOGE("not a MAC address: \"%s\"", mac);
        return;
    }
    g_macOverride = normalised;
    snprintf(g_macText, sizeof g_macText, "%s", normalised.c_str());
}

const char *GetMacAddress() {
    std::lock_guard<std::mutex> lock(g_identityMutex);
    return g_macText;
}

int getlocalhostfromApp(char *address, int addressLen, char *mac, int macLen, char *netmask, int netmaskLen) {
    // Must come before the lock below: it takes the same mutex, which is not recursive.
    int ret = UpnpUpdateIpAndMac();
    if (ret != UPNP_E_SUCCESS) return ret;
    std::lock_guard<std::mutex> lock(g_identityMutex);
    struct Field {
        char *buffer;
        int length;
        const std::string &text;
    };
    // Field refers to a std::string, so the array's text needs a named copy that lives as long as
    // fields.
    const std::string macText(g_macText);
    const Field fields[] = {{address, addressLen, g_current.address},
                            {mac, macLen, macText},
                            {netmask, netmaskLen, g_current.netmask}};
    // All sizes are checked before anything is written, so a short buffer leaves the others
    // untouched too. The terminator counts: a 12-digit MAC needs macLen 13. Null buffers are
    // skipped.
    for (const Field &f : fields)
        if (f.buffer && (f.length <= 0 || f.text.size() >= static_cast<size_t>(f.length))) return UPNP_E_BUFFER_TOO_SMALL;
    for (const Field &f : fields)
        if (f.buffer) snprintf(f.buffer, static_cast<size_t>(f.length), "%s", f.text.c_str());
    return UPNP_E_SUCCESS;
}

}  // namespace sdk
