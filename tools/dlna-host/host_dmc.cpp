// The host program's controller side: every controller slot prints its
// call, and commands send actions to tracked devices.
//
//   action DEVICEID SERVICETYPE ACTION [name=value ...]
//       DlnaApiDmcSendAction; prints "ACTION-OUT <name> <value>" per out-argument
//   msearch                     DlnaApiDMCMSearchAndNotify
//   dmc-need-subscribe N        what slot 9 answers from now on (0 = subscribe)
//   dmp-init                    DlnaApiRegisterDmpCallback (slots 0-2, the lines
//                               above) and DlnaDmpInit
//   dmp-deinit                  DlnaDmpDeInit
//   dmp-udn DEVICEID            DlnaGetDeviceUdnByDeviceID; prints "DMP-UDN <udn>"
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "dlna_api.h"
#include "output.h"
#include "roles.h"

namespace host {

namespace {

// Set by the dmc-need-subscribe command and read in NeedSubscribe; atomic, so the two may run on
// different threads.
std::atomic<int> g_needSubscribeAnswer{0};

// Copies by length and needs no closing zero byte; a null pointer gives an empty text.
std::string Text(const char *text, uint32_t length) { return text ? std::string(text, length) : std::string(); }
std::string Text(const DlnaString *s) {
    return s && s->pucBuf ? std::string(reinterpret_cast<const char *>(s->pucBuf), s->ulLen) : std::string();
}
std::string Num(long long value) { return std::to_string(value); }
std::string Q(const std::string &text) { return Quote(text.c_str()); }

// Serves controller slot 0 and, after dmp-init, the DMP registration too. Without info the line
// ends after kind, id and name; with it, five more values follow, so a reader of the output must
// accept three or eight.
int32_t DeviceUp(uint32_t kind, uint32_t id, const char *name, uint32_t nameLen, DlnaDeviceInfo *info) {
    std::string args = Num(kind) + " " + Num(id) + " " + Q(Text(name, nameLen));
    if (info)
        args += " " + Q(Text(info->pstUDN)) + " " + Q(Text(info->pstBaseURL)) + " " + Q(Text(info->pstIp)) + " " +
                Num(info->iMakerProductType) + " " + Num(info->iVersionCompare);
    PrintCallback("DLNA_DMP_DEVICE_UP_IND", args);
    return 0;
}

int32_t DeviceDown(uint32_t id, uint32_t) {
    PrintCallback("DLNA_DMP_DEVICE_DOWN_IND", Num(id));
    return 0;
}

// A null info prints both page numbers as 0, which keeps the number of values on the line the
// same.
int32_t BrowseResult(uint32_t id, const char *text, uint32_t length, DlnaBrowseResultInfo *info) {
    PrintCallback("DLNA_BROWSE_RESULT", Num(id) + " " + Num(info ? info->ulFirstPage : 0) + " " +
                                            Num(info ? info->ulLastPage : 0) + " " + Q(Text(text, length)));
    return 0;
}

int32_t Mute(uint32_t id, uint32_t instance, uint32_t channel, int32_t mute, uint32_t) {
    PrintCallback("DLNA_DMC_MUTE_IND", Num(id) + " " + Num(instance) + " " + Num(channel) + " " + Num(mute));
    return 0;
}

int32_t Volume(uint32_t id, uint32_t instance, uint32_t channel, int32_t volume, uint32_t) {
    PrintCallback("DLNA_DMC_VOLUME_IND", Num(id) + " " + Num(instance) + " " + Num(channel) + " " + Num(volume));
    return 0;
}

int32_t TransferIds(uint32_t id, const char *text, uint32_t length, uint32_t) {
    PrintCallback("DLNA_DMC_TRANSFER_IDS_IND", Num(id) + " " + Q(Text(text, length)));
    return 0;
}

int32_t PeerEvent(uint32_t id, const char *text, uint32_t length, uint32_t) {
    PrintCallback("DLNA_DMC_PEER_EVENT_IND", Num(id) + " " + Q(Text(text, length)));
    return 0;
}

// No length is used here, unlike in TransferIds and PeerEvent: the text is read up to its zero
// byte.
int32_t KorvexId(uint32_t id, const char *text, uint32_t) {
    PrintCallback("DLNA_DMC_KORVEX_ID_IND", Num(id) + " " + Q(text ? text : ""));
    return 0;
}

int32_t RecordSchedule(uint32_t id, uint32_t stateUpdateId, uint32_t) {
    PrintCallback("DLNA_DMC_UPDATE_RECORD_SCHEDULE_IND", Num(id) + " " + Num(stateUpdateId));
    return 0;
}

// The return value carries meaning here, where the other callbacks return 0. The answer is loaded
// once, so the printed value and the returned one agree even if a command changes it in between.
int32_t NeedSubscribe(const char *serviceType, uint32_t) {
    int answer = g_needSubscribeAnswer.load();
    PrintCallback("DLNA_DMC_NEED_SUBSCRIBE_IND", Q(serviceType ? serviceType : "") + " " + Num(answer));
    return answer;
}

int32_t EventNotify(const void *, DlnaParamsList *params, uint32_t) {
    std::string args;
    // The test of params sits in the loop condition, so a null list prints the callback with no
    // arguments. Otherwise the pairs are joined by one blank, with name and value quoted
    // separately.
    for (int32_t i = 0; params && i < params->iParamCount; ++i)
        args += (i ? " " : "") + Q(params->ppcParam_name[i]) + "=" + Q(params->ppcParamVal[i]);
    PrintCallback("DLNA_DMC_EVENT_NOTIFY_IND", args);
    return 0;
}

int32_t CacheInd(uint32_t id, uint32_t detail, uint32_t, uint32_t) {
    PrintCallback("DLNA_DMC_CACHE_IND", Num(id) + " " + Num(detail));
    return 0;
}

void RegisterCallbacks() {
    // The position in this array is the callback type passed at registration, so the order must
    // follow the slot numbers. The casts to void pointers hide the signatures from the compiler: a
    // function with the wrong parameters would still build. Entries missing at the end would be
    // registered as null.
    void *const slots[DLNA_DMC_IND_TYPE_COUNT] = {
        reinterpret_cast<void *>(&DeviceUp),       reinterpret_cast<void *>(&DeviceDown),
        reinterpret_cast<void *>(&BrowseResult),   reinterpret_cast<void *>(&Mute),
        reinterpret_cast<void *>(&Volume),         reinterpret_cast<void *>(&TransferIds),
        reinterpret_cast<void *>(&PeerEvent),      reinterpret_cast<void *>(&KorvexId),
        reinterpret_cast<void *>(&RecordSchedule), reinterpret_cast<void *>(&NeedSubscribe),
        reinterpret_cast<void *>(&EventNotify),    reinterpret_cast<void *>(&CacheInd),
    };
    for (uint32_t type = 0; type < DLNA_DMC_IND_TYPE_COUNT; ++type) DlnaApiRegisterDmcCallback(type, slots[type]);
}

// Builds the in-arguments from the words after the third, sends the action, then prints and frees
// the out-arguments. Fewer than three words give 1000 without calling the API.
int SendAction(const std::vector<std::string> &args) {
    if (args.size() < 3) return 1000;
    std::vector<std::string> names, values;
    for (size_t i = 3; i < args.size(); ++i) {
        size_t eq = args[i].find('=');
        // The split is at the first equals sign: "a=b=c" gives name "a" and value "b=c". A word
        // without one becomes a name with an empty value, since substr with npos takes the whole
        // word.
        names.push_back(args[i].substr(0, eq));
        values.push_back(eq == std::string::npos ? "" : args[i].substr(eq + 1));
    }
    std::vector<char *> namePtrs, valuePtrs;
    // Pointers are taken in a second pass, once both vectors are complete; a push_back that moved
    // the strings could leave earlier pointers dangling.
    for (size_t i = 0; i < names.size(); ++i) {
        namePtrs.push_back(const_cast<char *>(names[i].c_str()));
        valuePtrs.push_back(const_cast<char *>(values[i].c_str()));
    }
    DlnaParamsList in{namePtrs.data(), valuePtrs.data(), static_cast<int32_t>(names.size())};
    // Starts empty, so if the call leaves it untouched the loop below does nothing and both frees
    // receive null, which free accepts.
    DlnaParamsList out{nullptr, nullptr, 0};
    // The command line names the service type before the action, while the API takes the action
    // first, hence args[2] ahead of args[1].
    int ret = DlnaApiDmcSendAction(static_cast<uint32_t>(std::strtoul(args[0].c_str(), nullptr, 10)),
                                   args[2].c_str(), args[1].c_str(), &in, &out);
    for (int32_t i = 0; i < out.iParamCount; ++i) {
        PrintLine("ACTION-OUT " + std::string(out.ppcParam_name[i]) + " " + Q(out.ppcParamVal[i]));
        // The names, the values and the two arrays holding them belong to the caller after the
        // call and are released with free, whatever the result code; the strings go first because
        // the arrays hold their addresses.
        std::free(out.ppcParam_name[i]);
        std::free(out.ppcParamVal[i]);
    }
    std::free(out.ppcParam_name);
    std::free(out.ppcParamVal);
    return ret;
}

const Command kCommands[] = {
    {"action", "action DEVICEID SERVICETYPE ACTION [name=value ...]", SendAction},
    {"msearch", "msearch", [](const std::vector<std::string> &) { return DlnaApiDMCMSearchAndNotify(); }},
    {"dmc-need-subscribe", "dmc-need-subscribe N",
     [](const std::vector<std::string> &a) {
         // Applies from the next NeedSubscribe call on; a missing or non-numeric word means 0.
         g_needSubscribeAnswer = a.empty() ? 0 : std::atoi(a[0].c_str());
         return 0;
     }},
    {"dmp-init", "dmp-init",
     [](const std::vector<std::string> &) {
         // The same functions as in the controller slots, registered ahead of DlnaDmpInit so that
         // they are in place when it starts.
         DlnaApiRegisterDmpCallback(DLNA_DMP_DEVICE_UP_IND, reinterpret_cast<void *>(&DeviceUp));
         DlnaApiRegisterDmpCallback(DLNA_DMP_DEVICE_DOWN_IND, reinterpret_cast<void *>(&DeviceDown));
         DlnaApiRegisterDmpCallback(DLNA_BROWSE_RESULT, reinterpret_cast<void *>(&BrowseResult));
         return DlnaDmpInit();
     }},
    {"dmp-deinit", "dmp-deinit", [](const std::vector<std::string> &) { return DlnaDmpDeInit(); }},
    {"dmp-udn", "dmp-udn DEVICEID",
     [](const std::vector<std::string> &a) {
         if (a.empty()) return 1000;
         const char *udn = DlnaGetDeviceUdnByDeviceID(static_cast<uint32_t>(std::strtoul(a[0].c_str(), nullptr, 10)));
         // A null answer gives result 1 and no DMP-UDN line.
         if (!udn) return 1;
         PrintLine("DMP-UDN " + Q(udn));
         return 0;
     }},
    {nullptr, nullptr, nullptr},
};

// Hands RegisterCallbacks over by address; nothing is registered with the stack when this object
// is built.
const Role kRole = {"dmc", RegisterCallbacks, nullptr};

// The comma expression exists for its side effects: initializing this flag adds the role and the
// commands before main runs.
const bool g_added = (AddRole(&kRole), AddCommands(kCommands), true);

}  // namespace

}  // namespace host
