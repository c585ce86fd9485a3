// The controller's synchronous action against a crafted peer on a private
// loopback network: results for every way an action can end, and device
// ids that keep counting across a restart.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controller/dmc_handle.h"
#include "controller/dmc_response.h"
#include "core/dispatch.h"
#include "core/ixml_owners.h"
#include "core/peer_devices.h"
#include "dlna_api.h"
#include "support/netns.h"
#include "support/process.h"

namespace {

// Runs the real controller against a Python peer process on the loopback interface. The fixture
// starts the peer, then the stack; device-up callbacks store ids by friendly name in g_ups, and
// the tests poll that map through WaitForDevice before they send anything. Some tests destroy the
// stack and start it again with other callbacks, reusing the same parameters. The globals are
// shared between the test thread and the threads that run callbacks, so they are guarded by a
// mutex, an atomic or a promise.
const char kRcs[] = "urn:schemas-upnp-org:service:RenderingControl:1";
const char kAvt[] = "urn:schemas-upnp-org:service:AVTransport:1";

std::mutex g_upMutex;
std::map<std::string, uint32_t> g_ups;  // friendly name -> latest device id

// The name is built from pointer and length, so it need not end in a null byte. A device found
// again under the same name replaces its earlier id.
int32_t RecordUp(uint32_t, uint32_t id, const char *name, uint32_t length, DlnaDeviceInfo *) {
    std::lock_guard<std::mutex> lock(g_upMutex);
    g_ups[std::string(name, length)] = id;
    return 0;
}

// Returns 0 when the device does not turn up within 20 seconds; real ids are not 0. Pass the old
// id as newerThan after a restart, because g_ups still holds it: with 7 stored and newerThan 7,
// the wait goes on until a higher id is written.
uint32_t WaitForDevice(const std::string &name, uint32_t newerThan = 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        {
            // The inner block releases the lock before the sleep; otherwise RecordUp would be kept
            // waiting for most of the polling time.
            std::lock_guard<std::mutex> lock(g_upMutex);
            auto it = g_ups.find(name);
            if (it != g_ups.end() && it->second > newerThan) return it->second;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

class ControllerAction : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PRIVATE_NETWORK();
        DlnaApiSetLogLevel(0);
        DlnaApiSetNetworkInterface("127.0.0.1", testsupport::FreeLoopbackPort());
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/dlna-dmc-XXXXXX";
        appDir_ = mkdtemp(tmpl);
        // config_ borrows the buffer of appDir_, and params_ points at config_. All three are
        // members because tests start the stack again with them later, so appDir_ must not change
        // after this.
        config_ = {0, const_cast<char *>(appDir_.c_str())};
        params_ = {DLNA_STACK_CONFIG, &config_};
        peerPort_ = testsupport::FreeLoopbackPort();
        peer_ = std::make_unique<testsupport::BackgroundProcess>(std::vector<std::string>{
            "/usr/bin/python3", std::string(DLNA_TEST_SOURCE_DIR) + "/tests/net/peers/crafted_device.py",
            "127.0.0.1", std::to_string(peerPort_), "nobase,embedded,vendor"});
        {
            std::lock_guard<std::mutex> lock(g_upMutex);
            // Ids left by an earlier test would otherwise satisfy WaitForDevice at once, before
            // this test's controller has found anything.
            g_ups.clear();
        }
        Start();
    }
    void TearDown() override {
        // The stack goes down before the peer, so the controller is not still running when its
        // peer disappears. A test may already have destroyed the stack, which makes this a second
        // call.
        DlnaApiStackDestroy();
        peer_.reset();
        if (!appDir_.empty()) std::system(("rm -rf " + appDir_).c_str());
    }
    // The callback is registered before the stack starts, so that no early device-up is missed.
    // This always installs RecordUp; a test that needs another device-up callback has to call
    // DlnaApiStackInit itself.
    void Start() {
        ASSERT_EQ(DlnaApiRegisterDmcCallback(DLNA_DMP_DEVICE_UP_IND, reinterpret_cast<void *>(&RecordUp)), 0);
        ASSERT_EQ(DlnaApiStackInit(DLNA_INIT_OPTION_DMC, &params_), 0);
    }

    std::string appDir_;
    DlnaStackConfig config_{};
    DlnaStackInitParams params_{};
    unsigned short peerPort_ = 0;
    std::unique_ptr<testsupport::BackgroundProcess> peer_;
};

TEST_F(ControllerAction, ResultOfEveryWayAnActionEnds) {
    const uint32_t renderer = WaitForDevice("Crafted NoBase");
    const uint32_t embedded = WaitForDevice("Crafted Embedded");
    ASSERT_NE(renderer, 0u) << "the crafted renderer was not found";
    ASSERT_NE(embedded, 0u);
    const char *names[] = {"InstanceID", "Channel"};
    const char *values[] = {"0", "Master"};
    const char *nullValue[] = {nullptr};
    // The results tell the endings apart: 0 for an answer, even one the classifier does not know,
    // the UPnP code for a SOAP fault, -1 for an unknown device id and 1 for a service or argument
    // that is refused. A count of 1 sends only InstanceID, although the arrays hold two entries.
    const struct {
        const char *label;
        uint32_t device;
        const char *service, *action;
        const char *const *names, *const *values;
        int32_t count, result;
        uint32_t type;  // response type when the result is 0
    } kCases[] = {
        {"an action the classifier does not know", renderer, kRcs, "Probe", nullptr, nullptr, 0, 0,
         DLNA_DMC_RES_UNKNOWN},
        {"a known response with arguments", renderer, kRcs, "GetVolume", names, values, 2, 0,
         DLNA_DMC_RES_GET_VOLUME},
        {"the embedded device's own service", embedded, kAvt, "Play", names, values, 1, 0, DLNA_DMC_RES_PLAY},
        {"a SOAP fault gives its UPnP code", renderer, kRcs, "Fail", nullptr, nullptr, 0, 718, 0},
        {"no tracked device of that id", embedded + 1000, kRcs, "Probe", nullptr, nullptr, 0, -1, 0},
        {"a service the device does not offer", renderer, kAvt, "Play", nullptr, nullptr, 0, 1, 0},
        {"service types compare whole", renderer, "urn:schemas-upnp-org:service:RenderingControl:2", "Probe",
         nullptr, nullptr, 0, 1, 0},
        {"an argument without value", renderer, kRcs, "Probe", names, nullValue, 1, 1, 0},
    };
    for (const auto &c : kCases) {
        uint32_t type = 0x0FFFFFFF;
        IXML_Document *answer = nullptr;
        int32_t ret = DlnaDmcSendAction(c.device, c.action, c.service, c.names, c.values, c.count, &type, &answer);
        // Takes ownership straight after the call, so the document is freed whatever the
        // expectations below find. A failed action must leave the pointer null.
        DlnaXmlDoc owned(answer);
        EXPECT_EQ(ret, c.result) << c.label;
        if (c.result == 0) {
            EXPECT_EQ(type, c.type) << c.label;
            EXPECT_TRUE(owned) << c.label;
        } else {
            EXPECT_FALSE(owned) << c.label;
        }
    }

    DlnaParamsList in{const_cast<char **>(names), const_cast<char **>(values), 1};
    DlnaParamsList out{nullptr, nullptr, 0};
    ASSERT_EQ(DlnaApiDmcSendAction(renderer, "GetMute", kRcs, &in, &out), 0);
    ASSERT_EQ(out.iParamCount, 1);
    EXPECT_STREQ(out.ppcParam_name[0], "Path");
    EXPECT_STREQ(out.ppcParamVal[0], "/nobase/nb/rcs/control");
    DlnaFreeParamList(&out);
    // The public call reports less than the internal one: the fault that gave 718 above and the
    // unknown id that gave -1 both come back as 1 here, and the output list stays empty.
    EXPECT_EQ(DlnaApiDmcSendAction(renderer, "Fail", kRcs, &in, &out), 1);
    EXPECT_EQ(out.iParamCount, 0);
    EXPECT_EQ(DlnaApiDmcSendAction(embedded + 1000, "Probe", kRcs, &in, &out), 1);

    // With the stack down, the internal function answers 1 and the public one 1004, its code for a
    // missing role.
    DlnaApiStackDestroy();
    uint32_t type = 0;
    EXPECT_EQ(DlnaDmcSendAction(renderer, "Probe", kRcs, nullptr, nullptr, 0, &type, nullptr), 1)
        << "not running";
    EXPECT_EQ(DlnaApiDmcSendAction(renderer, "Probe", kRcs, &in, &out), 1004);
}

// One peer that takes its time (the crafted "Stall" answers after 6 s) must
// not hold the actions to another peer (a process-wide send lock held
// across the network call did).
TEST_F(ControllerAction, AFrozenPeerDoesNotHoldActionsToAnother) {
    const uint32_t renderer = WaitForDevice("Crafted NoBase");
    const uint32_t embedded = WaitForDevice("Crafted Embedded");
    ASSERT_NE(renderer, 0u);
    ASSERT_NE(embedded, 0u);
    // The launch policy is explicit because a deferred call would not run until get(), and the
    // stall would then not overlap the second action.
    auto stalled = std::async(std::launch::async, [renderer] {
        uint32_t type = 0;
        return DlnaDmcSendAction(renderer, "Stall", kRcs, nullptr, nullptr, 0, &type, nullptr);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the stall is on the wire
    const auto start = std::chrono::steady_clock::now();
    uint32_t type = 0;
    EXPECT_EQ(DlnaDmcSendAction(embedded, "Play", kAvt, nullptr, nullptr, 0, &type, nullptr), 0);
    // The limit lies well between the two outcomes: an action that had to wait for the stalled one
    // would take about 5.7 seconds, the 6 of the stall less the 0.3 already slept.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "waited for the other peer";
    EXPECT_EQ(type, static_cast<uint32_t>(DLNA_DMC_RES_PLAY));
    EXPECT_EQ(stalled.get(), 0) << "the slow peer is answered in its own time";
}

// A device-up callback that sends an action while another thread sends
// one: both end (the indication was raised under the content lock, and the
// other thread waited for it while holding the send lock: a deadlock).
std::atomic<bool> g_fromUpFired{false};
// A promise can be set only once, so the test puts in a new one before each start, and
// g_fromUpFired lets a single callback reach set_value.
std::promise<int32_t> g_fromUp;
// Kept outside the callback because the destructor of a future from std::async waits for its
// thread. As a local it would hold the callback until the other action had ended.
std::future<int32_t> g_besideUp;

int32_t SendFromUp(uint32_t, uint32_t id, const char *name, uint32_t length, DlnaDeviceInfo *) {
    // The name is compared first, so another device's indication does not use up the single shot.
    if (std::string(name, length) != "Crafted Embedded" || g_fromUpFired.exchange(true)) return 0;
    g_besideUp = std::async(std::launch::async, [id] {
        uint32_t type = 0;
        return DlnaDmcSendAction(id, "Probe", kAvt, nullptr, nullptr, 0, &type, nullptr);
    });
    // Gives the other thread time to be inside its own send before this one starts, which is the
    // overlap the test is about.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    uint32_t type = 0;
    g_fromUp.set_value(DlnaDmcSendAction(id, "Play", kAvt, nullptr, nullptr, 0, &type, nullptr));
    return 0;
}

TEST_F(ControllerAction, ADeviceUpCallbackMaySendAnAction) {
    // The fixture has already started the stack with RecordUp. It is started again below without
    // Start(), which would put RecordUp back in place of SendFromUp.
    DlnaApiStackDestroy();
    g_fromUpFired = false;
    g_fromUp = std::promise<int32_t>();
    std::future<int32_t> fromUp = g_fromUp.get_future();
    ASSERT_EQ(DlnaApiRegisterDmcCallback(DLNA_DMP_DEVICE_UP_IND, reinterpret_cast<void *>(&SendFromUp)), 0);
    ASSERT_EQ(DlnaApiStackInit(DLNA_INIT_OPTION_DMC, &params_), 0);
    if (fromUp.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Deadlocked threads cannot be stopped: end the binary with the failure.
        std::fprintf(stderr, "the device-up callback's action never ended (deadlock)\n");
        std::_Exit(1);
    }
    EXPECT_EQ(fromUp.get(), 0);
    // g_besideUp is assigned before the promise is set, so once fromUp.get() has returned it can
    // be read here without a lock.
    ASSERT_TRUE(g_besideUp.valid());
    ASSERT_EQ(g_besideUp.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(g_besideUp.get(), 0);
}

// The application is asked about a vendor service without the content lock
// held: another thread of its own can reach the controller meanwhile.
std::mutex g_askMutex;
std::vector<std::string> g_askedTypes;
// -1 means not asked yet, 0 that the content lock was held during the question and 1 that it was
// free.
std::atomic<int> g_lockFreeWhileAsked{-1};

int32_t AskNeedSubscribe(const char *type, uint32_t) {
    {
        std::lock_guard<std::mutex> lock(g_askMutex);
        g_askedTypes.emplace_back(type ? type : "");
    }
    // The attempt must come from another thread: the mutex is recursive, so the callback's own
    // thread could lock it again even while holding it, and the check would always pass.
    auto other = std::async(std::launch::async, [] {
        std::unique_lock<std::recursive_mutex> content(gGetContentMutex, std::try_to_lock);
        return content.owns_lock();
    });
    g_lockFreeWhileAsked = other.get() ? 1 : 0;
    return 0;
}

TEST_F(ControllerAction, TheApplicationIsAskedAboutVendorServicesWithoutTheContentLock) {
    DlnaApiStackDestroy();
    ASSERT_EQ(DlnaApiRegisterDmcCallback(DLNA_DMC_NEED_SUBSCRIBE_IND, reinterpret_cast<void *>(&AskNeedSubscribe)),
              0);
    Start();
    ASSERT_NE(WaitForDevice("Crafted Vendor"), 0u);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The question may come after the device-up indication, so the test waits for the value to
    // leave -1 instead of reading it at once.
    while (g_lockFreeWhileAsked.load() < 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_lockFreeWhileAsked.load(), 1) << "the content lock was held across the application's answer";
    std::lock_guard<std::mutex> lock(g_askMutex);
    // Comparing the whole vector checks the type and the number of questions together; a standard
    // service type or a repeated question would make it differ.
    EXPECT_EQ(g_askedTypes, std::vector<std::string>{"urn:schemas-crafted-org:service:X_Crafted:1"})
        << "only the vendor type is asked about, once";
}

TEST_F(ControllerAction, DeviceIdsKeepCountingAcrossARestart) {
    const uint32_t before = WaitForDevice("Crafted NoBase");
    ASSERT_NE(before, 0u);
    DlnaApiStackDestroy();
    Start();
    // Start() does not clear g_ups, so the id from before the restart is still stored under this
    // name. Passing it makes the wait skip that entry; a counter that began again would end in a
    // timeout and 0.
    const uint32_t after = WaitForDevice("Crafted NoBase", before);
    EXPECT_GT(after, before) << "an old heart-beat job must not find a new device under its id";
}

}  // namespace
