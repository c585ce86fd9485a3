// Event processing: evented variables of tracked servers and renderers to
// the application's callbacks, which run after the content lock.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controller/dmc_deferred.h"
#include "controller/dmc_events.h"
#include "controller/dmc_handle.h"
#include "core/config.h"
#include "support/ixml_tree.h"

namespace {

std::vector<std::string> g_calls;
// Note only ever sets this to false, so one callback made under the lock stays visible until the
// end of the test.
bool g_lockFreeDuringCall = true;

// The try must come from another thread: the content lock is recursive, so its holder could take
// it again and the check would pass wrongly. Joining before the call is recorded means the flag is
// settled when the test reads it.
void Note(const std::string &call) {
    // Another thread can take the content lock: the caller does not hold it.
    std::thread probe([] {
        std::unique_lock<std::recursive_mutex> lock(gGetContentMutex, std::try_to_lock);
        if (!lock.owns_lock()) g_lockFreeDuringCall = false;
    });
    probe.join();
    g_calls.push_back(call);
}

int32_t Mute(uint32_t id, uint32_t inst, uint32_t ch, int32_t v, uint32_t) {
    Note("mute " + std::to_string(id) + " " + std::to_string(inst) + " " + std::to_string(ch) + " " +
         std::to_string(v));
    return 0;
}
int32_t Volume(uint32_t id, uint32_t inst, uint32_t ch, int32_t v, uint32_t) {
    Note("volume " + std::to_string(id) + " " + std::to_string(inst) + " " + std::to_string(ch) + " " +
         std::to_string(v));
    return 0;
}
// A null text is recorded as "(none)", so that it can be told from an empty list.
int32_t Transfers(uint32_t id, const char *text, uint32_t len, uint32_t) {
    Note("transfers " + std::to_string(id) + " " + (text ? std::string(text, len) : std::string("(none)")));
    return 0;
}
int32_t PeerEvent(uint32_t id, const char *, uint32_t, uint32_t) {
    Note("peer-event " + std::to_string(id));
    return 0;
}
int32_t Schedule(uint32_t id, uint32_t value, uint32_t) {
    Note("schedule " + std::to_string(id) + " " + std::to_string(value));
    return 0;
}
// All parameters of one event go into one entry, in their order, for example "notify Power=on
// Level=3".
int32_t Notify(const void *, DlnaParamsList *list, uint32_t) {
    std::string text = "notify";
    for (int32_t i = 0; i < list->iParamCount; ++i)
        text += std::string(" ") + list->ppcParam_name[i] + "=" + list->ppcParamVal[i];
    Note(text);
    return 0;
}

// Sets up three tracked devices with one service and one subscription id each, so the SID passed
// to Deliver picks the device. The callbacks write to g_calls, which the tests compare as a whole,
// order included.
class Events : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_lockFreeDuringCall = true;
        DlnaDmcIndHdl &slots = g_stDlnaDmcHdl.stIndHdl;
        slots.pFnDlnaDmcSyncMute = Mute;
        slots.pFnDlnaDmcSyncVolume = Volume;
        slots.pfnTransferIDsInd = Transfers;
        slots.pFnDlnaDmcPeerEventInd = PeerEvent;
        slots.pFnDlnaDmcUpdateRecordScheduleInd = Schedule;
        slots.pFnDlnaDmcEventNotifyInd = Notify;
        g_stDlnaDmcHdl.bIsRunning = 1;
        gbDmcAutoBrowseDisable = 1;  // no browse requests from here
        Add("uuid:server", DLNA_DEVICE_TYPE_DMS, "urn:schemas-upnp-org:service:ContentDirectory:1", "sid-cds");
        Add("uuid:renderer", DLNA_DEVICE_TYPE_DMR, "urn:schemas-upnp-org:service:RenderingControl:1", "sid-rcs");
        // Has the same device kind as the renderer above but a vendor service type, so a
        // difference in handling between the two comes from the service.
        Add("uuid:vendor", DLNA_DEVICE_TYPE_DMR, "urn:vendor-com:service:Thing:1", "sid-vendor");
    }
    void TearDown() override {
        // The peer list is shared state guarded by the content lock. List, slots and flags are
        // global, so they are put back for the tests that follow.
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        g_stDlnaDmcHdl.stPeers.devices.clear();
        g_stDlnaDmcHdl.stIndHdl = DlnaDmcIndHdl{};
        g_stDlnaDmcHdl.bIsRunning = 0;
        gbDmcAutoBrowseDisable = 0;
    }
    void Add(const char *udn, int32_t kind, const char *serviceType, const char *sid) {
        auto node = DlnaClientAllocServerNode(udn, "n", kind, "m");
        DlnaSrvInfo service;
        service.szServiceType = serviceType;
        std::snprintf(service.SID, sizeof service.SID, "%s", sid);
        node->services.push_back(service);
        ASSERT_EQ(DlnaClientAddPeerDevToList(&g_stDlnaDmcHdl.stPeers, &node), 0);
        // The device id is read from the new last entry of the list, not through node, whose
        // address was handed to the add call. A test's ids[0], ids[1] and ids[2] thus follow the
        // order of the Add calls in SetUp.
        ids.push_back(g_stDlnaDmcHdl.stPeers.devices.back()->ulDeviceId);
    }
    // Delivers one event the way the SDK callback does: the lock held
    // around the processing, the callbacks after it.
    void Deliver(const char *sid, const std::string &propertySet) {
        auto doc = testsupport::ParseXml(propertySet.c_str());
        ASSERT_TRUE(doc) << propertySet;
        UpnpEvent *event = UpnpEvent_new();
        UpnpEvent_strcpy_SID(event, sid);
        UpnpEvent_set_ChangedVariables(event, doc.get());
        {
            // The order of these two objects matters: the lock is declared last and released
            // first, and only then does the scope end and run the callbacks. Swapped, the
            // callbacks would run under the lock and Note's probe would fail.
            DlnaDmcCallbackScope deferred;
            std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
            DlnaDmcProcessEvent(event);
        }
        // doc still owns the document; the event only borrowed the pointer, which is dropped
        // before the event is deleted.
        UpnpEvent_set_ChangedVariables(event, nullptr);
        UpnpEvent_delete(event);
    }
    std::vector<uint32_t> ids;  // server, renderer, vendor device
};

// Each part between '|' signs becomes its own e:property, so "<A>1</A>|<B>2</B>" gives one event
// with two variables. A value therefore can't contain '|', and an empty string gives a set without
// properties.
std::string PropertySet(const std::string &vars) {
    std::string out = "<e:propertyset xmlns:e=\"urn:schemas-upnp-org:event-1-0\">";
    size_t start = 0;
    while (start < vars.size()) {
        size_t end = vars.find('|', start);
        if (end == std::string::npos) end = vars.size();
        out += "<e:property>" + vars.substr(start, end - start) + "</e:property>";
        start = end + 1;
    }
    return out + "</e:propertyset>";
}

// The inner document is sent as escaped text and parsed a second time by the event code, so even
// broken inner XML arrives in a well-formed property set. '&' is not escaped, so inner must not
// hold a bare one.
std::string LastChange(const std::string &inner) {
    std::string escaped;
    for (char c : inner) escaped += c == '<' ? std::string("&lt;") : c == '"' ? std::string("&quot;") : std::string(1, c);
    return PropertySet("<LastChange>" + escaped + "</LastChange>");
}

TEST_F(Events, SystemUpdateIdOnlyWhenNewer) {
    const std::string id = std::to_string(ids[0]);
    Deliver("sid-cds", PropertySet("<SystemUpdateID>7</SystemUpdateID>"));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"transfers " + id + " (none)", "peer-event " + id}))
        << "the first is taken whatever its value; no TransferIDs still calls slot 5";
    g_calls.clear();
    // After 7 was taken, another 7 and then 3 give no call. The 8 that follows is newer and brings
    // its TransferIDs along in the same event.
    Deliver("sid-cds", PropertySet("<SystemUpdateID>7</SystemUpdateID>"));
    Deliver("sid-cds", PropertySet("<SystemUpdateID>3</SystemUpdateID>"));
    EXPECT_TRUE(g_calls.empty()) << "the same and an older value are ignored";
    Deliver("sid-cds", PropertySet("<SystemUpdateID>8</SystemUpdateID>|<TransferIDs>4,5</TransferIDs>"));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"transfers " + id + " 4,5", "peer-event " + id}));
    EXPECT_TRUE(g_lockFreeDuringCall);
}

TEST_F(Events, StateUpdateIdStartsAtZero) {
    // Unlike SystemUpdateID, whose first value is taken as it comes, this one is compared with a
    // starting value of 0. A first 0 is therefore not news, while 2 is.
    Deliver("sid-cds", PropertySet("<StateUpdateID>0</StateUpdateID>"));
    EXPECT_TRUE(g_calls.empty());
    Deliver("sid-cds", PropertySet("<StateUpdateID>2</StateUpdateID>"));
    EXPECT_EQ(g_calls, std::vector<std::string>{"schedule " + std::to_string(ids[0]) + " 2"});
}

TEST_F(Events, RendererLastChange) {
    const std::string id = std::to_string(ids[1]);
    struct Case {
        const char *label;
        std::string inner;
        std::vector<std::string> calls;
    } cases[] = {
        {"mute and volume: mute first, both with the Volume's channel (Master is 6)",
         "<Event><InstanceID val=\"0\"><Mute channel=\"LF\" val=\"1\"/><Volume channel=\"Master\" val=\"35\"/>"
         "</InstanceID></Event>",
         {"mute " + id + " 0 6 1", "volume " + id + " 0 6 35"}},
        {"volume alone, Channel spelt with a capital",
         "<Event><InstanceID val=\"0\"><Volume Channel=\"Master\" val=\"12\"/></InstanceID></Event>",
         {"volume " + id + " 0 6 12"}},
        {"unknown channel name", "<Event><InstanceID val=\"0\"><Mute channel=\"Nowhere\" val=\"1\"/></InstanceID></Event>",
         {}},
        {"no InstanceID", "<Event><Mute channel=\"Master\" val=\"1\"/></Event>", {}},
        {"neither mute nor volume", "<Event><InstanceID val=\"0\"><TransportState val=\"PLAYING\"/></InstanceID></Event>",
         {}},
        {"not XML", "<Event><InstanceID", {}},
        {"text after the Event element",
         "<Event><InstanceID val=\"0\"><Volume channel=\"Master\" val=\"12\"/></InstanceID></Event>x", {}},
    };
    // An empty list of calls means that the event is dropped without any callback. In the first
    // row Mute names LF, yet its call carries channel 6, taken from the Volume element beside it.
    for (const Case &c : cases) {
        g_calls.clear();
        Deliver("sid-rcs", LastChange(c.inner));
        EXPECT_EQ(g_calls, c.calls) << c.label;
    }
    g_calls.clear();
    // The same variables cause calls when they come from the server's subscription, so it is the
    // subscribed service that decides which ones are read.
    Deliver("sid-rcs", PropertySet("<TransferIDs>1</TransferIDs>|<SystemUpdateID>4</SystemUpdateID>"));
    EXPECT_TRUE(g_calls.empty()) << "a renderer's server variables are not looked at";
}

TEST_F(Events, VendorServiceVariablesGoToTheGenericSlot) {
    Deliver("sid-vendor", PropertySet("<Power>on</Power>|<Level>3</Level>"));
    EXPECT_EQ(g_calls, std::vector<std::string>{"notify Power=on Level=3"});
    g_calls.clear();
    // One empty variable cancels the callback for the whole event: Power has a value but is not
    // reported either.
    Deliver("sid-vendor", PropertySet("<Power>on</Power>|<Empty/>"));
    EXPECT_TRUE(g_calls.empty()) << "an empty variable gives no callback";
    Deliver("sid-unknown", PropertySet("<Power>on</Power>"));
    EXPECT_TRUE(g_calls.empty()) << "no tracked device has that subscription";
    EXPECT_TRUE(g_lockFreeDuringCall);
}

TEST(LastDel, OnlyObjDelChildren) {
    uint32_t flag = 0;
    auto ok = testsupport::ParseXml("<p><LastDel><objDel/><objDel/></LastDel></p>");
    EXPECT_EQ(DlnaDmcParseLastDel(ok.get(), &flag), 0);
    EXPECT_EQ(flag, 1u);
    // A single foreign child makes the result 1. The flag still holds 1 from the first call, so
    // only the return value is checked here.
    auto bad = testsupport::ParseXml("<p><LastDel><objDel/><other/></LastDel></p>");
    EXPECT_EQ(DlnaDmcParseLastDel(bad.get(), &flag), 1);
}

}  // namespace
