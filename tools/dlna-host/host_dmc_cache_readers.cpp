// Application threads that read the content cache in a loop, as an
// application does: every read between DlnaApiDmcCacheDbLock and
// DlnaApiDmcCacheDbUnLock. Each thread picks a server of the list, then the
// children of a container it has met (from "0" down), a keyword search by
// the start of a title it has met, or the server's cache words.
//
//   cache-readers start THREADS ID...   cache-readers stop
// The stop prints "DMC-OUT cache-readers <reads> <bad> [<code>:<count>...]"
// (the result codes other than 0) and a "DMC-BAD <what>" line for each of
// the first bad results: an entry without its record, an object of another
// server or parent among a container's children, more entries than asked
// for or than the total.
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "dlna_api.h"
#include "output.h"

namespace host {

namespace {

constexpr uint32_t kAsked = 50;
constexpr size_t kKnownMax = 256;
constexpr size_t kBadLinesMax = 10;

std::string Text(const DlnaString &s) {
    return s.pucBuf ? std::string(reinterpret_cast<const char *>(s.pucBuf), s.ulLen) : std::string();
}

struct Tally {
    std::mutex mutex;
    uint64_t reads = 0, bad = 0;
    std::map<int, uint64_t> codes;
    std::vector<std::string> badLines;

    void Count(int code, const std::string &fault) {
        std::lock_guard<std::mutex> lock(mutex);
        ++reads;
        if (code != 0) ++codes[code];
        if (fault.empty()) return;
        ++bad;
        if (badLines.size() < kBadLinesMax) badLines.push_back(fault);
    }
};

// What one thread has met of each server.
struct Known {
    std::vector<std::string> containers{"0"};
    std::vector<std::string> keywords{"s"};
    void Add(std::vector<std::string> *list, const std::string &value) {
        if (value.empty() || list->size() >= kKnownMax) return;
        for (const std::string &v : *list)
            if (v == value) return;
        list->push_back(value);
    }
};

// "" when the result keeps what a read under the lock promises.
std::string Check(const DlnaDmcCacheMediaInfoResult *r, uint32_t device, const std::string *parent, Known *known) {
    if (!r) return "no result";
    if (r->ulCount > kAsked || r->ulCount > r->ulTotalMatches)
        return "count " + std::to_string(r->ulCount) + " total " + std::to_string(r->ulTotalMatches);
    for (uint32_t i = 0; i < r->ulCount; ++i) {
        const DlnaDmcCacheMediaInfo &e = r->pstMediaInfo[i];
        if (!e.pvMediaInfo) return "entry " + std::to_string(i) + " without its record";
        const bool container = e.ulMediaType == DLNA_DMC_MEDIA_TYPE_CONTAINER;
        const DlnaString &id = container ? static_cast<const DlnaDmcContainerInfo *>(e.pvMediaInfo)->stId
                                         : static_cast<const DlnaDmcBaseItemInfo *>(e.pvMediaInfo)->stId;
        const DlnaString &up = container ? static_cast<const DlnaDmcContainerInfo *>(e.pvMediaInfo)->stParentId
                                         : static_cast<const DlnaDmcBaseItemInfo *>(e.pvMediaInfo)->stParentId;
        const DlnaString &title = container ? static_cast<const DlnaDmcContainerInfo *>(e.pvMediaInfo)->stTitle
                                            : static_cast<const DlnaDmcBaseItemInfo *>(e.pvMediaInfo)->stTitle;
        const uint32_t owner = container ? static_cast<const DlnaDmcContainerInfo *>(e.pvMediaInfo)->ulDeviceId
                                         : static_cast<const DlnaDmcBaseItemInfo *>(e.pvMediaInfo)->ulDeviceId;
        if (parent && (owner != device || Text(up) != *parent))
            return "child " + Text(id) + " of " + Text(up) + " on " + std::to_string(owner) + " asked " + *parent;
        if (owner != device) continue;  // a keyword search covers every server
        if (container) known->Add(&known->containers, Text(id));
        known->Add(&known->keywords, Text(title).substr(0, 3));
    }
    return "";
}

class Readers {
public:
    int Start(size_t threads, const std::vector<uint32_t> &devices) {
        if (!threads_.empty() || threads == 0 || devices.empty()) return DLNA_RET_INVALID_PARAM;
        stop_ = false;
        for (size_t t = 0; t < threads; ++t) threads_.emplace_back([this, t, devices] { Loop(t, devices); });
        return 0;
    }
    int Stop() {
        if (threads_.empty()) return DLNA_RET_FAILURE;
        stop_ = true;
        for (std::thread &t : threads_) t.join();
        threads_.clear();
        std::string line = "DMC-OUT cache-readers " + std::to_string(tally_.reads) + " " + std::to_string(tally_.bad);
        for (const auto &code : tally_.codes) line += " " + std::to_string(code.first) + ":" + std::to_string(code.second);
        for (const std::string &bad : tally_.badLines) PrintLine("DMC-BAD " + Quote(bad.c_str()));
        PrintLine(line);
        tally_.reads = tally_.bad = 0;
        tally_.codes.clear();
        tally_.badLines.clear();
        return 0;
    }

private:
    void Loop(size_t index, std::vector<uint32_t> devices) {
        std::mt19937 random(static_cast<uint32_t>(index) * 7919u + 1u);
        std::map<uint32_t, Known> known;
        const char *const sorts[] = {"", "-date", "title"};
        while (!stop_) {
            const uint32_t device = devices[random() % devices.size()];
            Known &k = known[device];
            DlnaDmcCacheMediaInfoResult *result = nullptr;
            int code = 0;
            std::string fault;
            switch (random() % 4) {
            case 0:
            case 1: {
                std::string parent = k.containers[random() % k.containers.size()], sort = sorts[random() % 3];
                DlnaString p{reinterpret_cast<unsigned char *>(parent.data()), static_cast<uint32_t>(parent.size())};
                DlnaString s{reinterpret_cast<unsigned char *>(sort.data()), static_cast<uint32_t>(sort.size())};
                DlnaApiDmcCacheDbLock();
                code = DlnaApiDmcCacheGetChildren(device, &p, 0, &s, 0, kAsked, &result);
                if (code == 0) fault = Check(result, device, &parent, &k);
                DlnaApiDmcCacheDbUnLock();
                break;
            }
            case 2: {
                std::string keyword = k.keywords[random() % k.keywords.size()];
                DlnaDmcCacheKeywordSearch data{keyword.data(), static_cast<uint32_t>(keyword.size()), 0, nullptr, 0};
                DlnaApiDmcCacheDbLock();
                code = DlnaApiDmcCacheSearch(device, 0, &data, 0, kAsked, &result);
                if (code == 0) fault = Check(result, device, nullptr, &k);
                DlnaApiDmcCacheDbUnLock();
                break;
            }
            default: {
                uint32_t status = 0, action = 0;
                code = DlnaApiDmcGetCacheStatus(device, &status);
                if (code == 0) code = DlnaApiDmcGetCacheAction(device, &action);
                break;
            }
            }
            DlnaDmcCacheFreeMediaInfoResult(&result);
            tally_.Count(code, fault);
        }
    }

    std::vector<std::thread> threads_;
    std::atomic<bool> stop_{false};
    Tally tally_;
};

Readers g_readers;

const Command kCommands[] = {
    {"cache-readers", "cache-readers start THREADS ID... | stop",
     [](const std::vector<std::string> &a) {
         if (!a.empty() && a[0] == "stop") return g_readers.Stop();
         if (a.size() < 3 || a[0] != "start") return static_cast<int>(DLNA_RET_INVALID_PARAM);
         std::vector<uint32_t> devices;
         for (size_t i = 2; i < a.size(); ++i) devices.push_back(static_cast<uint32_t>(std::strtoul(a[i].c_str(), nullptr, 10)));
         return g_readers.Start(std::strtoul(a[1].c_str(), nullptr, 10), devices);
     }},
    {nullptr, nullptr, nullptr},
};

const bool g_added = (AddCommands(kCommands), true);

}  // namespace

}  // namespace host
