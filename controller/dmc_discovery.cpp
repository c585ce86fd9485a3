// Description fetches of discovered devices, off the SDK's callback
// threads: at most one per location at a time, a bounded number in flight
// on the controller's own workers, the rest waiting in a bounded queue in
// arrival order, and an address whose description could not be fetched
// left alone for a while (10 s, doubling up to 5 min, until it answers).
// Silent devices that advertise every few seconds then cost one fetch
// each per back-off period and never hold the SDK's threads, so a working
// peer is found in its own time.
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "controller/dmc_handle.h"
#include "core/log.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWorkers = 8;
constexpr size_t kMaxWaiting = 64;
constexpr std::chrono::seconds kFirstBackoff{10};
constexpr std::chrono::seconds kLongestBackoff{300};

struct Request {
    std::string uuid, location, address;
    int expires;
};

struct Backoff {
    Clock::time_point until;
    std::chrono::seconds delay{0};
};

std::mutex g_mutex;  // ranks after gGetContentMutex; never held across a call out
sdk::ThreadPool *g_pool = nullptr;
std::deque<Request> g_waiting;
std::set<std::string> g_busyLocations;  // waiting or in flight
std::map<std::string, Backoff> g_backoff;  // by host:port
int g_running = 0;                          // workers busy

bool BackedOff(const std::string &address, Clock::time_point now) {
    auto it = g_backoff.find(address);
    return it != g_backoff.end() && it->second.until > now;
}

void Finished(const Request &r, bool unreachable) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_busyLocations.erase(r.location);
    if (!unreachable) {
        g_backoff.erase(r.address);
        return;
    }
    Backoff &b = g_backoff[r.address];
    b.delay = b.delay.count() == 0 ? kFirstBackoff : std::min(kLongestBackoff, b.delay * 2);
    b.until = Clock::now() + b.delay;
    DLNA_LOGW("description at %s not fetched: %s left alone for %lld s", r.location.c_str(), r.address.c_str(),
              static_cast<long long>(b.delay.count()));
}

// The next request to fetch, or false when none is left (the worker ends).
// Requests for an address that failed meanwhile are dropped on the way.
bool Next(Request *out, std::deque<Request> *dropped) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const Clock::time_point now = Clock::now();
    while (!g_waiting.empty()) {
        Request r = std::move(g_waiting.front());
        g_waiting.pop_front();
        if (!BackedOff(r.address, now)) {
            *out = std::move(r);
            return true;
        }
        g_busyLocations.erase(r.location);
        dropped->push_back(std::move(r));
    }
    --g_running;
    return false;
}

void *Worker(void *) {
    for (;;) {
        Request r;
        std::deque<Request> dropped;
        bool more = Next(&r, &dropped);
        for (const Request &d : dropped) DlnaDmcDescriptionNotFetched(d.uuid.c_str());
        if (!more) return nullptr;
        bool unreachable = false;
        if (DlnaDmcIsRunning() && !sdk::UpnpIsFinishing()) {
            DlnaDmcIndicationScope indications;
            DlnaDmcTrackLocation(r.uuid.c_str(), r.location.c_str(), r.expires, &unreachable);
        } else {
            DlnaDmcDescriptionNotFetched(r.uuid.c_str());
        }
        Finished(r, unreachable);
    }
}

std::string AddressOf(const char *location) {
    sdk::uri_type url;
    if (!location || sdk::http_FixStrUrl(location, std::strlen(location), &url) != 0) return "";
    return url.host + ":" + std::to_string(url.port);
}

}  // namespace

int32_t DlnaDmcDiscoveryStart() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_pool) return DLNA_RET_SUCCESS;
    sdk::ThreadPoolAttr attr;
    // Every worker waits idle: a queued job never waits behind a busy one.
    attr.minThreads = kWorkers;
    attr.maxThreads = kWorkers;
    attr.jobsPerThread = 1;
    attr.maxJobsTotal = kWorkers;
    if (sdk::ThreadPoolInit(&g_pool, &attr) != 0) {
        g_pool = nullptr;
        DLNA_LOGE("description workers not started");
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

void DlnaDmcDiscoveryStop() {
    sdk::ThreadPool *pool = nullptr;
    std::deque<Request> waiting;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        pool = g_pool;
        g_pool = nullptr;
        waiting.swap(g_waiting);
        for (const Request &r : waiting) g_busyLocations.erase(r.location);
    }
    // Waits for the fetches in flight (each bounded); none starts anew.
    if (pool) sdk::ThreadPoolShutdown(&pool);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_busyLocations.clear();
    g_backoff.clear();
    g_running = 0;
}

bool DlnaDmcQueueDescriptionFetch(const char *uuid, const char *location, int expires) {
    const std::string address = AddressOf(location);
    if (!uuid || address.empty()) return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_pool || BackedOff(address, Clock::now()) || g_busyLocations.count(location) ||
        g_waiting.size() >= kMaxWaiting)
        return false;
    g_waiting.push_back({uuid, location, address, expires});
    g_busyLocations.insert(location);
    if (g_running < kWorkers) {
        sdk::ThreadPoolJob job;
        sdk::TPJobInit(&job, Worker, nullptr);
        if (sdk::ThreadPoolAdd(g_pool, &job, nullptr) == 0) {
            ++g_running;
        } else if (g_running == 0) {  // no worker would ever take it
            g_waiting.pop_back();
            g_busyLocations.erase(location);
            return false;
        }
    }
    return true;
}
