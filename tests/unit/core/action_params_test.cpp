// Parameter lists and the generic action path: what the application's
// callback receives from a SOAP request, and what its answer becomes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/dispatch.h"
#include "support/action_request.h"

namespace {

using testsupport::ActionRequest;
using testsupport::NameValues;

constexpr const char *kAvtId = "urn:upnp-org:serviceId:AVTransport";
constexpr const char *kAvtType = "urn:schemas-upnp-org:service:AVTransport:1";
// With the stub source below, just this handle together with kAvtId yields a service type; another
// pair gives null.
constexpr UpnpDevice_Handle kDevice = 3;

// Names and values are copied into strings, so the result outlives the list. The counted entries
// must not be null, since a std::string cannot be built from a null pointer. A count of zero or
// less gives an empty result without touching the arrays.
NameValues ToPairs(const DlnaParamsList &list) {
    NameValues out;
    for (int32_t i = 0; i < list.iParamCount; ++i)
        out.emplace_back(list.ppcParam_name[i], list.ppcParamVal[i]);
    return out;
}

// Heap list in the form the application hands back; nullptr entries stay NULL.
DlnaParamsList HeapList(std::initializer_list<std::pair<const char *, const char *>> pairs) {
    DlnaParamsList list{nullptr, nullptr, static_cast<int32_t>(pairs.size())};
    // One spare slot is allocated so that an empty list still asks calloc for a non-zero size and
    // gets real arrays. The arrays and the strings are separate heap blocks, each to be freed on
    // its own.
    list.ppcParam_name = static_cast<char **>(std::calloc(pairs.size() + 1, sizeof(char *)));
    list.ppcParamVal = static_cast<char **>(std::calloc(pairs.size() + 1, sizeof(char *)));
    int i = 0;
    for (const auto &p : pairs) {
        list.ppcParam_name[i] = p.first ? strdup(p.first) : nullptr;
        list.ppcParamVal[i] = p.second ? strdup(p.second) : nullptr;
        ++i;
    }
    return list;
}

// What the application's callback saw, and what it answers next.
struct Script {
    int calls = 0;
    std::string action, serviceType;
    NameValues in;
    int32_t result = 0;
    // The lambda captures nothing, so it converts to a plain function pointer, and a case can swap
    // in its own maker. The default answers with an empty list.
    DlnaParamsList (*makeOut)() = [] { return DlnaParamsList{nullptr, nullptr, 0}; };
};
// The callback has no parameter through which a test could pass its own state, so the script has
// to be global. It is reset before each request; otherwise the call count would run on from case
// to case.
Script gScript;

// The incoming list is copied during the call, so the checks afterwards do not depend on how long
// it lives. The outgoing list is filled even when the scripted result is a failure, which lets a
// test pair an error with a full list.
int32_t ScriptedCallback(const char *action, const char *serviceType, DlnaParamsList *in, DlnaParamsList *out,
                         uint32_t) {
    ++gScript.calls;
    gScript.action = action;
    gScript.serviceType = serviceType;
    gScript.in = ToPairs(*in);
    *out = gScript.makeOut();
    return gScript.result;
}

char *AvtOfDevice3(UpnpDevice_Handle device, const char *serviceId) {
    // A fresh heap copy is returned at each match, not the constant itself, so the result can be
    // passed to free.
    return device == kDevice && std::strcmp(serviceId, kAvtId) == 0 ? strdup(kAvtType) : nullptr;
}

class GenericPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        gScript = Script{};
        // The source is process-wide state. The setter returns the one it replaces, which TearDown
        // puts back so that later tests do not look up types through this stub.
        previous_ = DlnaSetServiceTypeSource(AvtOfDevice3);
    }
    void TearDown() override { DlnaSetServiceTypeSource(previous_); }
    DlnaServiceTypeSource previous_ = nullptr;
};

// Each case sends one request through the generic path and then checks either what the callback
// saw or the error set in its place. Code 0 means the callback was reached; 402 means that the
// request was refused before it.
TEST_F(GenericPathTest, ArgumentsReachTheCallbackInTheirDocumentedForm) {
    struct Case {
        const char *name;
        const char *action;
        const char *xml;  // nullptr: no argument document
        int code;         // 0: reached the callback
        NameValues in;
    };
    // Text stays escaped on its way to the callback: the parsed value a<b & c arrives as a&lt;b
    // &amp; c, and CDATA gets the same form, quotes included. Real child elements keep their angle
    // brackets, so <b>x</b> is told apart from escaped text. In an envelope the body's element is
    // taken even as PlayNow for the action Play, while a bare Stop element for Play ends in 402.
    const Case cases[] = {
        {"no arguments", "Stop", "<u:Stop xmlns:u=\"urn:schemas-upnp-org:service:AVTransport:1\"/>", 0, {}},
        {"only white space inside", "Stop", "<u:Stop xmlns:u=\"urn:x\">\n   \n</u:Stop>", 0, {}},
        {"stray text between arguments", "Play",
         "<u:Play xmlns:u=\"urn:x\"> junk <InstanceID>0</InstanceID>more<Speed>1</Speed>tail</u:Play>", 0,
         {{"InstanceID", "0"}, {"Speed", "1"}}},
        {"another prefix", "Play", "<m:Play xmlns:m=\"urn:x\"><InstanceID>0</InstanceID></m:Play>", 0,
         {{"InstanceID", "0"}}},
        {"default namespace", "Play", "<Play xmlns=\"urn:x\"><InstanceID>0</InstanceID><Speed>1</Speed></Play>", 0,
         {{"InstanceID", "0"}, {"Speed", "1"}}},
        {"prefix declared on the envelope, outside the action element", "Play",
         "<u:Play><InstanceID>0</InstanceID></u:Play>", 0, {{"InstanceID", "0"}}},
        {"a prefixed argument is named by its local name", "Play",
         "<u:Play xmlns:u=\"urn:x\"><u:InstanceID>0</u:InstanceID></u:Play>", 0, {{"InstanceID", "0"}}},
        {"less-than arrives escaped", "SetAVTransportURI",
         "<u:SetAVTransportURI xmlns:u=\"urn:x\"><Title>a&lt;b &amp; c</Title></u:SetAVTransportURI>", 0,
         {{"Title", "a&lt;b &amp; c"}}},
        {"DIDL-Lite metadata stays escaped", "SetAVTransportURI",
         "<u:SetAVTransportURI xmlns:u=\"urn:x\"><CurrentURIMetaData>&lt;DIDL-Lite xmlns=&quot;urn:d&quot;&gt;"
         "&lt;item id=&quot;1&quot;/&gt;&lt;/DIDL-Lite&gt;</CurrentURIMetaData></u:SetAVTransportURI>",
         0, {{"CurrentURIMetaData", "&lt;DIDL-Lite xmlns=&quot;urn:d&quot;&gt;&lt;item id=&quot;1&quot;/&gt;"
                                    "&lt;/DIDL-Lite&gt;"}}},
        {"CDATA arrives escaped like text", "SetAVTransportURI",
         "<u:SetAVTransportURI xmlns:u=\"urn:x\"><CurrentURIMetaData><![CDATA[<DIDL-Lite a=\"1\"/>]]>"
         "</CurrentURIMetaData></u:SetAVTransportURI>",
         0, {{"CurrentURIMetaData", "&lt;DIDL-Lite a=&quot;1&quot;/&gt;"}}},
        {"empty elements give empty values", "Browse",
         "<u:Browse xmlns:u=\"urn:x\"><Filter/><SortCriteria></SortCriteria><ObjectID>0</ObjectID></u:Browse>", 0,
         {{"Filter", ""}, {"SortCriteria", ""}, {"ObjectID", "0"}}},
        {"attributes of an argument are not its value", "Play",
         "<u:Play xmlns:u=\"urn:x\"><Speed dt=\"x&gt;y\">1</Speed></u:Play>", 0, {{"Speed", "1"}}},
        {"nested markup kept as markup", "X_Set", "<u:X_Set xmlns:u=\"urn:x\"><Data><b>x</b></Data></u:X_Set>", 0,
         {{"Data", "<b>x</b>"}}},
        {"a whole envelope", "Play",
         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header><h>1</h></s:Header>"
         "<s:Body><u:Play xmlns:u=\"urn:x\"><InstanceID>0</InstanceID></u:Play></s:Body></s:Envelope>",
         0, {{"InstanceID", "0"}}},
        {"an envelope whose body element has another name", "Play",
         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
         "<u:PlayNow xmlns:u=\"urn:x\"><InstanceID>0</InstanceID></u:PlayNow></s:Body></s:Envelope>",
         0, {{"InstanceID", "0"}}},
        {"no argument document", "Play", nullptr, 402, {}},
        {"no action element", "Play", "<u:Stop xmlns:u=\"urn:x\"><InstanceID>0</InstanceID></u:Stop>", 402, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gScript = Script{};
        ActionRequest request(kAvtId, c.action, c.xml);
        // The case without a document has nothing to parse, so parsing is required just for the
        // others.
        ASSERT_TRUE(!c.xml || request.parsed());
        DlnaCommonHandleActionRequest(kDevice, request.get(), ScriptedCallback);
        EXPECT_EQ(request.ErrCode(), c.code);
        if (c.code == 0) {
            EXPECT_EQ(gScript.calls, 1);
            EXPECT_EQ(gScript.action, c.action);
            EXPECT_EQ(gScript.serviceType, kAvtType);
            EXPECT_EQ(gScript.in, c.in);
            // The response is named after the requested action with the prefix u, whatever the
            // request used: m:Play, an unprefixed Play and PlayNow are all answered by
            // u:PlayResponse.
            EXPECT_EQ(request.ResponseName(), std::string("u:") + c.action + "Response");
        } else {
            EXPECT_EQ(gScript.calls, 0);
            EXPECT_EQ(request.ErrStr(), "Invalid Args");
            // A refused request must carry no response document beside its error code.
            EXPECT_EQ(request.Result(), nullptr);
        }
    }
}

// The request is the same in all the rows, and the script decides the answer. The outgoing list is
// judged after the callback has run, so a refused answer still counts one call.
TEST_F(GenericPathTest, TheCallbackAnswerBecomesTheResponse) {
    struct Case {
        const char *name;
        int32_t result;
        DlnaParamsList (*makeOut)();
        int code;
        NameValues response;
    };
    // An accepted list keeps its order, B before A, and x<y reads back unchanged from the
    // response. A null name or value, a negative count, a missing array and a failing callback all
    // end in the same 401.
    const Case cases[] = {
        {"out-arguments in list order", 0, [] { return HeapList({{"B", "2"}, {"A", "x<y"}}); }, 0,
         {{"B", "2"}, {"A", "x<y"}}},
        {"no out-arguments", 0, [] { return DlnaParamsList{nullptr, nullptr, 0}; }, 0, {}},
        {"a NULL value", 0, [] { return HeapList({{"A", "1"}, {"B", nullptr}}); }, 401, {}},
        {"a NULL name", 0, [] { return HeapList({{nullptr, "1"}}); }, 401, {}},
        {"a negative count", 0,
         [] {
             // Starting from an empty heap list gives real arrays, so the count of -1 is the one
             // thing wrong with it.
             DlnaParamsList l = HeapList({});
             l.iParamCount = -1;
             return l;
         },
         401, {}},
        {"count without a names array", 0,
         [] {
             DlnaParamsList l = HeapList({{"A", "1"}});
             // The name and its array are freed by hand before the pointer is cleared, because
             // nothing could reach them through the list afterwards. The count stays 1, which is
             // what makes the missing array an error.
             std::free(l.ppcParam_name[0]);
             std::free(l.ppcParam_name);
             l.ppcParam_name = nullptr;
             return l;
         },
         401, {}},
        {"the callback fails", 1, [] { return HeapList({{"A", "1"}}); }, 401, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gScript = Script{};
        // The result and the maker are set after the reset above; in the other order the reset
        // would wipe them.
        gScript.result = c.result;
        gScript.makeOut = c.makeOut;
        ActionRequest request(kAvtId, "X_Query", "<u:X_Query xmlns:u=\"urn:x\"><Q>1</Q></u:X_Query>");
        DlnaCommonHandleActionRequest(kDevice, request.get(), ScriptedCallback);
        EXPECT_EQ(gScript.calls, 1);
        EXPECT_EQ(request.ErrCode(), c.code);
        if (c.code == 0) {
            EXPECT_EQ(request.ResponseName(), "u:X_QueryResponse");
            EXPECT_EQ(request.ResponseNamespace(), kAvtType);
            EXPECT_EQ(request.ResponseArgs(), c.response);
        } else {
            EXPECT_EQ(request.ErrStr(), "Invalid Action");
            EXPECT_EQ(request.Result(), nullptr);
        }
    }
}

// Without a service type the request is answered with 401 and the callback is not reached. The
// first case fails on the service id, the second on the handle, which is 4 instead of 3.
TEST_F(GenericPathTest, ServiceTypeComesFromTheDevice) {
    struct Case {
        const char *name;
        UpnpDevice_Handle device;
        const char *serviceId;
    };
    const Case cases[] = {
        {"service the device does not have", kDevice, "urn:upnp-org:serviceId:RenderingControl"},
        {"another device", kDevice + 1, kAvtId},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gScript = Script{};
        ActionRequest request(c.serviceId, "Play", "<u:Play xmlns:u=\"urn:x\"/>");
        DlnaCommonHandleActionRequest(c.device, request.get(), ScriptedCallback);
        EXPECT_EQ(gScript.calls, 0);
        EXPECT_EQ(request.ErrCode(), 401);
        EXPECT_EQ(request.ErrStr(), "Invalid Action");
    }
    // The SDK's registry knows no such handle either.
    DlnaSetServiceTypeSource(nullptr);
    // With the stub removed, the lookup falls back to the SDK's own registry. TearDown then
    // restores the source that was set before the test.
    ActionRequest request(kAvtId, "Play", "<u:Play xmlns:u=\"urn:x\"/>");
    DlnaCommonHandleActionRequest(12345, request.get(), ScriptedCallback);
    EXPECT_EQ(gScript.calls, 0);
    EXPECT_EQ(request.ErrCode(), 401);
}

// The record is built by hand and passed straight in, so no device has to be registered. Its first
// two texts are the id to compare and the type to return.
TEST(ActionParamsTest, FindServiceTypeById) {
    sdk::Handle_Info info;
    info.HType = sdk::HND_DEVICE;
    info.services = {{"urn:upnp-org:serviceId:ConnectionManager", "urn:schemas-upnp-org:service:ConnectionManager:1",
                      "", "", ""},
                     {kAvtId, kAvtType, "", "", ""}};
    struct Case {
        const char *name;
        const sdk::Handle_Info *info;
        const char *serviceId;
        const char *expected;
    };
    const Case cases[] = {
        {"second service", &info, kAvtId, kAvtType},
        {"compared exactly", &info, "urn:upnp-org:serviceId:avtransport", nullptr},
        {"prefix is not a match", &info, "urn:upnp-org:serviceId:AV", nullptr},
        {"no record", nullptr, kAvtId, nullptr},
        {"no service id", &info, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char *type = DlnaFindServiceTypeById(c.info, c.serviceId);
        // Both sides turn null into the same text, so a miss can be compared and printed without
        // building a string from a null pointer.
        EXPECT_EQ(type ? std::string(type) : "(null)", c.expected ? c.expected : "(null)");
        // The type found is a heap copy that the caller frees; for a miss this is free(nullptr),
        // which does nothing.
        std::free(type);
    }
}

TEST(ActionParamsTest, ReaderFindsTheElementByQualifiedThenLocalName) {
    const char *xml =
        "<root><a:X xmlns:a=\"urn:a\"><A>1</A></a:X><u:X xmlns:u=\"urn:u\"><B>2</B></u:X>"
        "<m:BrowseResponse xmlns:m=\"urn:m\"><Result>&lt;DIDL-Lite/&gt;</Result><NumberReturned>0</NumberReturned>"
        "</m:BrowseResponse></root>";
    IXML_Document *doc = nullptr;
    ASSERT_EQ(ixmlParseBufferEx(xml, &doc), IXML_SUCCESS);
    struct Case {
        const char *name;
        const char *element;
        int32_t result;
        NameValues list;
    };
    // The full name is tried over the whole document before the local name. So u:X passes over the
    // earlier a:X and gives B, while plain X takes a:X and gives A. No element is called
    // u:BrowseResponse, so its local name finds m:BrowseResponse.
    const Case cases[] = {
        {"qualified name preferred", "u:X", 0, {{"B", "2"}}},
        {"first of that local name", "X", 0, {{"A", "1"}}},
        {"response with another prefix", "u:BrowseResponse", 0,
         {{"Result", "&lt;DIDL-Lite/&gt;"}, {"NumberReturned", "0"}}},
        {"no such element", "u:SearchResponse", 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The count starts at 99 with null arrays, so the reader has to reset it even when it
        // finds nothing; otherwise ToPairs would read through the null arrays.
        DlnaParamsList list{nullptr, nullptr, 99};
        EXPECT_EQ(DlnaGetParamsFromXmlDocument(c.element, doc, &list), c.result);
        EXPECT_EQ(ToPairs(list), c.list);
        DlnaFreeParamList(&list);
        EXPECT_EQ(list.iParamCount, 0);
    }
    DlnaParamsList list{nullptr, nullptr, 0};
    EXPECT_EQ(DlnaGetParamsFromXmlDocument("X", nullptr, &list), 1);
    ixmlDocument_free(doc);
}

TEST(ActionParamsTest, ListValidity) {
    char n[] = "A", v[] = "1";
    char *names[] = {n, n}, *values[] = {v, v};
    // The gap is in the second slot: a count of 1 does not reach it and the list is valid, while a
    // count of 2 does and the list is refused.
    char *namesWithHole[] = {n, nullptr}, *valuesWithHole[] = {v, nullptr};
    struct Case {
        const char *name;
        DlnaParamsList list;
        // The list is held by value and cannot be null itself, so this flag makes the loop pass a
        // null pointer instead.
        bool isNull;
        int32_t expected;
    };
    const Case cases[] = {
        {"NULL record", {}, true, 1},
        {"empty, no arrays", {nullptr, nullptr, 0}, false, 0},
        {"negative count", {names, values, -1}, false, 1},
        {"two full pairs", {names, values, 2}, false, 0},
        {"only the first pairs counted", {namesWithHole, valuesWithHole, 1}, false, 0},
        {"NULL name", {namesWithHole, values, 2}, false, 1},
        {"NULL value", {names, valuesWithHole, 2}, false, 1},
        {"no names array", {nullptr, values, 2}, false, 1},
        {"no values array", {names, nullptr, 1}, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The names and values are local arrays, so this works only because the check reads the
        // list and frees nothing.
        EXPECT_EQ(DlnaCheckParamListValid(c.isNull ? nullptr : &c.list), c.expected);
    }
}

TEST(ActionParamsTest, PropertySetHoldsThePairsInOrder) {
    char n0[] = "SystemUpdateID", n1[] = "LastChange", v0[] = "5", v1[] = "<Event xmlns=\"urn:e\"/>";
    char *names[] = {n0, n1}, *values[] = {v0, v1};
    DlnaParamsList list{names, values, 2};
    IXML_Document *propertySet = nullptr;
    ASSERT_EQ(DlnaAddParamsToPropertySet(&list, &propertySet), 0);
    ASSERT_NE(propertySet, nullptr);

    IXML_Node *root = ixmlNode_getFirstChild(reinterpret_cast<IXML_Node *>(propertySet));
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(ixmlNode_getLocalName(root), "propertyset");
    EXPECT_STREQ(ixmlNode_getNamespaceURI(root), "urn:schemas-upnp-org:event-1-0");
    NameValues seen;
    for (IXML_Node *p = ixmlNode_getFirstChild(root); p; p = ixmlNode_getNextSibling(p)) {
        // Nodes that are not elements, such as white space between the properties, are skipped.
        if (ixmlNode_getNodeType(p) != eELEMENT_NODE)
            continue;
        std::string name = ixmlNode_getNodeName(p);  // built by the SDK: no local name recorded
        // The prefix is cut off at the colon. For a name without one, find gives npos, and npos +
        // 1 wraps to 0, so the whole name is compared.
        EXPECT_EQ(name.substr(name.find(':') + 1), "property");
        NameValues inner = ActionRequest::ChildTexts(p);
        // Each property element carries exactly one variable, so two pairs make two properties,
        // not one with two children.
        ASSERT_EQ(inner.size(), 1u);
        seen.push_back(inner[0]);
    }
    // Values are text: the LastChange markup goes out escaped and reads back as it was.
    EXPECT_EQ(seen, (NameValues{{"SystemUpdateID", "5"}, {"LastChange", "<Event xmlns=\"urn:e\"/>"}}));
    ixmlDocument_free(propertySet);

    // The list points at this array, so the gap is seen through it without building a new list.
    values[1] = nullptr;
    // The document was freed above. Clearing the pointer avoids a stale address and lets the last
    // check show that a refused list produces no document.
    propertySet = nullptr;
    EXPECT_EQ(DlnaAddParamsToPropertySet(&list, &propertySet), 1);
    EXPECT_EQ(propertySet, nullptr);
}

}  // namespace
