// Our own SSDP NOTIFY sender: alive and bye-bye with an explicit max-age
// for a registered root device (the stock SDK sends bye-bye only when a
// device leaves, and renews alive on a chain of its own).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/upnpext/log.h"
#include "platform/upnpext/upnpext.h"

namespace sdk {

namespace {

const char *const kSsdpGroup = "239.255.255.250";
constexpr unsigned short kSsdpPort = 1900;
constexpr int kMulticastTtl = 4;
// UDP may lose a datagram; every message goes out this often.
constexpr int kCopies = 2;

// One NOTIFY's NT and USN values, kept as a pair because the two must match within a message.
struct Target {
    std::string nt;
    std::string usn;
};

// upnp:rootdevice, the UDN, the device type, then each service type once.
std::vector<Target> Targets(const Handle_Info &device) {
    // With the UDN "uuid:1", the USNs are "uuid:1::upnp:rootdevice", plain "uuid:1" (the one entry
    // where NT and USN are equal) and "uuid:1::" followed by the device type.
    std::vector<Target> targets = {{"upnp:rootdevice", device.udn + "::upnp:rootdevice"},
                                   {device.udn, device.udn},
                                   {device.deviceType, device.udn + "::" + device.deviceType}};
    // insert() reports false for a type it already holds, so two services of one type give one
    // target, and the order of device.services is kept.
    std::set<std::string> seen;
    for (const ServiceInfo &s : device.services)
        if (!s.serviceType.empty() && seen.insert(s.serviceType).second)
            targets.push_back({s.serviceType, device.udn + "::" + s.serviceType});
    return targets;
}

// Built on the first call and reused after that; initialising a function-local static is
// thread-safe. Should uname fail, the zeroed struct yields empty names rather than garbage.
const std::string &ServerHeader() {
    static const std::string header = [] {
        utsname name{};
        uname(&name);
        return std::string(name.sysname) + "/" + name.release + " UPnP/1.0 dlnastack/2.0";
    }();
    return header;
}

std::string Message(bool alive, const Target &t, const std::string &location, int maxAge) {
    std::string m = "NOTIFY * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\n";
    // A bye-bye carries neither of these headers, so location and maxAge have no effect on it.
    if (alive) {
        m += "CACHE-CONTROL: max-age=" + std::to_string(maxAge) + "\r\n";
        m += "LOCATION: " + location + "\r\n";
    }
    m += "NT: " + t.nt + "\r\n";
    m += alive ? "NTS: ssdp:alive\r\n" : "NTS: ssdp:byebye\r\n";
    m += "SERVER: " + ServerHeader() + "\r\n";
    // The second CRLF is the empty line that ends the headers; there is no body.
    m += "USN: " + t.usn + "\r\n\r\n";
    return m;
}

// A UDP socket bound to the SDK's address and sending its multicast there.
class MulticastSender {
public:
    explicit MulticastSender(const char *localAddress) {
        in_addr local{};
        // Each early return leaves fd_ at -1, which is how ok() tells the caller that construction
        // failed.
        if (!localAddress || inet_pton(AF_INET, localAddress, &local) != 1) return;
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        sockaddr_in bindAddr{};
        bindAddr.sin_family = AF_INET;
        bindAddr.sin_addr = local;
        unsigned char ttl = kMulticastTtl;
        // bind fixes the source address, with port 0 letting the kernel pick one, while
        // IP_MULTICAST_IF selects the outgoing interface.
        if (bind(fd_, reinterpret_cast<sockaddr *>(&bindAddr), sizeof bindAddr) != 0 ||
            setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof local) != 0 ||
            setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0) {
            close(fd_);
            // Resetting fd_ keeps the destructor from closing the same descriptor number again.
            fd_ = -1;
        }
    }
    ~MulticastSender() {
        if (fd_ >= 0) close(fd_);
    }
    // A copy would share fd_, and both destructors would close it.
    MulticastSender(const MulticastSender &) = delete;
    MulticastSender &operator=(const MulticastSender &) = delete;

    bool ok() const { return fd_ >= 0; }

    // Call only when ok() holds. True means the kernel took the whole datagram, not that anyone
    // received it.
    bool Send(const std::string &message) {
        sockaddr_in group{};
        group.sin_family = AF_INET;
        group.sin_port = htons(kSsdpPort);
        inet_pton(AF_INET, kSsdpGroup, &group.sin_addr);
        ssize_t n = sendto(fd_, message.data(), message.size(), 0, reinterpret_cast<sockaddr *>(&group), sizeof group);
        return n == static_cast<ssize_t>(message.size());
    }

private:
    int fd_ = -1;
};

}  // namespace

int AdvertiseAndReply(int mode, UpnpDevice_Handle hnd, int searchType, const void *destAddr, const char *deviceType,
                      const char *udn, const char *serviceType, int maxAge) {
    // maxAge is checked for a bye-bye as well; 0 is accepted.
    if ((mode != 1 && mode != -1) || maxAge < 0) return UPNP_E_INVALID_PARAM;
    Handle_Info device;
    {
        std::lock_guard<std::mutex> lock(GlobalHndRWLock);
        Handle_Info *info = nullptr;
        if (GetHandleInfo(hnd, &info) != HND_DEVICE) return UPNP_E_INVALID_HANDLE;
        // Copying under the lock lets the sends below run without holding it.
        device = *info;
    }
    MulticastSender sender(UpnpGetServerIpAddress());
    if (!sender.ok()) {
        DLNA_LOGE("no SSDP socket on the SDK's address");
        return UPNP_E_OUTOF_SOCKET;
    }
    bool alive = mode == 1;
    // The whole set goes out before it is repeated, so copies of one message are spaced apart: two
    // distinct service types make 5 targets and 10 datagrams.
    for (int copy = 0; copy < kCopies; ++copy) {
        for (const Target &t : Targets(device)) {
            if (!sender.Send(Message(alive, t, device.descriptionURL, maxAge))) {
                DLNA_LOGE("SSDP %s for %s not sent", alive ? "alive" : "bye-bye", t.usn.c_str());
                // The first failure ends the run, though datagrams sent before it are already out.
                return UPNP_E_SOCKET_WRITE;
            }
        }
    }
    return UPNP_E_SUCCESS;
}

}  // namespace sdk
