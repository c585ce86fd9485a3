// The cache's lock order: the purge of a server that went away comes from
// the peer removal under the content lock, while an application read holds
// the database's read lock and waits for the content lock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "controller/cache_engine.h"
#include "controller/dmc_handle.h"
#include "core/config.h"
#include "core/role_hooks.h"

namespace {

class CacheRunning : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/dev/shm/cachelocks-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        DlnaCacheConfig config{3, const_cast<char *>(dir_.c_str()), static_cast<uint32_t>(dir_.size())};
        ASSERT_EQ(DlnaDmcCacheInit(&config), 0);
    }
    void TearDown() override {
        DlnaDmcCacheDeInit();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    std::string dir_;
};

TEST_F(CacheRunning, DeviceDownUnderTheContentLockDoesNotWaitForAReader) {
    std::promise<void> held, reading;
    std::thread reader([&] {
        held.get_future().wait();
        DlnaApiDmcCacheDbLock();
        reading.set_value();
        std::lock_guard<std::recursive_mutex> content(gGetContentMutex);
        DlnaApiDmcCacheDbUnLock();
    });
    auto removal = std::async(std::launch::async, [&] {
        std::lock_guard<std::recursive_mutex> content(gGetContentMutex);
        held.set_value();
        reading.get_future().wait();
        DlnaDmcCacheDeviceDownProcess(42);
    });
    if (removal.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        std::fprintf(stderr, "the purge waited for the database lock under the content lock: deadlock\n");
        std::_Exit(1);
    }
    reader.join();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (DlnaDmcCacheRunningJobs() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(DlnaDmcCacheRunningJobs(), 0u);
}

// Application threads that read in a loop, each read under the read lock,
// hold it without a gap between them: a writer (a job's page, a change
// event, a purge) must still get its turn, and the readers go on after it.
TEST_F(CacheRunning, ReadersInALoopDoNotKeepAWriterOut) {
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> reads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&, i] {
            std::this_thread::sleep_for(std::chrono::milliseconds(i));
            while (!stop) {
                DlnaApiDmcCacheDbLock();
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
                DlnaApiDmcCacheDbUnLock();
                ++reads;
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto purge = std::async(std::launch::async, [] { return DlnaDmcCacheDelAllByDevice(7); });
    const bool written = purge.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    const uint64_t before = reads;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint64_t after = reads;
    stop = true;
    for (std::thread &t : readers) t.join();
    EXPECT_TRUE(written) << "the writer waited for readers that kept coming";
    EXPECT_EQ(purge.get(), 0);
    EXPECT_GT(after, before) << "the readers go on after the writer";
}

TEST_F(CacheRunning, LimitFollowsTheSpaceAndTheStopClearsIt) {
    EXPECT_EQ(g_ulMaxCacheCount.load(), 3000u);
    DlnaDmcCacheDeInit();
    EXPECT_EQ(g_ulMaxCacheCount.load(), 0u);
    EXPECT_FALSE(DlnaDmcCacheRunning());
    DlnaCacheConfig config{600, const_cast<char *>(dir_.c_str()), static_cast<uint32_t>(dir_.size())};
    ASSERT_EQ(DlnaDmcCacheInit(&config), 0);
    EXPECT_EQ(g_ulMaxCacheCount.load(), 512000u);
}

TEST(CacheStart, RefusesADirectoryThatDoesNotFit) {
    std::string longDir = "/dev/shm/" + std::string(260, 'x');
    DlnaCacheConfig config{3, const_cast<char *>(longDir.c_str()), static_cast<uint32_t>(longDir.size())};
    EXPECT_EQ(DlnaDmcCacheInit(&config), 1000);
    EXPECT_FALSE(DlnaDmcCacheRunning());
    EXPECT_EQ(DlnaDmcCacheInit(nullptr), 1000);
}

}  // namespace
