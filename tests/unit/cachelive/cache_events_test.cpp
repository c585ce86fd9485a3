// Change events on the cache's pool: a burst for a server of another maker
// costs one re-cache, not one per event; the events of a server of this
// family are applied one after the other, in the order they came.
// The caching job's body and the partial update's Search are replaced by
// recorders that the test holds and releases: no step relies on timing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controller/cache_engine.h"
#include "controller/dmc_handle.h"
#include "controller/dmc_page.h"
#include "core/config.h"
#include "core/lifecycle.h"
#include "core/xml_peer_text.h"

namespace {

using Clock = std::chrono::steady_clock;

// Polls until done() holds; false after a bound that no correct run comes
// near.
template <typename F>
bool Eventually(F done) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A gate the recorders stop at until the test opens it.
class Gate {
public:
    void Pass() {
        std::unique_lock<std::mutex> lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool WaitArrived(uint32_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return arrived_ >= n; });
    }
    uint32_t Arrived() {
        std::lock_guard<std::mutex> lock(mutex_);
        return arrived_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    uint32_t arrived_ = 0;
    bool open_ = false;
};

Gate *g_bodyGate = nullptr;    // where the first caching body waits, when set
Gate *g_searchGate = nullptr;  // where the first partial update's Search waits, when set
std::mutex g_recordMutex;
std::vector<uint32_t> g_bodies;        // device ids, one per caching body run
std::vector<std::string> g_criteria;   // SearchCriteria of the partial updates
std::string g_answer;                  // the Search's Result for the range in g_answerFor
std::string g_answerFor;
uint32_t g_answerTotal = 1;            // and the TotalMatches it claims
uint32_t g_answerReturned = 1;         // and its NumberReturned

// A caching job as DlnaDmcCacheThread runs one: a first request to the
// server (the first job stops there, at the gate) before it takes the
// server's job for its walk.
void RecordBody(uint32_t deviceId) {
    bool first;
    {
        std::lock_guard<std::mutex> lock(g_recordMutex);
        first = g_bodies.empty();
        g_bodies.push_back(deviceId);
    }
    if (first && g_bodyGate) g_bodyGate->Pass();
    if (DlnaDmcCacheClaimJob(deviceId)) DlnaDmcCacheSetThreadStatus(deviceId, DLNA_CACHE_THREAD_OFF);
}

// Each call as "Search <id> <criteria> <start> <count> <filter> <sort>".
std::vector<std::string> g_calls;

int32_t RecordSearch(uint32_t, bool search, const std::string &id, const std::string &criteria, uint32_t start,
                     uint32_t count, const std::string &filter, const std::string &sort, DlnaDmcPage *page) {
    bool first, hit;
    std::string answer = "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\"></DIDL-Lite>";
    {
        std::lock_guard<std::mutex> lock(g_recordMutex);
        first = g_criteria.empty();
        g_criteria.push_back(criteria);
        g_calls.push_back(std::string(search ? "Search " : "Browse ") + id + " " + criteria + " " +
                          std::to_string(start) + " " + std::to_string(count) + " " + filter + " " + sort);
        hit = criteria == g_answerFor;
        if (hit) answer = g_answer;
    }
    if (first && g_searchGate) g_searchGate->Pass();
    IXML_Document *didl = nullptr;
    if (DlnaXmlParsePeerText(answer.c_str(), &didl) != IXML_SUCCESS) return DLNA_RET_FAILURE;
    page->didl.reset(didl);
    page->numberReturned = hit ? g_answerReturned : 0;
    page->totalMatches = hit ? g_answerTotal : 0;
    page->updateId = 0;
    return 0;
}

std::string Event(uint32_t systemUpdateId, const std::string &lastDel = "") {
    std::string escaped;
    for (char c : lastDel) escaped += c == '<' ? std::string("&lt;") : c == '"' ? std::string("&quot;") : std::string(1, c);
    return "<e:propertyset xmlns:e=\"urn:schemas-upnp-org:event-1-0\"><e:property><SystemUpdateID>" +
           std::to_string(systemUpdateId) + "</SystemUpdateID></e:property><e:property><LastDel>" + escaped +
           "</LastDel></e:property></e:propertyset>";
}

std::string TrackItem(const std::string &id, const std::string &title) {
    return "<item id=\"" + id + "\" parentID=\"7\" restricted=\"1\"><dc:title>" + title +
           "</dc:title><upnp:class>object.item.audioItem.musicTrack</upnp:class></item>";
}

std::string Didl(const std::string &objects) {
    return "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\">" +
           objects + "</DIDL-Lite>";
}

std::string Track(const char *id) { return Didl(TrackItem(id, "song")); }

class ChangeEvents : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/dev/shm/cacheevents-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        DlnaCacheConfig config{3, const_cast<char *>(dir_.c_str()), static_cast<uint32_t>(dir_.size())};
        ASSERT_EQ(DlnaDmcCacheInit(&config), 0);
        g_stDlnaDmcHdl.bIsRunning = 1;
        gbToStopDmc = 0;
        g_bodies.clear();
        g_criteria.clear();
        g_calls.clear();
        g_answer.clear();
        g_answerFor.clear();
        g_answerTotal = g_answerReturned = 1;
        DlnaDmcCacheSetJobBody(RecordBody);
        DlnaDmcCacheSetRequestPage(RecordSearch);
    }
    void TearDown() override {
        // Nothing may wait at a gate past the test.
        for (auto &gate : gates_) gate->Open();
        EXPECT_TRUE(Eventually([] { return DlnaDmcCacheRunningJobs() == 0; }));
        DlnaDmcCacheDeInit();
        DlnaDmcCacheSetJobBody(nullptr);
        DlnaDmcCacheSetRequestPage(nullptr);
        g_bodyGate = g_searchGate = nullptr;
        {
            std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
            g_stDlnaDmcHdl.stPeers.devices.clear();
            g_stDlnaDmcHdl.bIsRunning = 0;
        }
        gbToStopDmc = 1;
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    // A tracked media server; product -1 is another maker's.
    uint32_t AddServer(int32_t product, uint32_t status) {
        auto node = DlnaClientAllocServerNode("uuid:server", "n", DLNA_DEVICE_TYPE_DMS, "m");
        node->iProductType = product;
        node->enCacheStatus = status;
        node->enCacheActionType = DLNA_CACHE_ACTION_TYPE_SEARCH;
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        EXPECT_EQ(DlnaClientAddPeerDevToList(&g_stDlnaDmcHdl.stPeers, &node), 0);
        return g_stDlnaDmcHdl.stPeers.devices.back()->ulDeviceId;
    }
    // Stores a Result's objects as the server's, as a walk would have.
    static void Cache(uint32_t id, const std::string &didl) {
        DlnaDmcCacheMediaInfoResult *page = nullptr;
        ASSERT_EQ(DlnaDmcCacheParseResultText(id, didl.c_str(), 1, &page), 0);
        ASSERT_EQ(DlnaDmcCacheAddItemsByDeviceAndType(id, page), 0);
        DlnaDmcCacheFreeMediaInfoResult(&page);
    }
    void Send(uint32_t id, const std::string &event) {
        ASSERT_EQ(DlnaDmcCacheLastChangeProcess(id, event.c_str(), static_cast<uint32_t>(event.size())), 0);
    }
    static bool Applied(uint32_t id) {
        DlnaDmcCacheJobState s = DlnaDmcCacheGetJobState(id);
        return !s.draining && s.waitingChanges == 0;
    }
    static bool Idle(uint32_t id) {
        DlnaDmcCacheJobState s = DlnaDmcCacheGetJobState(id);
        return Applied(id) && s.running == 0 && s.caching == 0 && !s.recacheQueued && !s.recacheWanted;
    }
    static size_t Bodies() {
        std::lock_guard<std::mutex> lock(g_recordMutex);
        return g_bodies.size();
    }
    static uint32_t Word(uint32_t id, uint32_t DlnaPeerDev::*word) {
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        return DlnaClientGetDevByDevId(&g_stDlnaDmcHdl.stPeers, id)->*word;
    }
    // A gate that lives as long as the test (jobs may still pass it).
    Gate &NewGate() {
        gates_.push_back(std::make_unique<Gate>());
        return *gates_.back();
    }
    std::string dir_;
    std::vector<std::unique_ptr<Gate>> gates_;
};

// A burst that comes while a walk of the server is under way (its first
// caching job, or a re-cache that has dropped the copy) may have been passed
// by that walk: exactly one re-cache follows, whatever the burst's length.
TEST_F(ChangeEvents, BurstDuringAWalkOfAnotherMakersServerGivesOneReCacheAfterIt) {
    for (bool firstIsReCache : {false, true}) {
        SCOPED_TRACE(firstIsReCache ? "during a re-cache" : "during the first caching job");
        Gate &gate = NewGate();
        g_bodyGate = &gate;
        g_bodies.clear();
        const uint32_t id = AddServer(-1, firstIsReCache ? DLNA_CACHE_STATUS_COMPLETE : DLNA_CACHE_STATUS_ONLINE);
        if (firstIsReCache)
            Send(id, Event(10));
        else
            ASSERT_EQ(DlnaDmcStartCacheTask(id), 0);
        ASSERT_TRUE(gate.WaitArrived(1)) << "the walk started";
        EXPECT_EQ(Word(id, &DlnaPeerDev::enCacheStatus), DLNA_CACHE_STATUS_ONLINE);
        for (uint32_t n = 11; n < 41; ++n) Send(id, Event(n));
        ASSERT_TRUE(Eventually([&] { return Applied(id); }));
        EXPECT_TRUE(DlnaDmcCacheGetJobState(id).recacheWanted);
        EXPECT_EQ(Bodies(), 1u) << "nothing else started while the walk runs";
        gate.Open();
        ASSERT_TRUE(Eventually([&] { return Idle(id); }));
        EXPECT_EQ(Bodies(), 2u) << "the walk, then one re-cache for the whole burst";
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        g_stDlnaDmcHdl.stPeers.devices.clear();
    }
}

// A re-cache that waits for the server's running job has not dropped the
// copy yet: the events that come meanwhile are covered by it.
TEST_F(ChangeEvents, BurstWhileAReCacheWaitsIsFoldedIntoIt) {
    const uint32_t id = AddServer(-1, DLNA_CACHE_STATUS_COMPLETE);
    {
        // A job of the server runs: the re-cache asks it to stop and waits.
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        DlnaClientGetDevByDevId(&g_stDlnaDmcHdl.stPeers, id)->enThreadStatus = DLNA_CACHE_THREAD_ON;
    }
    for (uint32_t n = 10; n < 40; ++n) Send(id, Event(n));
    ASSERT_TRUE(Eventually([&] { return Applied(id); }));
    DlnaDmcCacheJobState state = DlnaDmcCacheGetJobState(id);
    EXPECT_TRUE(state.recacheQueued);
    EXPECT_FALSE(state.recacheWanted);
    EXPECT_EQ(state.caching, 1u) << "one re-cache in all";
    ASSERT_TRUE(Eventually([&] { return Word(id, &DlnaPeerDev::enThreadStatus) == DLNA_CACHE_THREAD_TO_STOP; }));
    DlnaDmcCacheSetThreadStatus(id, DLNA_CACHE_THREAD_OFF);  // the running job ended
    ASSERT_TRUE(Eventually([&] { return Idle(id); }));
    EXPECT_EQ(Bodies(), 1u);
    EXPECT_EQ(Word(id, &DlnaPeerDev::enCacheStatus), DLNA_CACHE_STATUS_ONLINE);
}

// Four events of a completely cached server of this family, the later ones
// queued while the first one's partial update is still in its Search: each
// update starts where the one before ended, and a deletion is applied
// before the later event that brings the object back.
TEST_F(ChangeEvents, EventsOfAFamilyServerApplyInTheirOrder) {
    Gate &gate = NewGate();
    g_searchGate = &gate;
    const uint32_t id = AddServer(1, DLNA_CACHE_STATUS_COMPLETE);
    const std::string track = Track("a");
    ASSERT_NO_FATAL_FAILURE(Cache(id, track));
    g_answerFor = "upnp:objectUpdateID:[62,65]";
    g_answer = track;  // "a" was deleted at 61 and added again by 65

    Send(id, Event(57));
    ASSERT_TRUE(gate.WaitArrived(1));
    Send(id, Event(60));
    Send(id, Event(61, "<objDel objID=\"a\" updateID=\"61\"/>"));
    Send(id, Event(65));
    EXPECT_EQ(gate.Arrived(), 1u);
    gate.Open();
    ASSERT_TRUE(Eventually([&] { return Idle(id); }));
    EXPECT_EQ(g_criteria, (std::vector<std::string>{"upnp:objectUpdateID:[57,57]", "upnp:objectUpdateID:[58,60]",
                                                    "upnp:objectUpdateID:[61,61]", "upnp:objectUpdateID:[62,65]"}));
    EXPECT_EQ(Word(id, &DlnaPeerDev::ulSystemUpdateId), 65u);
    EXPECT_EQ(Word(id, &DlnaPeerDev::enCacheStatus), DLNA_CACHE_STATUS_COMPLETE);
    uint32_t audio = 0;
    ASSERT_EQ(DlnaDmcCacheGetCountByDevIdAndMediaType(id, DLNA_DMC_MEDIA_TYPE_AUDIO, &audio), 0);
    EXPECT_EQ(audio, 1u) << "deleted by the third event, back by the fourth";
    EXPECT_EQ(Bodies(), 0u) << "a server of this family is never walked again for its events";
}

// A server that answers the partial update with the same object whatever
// the index, and a TotalMatches far beyond it: the update ends after pages
// that list nothing new, and the server's next event is applied.
TEST_F(ChangeEvents, PartialUpdateOfALyingServerEnds) {
    const uint32_t id = AddServer(1, DLNA_CACHE_STATUS_COMPLETE);
    g_answerFor = "upnp:objectUpdateID:[5,5]";
    g_answer = Track("c");
    g_answerTotal = 1000000;
    Send(id, Event(5));
    Send(id, Event(6));
    ASSERT_TRUE(Eventually([&] { return Idle(id); }));
    ASSERT_FALSE(g_criteria.empty());
    EXPECT_EQ(g_criteria.back(), "upnp:objectUpdateID:[6,6]");
    EXPECT_LE(g_criteria.size(), 2u + kDlnaDmcCacheMaxIdlePages) << "the first page and the pages that brought nothing";
    // Pages of 100 from "0", all properties, by title, each from where the
    // last one ended.
    std::vector<std::string> first(g_calls.begin(), g_calls.end() - 1);
    EXPECT_EQ(first, (std::vector<std::string>{"Search 0 upnp:objectUpdateID:[5,5] 0 100 * dc:title",
                                               "Search 0 upnp:objectUpdateID:[5,5] 1 100 * dc:title",
                                               "Search 0 upnp:objectUpdateID:[5,5] 2 100 * dc:title"}));
    uint32_t audio = 0;
    ASSERT_EQ(DlnaDmcCacheGetCountByDevIdAndMediaType(id, DLNA_DMC_MEDIA_TYPE_AUDIO, &audio), 0);
    EXPECT_EQ(audio, 1u);
}

// An object the server changed (renamed here) comes back from the partial
// update; the cache keeps the row it holds, once, and adds only the
// objects it did not have.
TEST_F(ChangeEvents, PartialUpdateKeepsCachedObjectsAndAddsTheNewOnes) {
    const uint32_t id = AddServer(1, DLNA_CACHE_STATUS_COMPLETE);
    ASSERT_NO_FATAL_FAILURE(Cache(id, Track("a")));
    g_answerFor = "upnp:objectUpdateID:[57,57]";
    g_answer = Didl(TrackItem("a", "renamed") + TrackItem("n", "new"));
    g_answerTotal = g_answerReturned = 2;
    Send(id, Event(57));
    ASSERT_TRUE(Eventually([&] { return Idle(id); }));
    ASSERT_EQ(g_criteria, std::vector<std::string>{"upnp:objectUpdateID:[57,57]"});

    DlnaDmcCacheBrowseParam request{};
    std::string parent = "7";
    request.stObjectId = {reinterpret_cast<unsigned char *>(&parent[0]), static_cast<uint32_t>(parent.size())};
    request.ulAscending = 1;
    DlnaDmcCacheMediaInfoResult *children = nullptr;
    ASSERT_EQ(DlnaDmcCacheGetMediaFromDB(id, &request, &children), 0);
    ASSERT_NE(children, nullptr);
    std::vector<std::string> rows;
    for (uint32_t i = 0; i < children->ulCount; ++i) {
        const DlnaString &title = static_cast<const DlnaDmcAudioInfo *>(children->pstMediaInfo[i].pvMediaInfo)
                                      ->stBaseInfo.stTitle;
        rows.push_back(std::string(DlnaDmcCacheObjectIdOf(children->pstMediaInfo[i])) + " " +
                       std::string(reinterpret_cast<const char *>(title.pucBuf), title.ulLen));
    }
    DlnaDmcCacheFreeMediaInfoResult(&children);
    EXPECT_EQ(rows, (std::vector<std::string>{"n new", "a song"}));
    uint32_t audio = 0;
    ASSERT_EQ(DlnaDmcCacheGetCountByDevIdAndMediaType(id, DLNA_DMC_MEDIA_TYPE_AUDIO, &audio), 0);
    EXPECT_EQ(audio, 2u);
    EXPECT_EQ(g_ulCurCacheCount.load(), 2u);
}

// While a server of this family is being cached its LastDel is applied, no
// partial update is made, and the first event only sets where the updates
// will start.
TEST_F(ChangeEvents, FamilyServerBeingCachedTakesOnlyItsDeletions) {
    const uint32_t id = AddServer(1, DLNA_CACHE_STATUS_ONLINE);
    DlnaDmcCacheSetThreadStatus(id, DLNA_CACHE_THREAD_ON);  // its caching job runs
    ASSERT_NO_FATAL_FAILURE(Cache(id, Track("b")));
    Send(id, Event(30, "<objDel objID=\"b\" updateID=\"30\"/>"));
    Send(id, Event(31));
    ASSERT_TRUE(Eventually([&] { return Idle(id); }));
    EXPECT_TRUE(g_criteria.empty());
    EXPECT_EQ(Word(id, &DlnaPeerDev::ulSystemUpdateId), 29u);
    uint32_t audio = 7;
    ASSERT_EQ(DlnaDmcCacheGetCountByDevIdAndMediaType(id, DLNA_DMC_MEDIA_TYPE_AUDIO, &audio), 0);
    EXPECT_EQ(audio, 0u);
    EXPECT_EQ(Bodies(), 0u);
}

}  // namespace
