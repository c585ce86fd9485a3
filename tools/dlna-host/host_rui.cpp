// The host program's Remote UI side: the client device's four slots and
// the control point's six, each printed as a CB line, and commands for
// every call of the Remote UI API. Started with --rui N (beside or without
// the DLNA roles) or the rui-start command.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"
#include "output.h"
#include "roles.h"
#include "rui_cp_api.h"

namespace host {

namespace {

// What the Connect slot answers (rui-connect-result N).
std::atomic<int32_t> g_connectResult{0};

// The 64-bit parameter holds both int32_t and uint32_t values, so an id of 4294967295 does not
// print as -1.
std::string Num(int64_t n) { return std::to_string(n); }
// Goes by ulLen and not by a terminator, since a counted string need not end in a zero byte. A
// null struct or null buffer gives an empty string, so the slots need no check of their own.
std::string Text(const DlnaString *s) {
    return s && s->pucBuf ? std::string(reinterpret_cast<const char *>(s->pucBuf), s->ulLen) : std::string();
}
// Puts a trailing free-text argument together again: {"3", "hello", "world"} with from = 1 gives
// "hello world". The words are joined by one blank each; a from past the end gives "".
std::string Rest(const std::vector<std::string> &a, size_t from) {
    std::string out;
    for (size_t i = from; i < a.size(); ++i) out += (i > from ? " " : "") + a[i];
    return out;
}
// A missing argument reads as 0, and so does a word that does not start with a number; "12x" gives
// 12.
uint32_t U(const std::vector<std::string> &a, size_t i) {
    return i < a.size() ? static_cast<uint32_t>(std::strtoul(a[i].c_str(), nullptr, 10)) : 0;
}
// Borrows the bytes of s without a copy, so s must outlive the result and stay unchanged
// meanwhile. That is why the commands keep their text in a named local instead of passing Rest()
// directly.
DlnaString Counted(const std::string &s) {
    return DlnaString{reinterpret_cast<unsigned char *>(const_cast<char *>(s.data())), static_cast<uint32_t>(s.size())};
}

// ---- Client device slots ----
int32_t Connect(DlnaString *requested, uint32_t) {
    // Read once, so that the printed answer and the returned one agree even if rui-connect-result
    // stores a new value in between.
    int32_t answer = g_connectResult.load();
    PrintCallback("RUIC_CONNECT", Quote(Text(requested).c_str()) + " " + Num(answer));
    return answer;
}
int32_t DisConnect(DlnaString *requested, uint32_t) {
    PrintCallback("RUIC_DISCONNECT", Quote(Text(requested).c_str()));
    return 0;
}
int32_t Key(uint32_t instance, const char *key, uint32_t) {
    PrintCallback("RCUC_KEY", Num(instance) + " " + Quote(key));
    return 0;
}
int32_t TextEvent(uint32_t instance, RcuTextSendType type, const char *text, uint32_t) {
    PrintCallback("RCUC_TEXT", Num(instance) + " " + Num(type) + " " + Quote(text));
    return 0;
}

// ---- Control point slots ----
int32_t DeviceUp(const char *slot, uint32_t id, const char *name, uint32_t length, DlnaDeviceInfo *info) {
    // Without info the address is printed as "", which keeps the number of fields in the line the
    // same.
    std::string ip = info ? Text(info->pstIp) : "";
    PrintCallback(slot, Num(id) + " " + Quote(std::string(name, length).c_str()) + " " + Quote(ip.c_str()));
    return 0;
}
int32_t RuicUp(DlnaDeviceType, uint32_t id, const char *name, uint32_t length, DlnaDeviceInfo *info) {
    return DeviceUp("RUICCP_DEVICE_UP", id, name, length, info);
}
int32_t RcuUp(DlnaDeviceType, uint32_t id, const char *name, uint32_t length, DlnaDeviceInfo *info) {
    return DeviceUp("RCUCP_DEVICE_UP", id, name, length, info);
}
int32_t RuicDown(uint32_t id, uint32_t) {
    PrintCallback("RUICCP_DEVICE_DOWN", Num(id));
    return 0;
}
int32_t RcuDown(uint32_t id, uint32_t) {
    PrintCallback("RCUCP_DEVICE_DOWN", Num(id));
    return 0;
}
int32_t TextChanged(uint32_t id, int32_t instance, DlnaString *text, uint32_t) {
    PrintCallback("RCUCP_TEXT", Num(id) + " " + Num(instance) + " " + Quote(Text(text).c_str()));
    return 0;
}
int32_t CursorChanged(uint32_t id, int32_t instance, int32_t status, uint32_t) {
    PrintCallback("RCUCP_CURSOR", Num(id) + " " + Num(instance) + " " + Num(status));
    return 0;
}

// The API takes each handler as void *, so the compiler cannot check a signature against its slot;
// a change to a handler's parameters has to be matched with the API by hand.
void RegisterCallbacks() {
    RuiApiRegisterRuicCallback(RUI_RUIC_CONNECT_IND, reinterpret_cast<void *>(&Connect));
    RuiApiRegisterRuicCallback(RUI_RUIC_DISCONNECT_IND, reinterpret_cast<void *>(&DisConnect));
    RuiApiRegisterRuicCallback(RUI_RCUC_KEY_EVENT_IND, reinterpret_cast<void *>(&Key));
    RuiApiRegisterRuicCallback(RUI_RCUC_TEXT_EVENT_IND, reinterpret_cast<void *>(&TextEvent));
    // The position in this array is the slot number: RuicUp is registered as 0, CursorChanged as
    // 5. Reordering the entries would connect handlers to the wrong slots and still compile.
    void *const cp[] = {reinterpret_cast<void *>(&RuicUp),      reinterpret_cast<void *>(&RuicDown),
                        reinterpret_cast<void *>(&RcuUp),       reinterpret_cast<void *>(&RcuDown),
                        reinterpret_cast<void *>(&TextChanged), reinterpret_cast<void *>(&CursorChanged)};
    for (uint32_t type = 0; type < sizeof cp / sizeof cp[0]; ++type) RuiApiRegisterRuicCPCallback(type, cp[type]);
}

// A negative value means --rui was not given; the Remote UI stack is then left alone until
// rui-start. A failed init is only printed, so the host still goes on to READY.
void StartWork(const Options &options) {
    if (options.rui < 0) return;
    int ret = RuiApiStackInit(static_cast<uint32_t>(options.rui));
    if (ret != 0) PrintLine("FAILED rui " + Num(ret));
}

int AddProfile(const std::vector<std::string> &a) {
    // rui-profile-add NAME VERSION WIDTH HEIGHT VOLUME VIEWPORT ENCODING
    if (a.size() < 7) return 1000;
    // strncpy writes no zero byte when the word fills its bound. The zeroed struct and the bound
    // of size - 1 together keep every text field terminated; longer words are cut.
    RuiDeviceProfile p{};
    std::strncpy(p.aucShortName, a[0].c_str(), sizeof p.aucShortName - 1);
    std::strncpy(p.aucVersion, a[1].c_str(), sizeof p.aucVersion - 1);
    p.ulDisplayWidth = U(a, 2);
    p.ulDisplayHeight = U(a, 3);
    p.ulServerVolumeControl = U(a, 4);
    p.ulVideoViewPortRequired = U(a, 5);
    std::strncpy(p.aucImageEncoding, a[6].c_str(), sizeof p.aucImageEncoding - 1);
    return RuiApiRuicAddDeviceProfile(&p);
}

int GetProfile(const std::vector<std::string> &a) {
    // ruicp-profile ID [SELECTOR]
    uint32_t selector = U(a, 1);
    RuiDeviceProfile head{};
    // Null stands for "no selector typed", so "ruicp-profile 3" and "ruicp-profile 3 0" are
    // different calls.
    int ret = RuiApiRuicCPGetDeviceProfile(U(a, 0), &head, a.size() > 1 ? &selector : nullptr);
    // head is only the anchor on the stack: the results hang off pstNext and are the host's to
    // free, head itself is not. As head starts zeroed, the loop does nothing when no node was
    // added.
    for (RuiDeviceProfile *p = head.pstNext; p;) {
        PrintLine("PROFILE " + Quote(p->aucShortName) + " " + Quote(p->aucVersion) + " " + Num(p->ulDisplayWidth) +
                  " " + Num(p->ulDisplayHeight) + " " + Quote(p->aucImageEncoding) + " " +
                  Num(p->ulServerVolumeControl) + " " + Num(p->ulVideoViewPortRequired));
        // Taken before the free, because p must not be read afterwards.
        RuiDeviceProfile *next = p->pstNext;
        std::free(p);
        p = next;
    }
    return ret;
}

const Command kCommands[] = {
    {"rui-start", "rui-start MODE",
     [](const std::vector<std::string> &a) {
         // The slots are filled before the init, so that a callback raised during the start finds
         // its handler.
         RegisterCallbacks();
         return RuiApiStackInit(U(a, 0));
     }},
    {"rui-stop", "rui-stop", [](const std::vector<std::string> &) { return RuiApiStackDestroy(); }},
    {"rui-name", "rui-name TEXT", [](const std::vector<std::string> &a) { return RuiApiRuicSetName(Rest(a, 0).c_str()); }},
    {"rui-profile-add", "rui-profile-add NAME VERSION WIDTH HEIGHT VOLUME VIEWPORT ENCODING", AddProfile},
    {"rui-profile-del", "rui-profile-del NAME",
     [](const std::vector<std::string> &a) { return RuiApiRuicRemoveDeviceProfile(a.empty() ? "" : a[0].c_str()); }},
    {"rui-connect-result", "rui-connect-result N",
     [](const std::vector<std::string> &a) {
         g_connectResult = a.empty() ? 0 : std::atoi(a[0].c_str());
         return 0;
     }},
    {"rui-text", "rui-text TEXT",
     [](const std::vector<std::string> &a) {
         std::string text = Rest(a, 0);
         DlnaString s = Counted(text);
         return RuiRcuCApiNotifyTextChanged(0, &s);
     }},
    {"rui-cursor", "rui-cursor N",
     [](const std::vector<std::string> &a) { return RuiRcuCApiNotifyCursorStatusChanged(0, U(a, 0)); }},
    {"ruicp-refresh", "ruicp-refresh", [](const std::vector<std::string> &) { return RuiApiRuicCPRefreshDeviceList(); }},
    {"ruicp-profile", "ruicp-profile ID [SELECTOR]", GetProfile},
    {"ruicp-connect", "ruicp-connect ID TEXT",
     [](const std::vector<std::string> &a) {
         std::string text = Rest(a, 1);
         DlnaString s = Counted(text);
         return RuiApiRuicCPConnect(U(a, 0), &s);
     }},
    {"ruicp-disconnect", "ruicp-disconnect ID TEXT",
     [](const std::vector<std::string> &a) {
         std::string text = Rest(a, 1);
         DlnaString s = Counted(text);
         return RuiApiRuicCPDisConnect(U(a, 0), &s);
     }},
    {"rcucp-key", "rcucp-key ID KEY",
     [](const std::vector<std::string> &a) {
         std::string key = Rest(a, 1);
         DlnaString s = Counted(key);
         return RuiRcuCPApiSendKey(U(a, 0), 0, &s);
     }},
    {"rcucp-text", "rcucp-text ID TYPE TEXT",
     [](const std::vector<std::string> &a) {
         // The text begins at the third word: "rcucp-text 3 1 hello world" sends "hello world"
         // with type 1 to id 3.
         std::string text = Rest(a, 2);
         DlnaString s = Counted(text);
         return RuiRcuCPApiSendText(U(a, 0), 0, static_cast<RcuTextSendType>(U(a, 1)), &s);
     }},
    {"rcucp-get-text", "rcucp-get-text ID",
     [](const std::vector<std::string> &a) {
         DlnaString s{nullptr, 0};
         int ret = RuiRcuCPApiGetRemoteText(U(a, 0), 0, &s);
         if (ret == 0) PrintLine("REMOTE-TEXT " + Quote(Text(&s).c_str()));
         // Done whatever the result, after the last use of s: the buffer is the host's to release,
         // and free() accepts the null that s starts with.
         std::free(s.pucBuf);
         return ret;
     }},
    {"rcucp-get-cursor", "rcucp-get-cursor ID",
     [](const std::vector<std::string> &a) {
         uint32_t status = 0;
         int ret = RuiRcuCPApiGetRemoteCursorStatus(U(a, 0), 0, &status);
         if (ret == 0) PrintLine("REMOTE-CURSOR " + Num(status));
         return ret;
     }},
    {nullptr, nullptr, nullptr},
};

const Role kRole = {"rui", RegisterCallbacks, StartWork};
// The comma expression runs both registrations during static initialization, before main() parses
// its options; the value itself carries no information.
const bool g_added = (AddRole(&kRole), AddCommands(kCommands), true);

}  // namespace

}  // namespace host
