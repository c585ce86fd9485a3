/*
 * Checks when timer jobs run, what removing one promises and how shutdown treats pending and
 * running jobs. Jobs report through atomics or a locked RunLog, and the tests poll these with
 * WaitUntil or sleep past the moment in question. Time is measured on the steady clock, with a
 * small allowance for early runs and a larger one for scheduling delay. Job arguments mostly live
 * on the test's stack, so a test has to see its jobs ended, removed or freed before it returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/upnpext/upnpext.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
}

// Polls until pred holds or the deadline passes.
template <typename Pred>
bool WaitUntil(Pred pred, milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    // The condition is tested before the deadline, so it is checked at least once even with a
    // limit of zero. Polling adds up to about 2 ms to what is measured after it.
    while (!pred()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

class SdkTimerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(sdk::TimerThreadInit(&timer), 0); }
    void TearDown() override {
        // A test that shuts the timer down itself leaves the pointer null, so it isn't shut down
        // twice.
        if (timer) sdk::TimerThreadShutdown(&timer);
    }

    int Schedule(int64_t ms, sdk::start_routine fn, void *arg, sdk::free_routine freeFn = nullptr) {
        sdk::ThreadPoolJob job;
        sdk::TPJobInit(&job, fn, arg);
        sdk::TPJobSetFreeFunction(&job, freeFn);
        int id = -1;
        // EXPECT is used because a fatal assertion can't return from a function with a result. The
        // id stays -1 if the scheduler writes none.
        EXPECT_EQ(sdk::TimerThreadSchedule(timer, ms, sdk::REL_MSEC, &job, sdk::SHORT_TERM, &id), 0);
        return id;
    }

    sdk::TimerThread *timer = nullptr;
};

// A run time stamp for each job of a test.
struct RunLog {
    std::mutex mutex;
    std::vector<std::pair<int, long long>> runs;  // (tag, ms since start)
    // Set when the log is created, so a log must be made right before its jobs are scheduled, or
    // their run times will look late.
    Clock::time_point start = Clock::now();
    void Add(int tag) {
        // Jobs may run on different threads at once, so both the append and the size need the
        // lock.
        std::lock_guard<std::mutex> lock(mutex);
        runs.emplace_back(tag, MsSince(start));
    }
    size_t Size() {
        std::lock_guard<std::mutex> lock(mutex);
        return runs.size();
    }
};

struct Tagged {
    RunLog *log;
    int tag;
};

void *LogRun(void *arg) {
    auto *t = static_cast<Tagged *>(arg);
    t->log->Add(t->tag);
    return nullptr;
}

TEST_F(SdkTimerTest, RunsEachJobAtItsTimeAndInTheOrderOfTheirTimes) {
    // Scheduled out of order; each must run at its own time.
    const int64_t delays[] = {300, 40, 180, 100, 20, 240};
    RunLog log;
    std::vector<Tagged> tags;
    tags.reserve(6);
    // The tag is the delay itself, so one number gives both the expected place in the order and
    // the expected time.
    for (int64_t d : delays) tags.push_back({&log, static_cast<int>(d)});
    for (auto &t : tags) Schedule(t.tag, LogRun, &t);
    ASSERT_TRUE(WaitUntil([&] { return log.Size() == 6; }, milliseconds(2000)));
    std::lock_guard<std::mutex> lock(log.mutex);
    int previous = -1;
    for (const auto &run : log.runs) {
        // Tags must rise strictly: 20, 40, 100, 180, 240, 300. The start value -1 lets any first
        // tag pass.
        EXPECT_GT(run.first, previous) << "job of " << run.first << " ms ran out of order";
        previous = run.first;
        // The 2 ms below allow for rounding to whole milliseconds, the 50 ms above for a busy
        // machine.
        EXPECT_GE(run.second, run.first - 2) << "job of " << run.first << " ms ran early";
        EXPECT_LE(run.second, run.first + 50) << "job of " << run.first << " ms ran late";
    }
}

TEST_F(SdkTimerTest, SecondsAndPastTimesAreUnderstood) {
    struct Row {
        const char *name;
        int64_t timeout;
        sdk::TimeoutType type;
        long long earliestMs, latestMs;
    } rows[] = {
        {"REL_SEC 1", 1, sdk::REL_SEC, 995, 1060},
        {"negative REL_MSEC runs at once", -500, sdk::REL_MSEC, 0, 40},
        {"ABS_SEC in the past runs at once", static_cast<int64_t>(time(nullptr)) - 10, sdk::ABS_SEC, 0, 40},
    };
    for (const auto &row : rows) {
        // A new log for each row restarts the clock, so the limits count from that row's own
        // scheduling.
        RunLog log;
        Tagged tag{&log, 1};
        sdk::ThreadPoolJob job;
        sdk::TPJobInit(&job, LogRun, &tag);
        ASSERT_EQ(sdk::TimerThreadSchedule(timer, row.timeout, row.type, &job, sdk::SHORT_TERM, nullptr), 0) << row.name;
        ASSERT_TRUE(WaitUntil([&] { return log.Size() == 1; }, milliseconds(2000))) << row.name;
        EXPECT_GE(log.runs[0].second, row.earliestMs) << row.name;
        EXPECT_LE(log.runs[0].second, row.latestMs) << row.name;
    }
}

std::atomic<int> g_freed{0};
void CountFree(void *) { ++g_freed; }

TEST_F(SdkTimerTest, RemovedJobHandsBackItsRecordAndNeverRuns) {
    g_freed = 0;
    RunLog log;
    Tagged tag{&log, 7};
    int id = Schedule(80, LogRun, &tag, CountFree);
    sdk::ThreadPoolJob out;
    // A successful removal passes the whole record to the caller: function, argument and free
    // routine.
    ASSERT_EQ(sdk::TimerThreadRemove(timer, id, &out), 0);
    EXPECT_EQ(out.arg, &tag);
    EXPECT_EQ(out.free_func, &CountFree);
    EXPECT_EQ(out.func, &LogRun);
    EXPECT_EQ(sdk::TimerThreadRemove(timer, id, nullptr), sdk::INVALID_JOB_ID) << "removed twice";
    EXPECT_EQ(sdk::TimerThreadRemove(timer, 123456, nullptr), sdk::INVALID_JOB_ID) << "never scheduled";
    // Waits twice the job's delay, so a job that had stayed scheduled would show up in the log.
    std::this_thread::sleep_for(milliseconds(160));
    EXPECT_EQ(log.Size(), 0u);
    EXPECT_EQ(g_freed, 0) << "the caller owns the argument of a removed job";
}

TEST_F(SdkTimerTest, RemovingADueJobEitherCancelsItOrWaitsForItsEnd) {
    // Many rounds around the moment a job becomes due: whatever the
    // removal answers, the job must not run (or still be running) after it.
    struct State {
        std::atomic<int> runs{0};
        std::atomic<bool> running{false};
    };
    for (int round = 0; round < 200; ++round) {
        State state;
        auto job = [](void *arg) -> void * {
            auto *s = static_cast<State *>(arg);
            s->running = true;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            // The count rises before running is cleared, so a job that is seen as no longer
            // running has also been counted.
            ++s->runs;
            s->running = false;
            return nullptr;
        };
        int id = Schedule(1, job, &state);
        // The pause grows from 0 to 1990 microseconds, while the job is due after 1000 and runs
        // for 300. Early rounds therefore tend to remove a waiting job, middle ones meet it
        // starting or running, and late ones find it done.
        std::this_thread::sleep_for(std::chrono::microseconds(round * 10));
        int ret = sdk::TimerThreadRemove(timer, id, nullptr);
        // Read right after the removal and compared again 3 ms later, so that a run which ends
        // after the removal returned is noticed.
        int runsAtReturn = state.runs;
        EXPECT_FALSE(state.running) << "round " << round << ": still running after the removal returned";
        std::this_thread::sleep_for(milliseconds(3));
        // Success means that the job was cancelled and never runs. Any other answer must mean that
        // it has already run to its end, exactly once.
        if (ret == 0)
            EXPECT_EQ(state.runs, 0) << "round " << round << ": a removed job ran";
        else
            EXPECT_EQ(state.runs, 1) << "round " << round << ": not found, yet it had not run";
        EXPECT_EQ(state.runs, runsAtReturn) << "round " << round << ": ran after the removal returned";
    }
}

struct Blocker {
    std::mutex mutex;
    std::condition_variable cv;
    bool started = false;
    bool release = false;
    std::atomic<bool> finished{false};
};

void *BlockUntilReleased(void *arg) {
    auto *b = static_cast<Blocker *>(arg);
    std::unique_lock<std::mutex> lock(b->mutex);
    b->started = true;
    b->cv.notify_all();
    // Ends by itself after 10 s, so a test that stops early doesn't block the timer's shutdown for
    // good.
    b->cv.wait_for(lock, std::chrono::seconds(10), [b] { return b->release; });
    lock.unlock();
    // Keeps the job alive for 50 ms after its release. A removal that returned at the release, and
    // not at the job's real end, would find finished still false.
    std::this_thread::sleep_for(milliseconds(50));
    b->finished = true;
    return nullptr;
}

TEST_F(SdkTimerTest, RemovingARunningJobReturnsNotFoundAfterItsEnd) {
    Blocker b;
    int id = Schedule(0, BlockUntilReleased, &b);
    {
        // Waits until the job is running, so the removal can't simply cancel it. The lock must be
        // given up at the end of this block, since both the releaser and the waking job need it.
        std::unique_lock<std::mutex> lock(b.mutex);
        ASSERT_TRUE(b.cv.wait_for(lock, std::chrono::seconds(2), [&] { return b.started; }));
    }
    // The removal below blocks the test's thread, so another thread has to release the job.
    std::thread releaser([&] {
        std::this_thread::sleep_for(milliseconds(100));
        std::lock_guard<std::mutex> lock(b.mutex);
        b.release = true;
        b.cv.notify_all();
    });
    EXPECT_EQ(sdk::TimerThreadRemove(timer, id, nullptr), sdk::INVALID_JOB_ID);
    EXPECT_TRUE(b.finished) << "the removal returned while the job still ran";
    releaser.join();
}

struct SelfRemoval {
    sdk::TimerThread *timer;
    int id = -1;
    std::atomic<int> result{1};
    // Stays -1 until the job is done. It is written after result, so a reader that sees 0 or more
    // also sees the final result.
    std::atomic<long long> tookMs{-1};
};

TEST_F(SdkTimerTest, AJobRemovingItselfIsNotWaitedFor) {
    SelfRemoval s;
    s.timer = timer;
    auto job = [](void *arg) -> void * {
        auto *self = static_cast<SelfRemoval *>(arg);
        auto start = Clock::now();
        // The job is still running at this call, so waiting for its end would mean waiting for
        // itself. The timer has to recognise the caller and answer at once.
        self->result = sdk::TimerThreadRemove(self->timer, self->id, nullptr);
        self->tookMs = MsSince(start);
        return nullptr;
    };
    sdk::ThreadPoolJob record;
    sdk::TPJobInit(&record, job, &s);
    // The id is stored before the job can run: 30 ms is plenty.
    ASSERT_EQ(sdk::TimerThreadSchedule(timer, 30, sdk::REL_MSEC, &record, sdk::SHORT_TERM, &s.id), 0);
    ASSERT_TRUE(WaitUntil([&] { return s.tookMs >= 0; }, milliseconds(2000)));
    EXPECT_EQ(s.result, sdk::INVALID_JOB_ID);
    EXPECT_LT(s.tookMs, 100);
}

TEST_F(SdkTimerTest, RemoverHoldingALockTheJobWaitsForIsNotDeadlocked) {
    // A role removes its job under its data lock while the job, just
    // started, waits for that lock: the removal gives up after its bound.
    struct Shared {
        std::mutex lock;
        std::atomic<bool> started{false};
        std::atomic<bool> ran{false};
    } shared;
    auto job = [](void *arg) -> void * {
        auto *s = static_cast<Shared *>(arg);
        // Set before the lock is requested, so the test knows that the job has begun and can get
        // no further while the lock is held.
        s->started = true;
        std::lock_guard<std::mutex> hold(s->lock);
        s->ran = true;
        return nullptr;
    };
    std::unique_lock<std::mutex> held(shared.lock);
    int id = Schedule(0, job, &shared);
    ASSERT_TRUE(WaitUntil([&] { return shared.started.load(); }, milliseconds(2000)));
    auto start = Clock::now();
    // Not found has a weaker meaning here than elsewhere: the job has started but can't have
    // ended, as this thread holds its lock. A caller in this position may not release the job's
    // data yet.
    EXPECT_EQ(sdk::TimerThreadRemove(timer, id, nullptr), sdk::INVALID_JOB_ID);
    EXPECT_LT(MsSince(start), 7000);
    // Lets the job finish, and the wait that follows keeps shared alive until it has run.
    held.unlock();
    EXPECT_TRUE(WaitUntil([&] { return shared.ran.load(); }, milliseconds(2000)));
}

// A periodic job that re-arms itself, as the eventing jobs do.
struct Periodic {
    sdk::TimerThread *timer;
    int periodMs;
    RunLog *log;
    std::atomic<bool> stop{false};
};

void *PeriodicRun(void *arg) {
    auto *p = static_cast<Periodic *>(arg);
    p->log->Add(p->periodMs);
    // Tested after logging and before re-arming, so a job told to stop runs and logs once more,
    // then schedules nothing.
    if (p->stop) return nullptr;
    sdk::ThreadPoolJob job;
    sdk::TPJobInit(&job, PeriodicRun, p);
    // The next run is counted from this one and not from a fixed grid, so delays add up over time,
    // but the gap between two runs should not fall below the period.
    sdk::TimerThreadSchedule(p->timer, p->periodMs, sdk::REL_MSEC, &job, sdk::SHORT_TERM, nullptr);
    return nullptr;
}

TEST_F(SdkTimerTest, BlockingJobsDoNotDelayPeriodicJobs) {
    RunLog log;
    Periodic fast{timer, 180, &log}, slow{timer, 500, &log};
    Schedule(180, PeriodicRun, &fast);
    Schedule(500, PeriodicRun, &slow);
    // Three heart-beats that each block for two seconds, one after another.
    auto block = [](void *) -> void * {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return nullptr;
    };
    // The blocking jobs cover about 100 to 2100, 150 to 2150 and 700 to 2700 ms, so nearly the
    // whole measurement runs with one to three of them active.
    Schedule(100, block, nullptr);
    Schedule(150, block, nullptr);
    Schedule(700, block, nullptr);
    std::this_thread::sleep_for(milliseconds(2600));
    fast.stop = true;
    slow.stop = true;
    // Longer than the slow period of 500 ms, so both chains make their last run before the log and
    // their arguments go out of scope.
    std::this_thread::sleep_for(milliseconds(600));

    std::lock_guard<std::mutex> lock(log.mutex);
    for (int period : {180, 500}) {
        std::vector<long long> times;
        for (const auto &run : log.runs)
            if (run.first == period) times.push_back(run.second);
        // Up to the stop at 2600 ms there is room for 14 runs at 180 ms and 5 at 500 ms, plus a
        // last one each. The minimum of 13 and 5 leaves room for drift.
        ASSERT_GE(times.size(), period == 180 ? 13u : 5u) << "period " << period;
        // Gaps between neighbouring runs are compared, not times since the start, so one late run
        // doesn't count against all that follow.
        for (size_t i = 1; i < times.size(); ++i) {
            long long gap = times[i] - times[i - 1];
            EXPECT_GE(gap, period - 2) << "period " << period << " run " << i;
            EXPECT_LE(gap, period + 60) << "period " << period << " run " << i;
        }
    }
}

TEST_F(SdkTimerTest, JobsDueTogetherRunSideBySide) {
    std::atomic<int> done{0};
    auto job = [](void *arg) -> void * {
        std::this_thread::sleep_for(milliseconds(300));
        ++*static_cast<std::atomic<int> *>(arg);
        return nullptr;
    };
    auto start = Clock::now();
    for (int i = 0; i < 12; ++i) Schedule(20, job, &done);
    ASSERT_TRUE(WaitUntil([&] { return done == 12; }, milliseconds(3000)));
    // Side by side the jobs end at about 320 ms, while one after another they would need 3600 ms.
    EXPECT_LT(MsSince(start), 500) << "twelve jobs of 300 ms ran one after another";
}

struct ShutdownProbe {
    sdk::TimerThread *timer;
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    // Starts at 0, the value for success, so a nonzero result proves that the call was made and
    // refused.
    std::atomic<int> rearm{0};
    std::atomic<bool> sawShuttingDown{false};
};

TEST_F(SdkTimerTest, ShutdownFreesPendingJobsAndWaitsForRunningOnes) {
    g_freed = 0;
    RunLog log;
    Tagged tags[3] = {{&log, 1}, {&log, 2}, {&log, 3}};
    // Due only after a minute, so these jobs are certain to be pending when the shutdown begins.
    for (auto &t : tags) Schedule(60000, LogRun, &t, CountFree);

    ShutdownProbe probe;
    // The job needs its own copy of the handle, because the shutdown sets the fixture's pointer to
    // null.
    probe.timer = timer;
    auto running = [](void *arg) -> void * {
        auto *p = static_cast<ShutdownProbe *>(arg);
        p->started = true;
        // Gives the test time to enter the shutdown, so that the re-arming attempt falls inside
        // it.
        std::this_thread::sleep_for(milliseconds(300));
        // A job that re-arms during the shutdown is refused.
        sdk::ThreadPoolJob again;
        sdk::TPJobInit(&again, LogRun, nullptr);
        p->rearm = sdk::TimerThreadSchedule(p->timer, 10, sdk::REL_MSEC, &again, sdk::SHORT_TERM, nullptr);
        p->sawShuttingDown = sdk::TimerThreadIsShuttingDown(p->timer);
        p->finished = true;
        return nullptr;
    };
    Schedule(0, running, &probe);
    ASSERT_TRUE(WaitUntil([&] { return probe.started.load(); }, milliseconds(2000)));

    // Has to wait for the running job, which still uses both the timer and probe. Only then may
    // the handle become null.
    ASSERT_EQ(sdk::TimerThreadShutdown(&timer), 0);
    EXPECT_EQ(timer, nullptr);
    EXPECT_TRUE(probe.finished) << "shutdown returned while a job still ran";
    EXPECT_NE(probe.rearm, 0);
    EXPECT_TRUE(probe.sawShuttingDown);
    // Each pending job's free routine ran once, while the empty log shows that none of them was
    // run.
    EXPECT_EQ(g_freed, 3);
    EXPECT_EQ(log.Size(), 0u);
}

TEST(SdkTimerArguments, BadArgumentsAreRefused) {
    sdk::TimerThread *timer = nullptr;
    ASSERT_EQ(sdk::TimerThreadInit(&timer), 0);
    sdk::ThreadPoolJob job;
    sdk::TPJobInit(&job, nullptr, nullptr);
    EXPECT_NE(sdk::TimerThreadSchedule(timer, 10, sdk::REL_MSEC, &job, sdk::SHORT_TERM, nullptr), 0) << "no function";
    EXPECT_NE(sdk::TimerThreadSchedule(nullptr, 10, sdk::REL_MSEC, &job, sdk::SHORT_TERM, nullptr), 0) << "no timer";
    EXPECT_EQ(sdk::TimerThreadRemove(nullptr, 1, nullptr), sdk::INVALID_JOB_ID);
    // A null timer counts as shutting down, while a live one doesn't until its shutdown begins.
    EXPECT_TRUE(sdk::TimerThreadIsShuttingDown(nullptr));
    EXPECT_FALSE(sdk::TimerThreadIsShuttingDown(timer));
    EXPECT_EQ(sdk::TimerThreadShutdown(&timer), 0);
}

}  // namespace
