// The renderer's life cycle: the callback table, what a stop clears, and
// the LastChange jobs, which must end with the role and never run twice.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/android/log.h"
#include "renderer_fixture.h"

namespace renderertest {
namespace {

int32_t KeyA(uint32_t, const char *, uint32_t) { return 11; }
int32_t KeyB(uint32_t, const char *, uint32_t) { return 22; }

class DmrDeviceTest : public RendererTest {};

TEST_F(DmrDeviceTest, RegistrationRefusesBadTypesAndKeepsTheLastFunction) {
    EXPECT_EQ(DlnaApiRegisterDmrCallback(DLNA_DMR_SET_REMOTE_KEY_IND, nullptr), 1);
    EXPECT_EQ(gstDlnaDmrIndHdl.pFnDmrSetRemoteKeyInd.load(), nullptr);
    EXPECT_EQ(DlnaApiRegisterDmrCallback(18, reinterpret_cast<void *>(KeyA)), 1);
    EXPECT_EQ(DlnaApiRegisterDmrCallback(0xFFFFFFFFu, reinterpret_cast<void *>(KeyA)), 1);
    EXPECT_EQ(DlnaApiRegisterDmrCallback(DLNA_DMR_SET_REMOTE_KEY_IND, reinterpret_cast<void *>(KeyA)), 0);
    EXPECT_EQ(DlnaApiRegisterDmrCallback(DLNA_DMR_SET_REMOTE_KEY_IND, reinterpret_cast<void *>(KeyB)), 0);
    EXPECT_EQ(gstDlnaDmrIndHdl.pFnDmrSetRemoteKeyInd.load(), &KeyB);
    // Every type lands in its own slot: the slot answers the action it is for.
    auto request = Run(kXdrcs, "X_DVQ_RemoteKey", {{"InstanceID", "0"}, {"KeyCode", "1"}});
    EXPECT_EQ(request->ErrCode(), 500);
}

TEST_F(DmrDeviceTest, StopForgetsCallbacksAndStateRestartForgetsKorvexId) {
    RegisterRecordingPlayer();
    Answer(kAvt, "SetAVTransportURI", {{"InstanceID", "0"}, {"CurrentURI", "http://h/a"}});
    ASSERT_EQ(DlnaApiDmrSetKorvexId("k1"), 0);

    // Re-registration: texts go, callbacks and volume stay.
    H().iVolume = 30;
    DlnaDmrHandleDataFree();
    DlnaDmrSetStartState();
    EXPECT_FALSE(H().pcKorvexId.has_value());
    EXPECT_EQ(H().pcAVTransportURI, "");
    EXPECT_EQ(H().enTransportState, DLNA_DMR_TRANSPORT_STATE_NO_MEDIA_PRESENT);
    EXPECT_NE(gstDlnaDmrIndHdl.pFnDlnaDmrPlayInd.load(), nullptr);

    // The stop: every slot empty.
    DlnaDmrSetStopped();
    DlnaDmrHandleDataFree();
    DlnaDmrClearHandle();
    EXPECT_FALSE(DlnaDmrIsRunning());
#define EXPECT_SLOT_EMPTY(type, fnType, name) EXPECT_EQ(gstDlnaDmrIndHdl.name.load(), nullptr) << #name;
    DLNA_DMR_SLOTS(EXPECT_SLOT_EMPTY)
#undef EXPECT_SLOT_EMPTY
}

TEST_F(DmrDeviceTest, MediaStateReports) {
    EXPECT_EQ(DlnaApiDmrSetMediaState(0, 0), 1) << "role not running";
    g_ulCurrentRunningModules |= DLNA_INIT_MODE_DMR;
    const struct {
        uint32_t instance, code;
        int32_t rc;
        DlnaDmrTransportState state;
    } rows[] = {
        {0, 0, 0, DLNA_DMR_TRANSPORT_STATE_PLAYING},
        {0, 2, 0, DLNA_DMR_TRANSPORT_STATE_PAUSED_PLAYBACK},
        {0, 4, 1, DLNA_DMR_TRANSPORT_STATE_PAUSED_PLAYBACK},
        {0, 1, 0, DLNA_DMR_TRANSPORT_STATE_STOPPED},
        {7, 0, 0, DLNA_DMR_TRANSPORT_STATE_PLAYING},
        {0, 3, 0, DLNA_DMR_TRANSPORT_STATE_NO_MEDIA_PRESENT},
        {0, 0xFFFFFFFFu, 1, DLNA_DMR_TRANSPORT_STATE_NO_MEDIA_PRESENT},
    };
    for (const auto &row : rows) {
        H().ulAvtChangeMask = 0;
        EXPECT_EQ(DlnaApiDmrSetMediaState(row.instance, row.code), row.rc) << row.code;
        EXPECT_EQ(H().enTransportState, row.state) << row.code;
        EXPECT_EQ(H().ulAvtChangeMask, row.rc == 0 ? static_cast<uint32_t>(kAvtTransportState) : 0u) << row.code;
    }
    DlnaDmrSetStopped();
    EXPECT_EQ(DlnaApiDmrSetMediaState(0, 0), 1) << "renderer stopped";
}

// A subscription request as the SDK hands it to the device callback.
class Subscription {
public:
    Subscription(const char *serviceId, const char *udn) : request_(UpnpSubscriptionRequest_new()) {
        UpnpSubscriptionRequest_strcpy_ServiceId(request_, serviceId);
        UpnpSubscriptionRequest_strcpy_UDN(request_, udn);
        UpnpSubscriptionRequest_strcpy_SID(request_, "uuid:sid-1");
    }
    ~Subscription() { UpnpSubscriptionRequest_delete(request_); }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    int32_t Handle() const { return DlnaDmrHandleSubRequest(request_); }

private:
    UpnpSubscriptionRequest *request_;
};

int gDecisions = 0;

TEST_F(DmrDeviceTest, SubscriptionsAreDecidedByServiceAndStartNoJobWhenRefused) {
    const std::string udn = H().pcUdn;
    EXPECT_EQ(Subscription(kAvt, "uuid:someone-else").Handle(), 0);
    // No SDK runs here, so the acceptance itself fails: 1, and no job starts.
    for (const char *service : {kAvt, kRcs, kCms})
        EXPECT_EQ(Subscription(service, udn.c_str()).Handle(), 1) << service;
    EXPECT_EQ(H().iAvtTimerId, -1);
    EXPECT_EQ(H().iRcsTimerId, -1);

    // The remote-key service: the application's slot decides.
    EXPECT_EQ(Subscription(kXdrcs, udn.c_str()).Handle(), 0) << "no slot: not accepted";
    ASSERT_EQ(DlnaApiRegisterDmrCallback(DLNA_DMR_HANDLE_SUBSCRIBE_IND,
                                         reinterpret_cast<void *>(+[](const char *, DlnaParamsList *, uint32_t) {
                                             ++gDecisions;
                                             return 1;
                                         })),
              0);
    EXPECT_EQ(Subscription(kXdrcs, udn.c_str()).Handle(), 1) << "refused by the application";
    ASSERT_EQ(DlnaApiRegisterDmrCallback(DLNA_DMR_HANDLE_SUBSCRIBE_IND,
                                         reinterpret_cast<void *>(+[](const char *, DlnaParamsList *list, uint32_t) {
                                             ++gDecisions;
                                             list->iParamCount = 2;  // but no arrays
                                             return 0;
                                         })),
              0);
    EXPECT_EQ(Subscription(kXdrcs, udn.c_str()).Handle(), 1) << "invalid initial variables";
    EXPECT_EQ(gDecisions, 2);
}

// Counts the LastChange sends the jobs attempt (no SDK runs here, so each
// attempt fails and logs).
class SendCounter {
public:
    SendCounter() : savedLevel_(sdk::gulUpnpLogLevel.load()) {
        sdk::gulUpnpLogLevel = 3;
        android_log::SetSink([this](int, const std::string &, const std::string &line) {
            if (line.find("UpnpNotifyExt failed for AVTransport") != std::string::npos)
                avt_++;
            if (line.find("UpnpNotifyExt failed for RenderingControl") != std::string::npos)
                rcs_++;
        });
    }
    ~SendCounter() {
        android_log::SetSink(nullptr);
        sdk::gulUpnpLogLevel = savedLevel_;
    }
    int Avt() const { return avt_; }
    int Rcs() const { return rcs_; }
    void Reset() { avt_ = rcs_ = 0; }

private:
    int32_t savedLevel_;
    std::atomic<int> avt_{0}, rcs_{0};
};

class DmrTimerTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        sdk::TimerThread *timer = nullptr;
        ASSERT_EQ(sdk::TimerThreadInit(&timer), 0);
        sdk::gTimerThread = timer;
        g_ulCurrentRunningModules |= DLNA_INIT_MODE_DMR;
    }
    void TearDown() override {
        DlnaDmrClearHandle();  // removes the jobs
        sdk::TimerThread *timer = sdk::gTimerThread.exchange(nullptr);
        sdk::TimerThreadShutdown(&timer);
        RendererTest::TearDown();
    }
    // Starts both jobs with changes pending, as the first subscriptions do.
    static void StartJobsWithPendingChanges() {
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        H().ulAvtChangeMask = kAvtTransportState;
        H().ulRcsChangeMask = kRcsVolume;
        DlnaDmrAvtStartNotifyTimer();
        DlnaDmrRcsStartNotifyTimer();
    }
    static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // A field of the handle read under the data lock: the timer's jobs
    // write them meanwhile.
    template <typename T>
    static T Locked(const T &field) {
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        return field;
    }
};

TEST_F(DmrTimerTest, JobsRunEvery180MsAndOnlyOnce) {
    SendCounter sends;
    StartJobsWithPendingChanges();
    StartJobsWithPendingChanges();  // a second subscriber starts nothing new
    Sleep(1000);
    // One chain makes 5 runs in a second (at 180, 360, ... 900 ms).
    EXPECT_GE(sends.Avt(), 3);
    EXPECT_LE(sends.Avt(), 8);
    EXPECT_GE(sends.Rcs(), 3);
    EXPECT_LE(sends.Rcs(), 8);
}

// A handler on another thread holds the data lock across a run that is
// due, so that the run waits for the lock, and does `work` under it before
// it lets go.
template <typename Work>
void WhileARunWaits(Work work) {
    std::thread holder([&] {
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        work();
    });
    holder.join();
}

TEST_F(DmrTimerTest, RunWaitingWhileTheRoleStopsNeitherSendsNorRearms) {
    SendCounter sends;
    StartJobsWithPendingChanges();
    WhileARunWaits([&] {
        DlnaDmrSetStopped();
        sends.Reset();
    });
    DlnaDmrHandleDataFree();
    Sleep(600);
    EXPECT_EQ(sends.Avt(), 0);
    EXPECT_EQ(sends.Rcs(), 0);
    EXPECT_EQ(H().iAvtTimerId, -1);
    EXPECT_EQ(H().iRcsTimerId, -1);
}

TEST_F(DmrTimerTest, QuickRestartLeavesOneJobPerService) {
    SendCounter sends;
    StartJobsWithPendingChanges();
    WhileARunWaits([&] {
        DlnaDmrSetStopped();
        DlnaDmrSetStartState();
        H().pcUdn = "uuid:restarted";
        StartJobsWithPendingChanges();
    });
    sends.Reset();
    Sleep(1000);
    EXPECT_GE(sends.Avt(), 3);
    EXPECT_LE(sends.Avt(), 8) << "two AVTransport chains after the restart";
    EXPECT_GE(sends.Rcs(), 3);
    EXPECT_LE(sends.Rcs(), 8) << "two RenderingControl chains after the restart";
}

// The immediate event after a quiet period replaces the job due; a run of
// the replaced job that waited for the lock must not start a second chain.
TEST_F(DmrTimerTest, ImmediateEventWhileARunWaitsLeavesOneChain) {
    SendCounter sends;
    {
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        DlnaDmrAvtStartNotifyTimer();
    }
    Sleep(250);
    ASSERT_EQ(Locked(H().ulAvtIdle), 1u);
    WhileARunWaits([] { ASSERT_EQ(DlnaApiDmrSetMediaState(0, 0), 0); });
    sends.Reset();
    Sleep(1000);
    // The send fails here and keeps the change, so every run sends again.
    EXPECT_GE(sends.Avt(), 3);
    EXPECT_LE(sends.Avt(), 8);
}

TEST_F(DmrTimerTest, RunFindingNothingMarksIdleAndTheNextChangeGoesAtOnce) {
    SendCounter sends;
    {
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        DlnaDmrAvtStartNotifyTimer();
    }
    Sleep(250);
    {
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        ASSERT_EQ(H().ulAvtIdle, 1u);
        sends.Reset();
    }
    ASSERT_EQ(DlnaApiDmrSetMediaState(0, 0), 0);
    EXPECT_EQ(sends.Avt(), 1) << "sent on the reporting thread";
    EXPECT_EQ(Locked(H().ulAvtIdle), 0u);
    EXPECT_EQ(Locked(H().ulAvtChangeMask), static_cast<uint32_t>(kAvtTransportState)) << "a failed send keeps the change";
}

}  // namespace
}  // namespace renderertest
