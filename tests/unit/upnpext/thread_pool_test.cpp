/*
 * Checks the thread pool's priority order, ageing, job cap, removal, growth and shutdown. Most
 * tests start a pool of one thread and park that thread at a Gate, so that the jobs added next
 * stay queued and their order is decided by the pool and not by timing. Opening the gate lets the
 * queue drain, and the tests then compare what Record wrote or what CountFree counted. Job
 * arguments point into the test's own variables, so a test waits for the pool to be idle, or shuts
 * it down, before it ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/upnpext/upnpext.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A gate that holds the pool's only thread until opened.
struct Gate {
    // Guards both flags. One condition variable serves both directions: the job announces that it
    // has entered, and the test announces that the gate is open.
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false;
    bool open = false;
    void Open() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        cv.notify_all();
    }
    bool WaitEntered() {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(2), [this] { return entered; });
    }
};

void *HoldAtGate(void *arg) {
    auto *g = static_cast<Gate *>(arg);
    std::unique_lock<std::mutex> lock(g->mutex);
    g->entered = true;
    g->cv.notify_all();
    // The limit of 10 s lets the pool's thread go even if nobody opens the gate, so a failed test
    // can't hang in shutdown forever.
    g->cv.wait_for(lock, std::chrono::seconds(10), [g] { return g->open; });
    return nullptr;
}

struct Order {
    std::mutex mutex;
    std::string ran;
};

struct Named {
    Order *order;
    char name;
};

// Appends under the lock, because a pool may run jobs on several threads. The resulting string is
// the order in which the jobs ran.
void *Record(void *arg) {
    auto *n = static_cast<Named *>(arg);
    std::lock_guard<std::mutex> lock(n->order->mutex);
    n->order->ran += n->name;
    return nullptr;
}

// The free routine receives only the job's argument, so the count is kept in a global. Each test
// that reads it sets it to 0 first.
std::atomic<int> g_freed{0};
void CountFree(void *) { ++g_freed; }

class SdkThreadPoolTest : public ::testing::Test {
protected:
    void Start(sdk::ThreadPoolAttr attr) { ASSERT_EQ(sdk::ThreadPoolInit(&pool, &attr), 0); }
    // The gate must open before the shutdown, which waits for the running job and would otherwise
    // sit out the gate's 10 s limit. A test that has shut the pool down itself leaves pool null,
    // and the second shutdown is skipped.
    void TearDown() override {
        gate.Open();
        if (pool) sdk::ThreadPoolShutdown(&pool);
    }
    // One thread, held at the gate, so that further jobs queue.
    void StartSingleThreadHeld(int maxJobs = 100, int starvationMs = 60000) {
        sdk::ThreadPoolAttr attr;
        attr.minThreads = 1;
        attr.maxThreads = 1;
        attr.maxJobsTotal = maxJobs;
        attr.starvationTime = starvationMs;
        Start(attr);
        ASSERT_EQ(Add(HoldAtGate, &gate, sdk::MED_PRIORITY), 0);
        // Until the holding job has been taken from the queue, it would count as queued and a
        // later job of higher priority could overtake it.
        ASSERT_TRUE(gate.WaitEntered());
    }
    int Add(sdk::start_routine fn, void *arg, sdk::ThreadPriority priority, sdk::free_routine freeFn = nullptr,
            int *id = nullptr) {
        sdk::ThreadPoolJob job;
        sdk::TPJobInit(&job, fn, arg);
        sdk::TPJobSetPriority(&job, priority);
        sdk::TPJobSetFreeFunction(&job, freeFn);
        return sdk::ThreadPoolAdd(pool, &job, id);
    }
    bool WaitForIdle() {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        // The count includes the job being run, so 0 means that the last job has ended, not merely
        // that the queue is empty.
        while (sdk::ThreadPoolGetJobCount(pool) > 0)
            if (Clock::now() > deadline) return false;
            else std::this_thread::sleep_for(milliseconds(2));
        return true;
    }

    sdk::ThreadPool *pool = nullptr;
    Gate gate;
};

TEST_F(SdkThreadPoolTest, HigherPrioritiesRunFirstAndEqualOnesInTheirOrder) {
    StartSingleThreadHeld();
    Order order;
    struct {
        char name;
        sdk::ThreadPriority priority;
    } rows[] = {{'a', sdk::LOW_PRIORITY}, {'b', sdk::MED_PRIORITY}, {'c', sdk::HIGH_PRIORITY},
                {'d', sdk::LOW_PRIORITY}, {'e', sdk::HIGH_PRIORITY}, {'f', sdk::MED_PRIORITY}};
    std::vector<Named> named;
    // All elements are added before any address is taken, since a growing vector moves its
    // elements and would leave the queued pointers dangling.
    for (const auto &row : rows) named.push_back({&order, row.name});
    for (size_t i = 0; i < named.size(); ++i) ASSERT_EQ(Add(Record, &named[i], rows[i].priority), 0);
    gate.Open();
    ASSERT_TRUE(WaitForIdle());
    // High jobs c and e come first, then medium b and f, then low a and d, each pair in the order
    // it was added.
    EXPECT_EQ(order.ran, "cebfad");
}

TEST_F(SdkThreadPoolTest, ALowJobIsRaisedWhileHighJobsKeepComing) {
    sdk::ThreadPoolAttr attr;
    attr.minThreads = 1;
    attr.maxThreads = 1;
    attr.starvationTime = 50;
    Start(attr);
    std::atomic<bool> lowRan{false};
    auto low = [](void *arg) -> void * {
        *static_cast<std::atomic<bool> *>(arg) = true;
        return nullptr;
    };
    auto high = [](void *) -> void * {
        std::this_thread::sleep_for(milliseconds(30));
        return nullptr;
    };
    // This first job occupies the only thread, so the low job has to queue instead of running at
    // once.
    ASSERT_EQ(Add(high, nullptr, sdk::HIGH_PRIORITY), 0);
    ASSERT_EQ(Add(low, &lowRan, sdk::LOW_PRIORITY), 0);
    // High jobs arrive faster than the thread runs them, for a second.
    const auto until = Clock::now() + milliseconds(1000);
    while (Clock::now() < until && !lowRan) {
        // One job of 30 ms arrives every 15 ms, so about two come for each one that runs and a
        // high job is nearly always waiting. Only raising the low job after its 50 ms can get it
        // run in time.
        Add(high, nullptr, sdk::HIGH_PRIORITY);
        std::this_thread::sleep_for(milliseconds(15));
    }
    // Checked before the queue drains, because once the high jobs stop coming the low one would
    // run even without being raised.
    EXPECT_TRUE(lowRan) << "the low job starved behind a stream of high jobs";
    ASSERT_TRUE(WaitForIdle());
}

TEST_F(SdkThreadPoolTest, TheJobCapRefusesWithoutFreeingTheArgument) {
    StartSingleThreadHeld(3);
    g_freed = 0;
    Order order;
    Named jobs[4] = {{&order, '1'}, {&order, '2'}, {&order, '3'}, {&order, '4'}};
    // The held job is running and doesn't count towards the cap of 3, so three more fit and the
    // fourth is refused.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Add(Record, &jobs[i], sdk::MED_PRIORITY, CountFree), 0) << "job " << i;
    EXPECT_EQ(Add(Record, &jobs[3], sdk::MED_PRIORITY, CountFree), sdk::EOUTOFMEM);
    EXPECT_EQ(g_freed, 0) << "a refused job's argument still belongs to the caller";
    EXPECT_EQ(sdk::ThreadPoolGetJobCount(pool), 4) << "three queued and the held one";
    gate.Open();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(order.ran, "123");
    EXPECT_EQ(g_freed, 0) << "a job that ran is not freed by the pool";
    // Room again once the queue has drained.
    EXPECT_EQ(Add(Record, &jobs[3], sdk::MED_PRIORITY), 0);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(order.ran, "1234");
}

TEST_F(SdkThreadPoolTest, ShutdownFreesQueuedJobsAndLetsTheRunningOneEnd) {
    StartSingleThreadHeld();
    g_freed = 0;
    Order order;
    Named jobs[3] = {{&order, 'x'}, {&order, 'y'}, {&order, 'z'}};
    for (auto &j : jobs) ASSERT_EQ(Add(Record, &j, sdk::LOW_PRIORITY, CountFree), 0);
    // Shutdown blocks this thread until the held job ends, so the gate has to be opened from
    // another one.
    std::thread opener([this] {
        std::this_thread::sleep_for(milliseconds(100));
        gate.Open();
    });
    auto start = Clock::now();
    ASSERT_EQ(sdk::ThreadPoolShutdown(&pool), 0);
    // The opener's 100 ms may begin slightly before start is read, hence the limit of 90.
    EXPECT_GE(std::chrono::duration_cast<milliseconds>(Clock::now() - start).count(), 90)
        << "shutdown did not wait for the running job";
    EXPECT_EQ(pool, nullptr);
    EXPECT_EQ(g_freed, 3);
    // The three queued jobs were freed without being run: their free routine was called three
    // times and Record never.
    EXPECT_EQ(order.ran, "");
    opener.join();
}

TEST_F(SdkThreadPoolTest, RemoveTakesOnlyAQueuedJob) {
    StartSingleThreadHeld();
    Order order;
    Named kept{&order, 'k'}, removed{&order, 'r'};
    int keptId = -1, removedId = -1;
    ASSERT_EQ(Add(Record, &removed, sdk::MED_PRIORITY, CountFree, &removedId), 0);
    ASSERT_EQ(Add(Record, &kept, sdk::MED_PRIORITY, nullptr, &keptId), 0);
    EXPECT_NE(keptId, removedId);
    sdk::ThreadPoolJob out;
    // The removed record comes back whole, and its free routine isn't called, so the argument is
    // again the caller's to release.
    ASSERT_EQ(sdk::ThreadPoolRemove(pool, removedId, &out), 0);
    EXPECT_EQ(out.arg, &removed);
    EXPECT_EQ(out.free_func, &CountFree);
    EXPECT_EQ(sdk::ThreadPoolRemove(pool, removedId, nullptr), sdk::INVALID_JOB_ID) << "removed twice";
    EXPECT_EQ(sdk::ThreadPoolRemove(pool, 424242, nullptr), sdk::INVALID_JOB_ID) << "never added";
    gate.Open();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(order.ran, "k");
    // An id is good only while its job is queued. After the run it is answered like one that was
    // never given out.
    EXPECT_EQ(sdk::ThreadPoolRemove(pool, keptId, nullptr), sdk::INVALID_JOB_ID) << "already ran";
}

TEST_F(SdkThreadPoolTest, ThreadsGrowWithTheQueueUpToTheMaximum) {
    sdk::ThreadPoolAttr attr;
    attr.minThreads = 1;
    attr.maxThreads = 4;
    attr.jobsPerThread = 1;
    Start(attr);
    std::atomic<int> concurrent{0}, peak{0};
    struct Counters {
        std::atomic<int> *concurrent, *peak;
    } counters{&concurrent, &peak};
    auto job = [](void *arg) -> void * {
        auto *c = static_cast<Counters *>(arg);
        int now = ++*c->concurrent;
        int seen = c->peak->load();
        // Raises peak to now unless another thread has already stored more. A failed exchange
        // reloads seen: with now 3 and seen 2, if another job stores 4 first, seen becomes 4 and
        // the loop ends.
        while (now > seen && !c->peak->compare_exchange_weak(seen, now)) {
        }
        // Each job lasts long enough for the queue to build up and for jobs on different threads
        // to overlap. Even a single thread would need only 1.8 s for all twelve, within the 5 s of
        // WaitForIdle.
        std::this_thread::sleep_for(milliseconds(150));
        --*c->concurrent;
        return nullptr;
    };
    for (int i = 0; i < 12; ++i) ASSERT_EQ(Add(job, &counters, sdk::MED_PRIORITY), 0);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_GT(peak, 1) << "the queue never got a second thread";
    EXPECT_LE(peak, 4) << "more threads than the maximum";
}

TEST(SdkThreadPoolArguments, BadJobsAndAttributesAreRefused) {
    sdk::ThreadPoolAttr bad;
    bad.minThreads = 5;
    bad.maxThreads = 2;
    sdk::ThreadPool *pool = nullptr;
    // The failed call must leave the pointer usable, as the next call passes it again.
    EXPECT_NE(sdk::ThreadPoolInit(&pool, &bad), 0) << "minimum above maximum";
    ASSERT_EQ(sdk::ThreadPoolInit(&pool, nullptr), 0) << "default attributes";
    sdk::ThreadPoolJob job;
    sdk::TPJobInit(&job, nullptr, nullptr);
    // The missing function is expected to be refused when the job is added, not when its record is
    // set up.
    EXPECT_NE(sdk::ThreadPoolAdd(pool, &job, nullptr), 0) << "no function";
    EXPECT_EQ(sdk::TPJobSetPriority(&job, static_cast<sdk::ThreadPriority>(7)), sdk::INVALID_POLICY);
    EXPECT_EQ(sdk::ThreadPoolShutdown(&pool), 0);
}

}  // namespace
