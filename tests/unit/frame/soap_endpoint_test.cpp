// Action dispatch and eventing through the SDK's real endpoint: a test
// device registered like the library's own devices, driven with curl and
// a GUPnP subscriber on a private loopback network.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/bringup.h"
#include "core/dispatch.h"
#include "core/role_devices.h"
#include "core/scpd_texts.h"
#include "core/xml_readers.h"
#include "dlna_api.h"
#include "support/netns.h"
#include "support/process.h"

namespace {

// These strings are written out again inside kDescription, and kEchoId and kEchoType also key the
// row in kServices. A change to one must be made in the others, or requests no longer match the
// service.
constexpr char kEchoType[] = "urn:schemas-test-org:service:Echo:1";
constexpr char kEchoId[] = "urn:test-org:serviceId:Echo";
constexpr char kGhostType[] = "urn:schemas-test-org:service:Ghost:1";
constexpr char kUdn[] = "uuid:7e57de71-0000-4000-8000-00000000e5c0";
constexpr uint32_t kTestRoleBit = DLNA_INIT_MODE_RUIC;  // a bit no other role uses here

// Declares two services, but only Echo has a row in kServices. Ghost exists so that a request can
// pass the SDK's endpoint and then find no handler table. Both borrow the path of a service
// description that the library itself serves. It stays an array, not a pointer, because SetUp
// takes its length with sizeof.
const char kDescription[] =
    "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
    "<specVersion><major>1</major><minor>0</minor></specVersion><device>"
    "<deviceType>urn:schemas-test-org:device:EchoDevice:1</deviceType><friendlyName>Echo</friendlyName>"
    "<manufacturer>test</manufacturer><modelName>echo</modelName><UDN>uuid:7e57de71-0000-4000-8000-00000000e5c0</UDN>"
    "<serviceList>"
    "<service><serviceType>urn:schemas-test-org:service:Echo:1</serviceType>"
    "<serviceId>urn:test-org:serviceId:Echo</serviceId><SCPDURL>/upnp/service/cds.xml</SCPDURL>"
    "<controlURL>/upnp/service/Echo/Control</controlURL><eventSubURL>/upnp/service/Echo/Event</eventSubURL></service>"
    "<service><serviceType>urn:schemas-test-org:service:Ghost:1</serviceType>"
    "<serviceId>urn:test-org:serviceId:Ghost</serviceId><SCPDURL>/upnp/service/cms.xml</SCPDURL>"
    "<controlURL>/upnp/service/Ghost/Control</controlURL><eventSubURL>/upnp/service/Ghost/Event</eventSubURL></service>"
    "</serviceList></device></root>";

// ---- the test device's services ----

int32_t Echo(DlnaActionInfo *info) {
    // A missing or empty In comes back as null and is answered with an empty Out. The copy is
    // freed only after the response call has used it.
    char *in = DlnaGetStr(info->pstActionRequest, "In");
    int32_t ret = DlnaAddParamToActionResponse(info, "Out", in ? in : "");
    std::free(in);
    return ret;
}

// Has static storage because Fail718 hands out a bare pointer that is read after the handler has
// returned. Its 300 characters exceed what a fault carries: the test expects 179 of them.
std::string g_longText(300, 'x');
int32_t Fail718(DlnaActionInfo *info) {
    info->iErrCode = 718;
    info->pcErrStr = g_longText.c_str();
    return 1;
}

// Leaves iErrCode alone, so the dispatcher must choose the fault itself. The test expects 401,
// "Invalid Action".
int32_t FailWithoutCode(DlnaActionInfo *) { return 1; }

// A row of nulls ends the action table and the service table, as neither is passed with a count.
const DlnaActionFnTblRow kEchoActions[] = {
    {"Echo", Echo}, {"Fail718", Fail718}, {"FailWithoutCode", FailWithoutCode}, {nullptr, nullptr}};
const DlnaServiceTblRow kServices[] = {{kEchoId, kEchoType, kEchoActions}, {nullptr, nullptr, nullptr}};

// What the generic callback saw.
std::mutex g_seenMutex;
// Written on an SDK thread and read by the test, so both sides hold g_seenMutex.
std::string g_seenAction, g_seenType;
std::vector<std::pair<std::string, std::string>> g_seenArgs;
// Set by the tests, read on the SDK's threads.
std::atomic<bool> g_genericOn{false};

char *Dup(const char *text) { return strdup(text); }

// Copies what it was given into strings of its own, since the input lists belong to the caller.
// The inner block releases the lock before the reply is built.
int32_t Generic(const char *action, const char *serviceType, DlnaParamsList *in, DlnaParamsList *out, uint32_t) {
    {
        std::lock_guard<std::mutex> lock(g_seenMutex);
        g_seenAction = action;
        g_seenType = serviceType;
        g_seenArgs.clear();
        for (int i = 0; i < in->iParamCount; ++i) g_seenArgs.emplace_back(in->ppcParam_name[i], in->ppcParamVal[i]);
    }
    // Names and values are parallel arrays, so index 0 of both forms the single pair Result=done.
    // They are heap blocks rather than pointers to literals or locals, and nothing here keeps or
    // frees them.
    out->iParamCount = 1;
    out->ppcParam_name = static_cast<char **>(std::calloc(1, sizeof(char *)));
    out->ppcParamVal = static_cast<char **>(std::calloc(1, sizeof(char *)));
    out->ppcParam_name[0] = Dup("Result");
    out->ppcParamVal[0] = Dup("done");
    return 0;
}

// Set by the fixture and read in the SDK's callbacks, hence atomic. The value -1 means that no
// device is registered, and TearDown relies on it.
std::atomic<UpnpDevice_Handle> g_device{-1};

// Reports the role as up in every case. A null callback leaves only the table, so an action
// without a row ends in a fault.
DlnaActionHandlerInd LookupGeneric(bool *roleUp, UpnpDevice_Handle *device) {
    *roleUp = true;
    *device = g_device;
    return g_genericOn ? Generic : nullptr;
}

// Handles action and subscription requests and answers 0 to other events. The cast removes the
// const of the SDK's callback signature, because the dispatcher takes a request it can modify.
int DeviceCallback(Upnp_EventType type, const void *event, void *) {
    if (type == UPNP_CONTROL_ACTION_REQUEST) {
        DlnaDispatchActionRequest(static_cast<UpnpActionRequest *>(const_cast<void *>(event)), kServices,
                                  {LookupGeneric, "test device is down"});
    } else if (type == UPNP_EVENT_SUBSCRIPTION_REQUEST) {
        auto *req = static_cast<const UpnpSubscriptionRequest *>(event);
        // Accepts the subscription with a first property set in which Var is "initial". The event
        // test looks for that text to know that the subscription itself worked.
        sdk::UpnpAcceptSubscriptionExt(g_device, kUdn, UpnpSubscriptionRequest_get_ServiceId_cstr(req),
                                       "<e:propertyset xmlns:e=\"urn:schemas-upnp-org:event-1-0\">"
                                       "<e:property><Var>initial</Var></e:property></e:propertyset>",
                                       UpnpSubscriptionRequest_get_SID_cstr(req), 1);
    }
    return 0;
}

class SoapEndpointTest : public ::testing::Test {
protected:
    // The order matters: the interface and port are set before the SDK starts, and the device is
    // registered last, once the common setup has run. A failed ASSERT skips the test body but not
    // TearDown.
    void SetUp() override {
        REQUIRE_PRIVATE_NETWORK();
        DlnaApiSetLogLevel(0);
        port_ = testsupport::FreeLoopbackPort();
        DlnaApiSetNetworkInterface("127.0.0.1", port_);
        ASSERT_EQ(sdk::UpnpInit(), UPNP_E_SUCCESS);
        UpnpSetMaxContentLength(0);
        ASSERT_EQ(DlnaStackCommonUpnpInit(), 0);
        // Registration writes through an int32_t pointer, which the atomic cannot supply, so the
        // handle is copied over afterwards. The callback needs g_device only when a request
        // arrives, and the tests send none before SetUp is done.
        int32_t device = -1;
        // The length leaves out the terminating null, which sizeof counts.
        ASSERT_EQ(UpnpCommonInitDevice(kTestRoleBit, kDescription, sizeof kDescription - 1,
                                       reinterpret_cast<void *>(&DeviceCallback), nullptr, &device),
                  0);
        g_device = device;
        g_genericOn = false;
    }
    // Undoes the setup in reverse and also runs after a setup that stopped halfway, so the device
    // and the SDK are tested before they are released. The role is withdrawn first, while its
    // device handle is still valid.
    void TearDown() override {
        DlnaWithdrawRoleDevice(DLNA_EVENT_ROLE_DMS);
        if (g_device >= 0) UpnpCommonDestroyDevice(kTestRoleBit, g_device);
        g_device = -1;
        if (sdk::UpnpIsInitialised()) sdk::UpnpFinish();
    }
    std::string Url(const std::string &path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // The defaults address the Echo service with prefix "u". Argument values are given with their
    // entities already written, as in "a &amp; b".
    testsupport::SoapReply Post(const char *action, const std::vector<std::pair<std::string, std::string>> &args,
                                const std::string &prefix = "u", const char *type = kEchoType,
                                const char *control = "/upnp/service/Echo/Control") {
        return testsupport::PostSoap(Url(control), type, action, testsupport::SoapEnvelope(type, action, args, prefix));
    }

    unsigned short port_ = 0;
};

TEST_F(SoapEndpointTest, TableHandlersAndTheirFaults) {
    // An errorCode of 0 stands for a reply without a fault. The two rows that end in 401 "Invalid
    // Action" get there differently: one action has no row in the table, the other's handler fails
    // without setting a code.
    struct Row {
        const char *what;
        const char *action;
        const char *type;
        const char *control;
        int httpStatus;
        int errorCode;
        std::string errorText;
    } rows[] = {
        {"handler success", "Echo", kEchoType, "/upnp/service/Echo/Control", 200, 0, ""},
        {"unknown action of a known service", "Nope", kEchoType, "/upnp/service/Echo/Control", 500, 401,
         "Invalid Action"},
        {"service outside the table", "Echo", kGhostType, "/upnp/service/Ghost/Control", 500, 401,
         "Unknown Service ID"},
        {"handler error text cut", "Fail718", kEchoType, "/upnp/service/Echo/Control", 500, 718,
         std::string(179, 'x')},
        {"handler failing without a code", "FailWithoutCode", kEchoType, "/upnp/service/Echo/Control", 500, 401,
         "Invalid Action"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // The handler reads In with its entities resolved, as a & b <c>, so the reply must escape
        // it again to contain the text checked below. A lost or doubled escape would make the
        // search fail.
        testsupport::SoapReply reply = Post(r.action, {{"In", "a &amp; b &lt;c&gt;"}}, "u", r.type, r.control);
        EXPECT_EQ(reply.httpStatus, r.httpStatus);
        EXPECT_EQ(reply.errorCode, r.errorCode);
        EXPECT_EQ(reply.errorText, r.errorText);
        if (r.errorCode == 0) { EXPECT_NE(reply.body.find("<Out>a &amp; b &lt;c&gt;</Out>"), std::string::npos) << reply.body; }
    }
}

TEST_F(SoapEndpointTest, GenericCallbackGetsArgumentsWithTheirEscapes) {
    g_genericOn = true;
    // The namespace prefix is the client's choice, so the action has to be found with the usual
    // "u", with another letter and with no prefix.
    for (const char *prefix : {"u", "m", ""}) {
        SCOPED_TRACE(std::string("prefix '") + prefix + "'");
        // "Other" has no row in kEchoActions, so the generic callback is what answers it.
        testsupport::SoapReply reply = Post("Other", {{"A", "x &lt; y &amp; z"}, {"B", ""}}, prefix);
        EXPECT_EQ(reply.httpStatus, 200) << reply.body;
        EXPECT_NE(reply.body.find("<Result>done</Result>"), std::string::npos) << reply.body;
        // The reply has arrived, so the callback has already stored this round's values. The lock
        // is still needed because they were written on another thread.
        std::lock_guard<std::mutex> lock(g_seenMutex);
        EXPECT_EQ(g_seenAction, "Other");
        EXPECT_EQ(g_seenType, kEchoType);
        // ASSERT, because the next two lines index the vector. The empty B must still be passed on
        // as a pair with an empty value.
        ASSERT_EQ(g_seenArgs.size(), 2u);
        // Unlike the text that DlnaGetStr returns, the values given to the generic callback keep
        // their entities as they were sent.
        EXPECT_EQ(g_seenArgs[0], std::make_pair(std::string("A"), std::string("x &lt; y &amp; z")));
        EXPECT_EQ(g_seenArgs[1], std::make_pair(std::string("B"), std::string("")));
    }
}

TEST_F(SoapEndpointTest, MalformedBodiesAreRefusedAndTheDeviceKeepsAnswering) {
    // In turn: a body cut off inside a tag, plain text, an envelope without an action, and an
    // action with stray text around it and its argument.
    const char *bodies[] = {
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><u:Echo",
        "not xml at all",
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body></s:Body></s:Envelope>",
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>text<u:Echo "
        "xmlns:u=\"urn:schemas-test-org:service:Echo:1\">junk<In>1</In>junk</u:Echo></s:Body></s:Envelope>",
    };
    g_genericOn = true;
    for (const char *body : bodies) {
        SCOPED_TRACE(body);
        testsupport::SoapReply reply =
            testsupport::PostSoap(Url("/upnp/service/Echo/Control"), kEchoType, "Echo", body);
        // The status itself is left open, since what matters here is that the connection gets an
        // answer. The normal request that follows each body shows that the device still works.
        EXPECT_NE(reply.httpStatus, 0);  // answered, not dropped
        testsupport::SoapReply ok = Post("Echo", {{"In", "still here"}});
        EXPECT_EQ(ok.httpStatus, 200);
    }
}

TEST_F(SoapEndpointTest, ServiceDescriptionsAreServedByteForByte) {
    const char *paths[] = {"/upnp/service/cds.xml",  "/upnp/service/cms.xml",  "/upnp/service/srs.xml",
                           "/upnp/service/avt.xml",  "/upnp/service/rcs.xml",  "/upnp/service/ruic.xml",
                           "/upnp/service/ruircuc.xml", "/upnp/service/RemoteControlSCPD.xml"};
    for (const char *path : paths) {
        SCOPED_TRACE(path);
        const DlnaScpdEntry *entry = DlnaFindScpd(path);
        ASSERT_NE(entry, nullptr);
        testsupport::ProcessResult res = testsupport::RunProcess({"curl", "-s", "--max-time", "10", Url(path)});
        // Compares by the entry's stored length, so a missing or extra byte at the end fails too.
        EXPECT_EQ(res.out, std::string(entry->text, entry->length));
        // The second request asks for the headers alone, because the first captures only the body.
        testsupport::ProcessResult head =
            testsupport::RunProcess({"curl", "-s", "-I", "--max-time", "10", Url(path)});
        EXPECT_NE(head.out.find("CONTENT-TYPE: text/xml; charset=\"utf-8\""), std::string::npos) << head.out;
    }
}

TEST_F(SoapEndpointTest, EventNotifyReachesAGupnpSubscriber) {
    // Ties the server role to the test device, so that DlnaApiSendEventNotify with that role
    // reaches this device's subscribers. TearDown withdraws it.
    DlnaPublishRoleDevice(DLNA_EVENT_ROLE_DMS, g_device, kUdn);
    std::string script = std::string(DLNA_TEST_SOURCE_DIR) + "/tests/net/peers/gupnp_cp.py";
    char outPath[] = "/tmp/dlna-sub-XXXXXX";
    // mkstemp creates the file and returns an open descriptor. Only the name is needed, as the
    // thread opens the file again to write.
    close(mkstemp(outPath));
    // The lambda captures by reference, so script and outPath must outlive the thread. The join
    // below ensures this.
    std::thread subscriber([&] {
        testsupport::ProcessResult res = testsupport::RunProcess(
            {"/usr/bin/python3", script, "subscribe", "lo", kEchoType, "Var", "2", "20"}, 30);
        std::ofstream(outPath) << res.out;
    });
    // Send until the subscriber has subscribed and seen the change.
    DlnaParamsList list{};
    // Writable arrays, because the parameter list holds char pointers that cannot point to
    // literals.
    char name[] = "Var", value[] = "changed &amp; <sent>";
    char *names[] = {name}, *values[] = {value};
    list.ppcParam_name = names;
    list.ppcParamVal = values;
    list.iParamCount = 1;
    // There is no signal for when the subscriber is ready, so the same change is sent twelve
    // times, a second apart. A send that comes before the subscription is simply missed, and the
    // results are not checked.
    for (int i = 0; i < 12; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        DlnaApiSendEventNotify(DLNA_EVENT_ROLE_DMS, kEchoId, &list);
    }
    // Must come before the file is read, since the thread writes it only after the subscriber
    // process has ended. Destroying a thread that was not joined would also end the program.
    subscriber.join();
    std::ifstream in(outPath);
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(outPath);
    EXPECT_NE(out.find("\"initial\""), std::string::npos) << out;
    // The value mixes an entity with bare angle brackets and must arrive exactly as given: neither
    // read as markup nor with its &amp; resolved.
    EXPECT_NE(out.find("changed &amp; <sent>"), std::string::npos) << out;

    // The role is still published here, so the empty list alone causes the 1.
    DlnaParamsList empty{};
    EXPECT_EQ(DlnaApiSendEventNotify(DLNA_EVENT_ROLE_DMS, kEchoId, &empty), 1);
    EXPECT_EQ(DlnaApiSendEventNotify(DLNA_EVENT_ROLE_DMR, kEchoId, &list), 1);  // renderer not running
}

}  // namespace
