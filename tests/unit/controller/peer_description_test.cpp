// Description parsing: each device element with its own fields and
// services, URL resolution and checks, SCPD failures, unwanted devices.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/peer_description.h"
#include "support/ixml_tree.h"

namespace {

// Play is listed twice on purpose: the parsed action list must come out as Play, Stop.
const char kScpd[] =
    "<scpd><actionList><action><name>Play</name></action><action><name>Play</name></action>"
    "<action><name>Stop</name></action></actionList><serviceStateTable>"
    "<stateVariable><name>A</name></stateVariable></serviceStateTable></scpd>";

std::map<std::string, std::string> g_scpds;  // URL -> text; absent = 404
std::vector<std::string> g_fetched;

// Stands in for the network. A URL without an entry gives a non-zero result and leaves the text
// untouched, so a test makes a service fail simply by not registering its SCPD.
int FakeFetch(const char *url, std::string *text) {
    g_fetched.push_back(url);
    auto it = g_scpds.find(url);
    if (it == g_scpds.end()) return 404;
    *text = it->second;
    return 0;
}

// Owns the parsed device, so a test can examine it after the parser has returned.
struct Added {
    std::string udn;
    std::unique_ptr<DlnaPeerDev> node;
    std::string baseUrl;
    int32_t maker, version;
};
std::vector<Added> g_added;
std::vector<std::string> g_refused;

// Takes over the node and copies the base URL by its length, without relying on a terminator.
// Returning 0 reports the add as successful.
int32_t RecordAdd(const char *udn, std::unique_ptr<DlnaPeerDev> node, const DlnaClientTypeMask *,
                  DlnaDeviceInfo *info) {
    g_added.push_back({udn, std::move(node),
                       std::string(reinterpret_cast<char *>(info->pstBaseURL->pucBuf), info->pstBaseURL->ulLen),
                       info->iMakerProductType, info->iVersionCompare});
    return 0;
}
int32_t RecordRefuse(const char *uuid) {
    g_refused.push_back(uuid);
    return 0;
}

// All three URLs are built from prefix. One with a leading slash, such as "/cms", resolves from
// the host's root; one without, such as "rc", from the base URL's directory. The resolved SCPD URL
// must be a key of g_scpds, or the service is dropped.
std::string Service(const std::string &kind, const std::string &version, const std::string &prefix,
                    const std::string &extra = "") {
    return "<service><serviceType>urn:schemas-upnp-org:service:" + kind + ":" + version +
           "</serviceType><serviceId>urn:upnp-org:serviceId:" + kind + "</serviceId><SCPDURL>" + prefix +
           "/scpd.xml</SCPDURL><controlURL>" + prefix + "/control</controlURL><eventSubURL>" + prefix +
           "/event</eventSubURL>" + extra + "</service>";
}

// The type carries its version, as in "MediaServer:1". Empty services or inner leave out the whole
// list element, not just its content, and more is raw XML placed after the UDN.
std::string Device(const std::string &type, const std::string &udn, const std::string &name,
                   const std::string &services, const std::string &inner = "", const std::string &more = "") {
    return "<device><deviceType>urn:schemas-upnp-org:device:" + type + "</deviceType><friendlyName>" + name +
           "</friendlyName><manufacturer>Maker</manufacturer><UDN>" + udn + "</UDN>" + more +
           (services.empty() ? "" : "<serviceList>" + services + "</serviceList>") +
           (inner.empty() ? "" : "<deviceList>" + inner + "</deviceList>") + "</device>";
}

// An empty base omits URLBase, which makes the parser resolve against the description's location.
std::string Root(const std::string &device, const std::string &base = "") {
    return "<root xmlns=\"urn:schemas-upnp-org:device-1-0\">" +
           (base.empty() ? "" : "<URLBase>" + base + "</URLBase>") + device + "</root>";
}

constexpr DlnaClientTypeMask kController{3, 207};
// The path has a directory so that the two kinds of relative URL differ: "rc/control" becomes
// /dev/rc/control, while "/abs/control" stays /abs/control.
const char kLocation[] = "http://10.0.0.9:1234/dev/desc.xml";

// Replaces the SCPD fetcher for each test and collects the parser's output, accepted and refused
// devices, in globals, because the parser takes plain functions as callbacks.
class PeerDescription : public ::testing::Test {
protected:
    void SetUp() override {
        g_scpds.clear();
        g_fetched.clear();
        g_added.clear();
        g_refused.clear();
        // The fetcher is global to the process, so the earlier one is kept and put back in
        // TearDown.
        previous_ = DlnaClientSetScpdFetcher(FakeFetch);
    }
    void TearDown() override {
        DlnaClientSetScpdFetcher(previous_);
        // Frees the recorded devices with the test instead of at program exit.
        g_added.clear();
    }
    // Gives -1 when the test's own text is not XML, which can't be confused with the parser's 0
    // and 1. The 1800 is the lifetime that ends up in ulMaxAge.
    int32_t Parse(const std::string &text) {
        auto doc = testsupport::ParseXml(text.c_str());
        EXPECT_TRUE(doc) << text;
        return doc ? DlnaClientParseDevDescription(doc.get(), kLocation, 1800, &kController, RecordAdd, RecordRefuse)
                   : -1;
    }
    static std::vector<std::string> Types(const DlnaPeerDev &dev) {
        std::vector<std::string> out;
        for (const DlnaSrvInfo &s : dev.services) out.push_back(s.szServiceType);
        return out;
    }
    DlnaScpdFetchFn previous_ = nullptr;
};

TEST_F(PeerDescription, EmbeddedDevicesKeepTheirOwnFieldsAndServices) {
    // All five SCPDs must be available, since a service whose SCPD can't be fetched would be
    // missing from the lists compared below.
    for (const char *p : {"cds", "cms", "rcs", "rcms", "avt"})
        g_scpds[std::string("http://10.0.0.9:1234/") + p + "/scpd.xml"] = kScpd;
    // The inner device has a ConnectionManager of its own. A search through all descendants of the
    // outer device would find both, so the two use different prefixes, /cms and /rcms, to show
    // whose was taken.
    std::string inner = Device("MediaRenderer:1", "uuid:inner", "Inner",
                               Service("RenderingControl", "1", "/rcs") + Service("ConnectionManager", "1", "/rcms") +
                                   Service("AVTransport", "1", "/avt"));
    std::string outer = Device("MediaServer:1", "uuid:outer", "Outer",
                               Service("ContentDirectory", "1", "/cds") + Service("ConnectionManager", "1", "/cms"),
                               inner);
    EXPECT_EQ(Parse(Root(outer, "http://10.0.0.9:1234/")), 0);
    // The enclosing device is added before the embedded one, so index 0 is the server and index 1
    // the renderer.
    ASSERT_EQ(g_added.size(), 2u);
    const DlnaPeerDev &server = *g_added[0].node, &renderer = *g_added[1].node;
    EXPECT_EQ(g_added[0].udn, "uuid:outer");
    EXPECT_EQ(server.friendlyName, "Outer");
    EXPECT_EQ(server.enDeviceType, DLNA_DEVICE_TYPE_DMS);
    EXPECT_EQ(Types(server), (std::vector<std::string>{"urn:schemas-upnp-org:service:ContentDirectory:1",
                                                       "urn:schemas-upnp-org:service:ConnectionManager:1"}));
    EXPECT_EQ(server.services[1].controlURL, "http://10.0.0.9:1234/cms/control");
    EXPECT_EQ(g_added[1].udn, "uuid:inner");
    EXPECT_EQ(renderer.friendlyName, "Inner");
    EXPECT_EQ(renderer.enDeviceType, DLNA_DEVICE_TYPE_DMR);
    EXPECT_EQ(Types(renderer), (std::vector<std::string>{"urn:schemas-upnp-org:service:RenderingControl:1",
                                                         "urn:schemas-upnp-org:service:ConnectionManager:1",
                                                         "urn:schemas-upnp-org:service:AVTransport:1"}));
    // Must be /rcms: the outer device's /cms here would mean that the inner device had read its
    // parent's service.
    EXPECT_EQ(renderer.services[1].controlURL, "http://10.0.0.9:1234/rcms/control");
    EXPECT_EQ(renderer.services[0].actions, (std::vector<std::string>{"Play", "Stop"})) << "duplicates skipped";
    EXPECT_EQ(renderer.services[0].stateVars, std::vector<std::string>{"A"});
    EXPECT_EQ(server.ulMaxAge, 1800u);
}

TEST_F(PeerDescription, WithoutUrlBaseEveryUrlResolvesAgainstTheLocation) {
    // The keys are the resolved URLs, so a wrong resolution would miss them and the service would
    // be absent from the result.
    g_scpds["http://10.0.0.9:1234/dev/rc/scpd.xml"] = kScpd;
    g_scpds["http://10.0.0.9:1234/abs/scpd.xml"] = kScpd;
    std::string dev = Device("MediaRenderer:2", "uuid:r", "R",
                             Service("RenderingControl", "1", "rc") + Service("ConnectionManager", "1", "/abs"));
    EXPECT_EQ(Parse(Root(dev)), 0);
    ASSERT_EQ(g_added.size(), 1u);
    // Without URLBase the base URL handed on is the full location, file name included.
    EXPECT_EQ(g_added[0].baseUrl, kLocation);
    const DlnaPeerDev &r = *g_added[0].node;
    ASSERT_EQ(r.services.size(), 2u);
    EXPECT_EQ(r.services[0].controlURL, "http://10.0.0.9:1234/dev/rc/control");
    EXPECT_EQ(r.services[0].eventURL, "http://10.0.0.9:1234/dev/rc/event");
    EXPECT_EQ(r.services[1].controlURL, "http://10.0.0.9:1234/abs/control");
}

TEST_F(PeerDescription, AFailedScpdDropsOnlyItsService) {
    // ConnectionManager alone has a usable SCPD. AVTransport has no entry and gets 404, and the
    // one for RenderingControl parses but lists no action. Both are dropped, and the device is
    // still added with result 0.
    g_scpds["http://10.0.0.9:1234/cms/scpd.xml"] = kScpd;
    g_scpds["http://10.0.0.9:1234/rcs/scpd.xml"] = "<scpd><actionList/></scpd>";  // no action
    std::string dev = Device("MediaRenderer:1", "uuid:r", "R",
                             Service("ConnectionManager", "1", "/cms") + Service("AVTransport", "1", "/avt") +
                                 Service("RenderingControl", "1", "/rcs"));
    EXPECT_EQ(Parse(Root(dev, "http://10.0.0.9:1234/")), 0);
    ASSERT_EQ(g_added.size(), 1u);
    EXPECT_EQ(Types(*g_added[0].node), std::vector<std::string>{"urn:schemas-upnp-org:service:ConnectionManager:1"});
}

// Services that are skipped, and URLs that refuse the whole device.
TEST_F(PeerDescription, ServiceElementsFromAHostilePeer) {
    g_scpds["http://10.0.0.9:1234/cms/scpd.xml"] = kScpd;
    // Stands first in every device, so a kept count of 1 means that this service survived and the
    // row's own did not.
    const std::string good = Service("ConnectionManager", "1", "/cms");
    const struct {
        const char *label;
        std::string service;
        // size_t(-1) is the largest value of the type and can't be a real count, so it can serve
        // as the mark for refusal.
        size_t servicesKept;  // -1: device refused
    } kCases[] = {
        {"no serviceId", "<service><serviceType>urn:x:service:Y:1</serviceType><controlURL>/c</controlURL>"
                         "<eventSubURL/></service>", 1},
        {"serviceId without ':' or '-'", "<service><serviceId>plain</serviceId><serviceType>t</serviceType>"
                                         "<controlURL>/c</controlURL><eventSubURL/></service>", 1},
        {"no controlURL", "<service><serviceId>urn:upnp-org:serviceId:AVTransport</serviceId><serviceType>"
                          "urn:schemas-upnp-org:service:AVTransport:1</serviceType><eventSubURL/></service>", 1},
        {"kind not wanted (RemoteUIClient)", Service("RemoteUIClient", "1", "/ruic"), 1},
        {"same serviceType twice", Service("ConnectionManager", "1", "/cms2"), 1},
        {"no SCPDURL", "<service><serviceId>urn:upnp-org:serviceId:AVTransport</serviceId><serviceType>"
                       "urn:schemas-upnp-org:service:AVTransport:1</serviceType><controlURL>/a</controlURL>"
                       "<eventSubURL/></service>", 1},
        {"control URL with user info", "<service><serviceId>urn:upnp-org:serviceId:AVTransport</serviceId>"
                                       "<serviceType>urn:schemas-upnp-org:service:AVTransport:1</serviceType>"
                                       "<SCPDURL>/cms/scpd.xml</SCPDURL><controlURL>http://user@10.0.0.9/a"
                                       "</controlURL><eventSubURL/></service>", size_t(-1)},
        {"event URL of another scheme", "<service><serviceId>urn:upnp-org:serviceId:AVTransport</serviceId>"
                                        "<serviceType>urn:schemas-upnp-org:service:AVTransport:1</serviceType>"
                                        "<SCPDURL>/cms/scpd.xml</SCPDURL><controlURL>/a</controlURL>"
                                        "<eventSubURL>ftp://10.0.0.9/e</eventSubURL></service>", size_t(-1)},
    };
    for (const auto &c : kCases) {
        g_added.clear();
        std::string dev = Device("MediaServer:1", "uuid:s", "S", good + c.service);
        int32_t ret = Parse(Root(dev, "http://10.0.0.9:1234/"));
        // A URL that fails its check costs the whole device, the good service included. Those rows
        // point their SCPD at the registered /cms/scpd.xml, so a failed fetch can't be what
        // decides them.
        if (c.servicesKept == size_t(-1)) {
            EXPECT_EQ(ret, 1) << c.label;
            EXPECT_TRUE(g_added.empty()) << c.label;
        } else {
            EXPECT_EQ(ret, 0) << c.label;
            ASSERT_EQ(g_added.size(), 1u) << c.label;
            EXPECT_EQ(g_added[0].node->services.size(), c.servicesKept) << c.label;
        }
    }
}

TEST_F(PeerDescription, UnwantedAndIncompleteDevices) {
    g_scpds["http://10.0.0.9:1234/cms/scpd.xml"] = kScpd;
    const std::string cms = Service("ConnectionManager", "1", "/cms");
    const struct {
        const char *label;
        std::string device;
        int32_t result;
        // The uuid comes without its "uuid:" prefix: "uuid:gw" is refused as "gw". A device
        // without a UDN has no uuid to hand over and gives result 1 instead, as does one without
        // services.
        const char *refused;  // uuid handed to the refuse function, or nullptr
    } kCases[] = {
        {"printer", Device("Printer:1", "uuid:p", "P", cms), 0, "p"},
        {"router", Device("InternetGatewayDevice:1", "uuid:gw", "G", cms), 0, "gw"},
        {"no friendlyName",
         "<device><deviceType>urn:schemas-upnp-org:device:MediaServer:1</deviceType><manufacturer>M</manufacturer>"
         "<UDN>uuid:nf</UDN><serviceList>" + cms + "</serviceList></device>", 0, "nf"},
        {"no UDN",
         "<device><deviceType>urn:schemas-upnp-org:device:MediaServer:1</deviceType><friendlyName>N</friendlyName>"
         "<manufacturer>M</manufacturer><serviceList>" + cms + "</serviceList></device>", 1, nullptr},
        {"no services", Device("MediaServer:1", "uuid:e", "E", ""), 1, nullptr},
        {"a short UDN is a UDN", Device("MediaServer:1", "uuid", "Short", cms), 0, nullptr},
    };
    // Both lists are cleared at the start of each round, so after the loop they hold what the last
    // row left.
    for (const auto &c : kCases) {
        g_added.clear();
        g_refused.clear();
        EXPECT_EQ(Parse(Root(c.device, "http://10.0.0.9:1234/")), c.result) << c.label;
        if (c.refused) {
            EXPECT_EQ(g_refused, std::vector<std::string>{c.refused}) << c.label;
            EXPECT_TRUE(g_added.empty()) << c.label;
        } else {
            EXPECT_TRUE(g_refused.empty()) << c.label;
        }
    }
    // Relies on the short UDN being the last row: its device is still in g_added. A row added
    // after it would change what is checked here.
    EXPECT_EQ(g_added.size(), 1u);
    // A UDN of just "uuid" has no prefix to cut and is passed on whole.
    EXPECT_EQ(g_added[0].udn, "uuid");
    EXPECT_EQ(Parse("<root><specVersion/></root>"), 1) << "no device element";
}

TEST_F(PeerDescription, MakerProductAndVersion) {
    g_scpds["http://10.0.0.9:1234/cms/scpd.xml"] = kScpd;
    const struct {
        const char *manufacturer, *more;
        // maker and version are handed to the add function in the device info; node is the product
        // type stored in the device itself.
        int32_t maker, version, node;
    } kCases[] = {
        {"Other", "<productType>stb</productType>", 0, 0, 1},
        {"Korvex Ltd", "<productType>stb</productType>", 2, 0, 1},
        {"Korvex", "<productType>phone2</productType>", 1, 0, -1},
        {"Korvex", "<productType>tv</productType>", 6, 0, -1},
        {"Korvex", "", -1, 0, -1},
        {"Korvex", "<productVersionNumber>150</productVersionNumber>", -1, 0, -1},
        {"Korvex", "<productVersionNumber>99</productVersionNumber>", -1, 1, -1},
        {"Korvex", "<productVersionNumber>200</productVersionNumber>", -1, -1, -1},
        {"Korvex", "<productVersionNumber>x</productVersionNumber>", -1, 0, -1},
    };
    // The first two rows share a productType and get the same node value of 1, but maker is 0 for
    // one manufacturer and 2 for the other, so only maker depends on the manufacturer. "Korvex
    // Ltd" shows that the name need not match exactly.
    for (const auto &c : kCases) {
        g_added.clear();
        std::string dev = "<device><deviceType>urn:schemas-upnp-org:device:MediaServer:1</deviceType>"
                          "<friendlyName>F</friendlyName><manufacturer>" + std::string(c.manufacturer) +
                          "</manufacturer><UDN>uuid:k</UDN>" + c.more + "<serviceList>" +
                          Service("ConnectionManager", "1", "/cms") + "</serviceList></device>";
        ASSERT_EQ(Parse(Root(dev, "http://10.0.0.9:1234/")), 0) << c.manufacturer << c.more;
        ASSERT_EQ(g_added.size(), 1u);
        EXPECT_EQ(g_added[0].maker, c.maker) << c.manufacturer << c.more;
        // The result runs against the number: 99 gives 1, 150 gives 0 and 200 gives -1. Text that
        // is not a number gives 0, the same as no version at all.
        EXPECT_EQ(g_added[0].version, c.version) << c.more;
        EXPECT_EQ(g_added[0].node->iProductType, c.node) << c.more;
    }
}

TEST(PeerServiceKinds, FromServiceIds) {
    // The kind comes from the name after a ':' or '-', so "vendor-ContentDirectory" is recognised
    // while a bare "ContentDirectory" is invalid. An unknown name behind a separator gives OTHER,
    // not INVALID, and a null id is accepted as invalid.
    const struct {
        const char *id;
        int32_t kind;
    } kCases[] = {
        {"urn:upnp-org:serviceId:ContentDirectory", DLNA_SERVICE_TYPE_CDS},
        {"urn:upnp-org:serviceId:ConnectionManager", DLNA_SERVICE_TYPE_CMS},
        {"urn:upnp-org:serviceId:AVTransport", DLNA_SERVICE_TYPE_AVT},
        {"urn:upnp-org:serviceId:RenderingControl", DLNA_SERVICE_TYPE_RCS},
        {"urn:schemas-upnp-org:serviceId:RemoteUIClient", DLNA_SERVICE_TYPE_RUIC},
        {"urn:upnp-org:serviceId:RUIRCUClient", DLNA_SERVICE_TYPE_RUIRCU},
        {"urn:upnp-org:serviceId:ScheduledRecording", DLNA_SERVICE_TYPE_SRS},
        {"urn:upnp-org:serviceId:X-DVQ_RemoteControl", DLNA_SERVICE_TYPE_REMOTE_KEY},
        {"urn:microsoft.com:serviceId:X_MS_MediaReceiverRegistrar", DLNA_SERVICE_TYPE_OTHER},
        {"vendor-ContentDirectory", DLNA_SERVICE_TYPE_CDS},
        {"ContentDirectory", DLNA_SERVICE_TYPE_INVALID},
        {nullptr, DLNA_SERVICE_TYPE_INVALID},
    };
    for (const auto &c : kCases) EXPECT_EQ(DlnaClientGetServiceTypeFromID(c.id), c.kind) << (c.id ? c.id : "NULL");
}

}  // namespace
