#include "platform/upnpext/unanswered_peers.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/upnpext/log.h"

namespace sdk {
namespace internal {

namespace {

// -1 when no socket could be made; *answered when the connect was taken
// or refused at once.
int ConnectWithoutWaiting(const PeerAddress &peer, bool *answered) {
    *answered = false;
    sockaddr_storage address{};
    socklen_t length = 0;
    if (peer.family == AF_INET) {
        auto *a = reinterpret_cast<sockaddr_in *>(&address);
        a->sin_family = AF_INET;
        a->sin_port = htons(static_cast<uint16_t>(peer.port));
        std::memcpy(&a->sin_addr, peer.bytes.data(), 4);
        length = sizeof *a;
    } else {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&address);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(static_cast<uint16_t>(peer.port));
        std::memcpy(&a->sin6_addr, peer.bytes.data(), 16);
        length = sizeof *a;
    }
    int fd = socket(peer.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    *answered = connect(fd, reinterpret_cast<sockaddr *>(&address), length) == 0 || errno == ECONNREFUSED;
    return fd;
}

}  // namespace

void UnansweredPeers::List(const PeerAddress &peer, Clock::time_point now) {
    if (peer.family == 0) return;
    auto it = peers_.find(peer);
    if (it == peers_.end()) {
        if (peers_.size() >= kMaxPeers) ForgetOldest();
        it = peers_.emplace(peer, Entry{}).first;
        it->second.nextProbe = now;
    }
    it->second.wanted = now;
}

bool UnansweredPeers::Listed(const PeerAddress &peer, Clock::time_point now) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return false;
    it->second.wanted = now;
    return true;
}

void UnansweredPeers::Probe(Clock::time_point now) {
    for (auto it = peers_.begin(); it != peers_.end();) {
        if (Keep(it->first, &it->second, now)) {
            ++it;
        } else {
            EndProbe(&it->second);
            it = peers_.erase(it);
        }
    }
}

bool UnansweredPeers::Keep(const PeerAddress &peer, Entry *entry, Clock::time_point now) {
    Outcome outcome = ProbeOutcome(*entry, now);
    if (outcome != Outcome::Pending) EndProbe(entry);
    if (outcome == Outcome::Unanswered) {
        entry->nextProbe = now + entry->interval;
        entry->interval = std::min<Clock::duration>(entry->interval * 2, kLastProbeInterval);
    }
    const bool idle = entry->probeFd < 0;
    if (idle && now - entry->wanted >= kForgetAfter) return false;
    if (outcome != Outcome::Answered && idle && now >= entry->nextProbe && probeFds_.size() < kMaxProbes)
        outcome = StartProbe(peer, entry, now);
    if (outcome == Outcome::Answered) DLNA_LOGI("%s answers again: its connects go ahead", PeerText(peer).c_str());
    return outcome != Outcome::Answered;
}

UnansweredPeers::Outcome UnansweredPeers::StartProbe(const PeerAddress &peer, Entry *entry, Clock::time_point now) {
    bool answered = false;
    int fd = ConnectWithoutWaiting(peer, &answered);
    if (fd < 0 || answered) {
        if (fd >= 0) close(fd);
        entry->nextProbe = now + entry->interval;
        return answered ? Outcome::Answered : Outcome::Unanswered;
    }
    entry->probeFd = fd;
    probeFds_.insert(fd);
    entry->probeDeadline = now + kProbeLimit;
    return Outcome::Pending;
}

UnansweredPeers::Outcome UnansweredPeers::ProbeOutcome(const Entry &entry, Clock::time_point now) const {
    if (entry.probeFd < 0) return Outcome::Pending;
    pollfd p{entry.probeFd, POLLOUT, 0};
    if (poll(&p, 1, 0) == 1) {
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(entry.probeFd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return Outcome::Unanswered;
        // Refused is an answer too: the SDK's connect would fail at once.
        return error == 0 || error == ECONNREFUSED ? Outcome::Answered : Outcome::Unanswered;
    }
    return now >= entry.probeDeadline ? Outcome::Unanswered : Outcome::Pending;
}

void UnansweredPeers::EndProbe(Entry *entry) {
    if (entry->probeFd < 0) return;
    probeFds_.erase(entry->probeFd);
    close(entry->probeFd);
    entry->probeFd = -1;
}

void UnansweredPeers::ForgetOldest() {
    auto oldest = std::min_element(peers_.begin(), peers_.end(), [](const auto &a, const auto &b) {
        return a.second.wanted < b.second.wanted;
    });
    if (oldest == peers_.end()) return;
    EndProbe(&oldest->second);
    peers_.erase(oldest);
}

void UnansweredPeers::Clear() {
    for (auto &peer : peers_) EndProbe(&peer.second);
    peers_.clear();
}

}  // namespace internal
}  // namespace sdk
