// The search form of the caching job against crafted servers on a private
// loopback network, one server per way its Search requests fail: where the
// job leaves the server's cache, and how a job whose requests all failed
// is tried again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controller/cache_engine.h"
#include "dlna_api.h"
#include "support/netns.h"
#include "support/process.h"

namespace {

// Guards g_ups, which the device callback fills while the test looks names up in it.
std::mutex g_upMutex;
std::map<std::string, uint32_t> g_ups;  // friendly name -> device id

// The name comes with its length, which bounds the copy. A server reported again under the same
// name replaces its earlier id.
int32_t RecordUp(uint32_t, uint32_t id, const char *name, uint32_t length, DlnaDeviceInfo *) {
    std::lock_guard<std::mutex> lock(g_upMutex);
    g_ups[std::string(name, length)] = id;
    return 0;
}

// Polls every 50 ms. The condition is tested before the deadline, so it is tried at least once,
// and the steady clock keeps the limit independent of changes to the system time.
template <typename F>
bool WaitFor(F done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Waits up to 20 seconds for a server to be reported and returns 0 if it wasn't, which is why 0
// can't count as a valid id here. The lock is held for one look at a time, so the callback can get
// in between polls.
uint32_t DeviceNamed(const std::string &name) {
    uint32_t id = 0;
    WaitFor(
        [&] {
            std::lock_guard<std::mutex> lock(g_upMutex);
            auto it = g_ups.find(name);
            id = it == g_ups.end() ? 0 : it->second;
            return id != 0;
        },
        std::chrono::seconds(20));
    return id;
}

uint32_t Status(uint32_t id) {
    uint32_t status = 0;
    DlnaApiDmcGetCacheStatus(id, &status);
    return status;
}

uint32_t Action(uint32_t id) {
    uint32_t action = DLNA_CACHE_ACTION_TYPE_UNDECIDED;
    DlnaApiDmcGetCacheAction(id, &action);
    return action;
}

// Starts from ON and also requires the call to succeed, so a device whose thread status can't be
// read doesn't pass as finished.
bool JobOff(uint32_t id) {
    uint32_t thread = DLNA_CACHE_THREAD_ON;
    return DlnaDmcCacheGetThreadStatus(id, &thread) && thread == DLNA_CACHE_THREAD_OFF;
}

// A job has run and ended: status 3 lasts from tracking to the job's end.
bool Settled(uint32_t id) { return Status(id) != DLNA_CACHE_STATUS_ONLINE && JobOff(id); }

// What a server has in the cache, by media type. The comparison and the stream operator let
// EXPECT_EQ check all three numbers at once and print them.
struct Counts {
    uint32_t containers, audio, images;
    bool operator==(const Counts &o) const {
        return containers == o.containers && audio == o.audio && images == o.images;
    }
};

std::ostream &operator<<(std::ostream &out, const Counts &c) {
    return out << "{containers " << c.containers << ", audio " << c.audio << ", images " << c.images << "}";
}

// The counts start at 0, so a type with nothing stored reads as 0.
Counts Cached(uint32_t id) {
    Counts c{0, 0, 0};
    DlnaDmcCacheGetCountByDevIdAndMediaType(id, DLNA_DMC_MEDIA_TYPE_CONTAINER, &c.containers);
    DlnaDmcCacheGetCountByDevIdAndMediaType(id, DLNA_DMC_MEDIA_TYPE_AUDIO, &c.audio);
    DlnaDmcCacheGetCountByDevIdAndMediaType(id, DLNA_DMC_MEDIA_TYPE_IMAGE, &c.images);
    return c;
}

class SearchJob : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PRIVATE_NETWORK();
        DlnaApiSetLogLevel(0);
        DlnaApiSetNetworkInterface("127.0.0.1", testsupport::FreeLoopbackPort());
        char tmpl[] = "/tmp/dlna-searchjob-XXXXXX";
        dir_ = mkdtemp(tmpl);
        const unsigned short port = testsupport::FreeLoopbackPort();
        peer_ = std::make_unique<testsupport::BackgroundProcess>(std::vector<std::string>{
            "/usr/bin/python3", std::string(DLNA_TEST_SOURCE_DIR) + "/tests/net/peers/crafted_device.py",
            "127.0.0.1", std::to_string(port), "searchjob-none,searchjob-all,searchjob-first,searchjob-last"});
        // The configurations hold pointers into dir_ rather than copies, so dir_ must not change
        // while the parameters are being set.
        DlnaStackConfig stack{0, const_cast<char *>(dir_.c_str())};
        DlnaCacheConfig cache{3, const_cast<char *>(dir_.c_str()), static_cast<uint32_t>(dir_.size())};
        DlnaStackInitParams params[] = {{DLNA_STACK_CONFIG, &stack}, {DLNA_CACHE_CONFIG, &cache}};
        for (DlnaStackInitParams &p : params) ASSERT_EQ(DlnaApiSetStackInitParams(&p), 0);
        ASSERT_EQ(DlnaApiSetDmcAutoBrowseDisable(1), 0);
        // Registered before the stack starts, so that no server can be reported before there is a
        // callback to record it.
        ASSERT_EQ(DlnaApiRegisterDmcCallback(DLNA_DMP_DEVICE_UP_IND, reinterpret_cast<void *>(&RecordUp)), 0);
        ASSERT_EQ(DlnaApiStackInit(DLNA_INIT_OPTION_DMC, nullptr), 0);
    }
    void TearDown() override {
        // The stack stops before the servers do, so it doesn't run on against peers that have
        // vanished.
        DlnaApiStackDestroy();
        peer_.reset();
        // dir_ is still empty when SetUp ended early, and then there is nothing to remove.
        if (!dir_.empty()) std::system(("rm -rf " + dir_).c_str());
    }
    std::string dir_;
    std::unique_ptr<testsupport::BackgroundProcess> peer_;
};

TEST_F(SearchJob, AJobWhoseSearchesAllFailIsNotComplete) {
    // What a fully cached server holds: two containers, three audio items and two images.
    const Counts all{2, 3, 2};
    const struct {
        const char *name;
        uint32_t status, action;
        Counts cached;
    } kRows[] = {
        {"Crafted Search none", DLNA_CACHE_STATUS_COMPLETE, DLNA_CACHE_ACTION_TYPE_SEARCH, all},
        // Nothing answered: to be cached again, its way of caching decided anew.
        {"Crafted Search all", DLNA_CACHE_STATUS_NEED_CACHE, DLNA_CACHE_ACTION_TYPE_UNDECIDED, {0, 0, 0}},
        // A server that refuses some classes is complete with the others.
        {"Crafted Search first", DLNA_CACHE_STATUS_COMPLETE, DLNA_CACHE_ACTION_TYPE_SEARCH, {0, 3, 2}},
        {"Crafted Search last", DLNA_CACHE_STATUS_COMPLETE, DLNA_CACHE_ACTION_TYPE_SEARCH, all},
    };
    // All ids are collected before any job is waited for, so a server that never appeared ends the
    // test here with its name. The map is used again below for the server that failed.
    std::map<std::string, uint32_t> ids;
    for (const auto &row : kRows) {
        ids[row.name] = DeviceNamed(row.name);
        ASSERT_NE(ids[row.name], 0u) << row.name << " was not tracked";
    }
    for (const auto &row : kRows) {
        const uint32_t id = ids[row.name];
        // Settled needs the status to have left ONLINE as well as the job to be off; the job alone
        // is also off before it has started. The ASSERT stops on a timeout, because the values
        // below mean nothing while a job runs.
        ASSERT_TRUE(WaitFor([&] { return Settled(id); }, std::chrono::seconds(30)))
            << row.name << ": status " << Status(id);
        EXPECT_EQ(Status(id), row.status) << row.name;
        EXPECT_EQ(Action(id), row.action) << row.name;
        EXPECT_EQ(Cached(id), row.cached) << row.name;
    }

    // The failed one is read: the answer comes live, and the read queues the
    // job that caches it now that the server answers.
    const uint32_t failed = ids["Crafted Search all"];
    // Object "0" with length 1 is the root, and the sort text is empty with length 0. Both strings
    // must outlive the call, since the DlnaString values only point at them.
    std::string root = "0", sort = "";
    DlnaString parent{reinterpret_cast<unsigned char *>(root.data()), 1};
    DlnaString keys{reinterpret_cast<unsigned char *>(sort.data()), 0};
    DlnaDmcCacheMediaInfoResult *result = nullptr;
    // Asks for up to ten children from position 0, so a count of 2 is the whole list and not a
    // page cut short.
    ASSERT_EQ(DlnaApiDmcCacheGetChildren(failed, &parent, 0, &keys, 0, 10, &result), 0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ulCount, 2u) << "music and photos, from the server";
    DlnaDmcCacheFreeMediaInfoResult(&result);
    // The job was already off after its failure, so JobOff alone would hold at once. The status
    // was NEED_CACHE until now, and only a new job that succeeds can satisfy both conditions.
    ASSERT_TRUE(WaitFor([&] { return Status(failed) == DLNA_CACHE_STATUS_COMPLETE && JobOff(failed); },
                        std::chrono::seconds(30)))
        << "status " << Status(failed);
    EXPECT_EQ(Action(failed), DLNA_CACHE_ACTION_TYPE_SEARCH);
    // The second attempt must leave the same counts as a server that never failed.
    EXPECT_EQ(Cached(failed), all);
}

}  // namespace
