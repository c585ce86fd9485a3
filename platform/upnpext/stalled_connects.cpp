// The stock SDK connects to peers with no connect timeout (event deliveries,
// its SOAP and subscription calls): a peer that left holds one of its few
// threads for about two minutes per attempt, and its finish waits for them.
// A watchdog that runs while the SDK is up ends such waits from outside:
// every connect of this process still unanswered after kConnectLimit is shut
// down (connect then fails at once). Once the finish has begun, every
// unanswered connect is ended at once, and client connections whose peer has
// not answered for kFinishAnswerLimit too, so that the finish never waits on
// a peer.
#include <dirent.h>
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

#include "core/log.h"
#include "platform/upnpext/internal.h"

namespace sdk {
namespace internal {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kScanInterval = std::chrono::milliseconds(200);
constexpr auto kConnectLimit = std::chrono::seconds(3);
constexpr auto kFinishAnswerLimit = std::chrono::seconds(1);

enum TcpState { kEstablished = 1, kSynSent = 2, kListen = 10 };

struct TcpEntry {
    int state = 0;
    unsigned localPort = 0;
};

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
            const char *colon = std::strrchr(local, ':');
            if (!colon || inode == 0) continue;
            table[inode] = {static_cast<int>(state), static_cast<unsigned>(std::strtoul(colon + 1, nullptr, 16))};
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
            // Waiting for a peer: a connect, or (finishing) a client
            // connection's answer. Connections to our own ports are the
            // servers' and are left to them.
            bool waiting = entry.state == kSynSent ||
                           (finishing && entry.state == kEstablished && !listening.count(entry.localPort));
            if (!waiting) continue;
            const auto key = std::make_pair(s.second, entry.state);
            auto was = seen_.find(key);
            const Clock::time_point since = was == seen_.end() ? now : was->second;
            seen[key] = since;
            // Finishing, a connect seen in two scans is ended: a live peer
            // answers within one.
            const bool due = entry.state != kSynSent ? now - since >= kFinishAnswerLimit
                             : finishing             ? was != seen_.end()
                                                     : now - since >= kConnectLimit;
            if (!due) continue;
            if (SocketInode(s.first) != s.second) continue;  // closed meanwhile
            DLNA_LOGW("peer has not answered for %lld ms: connection ended",
                      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count()));
            shutdown(s.first, SHUT_RDWR);
        }
        seen_.swap(seen);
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
