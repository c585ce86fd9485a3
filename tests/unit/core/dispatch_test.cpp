// The dispatcher: table lookup, handler results into SOAP answers, the
// generic route, and the error text limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/dispatch.h"
#include "support/action_request.h"
#include "support/log_capture.h"

namespace {

using testsupport::ActionRequest;
using testsupport::NameValues;

constexpr const char *kAvtId = "urn:upnp-org:serviceId:AVTransport";
constexpr const char *kAvtType = "urn:schemas-upnp-org:service:AVTransport:1";
constexpr const char *kRcsId = "urn:upnp-org:serviceId:RenderingControl";
constexpr const char *kRcsType = "urn:schemas-upnp-org:service:RenderingControl:1";

const std::string &LongText() {
    static const std::string text = [] {
        std::string t;
        for (int i = 0; t.size() < 300; ++i)
            t += static_cast<char>('a' + i % 26);
        return t;
    }();
    return text;
}

int32_t PlayWithOutArgs(DlnaActionInfo *info) {
    char n0[] = "Track", n1[] = "Meta", v0[] = "1", v1[] = "a<b";
    char *names[] = {n0, n1};
    char *values[] = {v0, v1};
    DlnaParamsList list{names, values, 2};
    return DlnaAddActionResponseParams(info, &list);
}
int32_t SucceedsSilently(DlnaActionInfo *) { return 0; }
int32_t FailsWithoutCode(DlnaActionInfo *info) {
    DlnaAddParamToActionResponse(info, "Half", "built");
    return 1;
}
int32_t Fails718LongText(DlnaActionInfo *info) {
    DlnaAddParamToActionResponse(info, "Half", "built");
    info->iErrCode = 718;
    info->pcErrStr = LongText().c_str();
    return 1;
}
int32_t FailsCodeWithoutText(DlnaActionInfo *info) {
    info->iErrCode = 402;
    return 1;
}
// A code left behind on success does not turn it into a failure.
int32_t SucceedsWithStaleCode(DlnaActionInfo *info) {
    info->iErrCode = 701;
    info->pcErrStr = "Transition not available";
    return DlnaAddParamToActionResponse(info, nullptr, nullptr);
}

const DlnaActionFnTblRow kAvtActions[] = {
    {"Play", PlayWithOutArgs},
    {"Stop", SucceedsSilently},
    {"Pause", FailsWithoutCode},
    {"Seek", Fails718LongText},
    {"Next", FailsCodeWithoutText},
    {"Previous", SucceedsWithStaleCode},
    {"Play", FailsWithoutCode},  // never reached: the first row wins
    {nullptr, nullptr},
    {"Record", SucceedsSilently},  // after the end row: not part of the table
};
const DlnaActionFnTblRow kNoActions[] = {{nullptr, nullptr}};
const DlnaServiceTblRow kServices[] = {
    {kAvtId, kAvtType, kAvtActions},
    {kRcsId, kRcsType, kNoActions},
    {nullptr, nullptr, nullptr},
};
const DlnaServiceTblRow kEmptyServices[] = {{nullptr, nullptr, nullptr}};

DlnaActionHandlerInd NoGenericCallback(bool *, UpnpDevice_Handle *) { return nullptr; }
const DlnaGenericActionRoute kNoGeneric{NoGenericCallback, "not reached"};

TEST(DispatchTest, TableLookupAndHandlerResults) {
    struct Case {
        const char *name;
        const DlnaServiceTblRow *table;
        const char *serviceId;
        const char *action;
        int code;
        std::string text;
        std::string response;  // "" = no result document
        NameValues args;
    };
    const Case cases[] = {
        {"empty service table", kEmptyServices, kAvtId, "Play", 401, "Unknown Service ID", "", {}},
        {"service id compared exactly", kServices, "urn:upnp-org:serviceId:avtransport", "Play", 401,
         "Unknown Service ID", "", {}},
        {"known service, unknown action", kServices, kAvtId, "GetMediaInfo", 401, "Invalid Action", "", {}},
        {"action name compared exactly", kServices, kAvtId, "play", 401, "Invalid Action", "", {}},
        {"rows after the end row are not read", kServices, kAvtId, "Record", 401, "Invalid Action", "", {}},
        {"service with an empty action table", kServices, kRcsId, "GetVolume", 401, "Invalid Action", "", {}},
        {"success with out-arguments", kServices, kAvtId, "Play", 0, "", "u:PlayResponse",
         {{"Track", "1"}, {"Meta", "a<b"}}},
        {"success without out-arguments", kServices, kAvtId, "Stop", 0, "", "u:StopResponse", {}},
        {"success wins over a stale code", kServices, kAvtId, "Previous", 0, "", "u:PreviousResponse", {}},
        {"failure without a code", kServices, kAvtId, "Pause", 401, "Invalid Action", "", {}},
        {"failure with code and long text", kServices, kAvtId, "Seek", 718, LongText().substr(0, 179), "", {}},
        {"failure with a code and no text", kServices, kAvtId, "Next", 402, "Invalid Args", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ActionRequest request(c.serviceId, c.action, "<u:X xmlns:u=\"urn:x\"/>");
        DlnaDispatchActionRequest(request.get(), c.table, kNoGeneric);
        EXPECT_EQ(request.ErrCode(), c.code);
        if (c.code != 0) {
            EXPECT_EQ(request.ErrStr(), c.text);
        }
        EXPECT_EQ(request.ResponseName(), c.response);
        if (!c.response.empty()) {
            EXPECT_EQ(request.ResponseNamespace(), kAvtType);
            EXPECT_EQ(request.ResponseArgs(), c.args);
        }
    }
}

TEST(DispatchTest, LookupReportsServiceTypeWhenOnlyTheActionIsUnknown) {
    struct Case {
        const char *name;
        const char *serviceId;
        const char *action;
        int32_t result;
        const char *serviceType;
        DlnaActionFn handler;
    };
    const Case cases[] = {
        {"both found", kAvtId, "Seek", 0, kAvtType, Fails718LongText},
        {"first matching row wins", kAvtId, "Play", 0, kAvtType, PlayWithOutArgs},
        {"action unknown", kRcsId, "GetVolume", 1, kRcsType, nullptr},
        {"service unknown", "urn:x", "Play", 1, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ActionRequest request(c.serviceId, c.action, nullptr);
        const char *type = "stale";
        const DlnaActionFnTblRow *row = kAvtActions;
        EXPECT_EQ(DlnaFindServiceAndAction(request.get(), kServices, &type, &row), c.result);
        EXPECT_EQ(type ? std::string(type) : "(null)", c.serviceType ? c.serviceType : "(null)");
        EXPECT_EQ(row ? row->pfnHandler : nullptr, c.handler);
    }
    const char *type = "stale";
    const DlnaActionFnTblRow *row = kAvtActions;
    EXPECT_EQ(DlnaFindServiceAndAction(nullptr, kServices, &type, &row), 1);
    EXPECT_EQ(type, nullptr);
    EXPECT_EQ(row, nullptr);
}

// ---- the generic route ----

struct GenericSeen {
    int calls = 0;
    std::string action, serviceType;
};
GenericSeen gSeen;
bool gRoleUp = true;

int32_t EchoCallback(const char *action, const char *serviceType, DlnaParamsList *, DlnaParamsList *out,
                     uint32_t reserved) {
    ++gSeen.calls;
    gSeen.action = action;
    gSeen.serviceType = serviceType;
    out->ppcParam_name = static_cast<char **>(std::calloc(1, sizeof(char *)));
    out->ppcParamVal = static_cast<char **>(std::calloc(1, sizeof(char *)));
    out->ppcParam_name[0] = strdup("Reserved");
    out->ppcParamVal[0] = strdup(std::to_string(reserved).c_str());
    out->iParamCount = 1;
    return 0;
}
DlnaActionHandlerInd EchoRoute(bool *roleUp, UpnpDevice_Handle *device) {
    *roleUp = gRoleUp;
    *device = 7;
    return EchoCallback;
}
char *TypeOfDevice7(UpnpDevice_Handle device, const char *serviceId) {
    if (device != 7)
        return nullptr;
    if (std::strcmp(serviceId, kAvtId) == 0)
        return strdup(kAvtType);
    if (std::strcmp(serviceId, "urn:dvq-com:serviceId:X-Vendor") == 0)
        return strdup("urn:dvq-com:service:X-Vendor:1");
    return nullptr;
}

class GenericRouteTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSeen = {};
        gRoleUp = true;
        previous_ = DlnaSetServiceTypeSource(TypeOfDevice7);
    }
    void TearDown() override { DlnaSetServiceTypeSource(previous_); }
    DlnaServiceTypeSource previous_ = nullptr;
};

TEST_F(GenericRouteTest, ActionsTheTablesDoNotHoldGoToTheCallback) {
    const DlnaGenericActionRoute route{EchoRoute, "DMR is not init."};
    struct Case {
        const char *name;
        const DlnaServiceTblRow *table;
        const char *serviceId;
        const char *action;
        const char *serviceType;  // as the callback sees it
    };
    const Case cases[] = {
        {"empty service table", kEmptyServices, kAvtId, "Play", kAvtType},
        {"known service, unknown action", kServices, kAvtId, "X_GetKorvexId", kAvtType},
        {"service only the device description has", kServices, "urn:dvq-com:serviceId:X-Vendor", "X_Key",
         "urn:dvq-com:service:X-Vendor:1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gSeen = {};
        std::string xml = std::string("<u:") + c.action + " xmlns:u=\"" + c.serviceType + "\"/>";
        ActionRequest request(c.serviceId, c.action, xml.c_str());
        DlnaDispatchActionRequest(request.get(), c.table, route);
        EXPECT_EQ(gSeen.calls, 1);
        EXPECT_EQ(gSeen.action, c.action);
        EXPECT_EQ(gSeen.serviceType, c.serviceType);
        EXPECT_EQ(request.ErrCode(), 0);
        EXPECT_EQ(request.ResponseName(), std::string("u:") + c.action + "Response");
        EXPECT_EQ(request.ResponseNamespace(), c.serviceType);
        EXPECT_EQ(request.ResponseArgs(), (NameValues{{"Reserved", "0"}}));
    }
}

TEST_F(GenericRouteTest, TableHandlerComesFirst) {
    const DlnaGenericActionRoute route{EchoRoute, "DMR is not init."};
    ActionRequest request(kAvtId, "Play", "<u:Play xmlns:u=\"urn:x\"/>");
    DlnaDispatchActionRequest(request.get(), kServices, route);
    EXPECT_EQ(gSeen.calls, 0);
    EXPECT_EQ(request.ResponseArgs(), (NameValues{{"Track", "1"}, {"Meta", "a<b"}}));
}

TEST_F(GenericRouteTest, RoleDownAnswersWithoutCallingTheApplication) {
    testsupport::LogCapture log;
    gRoleUp = false;
    const DlnaGenericActionRoute route{EchoRoute, "DMR is not init."};
    ActionRequest request(kAvtId, "X_GetKorvexId", "<u:X_GetKorvexId xmlns:u=\"urn:x\"/>");
    DlnaDispatchActionRequest(request.get(), kServices, route);
    EXPECT_EQ(gSeen.calls, 0);
    EXPECT_TRUE(log.Contains("DMR is not init."));
    // Never a code without text: the SDK would turn that into its own 501.
    EXPECT_EQ(request.ErrCode(), 501);
    EXPECT_EQ(request.ErrStr(), "Action Failed");
    EXPECT_EQ(request.Result(), nullptr);
}

// ---- error texts ----

TEST(DispatchTest, ErrorTextIsCutTo179BytesOnACharacterBoundary) {
    const std::string e2 = "\xC3\xA9";              // é
    const std::string e3 = "\xE2\x82\xAC";          // €
    const std::string e4 = "\xF0\x9F\x98\x80";      // 😀
    auto repeat = [](const std::string &s, size_t n) {
        std::string out;
        while (n--)
            out += s;
        return out;
    };
    struct Case {
        const char *name;
        int32_t code;
        const char *text;  // nullptr: pass NULL
        std::string input;
        std::string expected;
    };
    const std::string a178(178, 'a'), a177(177, 'a'), a176(176, 'a'), a175(175, 'a');
    const Case cases[] = {
        {"300 ASCII characters", 718, "", LongText(), LongText().substr(0, 179)},
        {"exactly 179 bytes", 718, "", std::string(179, 'b'), std::string(179, 'b')},
        {"two-byte character across the cut", 718, "", a178 + e2 + "tail", a178},
        {"two-byte character ending at the cut", 718, "", a177 + e2 + "tail", a177 + e2},
        {"three-byte character across the cut", 718, "", a177 + e3 + "tail", a177},
        {"four-byte character across the cut", 718, "", a176 + e4 + "tail", a176},
        {"four-byte character ending at the cut", 718, "", a175 + e4 + "tail", a175 + e4},
        {"only two-byte characters", 718, "", repeat(e2, 150), repeat(e2, 89)},
        {"not UTF-8: plain cut", 718, "", std::string(170, 'c') + std::string(20, '\x80'),
         std::string(170, 'c') + std::string(9, '\x80')},
        {"empty text: the code's standard text", 603, "", "", "Out of Memory"},
        {"NULL text: the code's standard text", 402, nullptr, "", "Invalid Args"},
        {"NULL text, vendor code", 718, nullptr, "", "Action Failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ActionRequest request(kAvtId, "Seek", nullptr);
        DlnaSetActionError(request.get(), c.code, c.text ? c.input.c_str() : nullptr);
        EXPECT_EQ(request.ErrCode(), c.code);
        EXPECT_EQ(request.ErrStr(), c.expected);
        EXPECT_LE(request.ErrStr().size(), kDlnaMaxErrorTextLen);
    }
}

TEST(DispatchTest, ResponseOperationsBuildOneResponseElement) {
    ActionRequest request(kAvtId, "GetPositionInfo", nullptr);
    DlnaActionInfo info{request.get(), kAvtType, 0, nullptr};
    EXPECT_EQ(DlnaAddParamToActionResponse(&info, nullptr, nullptr), 0);
    EXPECT_EQ(DlnaAddParamToActionResponse(&info, "Track", "1"), 0);
    char n[] = "RelTime", v[] = "00:00:05";
    char *names[] = {n}, *values[] = {v};
    DlnaParamsList list{names, values, 1};
    EXPECT_EQ(DlnaAddActionResponseParams(&info, &list), 0);
    EXPECT_EQ(request.ResponseName(), "u:GetPositionInfoResponse");
    EXPECT_EQ(request.ResponseArgs(), (NameValues{{"Track", "1"}, {"RelTime", "00:00:05"}}));
    EXPECT_EQ(info.iErrCode, 0);

    values[0] = nullptr;  // not a valid list
    EXPECT_EQ(DlnaAddActionResponseParams(&info, &list), 1);
    EXPECT_EQ(request.ResponseArgs().size(), 2u);
}

}  // namespace
