/*
 * Finds out which TCP connections belong to which of this process's descriptors. TcpTable maps
 * socket inodes to state and addresses, preferring the kernel's netlink dump and falling back to
 * the text tables under /proc; OwnSockets maps descriptors to inodes, and the inode joins the two.
 * Both sources turn mapped IPv6 addresses into plain IPv4, so their entries compare alike. Nothing
 * is cached: each call is a fresh snapshot, and a descriptor may be closed or reused between two
 * calls.
 */
#include "platform/upnpext/proc_sockets.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sdk {
namespace internal {

namespace {

bool IsHex(const char *text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// The kernel prints each 32-bit word of the address as the number that its
// bytes (in network order) make on this machine.
uint32_t ProcWord(const char *hex) {
    // The zeroed ninth byte ends the string; without the copy, strtoul would read on into the next
    // word's digits.
    char word[9] = {};
    std::memcpy(word, hex, 8);
    return static_cast<uint32_t>(std::strtoul(word, nullptr, 16));
}

// An IPv4 peer of an IPv6 socket, as the IPv4 peer.
void UnmapIpv4(PeerAddress *address) {
    // The prefix of ::ffff:a.b.c.d. The four bytes behind it move to the front and the rest is
    // cleared, so the result equals the same address taken from an IPv4 socket.
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (address->family != AF_INET6 || std::memcmp(address->bytes.data(), kMapped, sizeof kMapped) != 0) return;
    address->family = AF_INET;
    std::memmove(address->bytes.data(), &address->bytes[12], 4);
    std::memset(&address->bytes[4], 0, 12);
}

}  // namespace

std::string PeerText(const PeerAddress &peer) {
    char text[INET6_ADDRSTRLEN] = {};
    if (peer.family != AF_INET && peer.family != AF_INET6) return "?";
    inet_ntop(peer.family, peer.bytes.data(), text, sizeof text);
    const std::string port = ":" + std::to_string(peer.port);
    // Brackets keep the port apart from the address's own colons, as in "[::1]:80".
    return peer.family == AF_INET6 ? "[" + std::string(text) + "]" + port : text + port;
}

bool ParseProcTcpAddress(const char *text, PeerAddress *out) {
    const char *colon = std::strchr(text, ':');
    if (!colon) return false;
    const size_t digits = static_cast<size_t>(colon - text);
    const size_t portDigits = std::strlen(colon + 1);
    if ((digits != 8 && digits != 32) || !IsHex(text, digits) || portDigits == 0 || portDigits > 4 ||
        !IsHex(colon + 1, portDigits))
        return false;
    PeerAddress address;
    for (size_t word = 0; word < digits / 8; ++word) {
        const uint32_t value = ProcWord(text + 8 * word);
        // Copying the number's memory restores network order: on a little-endian machine
        // 0x0100007F is stored as 7F 00 00 01.
        std::memcpy(&address.bytes[4 * word], &value, 4);
    }
    address.family = digits == 8 ? AF_INET : AF_INET6;
    // Needs the family set above, since it acts only on AF_INET6.
    UnmapIpv4(&address);
    address.port = static_cast<unsigned>(std::strtoul(colon + 1, nullptr, 16));
    *out = address;
    return true;
}

namespace {

// The words arrive in network order and are copied as they are; only the port is converted. In the
// text tables the port is already a plain number.
PeerAddress DiagAddress(int family, const __be32 words[4], __be16 port) {
    PeerAddress address;
    address.family = family;
    std::memcpy(address.bytes.data(), words, family == AF_INET ? 4 : 16);
    address.port = ntohs(port);
    UnmapIpv4(&address);
    return address;
}

// The kernel's socket diagnostics (what ss reads): an order of magnitude
// cheaper than /proc/net/tcp on a machine with a large connection table.
bool DiagTcpTable(int family, std::map<unsigned long, TcpEntry> *table) {
    int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0) return false;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } query{};
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    query.request.sdiag_family = static_cast<uint8_t>(family);
    query.request.sdiag_protocol = IPPROTO_TCP;
    // One bit per state: the dump holds established, connecting and listening sockets only, while
    // the text tables are not filtered by state.
    query.request.idiag_states = (1u << kTcpEstablished) | (1u << kTcpSynSent) | (1u << kTcpListen);
    bool ok = send(fd, &query, sizeof query, 0) == static_cast<ssize_t>(sizeof query);
    alignas(nlmsghdr) char buffer[32768];
    // The kernel spreads a dump over several datagrams, so reading goes on until its end marker or
    // an error. If the request could not be sent, the loop is skipped.
    for (bool done = !ok; !done;) {
        ssize_t length = recv(fd, buffer, sizeof buffer, 0);
        if (length <= 0) {
            ok = false;
            break;
        }
        for (auto *h = reinterpret_cast<nlmsghdr *>(buffer); NLMSG_OK(h, length); h = NLMSG_NEXT(h, length)) {
            if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
                // An error message makes the result false, which sends TcpTable to the text
                // tables.
                ok = h->nlmsg_type == NLMSG_DONE;
                done = true;
                break;
            }
            const auto *msg = static_cast<const inet_diag_msg *>(NLMSG_DATA(h));
            // The inode is the key of the table; entries without one would overwrite each other
            // under 0 and match no descriptor.
            if (msg->idiag_inode == 0) continue;
            TcpEntry entry;
            entry.state = msg->idiag_state;
            entry.local = DiagAddress(msg->idiag_family, msg->id.idiag_src, msg->id.idiag_sport);
            entry.remote = DiagAddress(msg->idiag_family, msg->id.idiag_dst, msg->id.idiag_dport);
            (*table)[msg->idiag_inode] = entry;
        }
    }
    close(fd);
    return ok;
}

// A file that cannot be opened, such as tcp6 on a system without IPv6, adds nothing and is not
// reported.
void ProcTcpTable(const char *path, std::map<unsigned long, TcpEntry> *table) {
    FILE *f = std::fopen(path, "re");
    if (!f) return;
    char line[512];
    if (!std::fgets(line, sizeof line, f)) {  // header
        std::fclose(f);
        return;
    }
    while (std::fgets(line, sizeof line, f)) {
        char local[64], remote[64];
        unsigned state = 0;
        unsigned long inode = 0;
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
        if (std::sscanf(line, " %*s %63s %63s %x %*s %*s %*s %*s %*s %lu", local, remote, &state, &inode) != 4)
            continue;
        TcpEntry entry;
        // The column is hexadecimal: "0A" is state 10, a listening socket.
        entry.state = static_cast<int>(state);
        if (inode == 0 || !ParseProcTcpAddress(local, &entry.local) || !ParseProcTcpAddress(remote, &entry.remote))
            continue;
        (*table)[inode] = entry;
    }
    std::fclose(f);
}

}  // namespace

std::map<unsigned long, TcpEntry> TcpTable() {
    std::map<unsigned long, TcpEntry> table;
    // Both families must succeed. Otherwise the partly filled table is dropped and the text
    // version starts from an empty one, so the two sources do not mix.
    if (DiagTcpTable(AF_INET, &table) && DiagTcpTable(AF_INET6, &table)) return table;
    return TcpTableFromText();
}

std::map<unsigned long, TcpEntry> TcpTableFromText() {
    std::map<unsigned long, TcpEntry> table;
    ProcTcpTable("/proc/net/tcp", &table);
    ProcTcpTable("/proc/net/tcp6", &table);
    return table;
}

// The link of a socket reads like "socket:[12345]", which gives 12345. Closed descriptors, files
// and pipes give 0.
unsigned long SocketInode(int fd) {
    char link[64], target[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return 0;
    // readlink does not terminate the text; the size passed above leaves room for this byte.
    target[n] = '\0';
    unsigned long inode = 0;
    return std::sscanf(target, "socket:[%lu]", &inode) == 1 ? inode : 0;
}

std::map<int, unsigned long> OwnSockets() {
    std::map<int, unsigned long> sockets;
    DIR *dir = opendir("/proc/self/fd");
    if (!dir) return sockets;
    while (dirent *e = readdir(dir)) {
        char *end = nullptr;
        long fd = std::strtol(e->d_name, &end, 10);
        // Skips "." and "..", which are not numbers. The descriptor of the directory being read is
        // listed as well, but drops out below because it is not a socket.
        if (end == e->d_name || *end != '\0') continue;
        if (unsigned long inode = SocketInode(static_cast<int>(fd))) sockets[static_cast<int>(fd)] = inode;
    }
    closedir(dir);
    return sockets;
}

}  // namespace internal
}  // namespace sdk
