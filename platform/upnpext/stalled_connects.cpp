// The stock SDK connects to peers with no connect timeout (event deliveries,
// its SOAP and subscription calls): a peer that left holds one of its few
// threads for about two minutes per attempt, and its finish waits for them.
// A watchdog that runs while the SDK is up ends such waits from outside:
// every connect of this process still unanswered after kConnectLimit is shut
// down (connect then fails at once), and so is a client connection on which
// nothing has moved either way for kAnswerLimit (a subscriber that accepts
// and never answers its NOTIFY). Once the finish has begun, every unanswered
// connect is ended at once, and client connections whose peer has not
// answered for kFinishAnswerLimit too, so that the finish never waits on a
// peer.
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/upnpext/log.h"
#include "platform/upnpext/internal.h"

namespace sdk {
namespace internal {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kScanInterval = std::chrono::milliseconds(200);
constexpr auto kConnectLimit = std::chrono::seconds(3);
constexpr auto kAnswerLimit = std::chrono::seconds(10);
constexpr auto kFinishAnswerLimit = std::chrono::seconds(1);

enum TcpState { kEstablished = 1, kSynSent = 2, kListen = 10 };

struct TcpEntry {
    int state = 0;
    unsigned localPort = 0;
    unsigned remotePort = 0;
};

unsigned PortOf(const char *address) {
    const char *colon = std::strrchr(address, ':');
    return colon ? static_cast<unsigned>(std::strtoul(colon + 1, nullptr, 16)) : 0;
}

// Nothing received nor sent on the connection for at least limit.
bool Silent(int fd, std::chrono::milliseconds limit) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return false;
    const auto ms = static_cast<uint32_t>(limit.count());
    return info.tcpi_last_data_recv >= ms && info.tcpi_last_data_sent >= ms;
}

// inode -> state and local port, from /proc/net/tcp and tcp6 (this
// network namespace).
std::map<unsigned long, TcpEntry> TcpTable() {
    std::map<unsigned long, TcpEntry> table;
    for (const char *path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        FILE *f = std::fopen(path, "re");
        if (!f) continue;
        char line[512];
        if (!std::fgets(line, sizeof line, f)) {  // header
            std::fclose(f);
            continue;
        }
        while (std::fgets(line, sizeof line, f)) {
            char local[64], remote[64];
            unsigned state = 0;
            unsigned long inode = 0;
            // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
            if (std::sscanf(line, " %*s %63s %63s %x %*s %*s %*s %*s %*s %lu", local, remote, &state, &inode) != 4)
                continue;
            if (inode == 0) continue;
            table[inode] = {static_cast<int>(state), PortOf(local), PortOf(remote)};
        }
        std::fclose(f);
    }
    return table;
}

// The socket inode behind fd, 0 when it is not a socket.
unsigned long SocketInode(int fd) {
    char link[64], target[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return 0;
    target[n] = '\0';
    unsigned long inode = 0;
    return std::sscanf(target, "socket:[%lu]", &inode) == 1 ? inode : 0;
}

// fd -> socket inode of this process's sockets.
std::map<int, unsigned long> OwnSockets() {
    std::map<int, unsigned long> sockets;
    DIR *dir = opendir("/proc/self/fd");
    if (!dir) return sockets;
    while (dirent *e = readdir(dir)) {
        char *end = nullptr;
        long fd = std::strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end != '\0') continue;
        if (unsigned long inode = SocketInode(static_cast<int>(fd))) sockets[static_cast<int>(fd)] = inode;
    }
    closedir(dir);
    return sockets;
}

class Watchdog {
public:
    void Start() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (thread_.joinable()) return;
        stop_ = false;
        finishing_ = false;
        seen_.clear();
        thread_ = std::thread([this] { Run(); });
    }
    void SetFinishing() {
        std::lock_guard<std::mutex> lock(mutex_);
        finishing_ = true;
        wake_.notify_all();
    }
    void Stop() {
        std::thread ending;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            wake_.notify_all();
            ending = std::move(thread_);
        }
        if (ending.joinable()) ending.join();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            bool finishing = finishing_;
            lock.unlock();
            Scan(finishing);
            lock.lock();
            wake_.wait_for(lock, kScanInterval, [this] { return stop_; });
        }
    }

    // Shuts the waits down that went on too long; seen_ keeps when each
    // socket was first seen in its state.
    void Scan(bool finishing) {
        const auto now = Clock::now();
        std::map<unsigned long, TcpEntry> table = TcpTable();
        std::map<int, unsigned long> own = OwnSockets();
        std::set<unsigned> listening;
        for (const auto &s : own) {
            auto it = table.find(s.second);
            if (it != table.end() && it->second.state == kListen) listening.insert(it->second.localPort);
        }
        std::map<std::pair<unsigned long, int>, Clock::time_point> seen;
        for (const auto &s : own) {
            auto it = table.find(s.second);
            if (it == table.end()) continue;
            const TcpEntry &entry = it->second;
            // Waiting for a peer: a connect, or a client connection's
            // answer. Connections on our own ports are the servers' and are
            // left to them, as are ours to them.
            const bool client = entry.state == kEstablished && !listening.count(entry.localPort) &&
                                !listening.count(entry.remotePort);
            if (entry.state != kSynSent && !client) continue;
            if (client) {
                // Nothing moved either way: an answer that never comes.
                if (Silent(s.first, finishing ? kFinishAnswerLimit : kAnswerLimit)) End(s.first, s.second);
                continue;
            }
            const auto key = std::make_pair(s.second, entry.state);
            auto was = seen_.find(key);
            const Clock::time_point since = was == seen_.end() ? now : was->second;
            seen[key] = since;
            // Finishing, a connect seen in two scans is ended: a live peer
            // answers within one.
            if (finishing ? was != seen_.end() : now - since >= kConnectLimit) End(s.first, s.second);
        }
        seen_.swap(seen);
    }

    // Ends the wait on fd unless it was closed (and reused) meanwhile.
    static void End(int fd, unsigned long inode) {
        if (SocketInode(fd) != inode) return;
        DLNA_LOGW("a peer left a connection unanswered: ended");
        shutdown(fd, SHUT_RDWR);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool stop_ = false;
    bool finishing_ = false;
    std::map<std::pair<unsigned long, int>, Clock::time_point> seen_;  // scanner thread only
};

Watchdog g_watchdog;

}  // namespace

void StartStalledConnectWatchdog() { g_watchdog.Start(); }
void FinishStalledConnectWatchdog() { g_watchdog.SetFinishing(); }
void StopStalledConnectWatchdog() { g_watchdog.Stop(); }

}  // namespace internal
}  // namespace sdk
