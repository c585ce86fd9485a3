// The stock SDK connects to peers with no connect timeout (event deliveries,
// its SOAP and subscription calls): a peer that left holds one of its few
// send threads (12) for about two minutes per attempt, and its finish waits
// for them. A watchdog that runs while the SDK is up ends such waits from
// outside, for every connect and client connection of this process (the
// application's and our own client's too):
// - a connect still unanswered after kConnectLimit is shut down (connect
//   then fails at once). While kCrowdedConnects or more blocking connects
//   (threads that wait with no bound of their own, as the SDK's do) are
//   unanswered at once, each gets kCrowdedConnectLimit instead: a live LAN
//   peer answers in milliseconds, and subscribers that left must not hold
//   every send thread while a live subscriber's event waits behind them;
// - the peer of an ended connect is listed (unanswered_peers.h): further
//   connects to it are ended as soon as they are seen, until a probe of the
//   list's own is answered (connects within this box keep the plain limit
//   and are never listed);
// - a client connection on which nothing has moved either way for
//   kAnswerLimit is shut down (a subscriber that accepts and never answers
//   its NOTIFY).
// Once the finish has begun, every unanswered connect is ended at once, and
// client connections whose peer has not answered for kFinishAnswerLimit
// too, so that the finish never waits on a peer.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/upnpext/internal.h"
#include "platform/upnpext/log.h"
#include "platform/upnpext/proc_sockets.h"
#include "platform/upnpext/unanswered_peers.h"

namespace sdk {
namespace internal {

namespace {

using Clock = std::chrono::steady_clock;

// Faster while connects are in flight, so that one to a listed peer is
// ended within milliseconds (the first within kScanInterval). A scan reads
// the kernel's socket diagnostics: well under a millisecond.
constexpr auto kScanInterval = std::chrono::milliseconds(100);
constexpr auto kBusyScanInterval = std::chrono::milliseconds(50);
constexpr auto kConnectLimit = std::chrono::seconds(3);
constexpr auto kCrowdedConnectLimit = std::chrono::milliseconds(500);
constexpr size_t kCrowdedConnects = 4;
constexpr auto kAnswerLimit = std::chrono::seconds(10);
constexpr auto kFinishAnswerLimit = std::chrono::seconds(1);

// Nothing received nor sent on the connection for at least limit.
bool Silent(int fd, std::chrono::milliseconds limit) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return false;
    const auto ms = static_cast<uint32_t>(limit.count());
    return info.tcpi_last_data_recv >= ms && info.tcpi_last_data_sent >= ms;
}

bool Blocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && !(flags & O_NONBLOCK);
}

struct PendingConnect {
    int fd;
    unsigned long inode;
    PeerAddress peer;
    Clock::duration waited;
    bool seenBefore;
    bool blocking;
    bool withinBox;  // to one of this box's own addresses (the front's to the SDK)
};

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
        peers_.Clear();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            bool finishing = finishing_;
            lock.unlock();
            const bool busy = Scan(finishing);
            lock.lock();
            wake_.wait_for(lock, busy ? kBusyScanInterval : kScanInterval, [this] { return stop_; });
        }
    }

    // Shuts the waits down that went on too long; true while connects are
    // in flight.
    bool Scan(bool finishing) {
        const auto now = Clock::now();
        const std::vector<PendingConnect> connects = SweepSockets(finishing, now);
        if (finishing) {
            peers_.Clear();
            // A connect seen in two scans is ended: a live peer answers
            // within one.
            for (const PendingConnect &c : connects)
                if (c.seenBefore && End(c.fd, c.inode)) DLNA_LOGI("finishing: a connect in flight ended");
            return !connects.empty();
        }
        size_t blocked = 0;
        for (const PendingConnect &c : connects) blocked += c.blocking && !c.withinBox;
        for (const PendingConnect &c : connects) BoundConnect(c, blocked >= kCrowdedConnects, now, connects.size());
        peers_.Probe(now);
        return !connects.empty();
    }

    void BoundConnect(const PendingConnect &c, bool crowded, Clock::time_point now, size_t inFlight) {
        // One within this box (to the front or the SDK) is not to a peer
        // that left: it keeps the plain limit and is not listed.
        if (c.withinBox) {
            if (c.waited >= kConnectLimit && End(c.fd, c.inode))
                DLNA_LOGW("no answer from this box's %s to a connect: ended", PeerText(c.peer).c_str());
            return;
        }
        if (peers_.Listed(c.peer, now)) {
            End(c.fd, c.inode);
            return;
        }
        const Clock::duration limit =
            crowded && c.blocking ? Clock::duration(kCrowdedConnectLimit) : Clock::duration(kConnectLimit);
        if (c.waited < limit || !End(c.fd, c.inode)) return;
        DLNA_LOGW("no answer from %s to a connect within %lld ms (%zu in flight): its connects end at once until it "
                  "answers",
                  PeerText(c.peer).c_str(),
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count()),
                  inFlight);
        peers_.List(c.peer, now);
    }

    // Ends the client connections whose peer is silent too long, and
    // returns the connects in flight (the probes' aside). seen_ keeps when
    // each connect was first seen.
    std::vector<PendingConnect> SweepSockets(bool finishing, Clock::time_point now) {
        std::map<unsigned long, TcpEntry> table = TcpTable();
        std::map<int, unsigned long> own = OwnSockets();
        std::set<unsigned> listening;
        for (const auto &s : own) {
            auto it = table.find(s.second);
            if (it != table.end() && it->second.state == kTcpListen) listening.insert(it->second.local.port);
        }
        std::vector<PendingConnect> connects;
        std::map<unsigned long, Clock::time_point> seen;
        for (const auto &s : own) {
            auto it = table.find(s.second);
            if (it == table.end() || peers_.IsProbe(s.first)) continue;
            const TcpEntry &entry = it->second;
            if (entry.state == kTcpSynSent) {
                auto was = seen_.find(s.second);
                const Clock::time_point since = was == seen_.end() ? now : was->second;
                seen[s.second] = since;
                const bool withinBox =
                    entry.remote.family == entry.local.family && entry.remote.bytes == entry.local.bytes;
                connects.push_back({s.first, s.second, entry.remote, now - since, was != seen_.end(),
                                    Blocking(s.first), withinBox});
                continue;
            }
            // Waiting for a client connection's answer. Connections on our
            // own ports are the servers' and are left to them, as are ours
            // to them. Nothing moved either way: an answer that never comes.
            const bool client = entry.state == kTcpEstablished && !listening.count(entry.local.port) &&
                                !listening.count(entry.remote.port);
            if (client && Silent(s.first, finishing ? kFinishAnswerLimit : kAnswerLimit) && End(s.first, s.second))
                DLNA_LOGW("a peer left a connection unanswered: ended");
        }
        seen_.swap(seen);
        return connects;
    }

    // Ends the wait on fd unless it was closed (and reused) meanwhile.
    static bool End(int fd, unsigned long inode) {
        return SocketInode(fd) == inode && shutdown(fd, SHUT_RDWR) == 0;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool stop_ = false;
    bool finishing_ = false;
    // The scanner thread's own (and Stop's after it ended).
    std::map<unsigned long, Clock::time_point> seen_;
    UnansweredPeers peers_;
};

Watchdog g_watchdog;

}  // namespace

void StartStalledConnectWatchdog() { g_watchdog.Start(); }
void FinishStalledConnectWatchdog() { g_watchdog.SetFinishing(); }
void StopStalledConnectWatchdog() { g_watchdog.Stop(); }

}  // namespace internal
}  // namespace sdk
