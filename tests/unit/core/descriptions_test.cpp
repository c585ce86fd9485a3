// Device descriptions: the built-in texts, description files, the UDN rule
// and the patch of UDN, friendly name and product type.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/descriptions.h"
#include "core/scpd_texts.h"
#include "platform/upnpext/upnpext.h"
#include "support/ixml_tree.h"

namespace {

using namespace testsupport;

// The tests spell these twelve digits out again inside expected UDN literals, so a change here has
// to be repeated there.
constexpr const char *kMac = "0a1b2c3d4e5f";

// Takes a malloc'ed text ("<null>" for nullptr).
std::string Take(char *text) {
    // Frees the argument, so the pointer must not be used afterwards. The "<null>" marker keeps a
    // missing result apart from an empty one, which the file tests depend on.
    std::string s = text ? text : "<null>";
    std::free(text);
    return s;
}

// The slot owns heap memory: the old value is freed and the new one duplicated, so callers may
// pass literals. Passing nullptr leaves the setting unset.
void SetText(char **slot, const char *value) {
    std::free(*slot);
    *slot = value ? strdup(value) : nullptr;
}

// The names, product type and description directory are process-wide, so they are cleared both
// before and after each test; otherwise one test's settings would show up in the next one's
// descriptions.
class DescriptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The UDN ends in the MAC address. A fixed one makes the expected UDNs the same on every
        // machine.
        sdk::SetMacAddressOverride(kMac);
        ClearConfig();
    }
    void TearDown() override {
        ClearConfig();
        // The directory exists only if the test called UseDesDir, so tests that never configured
        // one have nothing to delete.
        if (!dir_.empty())
            std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    static void ClearConfig() {
        SetText(&sdk::g_pcUpnpDeviceName, nullptr);
        SetText(&sdk::g_pcUpnpProductType, nullptr);
        SetText(&g_pcRuicName, nullptr);
        // Dropping the directory brings back the built-in texts, which most tests here start from.
        DlnaFreeDesPath();
    }
    // A fresh description directory, configured.
    const std::string &UseDesDir() {
        // The directory is made on the first call and reused later in the same test. mkdtemp
        // overwrites the X characters in place, which is why the template is a writable array and
        // not a pointer to a literal.
        if (dir_.empty()) {
            char tmpl[] = "/tmp/dlna-destest-XXXXXX";
            dir_ = mkdtemp(tmpl);
        }
        EXPECT_EQ(DlnaSetGlobalDesPath(dir_.c_str()), 0);
        return dir_;
    }
    // Call UseDesDir first: with dir_ still empty the path would start at the file system root.
    // The stream closes when the function returns, so the content is on disk before the next read.
    void WriteFile(const std::string &name, const std::string &content) {
        std::ofstream out(dir_ + "/" + name, std::ios::binary);
        out << content;
    }

    std::string dir_;
};

// ---- Built-in descriptions ----

struct ServiceEntry {
    // One expected service entry. The scpd path must also be known to DlnaFindScpd under the same
    // service id, which ties the description to the SCPD table.
    const char *type, *id, *scpd, *control, *event;
};
// The expected shape of one description. Names in children and serviceOrder are compared in
// document order, so a moved, added or dropped element fails the test, while values lists only the
// texts worth pinning and may leave out children.
struct DeviceRow {
    uint32_t kind;
    const char *declaration;
    std::vector<std::string> children;
    std::map<std::string, std::string> values;
    std::vector<std::string> serviceOrder;
    std::vector<ServiceEntry> services;
};

// The table is built once and shared by the tests. The server and renderer entries use avOrder;
// the RUI client entry spells out its own order, with SCPDURL ahead of the control and event URLs,
// so the two can't be merged.
const std::vector<DeviceRow> &Devices() {
    const std::vector<std::string> avOrder = {"serviceType", "serviceId", "controlURL", "eventSubURL", "SCPDURL"};
    static const std::vector<DeviceRow> rows = {
        {DLNA_DES_KIND_DMS,
         "<?xml version=\"1.0\"?>",
         {"UDN", "friendlyName", "deviceType", "manufacturer", "manufacturerURL", "modelName", "modelNumber",
          "productVersionNumber", "modelURL", "productType", "serialNumber", "X_DLNADOC", "X_DLNACAP",
          "serviceList"},
         {{"UDN", "uuid:"},
          {"friendlyName", "LumoraMediaServer"},
          {"deviceType", "urn:schemas-upnp-org:device:MediaServer:1"},
          {"modelName", "LumoraMediaServer"},
          {"modelNumber", "1.1"},
          {"productVersionNumber", "100"},
          {"productType", "stb"},
          {"serialNumber", ""},
          {"X_DLNADOC", "DMS-1.50"},
          {"X_DLNACAP", "av-upload,image-upload,audio-upload"}},
         avOrder,
         {{"urn:schemas-upnp-org:service:ConnectionManager:1", "urn:upnp-org:serviceId:ConnectionManager",
           "/upnp/service/cms.xml", kDlnaDmsCmsControlPath, kDlnaDmsCmsEventPath},
          {"urn:schemas-upnp-org:service:ScheduledRecording:2", "urn:upnp-org:serviceId:ScheduledRecording",
           "/upnp/service/srs.xml", "/upnp/service/ScheduledRecording/Control",
           "/upnp/service/ScheduledRecording/Event"},
          {"urn:schemas-upnp-org:service:ContentDirectory:1", "urn:upnp-org:serviceId:ContentDirectory",
           "/upnp/service/cds.xml", "/upnp/service/ContentDirectory/cds_control",
           "/upnp/service/ContentDirectory/cds_event"}}},
        {DLNA_DES_KIND_DMR,
         "<?xml version=\"1.0\"?>",
         {"UDN", "friendlyName", "deviceType", "manufacturer", "manufacturerURL", "modelName", "modelNumber",
          "modelURL", "productType", "serialNumber", "X_DLNADOC", "X_DLNACAP", "serviceList"},
         {{"UDN", "uuid:"},
          {"friendlyName", "LumoraMediaRenderer"},
          {"deviceType", "urn:schemas-upnp-org:device:MediaRenderer:1"},
          {"modelName", "LumoraMediaRenderer"},
          {"modelNumber", "1.1"},
          {"productType", "stb"},
          {"serialNumber", ""},
          {"X_DLNADOC", "DMR-1.50"},
          {"X_DLNACAP", ""}},
         avOrder,
         {{"urn:schemas-upnp-org:service:ConnectionManager:1", "urn:upnp-org:serviceId:ConnectionManager",
           "/upnp/service/cms.xml", kDlnaDmrCmsControlPath, kDlnaDmrCmsEventPath},
          {"urn:schemas-upnp-org:service:AVTransport:1", "urn:upnp-org:serviceId:AVTransport",
           "/upnp/service/avt.xml", "/upnp/service/AVTransport/Control", "/upnp/service/AVTransport/Event"},
          {"urn:schemas-upnp-org:service:RenderingControl:1", "urn:upnp-org:serviceId:RenderingControl",
           "/upnp/service/rcs.xml", "/upnp/service/RenderingControl/Control",
           "/upnp/service/RenderingControl/Event"},
          {"urn:schemas-upnp-org:service:X-DVQ_RemoteControl:1", "urn:upnp-org:serviceId:X-DVQ_RemoteControl",
           "/upnp/service/RemoteControlSCPD.xml", "/upnp/service/X-DVQ_RemoteControl/Control",
           "/upnp/service/X-DVQ_RemoteControl/Event"}}},
        {DLNA_DES_KIND_RUIC,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
         {"UDN", "deviceType", "friendlyName", "manufacturer", "manufacturerURL", "modelDescription", "modelName",
          "modelNumber", "productVersionNumber", "modelURL", "serialNumber", "productType", "serviceList"},
         {{"UDN", "uuid:"},
          {"deviceType", "urn:schemas-upnp-org:device:RemoteUIClientDevice:1"},
          {"friendlyName", "LumoraMediaRenderer"},
          {"modelDescription", "long user-friendly title"},
          {"modelName", "LumoraMediaRenderer"},
          {"modelNumber", "1.1"},
          {"productVersionNumber", "100"},
          {"serialNumber", "manufacturer's serial number"},
          {"productType", "stb"}},
         {"serviceType", "serviceId", "SCPDURL", "controlURL", "eventSubURL"},
         {{"urn:schemas-upnp-org:service:RemoteUIClient:1", "urn:upnp-org:serviceId:RemoteUIClient",
           "/upnp/service/ruic.xml", "/upnp/service/RemoteUIClient/Control", "/upnp/service/RemoteUIClient/Event"},
          {"urn:schemas-upnp-org:service:RUIRCUClient:1", "urn:upnp-org:serviceId:RUIRCUClient",
           "/upnp/service/ruircuc.xml", "/upnp/service/RUIRCUClient/Control",
           "/upnp/service/RUIRCUClient/Event"}}},
    };
    return rows;
}

// The returned node belongs to the document, so the IxmlDoc has to outlive each use of it.
IXML_Node *DeviceOf(IXML_Document *doc) { return Child(RootElement(doc), "device"); }

// Three things are compared for each device: the text handed out, the parsed element tree, and the
// SCPD entry behind every service. The maker fields are collected on the way and compared across
// the devices at the end.
TEST_F(DescriptionsTest, BuiltInDescriptionsHaveTheirChildrenAndServicesInOrder) {
    std::set<std::string> makers;
    for (const DeviceRow &row : Devices()) {
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        std::string text = Take(DlnaGetDesByDeviceType(row.kind));
        EXPECT_EQ(text, DlnaBuiltInDescription(row.kind)) << "without a directory the built-in text, unchanged";
        // rfind with position 0 can match only at the very start, so this is a prefix test and
        // does not search the whole text.
        EXPECT_EQ(text.rfind(row.declaration, 0), 0u) << "declaration";
        IxmlDoc doc = ParseXml(text.c_str());
        ASSERT_TRUE(doc);
        IXML_Node *root = RootElement(doc.get());
        EXPECT_EQ(LocalNameOf(root), "root");
        EXPECT_STREQ(ixmlNode_getNamespaceURI(root), "urn:schemas-upnp-org:device-1-0");
        EXPECT_EQ(ChildElementNames(root), (std::vector<std::string>{"specVersion", "device"}));
        EXPECT_EQ(ChildText(Child(root, "specVersion"), "major"), "1");
        EXPECT_EQ(ChildText(Child(root, "specVersion"), "minor"), "0");

        IXML_Node *device = DeviceOf(doc.get());
        EXPECT_EQ(ChildElementNames(device), row.children);
        for (const auto &kv : row.values)
            EXPECT_EQ(ChildText(device, kv.first.c_str()), kv.second) << kv.first;
        // The RUI client description has neither element, so a missing node is passed over here.
        // The children comparison above already catches one that is missing where it belongs.
        for (const char *dlna : {"X_DLNADOC", "X_DLNACAP"}) {
            if (IXML_Node *node = Child(device, dlna)) {
                EXPECT_STREQ(ixmlNode_getNamespaceURI(node), "urn:schemas-dlna-org:device-1-0") << dlna;
            }
        }
        // The three texts are joined into one key. If every device agrees the set ends with a
        // single key; one differing URL adds a second.
        makers.insert(ChildText(device, "manufacturer") + "|" + ChildText(device, "manufacturerURL") + "|" +
                      ChildText(device, "modelURL"));

        std::vector<IXML_Node *> services = ChildElements(Child(device, "serviceList"));
        // Fatal on purpose: the loop indexes row.services with the same counter, and a surplus
        // service in the description would read past its end.
        ASSERT_EQ(services.size(), row.services.size());
        for (size_t i = 0; i < services.size(); ++i) {
            const ServiceEntry &want = row.services[i];
            SCOPED_TRACE(want.id);
            EXPECT_EQ(ChildElementNames(services[i]), row.serviceOrder);
            EXPECT_EQ(ChildText(services[i], "serviceType"), want.type);
            EXPECT_EQ(ChildText(services[i], "serviceId"), want.id);
            EXPECT_EQ(ChildText(services[i], "SCPDURL"), want.scpd);
            EXPECT_EQ(ChildText(services[i], "controlURL"), want.control);
            EXPECT_EQ(ChildText(services[i], "eventSubURL"), want.event);
            // The SCPD the entry names is one the web server has, for that service.
            const DlnaScpdEntry *scpd = DlnaFindScpd(want.scpd);
            // Must stop the test on failure, because the next line dereferences the entry.
            ASSERT_NE(scpd, nullptr);
            EXPECT_STREQ(scpd->serviceId, want.id);
        }
    }
    EXPECT_EQ(makers.size(), 1u) << "manufacturer, manufacturerURL and modelURL differ between the descriptions";
    // Numbers that stand for no device give nullptr, not some default description.
    EXPECT_EQ(DlnaGetDesByDeviceType(0), nullptr);
    EXPECT_EQ(DlnaGetDesByDeviceType(4), nullptr);
    EXPECT_EQ(DlnaGetDesByDeviceType(101), nullptr);
}

// The SDK routes a control or event request by path to the first device
// declaring it: two services sharing a path would make one unreachable.
TEST_F(DescriptionsTest, NoTwoServicesOfTheDevicesShareAControlOrEventPath) {
    // Maps each path to the service that claimed it first. Control and event paths share one map,
    // so a control path that equals another service's event path is caught as well.
    std::map<std::string, std::string> owner;
    for (const DeviceRow &row : Devices()) {
        IxmlDoc doc = ParseXml(DlnaBuiltInDescription(row.kind));
        ASSERT_TRUE(doc);
        for (IXML_Node *service : ChildElements(Child(DeviceOf(doc.get()), "serviceList"))) {
            std::string who = std::to_string(row.kind) + " " + ChildText(service, "serviceId");
            for (const char *which : {"controlURL", "eventSubURL"}) {
                std::string path = ChildText(service, which);
                // emplace leaves an existing entry alone, so on a clash inserted.first still
                // points to the first owner and the message can name both services.
                auto inserted = owner.emplace(path, who);
                EXPECT_TRUE(inserted.second) << path << " of " << who << " also used by " << inserted.first->second;
            }
        }
    }
}

// ---- The UDN ----

TEST_F(DescriptionsTest, UdnCarriesRoleNumberAndMac) {
    // The role number fills the second group of the UDN and the MAC address the last; the
    // remaining groups are fixed.
    EXPECT_EQ(Take(DlnaGetUDN(kDlnaDmsRoleNumber)), "uuid:bb5e21ce-2222-11b2-f918-0a1b2c3d4e5f");
    std::string server = Take(DlnaGetUDN(kDlnaDmsRoleNumber));
    std::string renderer = Take(DlnaGetUDN(kDlnaDmrRoleNumber));
    std::string ruic = Take(DlnaGetUDN(kDlnaRuicRoleNumber));
    // The loop below reads both strings with one index, so equal lengths are a precondition.
    ASSERT_EQ(server.size(), renderer.size());
    std::string diff;
    // Collects the server's characters wherever the two UDNs differ. Getting exactly "2222" shows
    // that the role number is the only difference between devices on the same host.
    for (size_t i = 0; i < server.size(); ++i)
        if (server[i] != renderer[i])
            diff += server[i];
    EXPECT_EQ(diff, "2222") << server << " vs " << renderer;
    EXPECT_EQ(ruic, "uuid:bb5e21ce-3333-11b2-f918-0a1b2c3d4e5f");
    EXPECT_EQ(DlnaGetUDN(nullptr), nullptr);
}

TEST_F(DescriptionsTest, UdnOf64CharactersOrMoreIsRefused) {
    // The platform accepts only 12-digit MACs, so the length is driven by the
    // role text: "uuid:bb5e21ce-" + role + "-11b2-f918-" + 12 digits is 37 + role.
    struct Row {
        size_t roleLength;
        bool made;
    };
    // With the fixed 37 characters, a role of 26 gives 63, the longest accepted, and 27 gives 64,
    // the first refused. The row of 400 goes far past the limit, where the result must still be
    // nullptr and not a shortened UDN.
    for (Row r : {Row{25, true}, Row{26, true}, Row{27, false}, Row{28, false}, Row{400, false}}) {
        std::string role(r.roleLength, '9');
        std::string udn = Take(DlnaGetUDN(role.c_str()));
        if (r.made)
            EXPECT_EQ(udn, "uuid:bb5e21ce-" + role + "-11b2-f918-" + kMac) << "role of " << r.roleLength;
        else
            EXPECT_EQ(udn, "<null>") << "role of " << r.roleLength;
    }
    // A refused UDN fails the patch and hands out no description.
    std::string role(27, '9');
    char *udn = nullptr;
    // A non-null marker that must never be freed or read. It shows that the failing call itself
    // writes nullptr to the output, which a variable starting at nullptr could not prove.
    char *out = reinterpret_cast<char *>(1);
    EXPECT_EQ(UpnpCommonChangeDeviceDescription(DlnaBuiltInDescription(DLNA_DES_KIND_DMS), &udn, &out, role.c_str(),
                                                DLNA_DES_PATCH_DMS),
              1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(udn, nullptr);
}

// ---- The patch ----

struct PatchRow {
    // One patch case. desKind picks the built-in text and patchKind the rule for the name; they
    // are separate constants and must be chosen to match. A null deviceName, ruicName or
    // productType means that setting is not configured.
    const char *label;
    uint32_t desKind, patchKind;
    const char *role;
    const char *deviceName, *ruicName, *productType;
    const char *wantName, *wantType;
};

// Each row sets the configuration, patches a built-in text, then parses the text before and after.
// Only the UDN, friendlyName and productType may differ; an unset name or type keeps the value
// from the description.
TEST_F(DescriptionsTest, PatchWritesUdnNameAndTypeAndKeepsTheRest) {
    // Holds an ampersand, both quote characters and angle brackets, each of which has a meaning in
    // XML. The name has to come back unchanged after the patched text is written out and parsed
    // again.
    const char *markup = "Tom & Jerry's <b>\"TV\"</b>";
    const PatchRow rows[] = {
        {"server, nothing configured", DLNA_DES_KIND_DMS, DLNA_DES_PATCH_DMS, "2222", nullptr, nullptr, nullptr,
         "LumoraMediaServer", "stb"},
        {"server, name and type", DLNA_DES_KIND_DMS, DLNA_DES_PATCH_DMS, "2222", "Living Room", nullptr, "pad",
         "Living Room", "pad"},
        {"server, type only", DLNA_DES_KIND_DMS, DLNA_DES_PATCH_DMS, "2222", nullptr, nullptr, "qm520t",
         "LumoraMediaServer", "qm520t"},
        {"renderer, name", DLNA_DES_KIND_DMR, DLNA_DES_PATCH_DMR, "1111", "Kitchen", "Remote", nullptr, "Kitchen",
         "stb"},
        {"RUI device ignores the device name", DLNA_DES_KIND_RUIC, DLNA_DES_PATCH_RUIC, "3333", "Kitchen",
         nullptr, "phone", "LumoraMediaRenderer", "phone"},
        {"RUI device takes its own name", DLNA_DES_KIND_RUIC, DLNA_DES_PATCH_RUIC, "3333", "Kitchen", "Remote",
         nullptr, "Remote", "stb"},
        {"name with markup stays text", DLNA_DES_KIND_DMR, DLNA_DES_PATCH_DMR, "1111", markup, nullptr, nullptr,
         markup, "stb"},
        {"UTF-8 name", DLNA_DES_KIND_DMS, DLNA_DES_PATCH_DMS, "2222", "Wohnzimmer \xc3\xbc \xe2\x82\xac", nullptr,
         nullptr, "Wohnzimmer \xc3\xbc \xe2\x82\xac", "stb"},
    };
    for (const PatchRow &r : rows) {
        SCOPED_TRACE(r.label);
        // All three settings are written for every row, including the null ones, because a value
        // left from the row before would change the result.
        SetText(&sdk::g_pcUpnpDeviceName, r.deviceName);
        SetText(&g_pcRuicName, r.ruicName);
        SetText(&sdk::g_pcUpnpProductType, r.productType);
        char *udn = nullptr, *out = nullptr;
        ASSERT_EQ(UpnpCommonChangeDeviceDescription(DlnaBuiltInDescription(r.desKind), &udn, &out, r.role,
                                                    r.patchKind),
                  0);
        std::string udnText = Take(udn), patched = Take(out);
        // The UDN handed back to the caller must equal the one DlnaGetUDN makes for the role. The
        // parsed document is compared with it further down, so all three agree.
        EXPECT_EQ(udnText, Take(DlnaGetUDN(r.role)));

        IxmlDoc before = ParseXml(DlnaBuiltInDescription(r.desKind));
        IxmlDoc after = ParseXml(patched.c_str());
        ASSERT_TRUE(after) << patched;
        IXML_Node *device = DeviceOf(after.get());
        EXPECT_EQ(ChildText(device, "UDN"), udnText);
        EXPECT_EQ(ChildText(device, "friendlyName"), r.wantName);
        // A name pasted in without escaping would turn <b> into an element. No child elements
        // means that it went in as plain text.
        EXPECT_TRUE(ChildElements(Child(device, "friendlyName")).empty()) << "markup became elements";
        EXPECT_EQ(ChildText(device, "productType"), r.wantType);
        // Compares names and order with the unpatched description, so the patch can neither add,
        // drop nor move a child of the device.
        EXPECT_EQ(ChildElementNames(device), ChildElementNames(DeviceOf(before.get())));
        for (const char *kept : {"deviceType", "manufacturer", "modelName", "modelURL", "serialNumber"})
            EXPECT_EQ(ChildText(device, kept), ChildText(DeviceOf(before.get()), kept)) << kept;
        EXPECT_EQ(ChildElements(Child(device, "serviceList")).size(),
                  ChildElements(Child(DeviceOf(before.get()), "serviceList")).size());
    }
}

// This form takes no patch kind. Both names are set so that the result shows which one it uses:
// "Den", the device name, and not the RUI client's own name.
TEST_F(DescriptionsTest, OlderExportedFormPatchesWithTheDeviceName) {
    SetText(&sdk::g_pcUpnpDeviceName, "Den");
    SetText(&g_pcRuicName, "Remote");
    char *udn = nullptr, *out = nullptr;
    ASSERT_EQ(DlnaChangeDeviceDescription(DlnaBuiltInDescription(DLNA_DES_KIND_DMR), &udn, &out, "1111"), 0);
    EXPECT_EQ(Take(udn), "uuid:bb5e21ce-1111-11b2-f918-0a1b2c3d4e5f");
    IxmlDoc doc = ParseXml(Take(out).c_str());
    ASSERT_TRUE(doc);
    EXPECT_EQ(ChildText(DeviceOf(doc.get()), "friendlyName"), "Den");

    // The two setters change a parsed document in place, so the new values are read back from the
    // same document without writing it out. Their failures are checked only as non-zero, with no
    // particular code expected.
    IxmlDoc own = ParseXml(DlnaBuiltInDescription(DLNA_DES_KIND_DMS));
    EXPECT_EQ(DlnaChangeDescriptionFriendlyName(own.get(), "A"), 0);
    EXPECT_EQ(DlnaChangeDescriptionProductType(own.get(), "pc"), 0);
    EXPECT_EQ(ChildText(DeviceOf(own.get()), "friendlyName"), "A");
    EXPECT_EQ(ChildText(DeviceOf(own.get()), "productType"), "pc");
    EXPECT_NE(DlnaChangeDescriptionFriendlyName(nullptr, "A"), 0);
    EXPECT_NE(DlnaChangeDescriptionProductType(own.get(), nullptr), 0);
}

// The %s is a plain marker that Minimal replaces; the text never goes through printf, so percent
// signs in the inserted children are harmless.
const char *const kMinimal =
    "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\"><device>%s</device></root>";

std::string Minimal(const std::string &deviceChildren) {
    std::string text = kMinimal;
    return text.replace(text.find("%s"), 2, deviceChildren);
}

// Covers which elements the patch insists on. A UDN is always needed, a friendlyName only when a
// name is configured, and a productType never.
TEST_F(DescriptionsTest, PatchOfIncompleteOrBrokenDescriptions) {
    struct Row {
        const char *label;
        std::string text;
        uint32_t kind;
        const char *name, *type;
        int32_t want;  // 0, 1, or -1 for "the parser's error (not 0, not 1)"
        // Rows that leave these out expect the element to be absent after success. In rows that
        // expect an error they are not looked at.
        const char *wantName = nullptr, *wantType = nullptr;  // after success; nullptr = element absent
    };
    // The pairs matter: a missing friendlyName succeeds with no name configured and returns 1 once
    // "Den" is set. Empty elements and one whose first child is a comment must also take the new
    // value, so the patch can't count on finding a text node first.
    const Row rows[] = {
        {"no productType, type configured", Minimal("<UDN>uuid:</UDN><friendlyName>F</friendlyName>"), 0, nullptr,
         "pad", 0, "F", nullptr},
        {"no friendlyName, no name configured", Minimal("<UDN>uuid:</UDN><productType>stb</productType>"), 0,
         nullptr, "pc", 0, nullptr, "pc"},
        {"no friendlyName, name configured", Minimal("<UDN>uuid:</UDN>"), 0, "Den", nullptr, 1},
        {"empty friendlyName and UDN take the values", Minimal("<UDN/><friendlyName></friendlyName>"), 1, "Den",
         nullptr, 0, "Den", nullptr},
        {"friendlyName with a comment first", Minimal("<UDN>uuid:</UDN><friendlyName><!--x-->Old</friendlyName>"),
         1, "Den", nullptr, 0, "Den", nullptr},
        {"no UDN", Minimal("<friendlyName>F</friendlyName>"), 0, nullptr, nullptr, 1},
        {"unknown kind", Minimal("<UDN>uuid:</UDN>"), 2, nullptr, nullptr, 1},
        {"not XML", "this is not a description", 0, nullptr, nullptr, -1},
        {"unclosed element", "<root><device><UDN>uuid:</UDN>", 0, nullptr, nullptr, -1},
        {"empty text", "", 0, nullptr, nullptr, -1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.label);
        SetText(&sdk::g_pcUpnpDeviceName, r.name);
        SetText(&sdk::g_pcUpnpProductType, r.type);
        char *udn = nullptr;
        char *out = reinterpret_cast<char *>(1);
        int32_t rc = UpnpCommonChangeDeviceDescription(r.text.c_str(), &udn, &out, "2222", r.kind);
        // Taken before the result is checked, so a UDN handed out by a failing call is released as
        // well.
        std::string udnText = Take(udn);
        // Broken XML has to stay distinguishable from a well-formed description that lacks
        // something, which gives 1. The exact parser code is left open.
        if (r.want == -1) {
            EXPECT_NE(rc, 0);
            EXPECT_NE(rc, 1);
        } else {
            EXPECT_EQ(rc, r.want);
        }
        // Decided by the actual result, not the expected one, so a row that fails unexpectedly
        // still has its output checked for nullptr and then skips the document checks.
        if (rc != 0) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        std::string patched = Take(out);
        EXPECT_EQ(udnText, "uuid:bb5e21ce-2222-11b2-f918-0a1b2c3d4e5f");
        IxmlDoc doc = ParseXml(patched.c_str());
        ASSERT_TRUE(doc) << patched;
        IXML_Node *device = DeviceOf(doc.get());
        EXPECT_EQ(ChildText(device, "UDN"), udnText);
        if (r.wantName)
            EXPECT_EQ(ChildText(device, "friendlyName"), r.wantName);
        else
            EXPECT_EQ(Child(device, "friendlyName"), nullptr);
        if (r.wantType)
            EXPECT_EQ(ChildText(device, "productType"), r.wantType);
        else
            EXPECT_EQ(Child(device, "productType"), nullptr) << "productType must not be added";
    }

    char *udn = nullptr, *out = nullptr;
    const char *text = DlnaBuiltInDescription(DLNA_DES_KIND_DMS);
    // One pointer is null in each call and every case returns 1. The checks after the calls show
    // that the outputs still available were left at nullptr.
    EXPECT_EQ(UpnpCommonChangeDeviceDescription(nullptr, &udn, &out, "2222", 0), 1);
    EXPECT_EQ(UpnpCommonChangeDeviceDescription(text, nullptr, &out, "2222", 0), 1);
    EXPECT_EQ(UpnpCommonChangeDeviceDescription(text, &udn, nullptr, "2222", 0), 1);
    EXPECT_EQ(UpnpCommonChangeDeviceDescription(text, &udn, &out, nullptr, 0), 1);
    EXPECT_EQ(udn, nullptr);
    EXPECT_EQ(out, nullptr);
}

// ---- Description files ----

TEST_F(DescriptionsTest, ConfiguredDirectoryServesTheFilesAndNeverFallsBack) {
    // Has to come before WriteFile, which builds its paths from the directory made here.
    const std::string &dir = UseDesDir();
    const std::string server = Minimal("<UDN>uuid:</UDN><friendlyName>FromFile</friendlyName>");
    // A control byte, a byte that is not valid UTF-8 and a CR LF pair: any parsing, re-encoding or
    // line-end translation during the read would break the comparison.
    const std::string binary = "<?xml version=\"1.0\"?>\n<!-- \x01\xff\r\n -->\n";
    WriteFile("dmsdes.xml", server);
    WriteFile("ruicdes.xml", binary);
    mkdir((dir + "/dmrdes.xml").c_str(), 0700);  // a directory where the file should be

    EXPECT_EQ(Take(DlnaGetDesByDeviceType(DLNA_DES_KIND_DMS)), server);
    EXPECT_EQ(Take(DlnaGetDesByDeviceType(DLNA_DES_KIND_RUIC)), binary) << "read whole, byte for byte";
    EXPECT_EQ(Take(DlnaGetDesByDeviceType(DLNA_DES_KIND_DMR)), "<null>") << "not a regular file";
    // The same kind was read successfully a moment ago, so nullptr now also shows that file
    // contents are not kept between calls.
    unlink((dir + "/ruicdes.xml").c_str());
    EXPECT_EQ(Take(DlnaGetDesByDeviceType(DLNA_DES_KIND_RUIC)), "<null>") << "missing file: no built-in fallback";

    // An empty file is a successful read and gives an empty string. nullptr is kept for failures,
    // such as a missing file, a directory or an empty path.
    WriteFile("empty.xml", "");
    EXPECT_EQ(Take(DlnaGetDesFromFile((dir + "/empty.xml").c_str())), "");
    EXPECT_EQ(Take(DlnaGetDesFromFile((dir + "/none.xml").c_str())), "<null>");
    EXPECT_EQ(Take(DlnaGetDesFromFile(dir.c_str())), "<null>");
    EXPECT_EQ(DlnaGetDesFromFile(""), nullptr);
    EXPECT_EQ(DlnaGetDesFromFile(nullptr), nullptr);

    std::string fifo = dir + "/fifo.xml";
    // Nothing ever opens the other end. An ordinary blocking open for reading would wait forever,
    // so a regression here shows up as a hanging test and not as a failed check.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Take(DlnaGetDesFromFile(fifo.c_str())), "<null>") << "a FIFO neither blocks nor is read";

    // The file's description goes through the same patch; it has no
    // productType, which is accepted and not added.
    SetText(&sdk::g_pcUpnpDeviceName, "Den");
    SetText(&sdk::g_pcUpnpProductType, "pad");
    char *text = DlnaGetDesByDeviceType(DLNA_DES_KIND_DMS);
    char *udn = nullptr, *out = nullptr;
    ASSERT_EQ(UpnpCommonChangeDeviceDescription(text, &udn, &out, "2222", 0), 0);
    // The source text still belongs to the caller after the patch, which returns its result in a
    // separate allocation, so text, udn and out are each released once.
    std::free(text);
    std::free(udn);
    IxmlDoc doc = ParseXml(Take(out).c_str());
    ASSERT_TRUE(doc);
    EXPECT_EQ(ChildText(DeviceOf(doc.get()), "friendlyName"), "Den");
    EXPECT_EQ(Child(DeviceOf(doc.get()), "productType"), nullptr);

    // The renderer kind gave nullptr while the directory was set. Getting its built-in text now
    // shows that the fallback depends only on whether a directory is configured.
    DlnaFreeDesPath();
    EXPECT_EQ(Take(DlnaGetDesByDeviceType(DLNA_DES_KIND_DMR)), DlnaBuiltInDescription(DLNA_DES_KIND_DMR));
}

TEST_F(DescriptionsTest, FileNamesStayInsideTheDirectory) {
    // Has to run before UseDesDir. The name itself is acceptable, so the nullptr can only come
    // from the missing directory.
    EXPECT_EQ(DlnaGenDesFileName("dmsdes.xml"), nullptr) << "no directory configured";
    // The slash is added here so that an accepted name is expected as the directory, one slash and
    // the unchanged name.
    const std::string dir = UseDesDir() + "/";
    struct Row {
        const char *name;
        bool accepted;
    };
    // A slash anywhere, an empty name, and exactly "." or ".." are refused. Leading dots alone are
    // not a reason: "..dmsdes.xml" is an ordinary file name and passes.
    const Row rows[] = {
        {"dmsdes.xml", true}, {"..dmsdes.xml", true}, {"a b.xml", true},
        {"../dmsdes.xml", false}, {"..", false}, {".", false}, {"", false},
        {"sub/dmsdes.xml", false}, {"/etc/passwd", false}, {"dmsdes.xml/", false},
    };
    for (const Row &r : rows) {
        std::string got = Take(DlnaGenDesFileName(r.name));
        EXPECT_EQ(got, r.accepted ? dir + r.name : "<null>") << "'" << r.name << "'";
    }
    EXPECT_EQ(DlnaGenDesFileName(nullptr), nullptr);
    // A built-in text is passed in, yet the refused name still gives nullptr. With a directory
    // configured, a bad name is an error and must not quietly turn into the default description.
    EXPECT_EQ(DlnaGetDescription("../dmsdes.xml", "built-in"), nullptr) << "no fallback for a refused name";
}

}  // namespace
