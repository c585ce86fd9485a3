// Peers that left a connect of this process unanswered (see
// stalled_connects.cpp). While a peer is listed, every further connect of
// this process to it is ended at once, so that a subscriber that left costs
// one of the SDK's few send threads once, not at every event. The listing
// ends with the first answer (accepted or refused) to a connect of the
// list's own: it probes each listed peer right away and then at growing
// intervals, without any thread waiting. A peer that nothing of this
// process wanted to reach for kForgetAfter is forgotten. Only the
// watchdog's thread uses it.
#pragma once

#include <chrono>
#include <map>
#include <set>

#include "platform/upnpext/proc_sockets.h"

namespace sdk {
namespace internal {

class UnansweredPeers {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr auto kProbeLimit = std::chrono::seconds(3);
    static constexpr auto kFirstProbeInterval = std::chrono::seconds(1);
    static constexpr auto kLastProbeInterval = std::chrono::seconds(15);
    static constexpr auto kForgetAfter = std::chrono::minutes(10);
    static constexpr size_t kMaxPeers = 256;
    static constexpr size_t kMaxProbes = 32;

    UnansweredPeers() = default;
    UnansweredPeers(const UnansweredPeers &) = delete;
    UnansweredPeers &operator=(const UnansweredPeers &) = delete;
    ~UnansweredPeers() { Clear(); }

    void List(const PeerAddress &peer, Clock::time_point now);
    // Whether peer is listed; a connect to it is being made now.
    bool Listed(const PeerAddress &peer, Clock::time_point now);
    // Takes the answers of the probes in flight, starts the due ones and
    // forgets the peers nothing wanted for long.
    void Probe(Clock::time_point now);

    bool IsProbe(int fd) const { return probeFds_.count(fd) != 0; }
    bool Probing() const { return !probeFds_.empty(); }
    size_t Size() const { return peers_.size(); }
    void Clear();

private:
    struct Entry {
        Clock::time_point wanted;
        Clock::time_point nextProbe;
        Clock::duration interval = kFirstProbeInterval;
        int probeFd = -1;
        Clock::time_point probeDeadline;
    };
    // Of a peer's probe: Pending while one is in flight (or none is).
    enum class Outcome { Pending, Answered, Unanswered };

    // false once the peer answered or is forgotten.
    bool Keep(const PeerAddress &peer, Entry *entry, Clock::time_point now);
    Outcome StartProbe(const PeerAddress &peer, Entry *entry, Clock::time_point now);
    Outcome ProbeOutcome(const Entry &entry, Clock::time_point now) const;
    void EndProbe(Entry *entry);
    void ForgetOldest();

    std::map<PeerAddress, Entry> peers_;
    std::set<int> probeFds_;
};

}  // namespace internal
}  // namespace sdk
