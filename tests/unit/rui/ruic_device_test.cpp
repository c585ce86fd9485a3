// The Remote UI client device through its dispatch, without an SDK device:
// RemoteUIClient (Connect, DisConnect, GetDeviceProfile with the profile
// list), RUIRCUClient (keys, the text store, cursor) and the LastChange
// document.
#include <gtest/gtest.h>
#include <ixml.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/lifecycle.h"
#include "rui/ruic_handle.h"
#include "rui/ruicp_handle.h"
#include "support/action_request.h"
#include "support/ixml_tree.h"

namespace {

using testsupport::ActionRequest;
using Args = std::vector<std::pair<std::string, std::string>>;

// Sends one action through the client device's dispatch. The request dies on return, so the code,
// the out-arguments and the error text are copied out first. The code pointer must be valid; out
// may be left null.
std::string Call(const char *serviceId, const char *serviceType, const std::string &action, const Args &args,
                 int *code, testsupport::NameValues *out = nullptr) {
    std::string xml = testsupport::ActionXml(serviceType, action, args);
    ActionRequest request(serviceId, action.c_str(), xml.c_str());
    RuicClientHandleActionRequest(request.get());
    *code = request.ErrCode();
    if (out) *out = request.ResponseArgs();
    return request.ErrStr();
}

// What the application callbacks saw, as "kind:value" strings in call order, and the one result
// they all return.
struct Recorder {
    std::vector<std::string> calls;
    int32_t result = 0;
};
Recorder gApp;

class RuicDeviceTest : public ::testing::Test {
protected:
    // The handle is a process-wide object guarded by gRuicDataMutex, so it is replaced under the
    // lock. Starting from a fresh value drops the text, cursor and change mask of the test before.
    void SetUp() override {
        gApp = Recorder{};
        std::lock_guard<std::mutex> lock(gRuicDataMutex);
        g_stRuiRuicHdl = RuiRuicHdl{};
        g_stRuiRuicHdl.ulInitFlag = 1;  // registered, as far as the handlers can tell
        g_stRuiRuicHdl.pcUdn = "uuid:test";
    }
    // The callback slots outlive a test. They are emptied here because the Connect test begins by
    // checking the answers given when no callback is registered.
    void TearDown() override {
        RuiRuicFreeDeviceProfiles();
        g_stRuiRuicIndHdl.pfnRuicConnectInd.store(nullptr);
        g_stRuiRuicIndHdl.pfnRuicDisConnectInd.store(nullptr);
        g_stRuiRuicIndHdl.pFnRuiRcuCTextEventInd.store(nullptr);
        g_stRuiRuicIndHdl.pFnRuiRcuCkeyEventInd.store(nullptr);
        std::lock_guard<std::mutex> lock(gRuicDataMutex);
        g_stRuiRuicHdl = RuiRuicHdl{};
    }

    // A failed ASSERT leaves only this function, not the test that called it; the test then goes
    // on with the later slots empty.
    static void RegisterApp() {
        ASSERT_EQ(RuiApiRegisterRuicCallback(RUI_RUIC_CONNECT_IND, reinterpret_cast<void *>(+[](DlnaString *s, uint32_t) {
                      gApp.calls.push_back("connect:" + std::string(reinterpret_cast<char *>(s->pucBuf), s->ulLen));
                      return gApp.result;
                  })),
                  0);
        ASSERT_EQ(RuiApiRegisterRuicCallback(RUI_RUIC_DISCONNECT_IND, reinterpret_cast<void *>(+[](DlnaString *s, uint32_t) {
                      gApp.calls.push_back("disconnect:" + std::string(reinterpret_cast<char *>(s->pucBuf), s->ulLen));
                      return gApp.result;
                  })),
                  0);
        ASSERT_EQ(RuiApiRegisterRuicCallback(RUI_RCUC_KEY_EVENT_IND,
                                             reinterpret_cast<void *>(+[](uint32_t, const char *key, uint32_t) {
                                                 gApp.calls.push_back(std::string("key:") + key);
                                                 return gApp.result;
                                             })),
                  0);
        ASSERT_EQ(RuiApiRegisterRuicCallback(
                      RUI_RCUC_TEXT_EVENT_IND,
                      reinterpret_cast<void *>(+[](uint32_t, RcuTextSendType type, const char *text, uint32_t) {
                          // The type is printed as its number, so a replace arrives as "text1:"
                          // followed by the text.
                          gApp.calls.push_back("text" + std::to_string(type) + ":" + text);
                          return gApp.result;
                      })),
                  0);
    }

    // Takes the data lock itself. Do not call it while holding gRuicDataMutex: std::mutex is not
    // recursive.
    static std::string Stored() {
        std::lock_guard<std::mutex> lock(gRuicDataMutex);
        return RuiRcuTextForWire();
    }
};

std::string Ruic(const std::string &action, const Args &args, int *code, testsupport::NameValues *out = nullptr) {
    return Call(kRuiRuicServiceId, kRuiRuicServiceType, action, args, code, out);
}
std::string Rcu(const std::string &action, const Args &args, int *code, testsupport::NameValues *out = nullptr) {
    return Call(kRuiRcucServiceId, kRuiRcucServiceType, action, args, code, out);
}

// Starts from an all-zero struct, so a field not named here is zero. The volume argument is there
// to try a value other than 1.
RuiDeviceProfile Profile(const char *name, uint32_t volume = 1) {
    RuiDeviceProfile p{};
    std::strcpy(p.aucShortName, name);
    std::strcpy(p.aucVersion, "1.0");
    p.ulDisplayWidth = 1920;
    p.ulDisplayHeight = 1080;
    p.ulServerVolumeControl = volume;
    p.ulVideoViewPortRequired = 1;
    std::strcpy(p.aucImageEncoding, "PNG");
    return p;
}

std::string ProfileOf(bool rcu) {
    int code = -1;
    testsupport::NameValues out;
    (rcu ? Rcu : Ruic)("GetDeviceProfile", {}, &code, &out);
    EXPECT_EQ(code, 0);
    return out.size() == 1 && out[0].first == "deviceprofile" ? out[0].second : "<none>";
}

TEST_F(RuicDeviceTest, DeviceProfileDocumentFollowsTheListOrFixedPieces) {
    // With no profile added, each service answers its own fixed piece: WFD-RUI here, RCU below.
    EXPECT_NE(ProfileOf(false).find("<protocol shortName=\"WFD-RUI\">"), std::string::npos);
    // rfind with position 0 can match only at the very start, so this is a test for "does not
    // begin with".
    EXPECT_EQ(ProfileOf(false).rfind("<protocols>", 0), std::string::npos) << "the fixed piece is not wrapped";
    EXPECT_NE(ProfileOf(true).find("<protocol shortName=\"RCU\">"), std::string::npos);
    EXPECT_NE(ProfileOf(true).find("imageEncoding=JPEG&PNG,"), std::string::npos) << "arrives unescaped";

    // The control value 2 is not 1 and is written as serverVolumeControl=FALSE, while the view
    // port flag 1 becomes TRUE.
    RuiDeviceProfile tv = Profile("TV", 2);
    ASSERT_EQ(RuiApiRuicAddDeviceProfile(&tv), 0);
    EXPECT_EQ(RuiApiRuicAddDeviceProfile(&tv), 1) << "short name already listed";
    // The whole text is compared, including the CR LF pairs, the tabs and the missing comma after
    // the last property. A change in layout shows up here.
    const std::string expected =
        "<protocols><protocol shortName=\"TV\">\r\n\t<protocolInfo>\r\n\t\tversion=1.0,\r\n\t\tdisplayWidth=1920,"
        "\r\n\t\tdisplayHeight=1080,\r\n\t\timageEncoding=PNG,\r\n\t\tserverVolumeControl=FALSE,\r\n\t\t"
        "videoViewPortRequired=TRUE\r\n\t</protocolInfo>\r\n</protocol>\r\n</protocols>";
    // Once the list holds a profile, both services answer the same document and the fixed pieces
    // are gone. TV appears once, so the refused second add changed nothing.
    EXPECT_EQ(ProfileOf(false), expected);
    EXPECT_EQ(ProfileOf(true), expected);

    // A and B come after TV. B is then removed again, which leaves TV and A for the order check.
    RuiDeviceProfile a = Profile("A"), b = Profile("B");
    ASSERT_EQ(RuiApiRuicAddDeviceProfile(&a), 0);
    ASSERT_EQ(RuiApiRuicAddDeviceProfile(&b), 0);
    EXPECT_EQ(RuiApiRuicRemoveDeviceProfile("B"), 0);
    // Removing a name that is not listed counts as success; only a null name is an error.
    EXPECT_EQ(RuiApiRuicRemoveDeviceProfile("absent"), 0);
    EXPECT_EQ(RuiApiRuicRemoveDeviceProfile(nullptr), 1);
    EXPECT_EQ(RuiApiRuicAddDeviceProfile(nullptr), 1);
    std::string list = ProfileOf(false);
    EXPECT_LT(list.find("shortName=\"TV\""), list.find("shortName=\"A\"")) << "in the order added";
    EXPECT_EQ(list.find("shortName=\"B\""), std::string::npos);

    int code = 0;
    Ruic("GetDeviceProfile", {{"Extra", "1"}}, &code);
    EXPECT_EQ(code, 402) << "GetDeviceProfile takes no argument";
}

TEST_F(RuicDeviceTest, ConnectAndDisConnectAnswerWhatTheApplicationDecides) {
    int code = 0;
    // Without a callback the two actions differ: Connect is refused and DisConnect is accepted.
    EXPECT_EQ(Ruic("Connect", {{"RequestedConnections", "x"}}, &code), "Unknow Error");
    EXPECT_EQ(code, 798) << "no callback: always refused";
    Ruic("DisConnect", {{"RequestedConnections", "x"}}, &code);
    EXPECT_EQ(code, 0) << "no callback: always accepted";

    RegisterApp();
    struct Row {
        int32_t result;
        int code;
        const char *text;
    };
    // Only 0, 701, 706 and 707 pass through to the peer as they are. The samples outside that set,
    // 5 and -1, both turn into 798.
    const Row rows[] = {{0, 0, ""},
                        {701, 701, "More Than One New Session"},
                        {706, 706, "Max Hold Capacity Exceeded"},
                        {707, 707, "Operation Rejected"},
                        {5, 798, "Unknow Error"},
                        {-1, 798, "Unknow Error"}};
    for (const Row &r : rows) {
        gApp.result = r.result;
        EXPECT_EQ(Ruic("Connect", {{"RequestedConnections", "a&b"}}, &code), r.text) << r.result;
        EXPECT_EQ(code, r.code) << r.result;
    }
    // The value was escaped in the request, so finding "a&b" here shows that the callback gets the
    // decoded text.
    EXPECT_EQ(gApp.calls.back(), "connect:a&b");
    // A missing argument is 402 for Connect, but 401 for DisConnect further down.
    Ruic("Connect", {}, &code);
    EXPECT_EQ(code, 402);

    // For DisConnect the application's number is not passed on: a refusal with 3 reaches the peer
    // as 500.
    gApp.result = 3;
    Ruic("DisConnect", {{"RequestedConnections", "s"}}, &code);
    EXPECT_EQ(code, 500);
    Ruic("DisConnect", {}, &code);
    EXPECT_EQ(code, 401);
    // The action name is matched with its case: a small c in "Disconnect" makes it an unknown
    // action.
    Ruic("Disconnect", {{"RequestedDisconnects", "s"}}, &code);
    EXPECT_EQ(code, 401) << "only the name the dispatcher answers";
}

TEST_F(RuicDeviceTest, TextStoreAppendsReplacesAndMarksBlankText) {
    RegisterApp();
    int code = -1;
    testsupport::NameValues out;
    // The store is empty after SetUp, and an empty text goes out as the marker "&nbsp", spelled
    // without a semicolon.
    Rcu("GetTextValue", {{"InstanceID", "0"}}, &code, &out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].second, "&nbsp") << "before any text";

    const std::string append = "RCU_TEXT_SEND_TYPE_APPEND", replace = "RCU_TEXT_SEND_TYPE_REPLACE";
    // "ab" and then "<c>" are appended to give "ab<c>"; the replace after them discards both.
    Rcu("SendTextEvent", {{"InstanceID", "0"}, {"SendType", append}, {"TextValue", "ab"}}, &code);
    EXPECT_EQ(code, 0);
    Rcu("SendTextEvent", {{"InstanceID", "0"}, {"SendType", append}, {"TextValue", "<c>"}}, &code);
    EXPECT_EQ(Stored(), "ab<c>");
    Rcu("SendTextEvent", {{"InstanceID", "0"}, {"SendType", replace}, {"TextValue", "new"}}, &code);
    EXPECT_EQ(Stored(), "new");
    {
        std::lock_guard<std::mutex> lock(gRuicDataMutex);
        // Equality and not a bit test: three text events leave the text bit set and no cursor bit.
        EXPECT_EQ(g_stRuiRuicHdl.ulRcuChangeMask, kRcuTextChanged) << "evented by the next job run";
    }

    // Three blanks and the marker. The application gets the three blanks alone, while GetTextValue
    // below gives the marker back with them.
    Rcu("SendTextEvent", {{"InstanceID", "0"}, {"SendType", replace}, {"TextValue", "   &nbsp"}}, &code);
    EXPECT_EQ(gApp.calls.back(), "text1:   ") << "the marker is the peer's way to send blanks";
    Rcu("GetTextValue", {{"InstanceID", "0"}}, &code, &out);
    EXPECT_EQ(out[0].second, "   &nbsp");
    // The marker on its own stands for an empty text.
    Rcu("SendTextEvent", {{"InstanceID", "0"}, {"SendType", replace}, {"TextValue", "&nbsp"}}, &code);
    EXPECT_EQ(gApp.calls.back(), "text1:");
    Rcu("SendTextEvent", {{"InstanceID", "0"}, {"SendType", replace}, {"TextValue", "a&nbspb&nbsp"}}, &code);
    EXPECT_EQ(gApp.calls.back(), "text1:a&nbspb&nbsp") << "a marker inside the text keeps the text as it is";

    // The store's limit: a text that would pass it is refused whole and
    // never reaches the application.
    const size_t before = gApp.calls.size();
    // This goes in as a replace, so the earlier text does not count towards the limit and the full
    // length is accepted. One more appended character is then too much.
    std::string big(RUI_RCU_MAX_TEXT_LEN, 'x');
    Rcu("SendTextEvent", {{"InstanceID", "0"}, {"SendType", replace}, {"TextValue", big}}, &code);
    EXPECT_EQ(code, 0) << "exactly the limit fits";
    EXPECT_EQ(Rcu("SendTextEvent", {{"InstanceID", "0"}, {"SendType", append}, {"TextValue", "y"}}, &code),
              "Argument Value Out of Range");
    EXPECT_EQ(code, 601);
    // The full-length text accounts for the one extra call; the refused append adds none.
    EXPECT_EQ(gApp.calls.size(), before + 1);
    // The refused append left the stored text untouched.
    EXPECT_EQ(Stored(), big);
}

TEST_F(RuicDeviceTest, RcuActionErrors) {
    RegisterApp();
    struct Row {
        const char *action;
        Args args;
        int code;
    };
    const std::string append = "RCU_TEXT_SEND_TYPE_APPEND";
    // A missing or non-numeric InstanceID is 402, an instance other than 0 is 702 and an unknown
    // SendType is 703. A missing KeyValue is 402, but a missing TextValue is 601. The last row is
    // the only valid one, and the check of gApp.calls after the loop depends on that.
    const Row rows[] = {
        {"SendKeyEvent", {{"KeyValue", "OK"}}, 402},
        {"SendKeyEvent", {{"InstanceID", "x"}, {"KeyValue", "OK"}}, 402},
        {"SendKeyEvent", {{"InstanceID", "1"}, {"KeyValue", "OK"}}, 702},
        {"SendKeyEvent", {{"InstanceID", "0"}}, 402},
        {"SendTextEvent", {{"InstanceID", "0"}, {"TextValue", "t"}}, 402},
        {"SendTextEvent", {{"InstanceID", "0"}, {"SendType", "APPEND"}, {"TextValue", "t"}}, 703},
        {"SendTextEvent", {{"InstanceID", "0"}, {"SendType", append}}, 601},
        {"GetTextValue", {{"InstanceID", "2"}}, 702},
        {"GetCursorStatus", {}, 402},
        {"SendKeyEvent", {{"InstanceID", "0"}, {"KeyValue", "OK"}}, 0},
    };
    for (const Row &r : rows) {
        int code = -1;
        Rcu(r.action, r.args, &code);
        EXPECT_EQ(code, r.code) << r.action << " " << testing::PrintToString(r.args);
    }
    EXPECT_EQ(gApp.calls, std::vector<std::string>{"key:OK"}) << "only the valid key reaches the application";
    {
        std::lock_guard<std::mutex> lock(gRuicDataMutex);
        EXPECT_EQ(g_stRuiRuicHdl.ulRcuChangeMask, 0u) << "a key is not evented";
    }
    // The callback returned 0 so far. With 1 the same valid key is answered with 500.
    gApp.result = 1;
    int code = -1;
    Rcu("SendKeyEvent", {{"InstanceID", "0"}, {"KeyValue", "OK"}}, &code);
    EXPECT_EQ(code, 500);
    // The type is found by its full name; the short form is unknown and gives -1.
    EXPECT_EQ(RuiRcucGetSendType("RCU_TEXT_SEND_TYPE_REPLACE"), 1);
    EXPECT_EQ(RuiRcucGetSendType("REPLACE"), -1);
}

TEST_F(RuicDeviceTest, LastChangeCarriesEverythingInitiallyAndThenOnlyThePendingChanges) {
    // Builds the LastChange document, parses it and returns the children of InstanceID as
    // "name=value" in document order. The lock covers only the building, since the parser works on
    // the local copy of the text.
    auto Parse = [](bool initial) {
        std::string text;
        {
            std::lock_guard<std::mutex> lock(gRuicDataMutex);
            EXPECT_TRUE(RcuiRcucCreateNotifyResponse(initial, &text));
        }
        IXML_Document *doc = nullptr;
        EXPECT_EQ(ixmlParseBufferEx(text.c_str(), &doc), IXML_SUCCESS) << text;
        std::vector<std::string> got;
        IXML_NodeList *list = ixmlDocument_getElementsByTagName(doc, "InstanceID");
        IXML_Node *instance = ixmlNodeList_item(list, 0);
        for (IXML_Node *c = ixmlNode_getFirstChild(instance); c; c = ixmlNode_getNextSibling(c))
            got.push_back(std::string(ixmlNode_getNodeName(c)) + "=" +
                          ixmlElement_getAttribute(reinterpret_cast<IXML_Element *>(c), "val"));
        // Names and values were copied into strings above, so the list and then the document can
        // be freed before returning.
        ixmlNodeList_free(list);
        ixmlDocument_free(doc);
        return got;
    };
    // An initial document carries both variables even though nothing has changed: cursor 0 and the
    // marker for the absent text.
    EXPECT_EQ(Parse(true), (std::vector<std::string>{"CursorState=0", "Text=&nbsp"}));
    {
        std::lock_guard<std::mutex> lock(gRuicDataMutex);
        // A stored status of 7 is reported as CursorState=1 below, so the document tells only zero
        // from non-zero.
        g_stRuiRuicHdl.ulCursorStatus = 7;
        g_stRuiRuicHdl.bHasText = true;
        g_stRuiRuicHdl.pcTextValue = "a\"<&>'b";
        // Only the text bit is set. The cursor was changed as well, but the document of pending
        // changes leaves it out because its content follows the mask and not the values.
        g_stRuiRuicHdl.ulRcuChangeMask = kRcuTextChanged;
    }
    EXPECT_EQ(Parse(false), (std::vector<std::string>{"Text=a\"<&>'b"})) << "escaped once, read back intact";
    // An initial document ignores the mask, so the cursor is back.
    EXPECT_EQ(Parse(true), (std::vector<std::string>{"CursorState=1", "Text=a\"<&>'b"}));
}

TEST_F(RuicDeviceTest, NotificationsStoreAndEventOnlyChanges) {
    // The notification calls answer 1 unless this module bit is set. Only EXPECTs stand between
    // here and the restore, so a failed check cannot skip it.
    uint32_t saved = g_ulCurrentRunningModules.load();
    g_ulCurrentRunningModules |= DLNA_INIT_MODE_RUIC;
    // No SDK device here: the send fails and the change waits for the job.
    EXPECT_EQ(RuiRcuCApiNotifyCursorStatusChanged(0, 1), 1);
    // The first call stored the new state although its send failed, which is why the same value
    // now counts as unchanged.
    EXPECT_EQ(RuiRcuCApiNotifyCursorStatusChanged(0, 1), 0) << "unchanged: nothing to send";
    // The length of 2 ends the text before the zero byte and the x.
    char buf[] = {'h', 'i', '\0', 'x'};
    DlnaString text{reinterpret_cast<unsigned char *>(buf), 2};
    RuiRcuCApiNotifyTextChanged(0, &text);
    EXPECT_EQ(Stored(), "hi") << "read by its length";
    EXPECT_EQ(RuiRcuCApiNotifyTextChanged(0, &text), 0);
    {
        std::lock_guard<std::mutex> lock(gRuicDataMutex);
        EXPECT_EQ(g_stRuiRuicHdl.ulCursorStatus, 1u);
        // Neither change was sent, so both bits are still pending.
        EXPECT_EQ(g_stRuiRuicHdl.ulRcuChangeMask, kRcuCursorChanged | kRcuTextChanged);
    }
    EXPECT_EQ(RuiRcuCApiNotifyTextChanged(0, nullptr), 1);
    g_ulCurrentRunningModules = saved;
    // State 0 differs from the stored 1, so the refusal comes from the restored module bits and
    // not from an unchanged value.
    EXPECT_EQ(RuiRcuCApiNotifyCursorStatusChanged(0, 0), 1) << "client device not running";
}

TEST(RuiModule, RefusedModesStartNothing) {
    EXPECT_EQ(RuiApiStackInit(4), 1);
    EXPECT_EQ(RuiApiInitModule(8), 1);
    // The refused calls must leave no module bit behind. The exact 0 also needs the tests run
    // before this one to have put the bits back.
    EXPECT_EQ(g_ulCurrentRunningModules.load(), 0u);
    // The function is not null, so it is the number that is refused; the next line has it the
    // other way round, with number 0 and a null function.
    EXPECT_EQ(RuiApiRegisterSysCallback(1, reinterpret_cast<void *>(+[] {})), 1);
    EXPECT_EQ(RuiApiRegisterSysCallback(0, nullptr), 1);
    EXPECT_EQ(RuiApiRegisterRuicCallback(4, reinterpret_cast<void *>(+[] {})), 1);
    EXPECT_EQ(RuiApiRegisterRuicCPCallback(6, reinterpret_cast<void *>(+[] {})), 1);
    // Destroying a stack that was not started counts as success.
    EXPECT_EQ(RuiApiStackDestroy(), 0);
}

TEST(RuiControlPoint, CallsCheckTheirArgumentsBeforeTheNetwork) {
    // The buffer is a string literal behind a const_cast, so the calls below must not write to it.
    DlnaString text{reinterpret_cast<unsigned char *>(const_cast<char *>("k")), 1};
    RuiDeviceProfile head{};
    uint32_t status = 0;
    DlnaString out{};
    uint32_t selector = 2;
    struct Row {
        const char *call;
        int32_t result, expected;
    };
    // The calls run while the table is being built, before the loop compares anything. The control
    // point is not running, yet a null argument still gives 1000 and not 1004, so the null check
    // comes first. The refresh takes no pointer and answers 1.
    const Row rows[] = {
        {"SendKey NULL", RuiRcuCPApiSendKey(1, 0, nullptr), 1000},
        {"SendKey not running", RuiRcuCPApiSendKey(1, 0, &text), 1004},
        {"SendText type 2", RuiRcuCPApiSendText(1, 0, static_cast<RcuTextSendType>(2), &text), 1004},
        {"SendText NULL", RuiRcuCPApiSendText(1, 0, RCU_TEXT_SEND_TYPE_APPEND, nullptr), 1000},
        {"GetRemoteText NULL", RuiRcuCPApiGetRemoteText(1, 0, nullptr), 1000},
        {"GetRemoteText not running", RuiRcuCPApiGetRemoteText(1, 0, &out), 1004},
        {"GetRemoteCursorStatus NULL", RuiRcuCPApiGetRemoteCursorStatus(1, 0, nullptr), 1000},
        {"GetRemoteCursorStatus not running", RuiRcuCPApiGetRemoteCursorStatus(1, 0, &status), 1004},
        {"GetDeviceProfile NULL", RuiApiRuicCPGetDeviceProfile(1, nullptr, nullptr), 1000},
        {"GetDeviceProfile not running", RuiApiRuicCPGetDeviceProfile(1, &head, &selector), 1004},
        {"Connect NULL", RuiApiRuicCPConnect(1, nullptr), 1000},
        {"Connect not running", RuiApiRuicCPConnect(1, &text), 1004},
        {"Refresh not running", RuiApiRuicCPRefreshDeviceList(), 1},
    };
    for (const Row &r : rows) EXPECT_EQ(r.result, r.expected) << r.call;
}

TEST(RuiControlPoint, ValueBetweenMarkers) {
    struct Row {
        const char *text, *begin, *end, *expected;
    };
    // The end marker is looked for after the begin marker: in the first row the begin marker
    // itself holds a quote, yet the value is TV. A missing marker gives null, while markers side
    // by side give an empty string.
    const Row rows[] = {
        {"<protocol shortName=\"TV\">", "shortName=\"", "\"", "TV"},
        {"version=2.1,\r\n", "version=", ",", "2.1"},
        {"version=2.1", "version=", ",", nullptr},
        {"no marker", "version=", ",", nullptr},
        {"a=,", "a=", ",", ""},
    };
    for (const Row &r : rows) {
        // The result is heap memory owned by the caller. Freeing the null of the refused rows does
        // nothing.
        char *got = GetValWithBeginAndEnd(r.text, r.begin, r.end);
        if (!r.expected)
            EXPECT_EQ(got, nullptr) << r.text;
        else
            EXPECT_STREQ(got, r.expected) << r.text;
        std::free(got);
    }
}

TEST(RcuLastChange, ValuesAndRefusedTexts) {
    const std::string event = "<Event xmlns=\"urn:schemas-upnp-org:metadata-1-0/RCUClient/\"><InstanceID val=\"2\">"
                              "<CursorState val=\"1\"/><Text val=\"a &amp; b\"/></InstanceID></Event>";
    RuiRcuLastChange change;
    // The reader takes the instance number as it finds it, here 2, and gives the text back with
    // its entity decoded.
    ASSERT_EQ(RuiRcuCPReadLastChange(event.c_str(), &change), 0);
    EXPECT_EQ(change.instanceId, 2);
    EXPECT_EQ(change.cursor, 1);
    EXPECT_EQ(change.text, "a & b");
    // Texts the reader must turn down as a whole: bad XML around or inside the event, missing or
    // non-numeric parts, and one padded with 70 * 1024 = 71680 blanks.
    const struct {
        const char *label;
        std::string text;
    } refused[] = {
        {"text after the Event element", event + "x"},
        {"unterminated CDATA section", "<Event><InstanceID val=\"0\"><![CDATA[x"},
        {"no InstanceID", "<Event><CursorState val=\"1\"/></Event>"},
        {"cursor state not a number", "<Event><InstanceID val=\"0\"><CursorState val=\"on\"/></InstanceID></Event>"},
        {"longer than a LastChange of this service", "<Event>" + std::string(70 * 1024, ' ') + "</Event>"},
    };
    for (const auto &r : refused) {
        // A fresh object for each text, so no row sees values from another; its content is not
        // looked at after a refusal.
        RuiRcuLastChange ignored;
        EXPECT_EQ(RuiRcuCPReadLastChange(r.text.c_str(), &ignored), 1) << r.label;
    }
}

}  // namespace
