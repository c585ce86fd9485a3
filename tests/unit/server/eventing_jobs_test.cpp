// The two eventing jobs of a started server on the SDK's real timer, with a
// recorder in the SDK's place: one event per 500 ms period after changes,
// none without, nothing from a stopped server, one chain after a restart.
#include <thread>

#include "core/lifecycle.h"
#include "server_fixture.h"

namespace servertest {
namespace {

using std::chrono::milliseconds;

class EventingJobs : public ServerOnLoopbackTest {
protected:
    void SetUp() override {
        ServerOnLoopbackTest::SetUp();
        Recorder::Get().Install();
    }
    void TearDown() override {
        ServerOnLoopbackTest::TearDown();
        Recorder::Uninstall();
    }
    // What every content change does: a new SystemUpdateID and the flag.
    static uint32_t ChangeContent() {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        pgstDlnaDmsHdl->bCdsChanged = 1;
        return DlnaDmsStepSystemUpdateId();
    }
    // Changes every 40 ms for the given time; the last SystemUpdateID.
    static uint32_t ChangeFor(milliseconds span) {
        uint32_t last = 0;
        for (auto end = Clock::now() + span; Clock::now() < end; std::this_thread::sleep_for(milliseconds(40)))
            last = ChangeContent();
        return last;
    }
    static std::vector<Sent> EventsOf(const char *serviceId) {
        std::vector<Sent> out;
        for (const Sent &s : Recorder::Get().Events())
            if (s.serviceId == serviceId)
                out.push_back(s);
        return out;
    }
    static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
    // The ContentDirectory events of a burst: each carries the four
    // variables, at most one per period.
    static void ExpectModerated(const std::vector<Sent> &events, uint32_t lastId) {
        ASSERT_GE(events.size(), 2u);
        for (const Sent &e : events) {
            ASSERT_EQ(e.vars.size(), 4u);
            EXPECT_EQ(e.vars[0].first, "SystemUpdateID");
            EXPECT_EQ(e.vars[1], (std::pair<std::string, std::string>{"TransferIDs", ""}));
            EXPECT_EQ(e.vars[2], (std::pair<std::string, std::string>{"LastDel", ""}));
            EXPECT_EQ(e.vars[3], (std::pair<std::string, std::string>{"ChangedClass", ""}));
            EXPECT_EQ(e.udn.rfind("uuid:bb5e21ce-2222-", 0), 0u);
        }
        for (size_t i = 1; i < events.size(); ++i) {
            EXPECT_GE(Seconds(events[i].at - events[i - 1].at), 0.45) << "event " << i;
            EXPECT_LT(std::stoul(events[i - 1].vars[0].second), std::stoul(events[i].vars[0].second));
        }
        EXPECT_EQ(events.back().vars[0].second, std::to_string(lastId)) << "the last change is evented";
    }
};

TEST_F(EventingJobs, OneEventPerPeriodAfterChangesNoneWithout) {
    ASSERT_EQ(StartServer(), 0);
    std::this_thread::sleep_for(milliseconds(1200));
    EXPECT_TRUE(Recorder::Get().Events().empty()) << "nothing changed, nothing sent";

    auto burstStart = Clock::now();
    uint32_t last = ChangeFor(milliseconds(1600));
    auto burstEnd = Clock::now();
    std::this_thread::sleep_for(milliseconds(1200));
    std::vector<Sent> events = EventsOf(kDlnaDmsCdsServiceId);
    ExpectModerated(events, last);
    EXPECT_LE(events.size(), 5u);
    EXPECT_LT(Seconds(events.back().at - burstEnd), 0.8) << "the last change waits one period at most";
    EXPECT_GE(events.front().at, burstStart);

    // Two schedule changes in one period: one event with the latest value.
    Recorder::Get().Clear();
    ASSERT_EQ(DlnaApiDmsNotifyRecordScheduleChanged(), 0);
    ASSERT_EQ(DlnaApiDmsNotifyRecordScheduleChanged(), 0);
    std::this_thread::sleep_for(milliseconds(1200));
    std::vector<Sent> schedules = EventsOf(kDlnaDmsSrsServiceId);
    ASSERT_EQ(schedules.size(), 1u);
    EXPECT_EQ(schedules[0].vars, (Vars{{"StateUpdateID", "2"}}));
    EXPECT_TRUE(EventsOf(kDlnaDmsCdsServiceId).empty());
}

TEST_F(EventingJobs, AStoppedServerSendsNothingAndARestartRunsOneChain) {
    // The renderer keeps the SDK and its timer up across the server's stop.
    ASSERT_EQ(DlnaApiInitModule(DLNA_INIT_MODE_DMR, nullptr), 0);
    ASSERT_EQ(StartServer(), 0);
    ChangeContent();
    ASSERT_EQ(DlnaApiDmsNotifyRecordScheduleChanged(), 0);
    ASSERT_EQ(DlnaApiDestroyModule(DLNA_INIT_MODE_DMS), 0);
    std::this_thread::sleep_for(milliseconds(1200));
    EXPECT_TRUE(Recorder::Get().Events().empty());
    EXPECT_EQ(DlnaApiDmsNotifyRecordScheduleChanged(), 1) << "no server, nothing to announce";

    // A start right after a stop: one chain of each job, not two.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_EQ(StartServer(), 0);
        std::this_thread::sleep_for(milliseconds(run * 150));
        ASSERT_EQ(DlnaApiDestroyModule(DLNA_INIT_MODE_DMS), 0);
    }
    ASSERT_EQ(StartServer(), 0);
    Recorder::Get().Clear();
    uint32_t last = ChangeFor(milliseconds(1600));
    std::this_thread::sleep_for(milliseconds(800));
    ExpectModerated(EventsOf(kDlnaDmsCdsServiceId), last);
}

}  // namespace
}  // namespace servertest
