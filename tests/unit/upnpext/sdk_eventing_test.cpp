// Eventing through the layer (text and document property sets), the
// removal of a subscription, and the SDK's start and finish; a control
// point of our own process subscribes to our own device over loopback.
#include <gtest/gtest.h>

#include <upnptools.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/upnpext/upnpext.h"
#include "sdk_fixture.h"
#include "support/netns.h"
#include "test_webserver.h"

namespace {

using Clock = std::chrono::steady_clock;
using upnpext_test::SdkTest;
using upnpext_test::TestDevice;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

template <typename Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// What a control point received: the printed changed-variables documents.
struct Received {
    std::mutex mutex;
    std::vector<std::string> events;
    bool Has(const std::string &text) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto &e : events)
            if (e.find(text) != std::string::npos) return true;
        return false;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return events.size();
    }
};

int ControlPointCallback(Upnp_EventType type, const void *event, void *cookie) {
    if (type != UPNP_EVENT_RECEIVED) return 0;
    auto *received = static_cast<Received *>(cookie);
    IXML_Document *vars = UpnpEvent_get_ChangedVariables(static_cast<const UpnpEvent *>(event));
    DOMString text = vars ? ixmlPrintDocument(vars) : nullptr;
    std::lock_guard<std::mutex> lock(received->mutex);
    received->events.push_back(text ? text : "");
    ixmlFreeDOMString(text);
    return 0;
}

class SdkEventingTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(Register(&device), UPNP_E_SUCCESS);
        ASSERT_EQ(sdk::UpnpRegisterClient(ControlPointCallback, &received, &client), UPNP_E_SUCCESS);
    }
    int Subscribe(Upnp_SID sid) {
        int timeout = 300;
        std::string url = ServerRoot() + device.eventURL;
        return UpnpSubscribe(client, url.c_str(), &timeout, sid);
    }
    TestDevice &device = AddDevice("eeee5555", "MediaRenderer", "AVTransport");
    Received received;
    UpnpClient_Handle client = -1;
};

TEST_F(SdkEventingTest, TextAndDocumentPropertySetsReachTheSubscriber) {
    Upnp_SID sid;
    ASSERT_EQ(Subscribe(sid), UPNP_E_SUCCESS);
    ASSERT_TRUE(WaitUntil([&] { return received.Has("<Initial>eeee5555</Initial>"); }, std::chrono::seconds(5)))
        << "the initial event accepted as a text did not arrive";
    EXPECT_EQ(device.subscriptions, 1);

    // A document (isText 0) and a ready text (isText 1).
    IXML_Document *doc = UpnpCreatePropertySet(1, "TransportState", "PLAYING");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(sdk::UpnpNotifyExt(device.handle, device.udn.c_str(), device.serviceId.c_str(), doc, 0), UPNP_E_SUCCESS);
    ixmlDocument_free(doc);
    const std::string text =
        "<e:propertyset xmlns:e=\"urn:schemas-upnp-org:event-1-0\"><e:property><LastChange>&lt;Event/&gt;"
        "</LastChange></e:property></e:propertyset>";
    EXPECT_EQ(sdk::UpnpNotifyExt(device.handle, device.udn.c_str(), device.serviceId.c_str(), text.c_str(), 1),
              UPNP_E_SUCCESS);
    EXPECT_TRUE(WaitUntil([&] { return received.Has("<TransportState>PLAYING</TransportState>"); },
                          std::chrono::seconds(5)));
    EXPECT_TRUE(WaitUntil([&] { return received.Has("<LastChange>&lt;Event/&gt;</LastChange>"); },
                          std::chrono::seconds(5)))
        << "the escaped text was not carried as it stood";
}

TEST_F(SdkEventingTest, BadPropertySetsAndSidsAreRefused) {
    struct Row {
        const char *name;
        const void *propertySet;
        int isText;
        int expected;
    } rows[] = {
        {"no property set", nullptr, 1, UPNP_E_INVALID_PARAM},
        {"text that is not XML", "<e:propertyset><unclosed>", 1, UPNP_E_INVALID_PARAM},
    };
    for (const auto &row : rows)
        EXPECT_EQ(sdk::UpnpNotifyExt(device.handle, device.udn.c_str(), device.serviceId.c_str(), row.propertySet,
                                     row.isText),
                  row.expected)
            << row.name;
    const std::string longSid = "uuid:" + std::string(60, 'a');
    EXPECT_EQ(sdk::UpnpAcceptSubscriptionExt(device.handle, device.udn.c_str(), device.serviceId.c_str(),
                                             device.initialEvent.c_str(), longSid.c_str(), 1),
              UPNP_E_INVALID_SID);
    EXPECT_EQ(sdk::genaRemoveDeviceSID(client, {0, ""}), UPNP_E_INVALID_SID);
    EXPECT_EQ(sdk::genaRemoveDeviceSID(client, {longSid.size(), longSid.c_str()}), UPNP_E_INVALID_SID);
}

TEST_F(SdkEventingTest, ARemovedSubscriptionGetsNoFurtherEvents) {
    Upnp_SID sid;
    ASSERT_EQ(Subscribe(sid), UPNP_E_SUCCESS);
    ASSERT_TRUE(WaitUntil([&] { return received.Count() >= 1; }, std::chrono::seconds(5)));

    auto start = Clock::now();
    ASSERT_EQ(sdk::genaRemoveDeviceSID(client, {strlen(sid), sid}), UPNP_E_SUCCESS);
    EXPECT_LT(MsSince(start), 200) << "the removal waited for the publisher";
    // Forgotten by the SDK once its UNSUBSCRIBE is through: renewing fails.
    EXPECT_TRUE(WaitUntil(
        [&] {
            int timeout = 300;
            return UpnpRenewSubscription(client, &timeout, sid) == UPNP_E_INVALID_SID;
        },
        std::chrono::seconds(5)));
    size_t before = received.Count();
    IXML_Document *doc = UpnpCreatePropertySet(1, "TransportState", "STOPPED");
    sdk::UpnpNotifyExt(device.handle, device.udn.c_str(), device.serviceId.c_str(), doc, 0);
    ixmlDocument_free(doc);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(received.Count(), before);
    EXPECT_FALSE(received.Has("STOPPED"));
}

class SdkLifecycleTest : public SdkTest {};

TEST_F(SdkLifecycleTest, StartAndFinishBringTheThreadsUpAndDown) {
    EXPECT_TRUE(sdk::UpnpIsInitialised());
    EXPECT_NE(sdk::gTimerThread.load(), nullptr);
    EXPECT_NE(sdk::gSendThreadPool.load(), nullptr);
    EXPECT_EQ(sdk::UpnpInit(), UPNP_E_INIT) << "started twice";
    EXPECT_STREQ(UpnpGetServerIpAddress(), "127.0.0.1");
    EXPECT_EQ(UpnpGetServerPort(), port);

    ASSERT_EQ(sdk::UpnpFinish(), UPNP_E_SUCCESS);
    EXPECT_FALSE(sdk::UpnpIsInitialised());
    EXPECT_EQ(sdk::gTimerThread.load(), nullptr);
    EXPECT_EQ(sdk::gSendThreadPool.load(), nullptr);
    EXPECT_FALSE(sdk::UpnpIsFinishing()) << "a finished SDK is not finishing any more";
    EXPECT_EQ(sdk::UpnpFinish(), UPNP_E_FINISH) << "finished twice";

    // Up again in the same process, on an interface given by name.
    sdk::SetNetworkInterface("nosuch0");
    EXPECT_EQ(sdk::UpnpInit(), UPNP_E_INVALID_INTERFACE);
    EXPECT_FALSE(sdk::UpnpIsInitialised());
    sdk::SetNetworkInterface("127.0.0.1");
    sdk::SetNetworkPort(testsupport::FreeLoopbackPort());
    ASSERT_EQ(sdk::UpnpInit(), UPNP_E_SUCCESS);
    ASSERT_EQ(upnpext_test::InstallTestWebServer(), UPNP_E_SUCCESS);
    TestDevice &device = AddDevice("ffff6666", "MediaServer", "ContentDirectory");
    EXPECT_EQ(Register(&device), UPNP_E_SUCCESS);
}

TEST_F(SdkLifecycleTest, PreparedFinishEndsAnOpenTransferAtOnce) {
    std::atomic<size_t> bytes{0};
    std::atomic<bool> ended{false};
    std::thread reader([&] {
        std::string text = ServerRoot() + upnpext_test::kEndlessStreamPath;
        sdk::uri_type url;
        sdk::http_FixStrUrl(text.c_str(), text.size(), &url);
        sdk::http_response response;
        auto count = [](void *ctx, const char *, size_t n) {
            *static_cast<std::atomic<size_t> *>(ctx) += n;
            return true;
        };
        sdk::http_OpenHttpGetOrHeadProxy(url, false, count, &bytes, 10, &response);
        ended = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return bytes > 100000; }, std::chrono::seconds(5))) << "the stream never flowed";
    sdk::UpnpPreFinish();
    EXPECT_TRUE(sdk::UpnpIsFinishing());
    auto start = Clock::now();
    EXPECT_EQ(sdk::UpnpFinish(), UPNP_E_SUCCESS);
    EXPECT_LT(MsSince(start), 3000) << "the finish waited for the open transfer";
    EXPECT_TRUE(WaitUntil([&] { return ended.load(); }, std::chrono::seconds(12)));
    reader.join();
}

TEST_F(SdkLifecycleTest, ARegistrationAfterAnAbandonedFinishLetsTransfersFlowAgain) {
    // The stack prepares the finish at every stop, also when another
    // module keeps the SDK up; a role that starts again must be served.
    sdk::UpnpPreFinish();
    TestDevice &device = AddDevice("abab7777", "MediaServer", "ContentDirectory");
    ASSERT_EQ(Register(&device), UPNP_E_SUCCESS);
    EXPECT_FALSE(sdk::UpnpIsFinishing());
}

TEST_F(SdkLifecycleTest, AddressAndMacOfTheInterface) {
    ASSERT_EQ(sdk::UpnpUpdateIpAndMac(), 0);
    EXPECT_STREQ(sdk::GetMacAddress(), "000000000000") << "loopback has an all-zero MAC";
    char address[22], mac[40], netmask[22];
    ASSERT_EQ(sdk::getlocalhostfromApp(address, sizeof address, mac, sizeof mac, netmask, sizeof netmask), 0);
    EXPECT_STREQ(address, "127.0.0.1");
    EXPECT_STREQ(mac, "000000000000");
    EXPECT_STREQ(netmask, "255.0.0.0");
    char tiny[5];
    EXPECT_EQ(sdk::getlocalhostfromApp(tiny, sizeof tiny, mac, sizeof mac, netmask, sizeof netmask),
              UPNP_E_BUFFER_TOO_SMALL);

    struct Row {
        const char *given;
        const char *result;
    } rows[] = {
        {"0A:1B:2C:3D:4E:5F", "0a1b2c3d4e5f"},
        {"001122334455", "001122334455"},
        {"00-11-22-33-44-66", "001122334466"},
        {"not a mac", "001122334466"},      // refused: unchanged
        {"0A:1B:2C:3D:4E", "001122334466"},  // too short: unchanged
        {nullptr, "000000000000"},           // back to the interface's
    };
    for (const auto &row : rows) {
        sdk::SetMacAddressOverride(row.given);
        EXPECT_STREQ(sdk::GetMacAddress(), row.result) << (row.given ? row.given : "nullptr");
    }
    sdk::SetNetworkInterface("lo");
    EXPECT_EQ(sdk::UpnpUpdateIpAndMac(), 0) << "by interface name";
    sdk::SetNetworkInterface("nosuch0");
    EXPECT_EQ(sdk::UpnpUpdateIpAndMac(), UPNP_E_INVALID_INTERFACE);
}

}  // namespace
