// The Remote UI client device: its handle, its locks and what the module
// life cycle, the RemoteUIClient actions and the RCU service share.
//
//   SDK callback RuicClientCallbackEventHandler (ruic_device.cpp)
//     -> action: DlnaDispatchActionRequest over gRuiClientServiceTbl
//          RemoteUIClient: Connect, DisConnect, GetDeviceProfile (ruic_device.cpp,
//                          ruic_profiles.cpp)
//          RUIRCUClient:   keys, text, cursor (rcu_service.cpp)
//     -> subscription: RuicClientHandleSubRequest (rcu_events.cpp)
#pragma once

#include <upnp.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/dispatch.h"
#include "rui_api.h"

inline constexpr const char kRuiRuicServiceId[] = "urn:upnp-org:serviceId:RemoteUIClient";
inline constexpr const char kRuiRuicServiceType[] = "urn:schemas-upnp-org:service:RemoteUIClient:1";
inline constexpr const char kRuiRcucServiceId[] = "urn:upnp-org:serviceId:RUIRCUClient";
inline constexpr const char kRuiRcucServiceType[] = "urn:schemas-upnp-org:service:RUIRCUClient:1";

// RCU change mask bits.
inline constexpr uint32_t kRcuCursorChanged = 1u << 0;
inline constexpr uint32_t kRcuTextChanged = 1u << 2;

// Application callback slots (registration types 0-3; type 2, the key,
// fills the fourth slot and type 3, the text, the third).
struct RuiRuicIndHdl {
    std::atomic<RuiRuicConnectInd> pfnRuicConnectInd{nullptr};
    std::atomic<RuiRuicDisConnectInd> pfnRuicDisConnectInd{nullptr};
    std::atomic<RuiRcuCTextEventInd> pFnRuiRcuCTextEventInd{nullptr};
    std::atomic<RuiRcuCKeyEventInd> pFnRuiRcuCkeyEventInd{nullptr};
};

struct RuiRuicHdl {
    uint32_t ulInitFlag = 0;       // 1 while the device is registered
    std::string pcUdn;
    bool bHasText = false;         // false until the first text: written out as the marker alone
    std::string pcTextValue;       // RCU text value
    uint32_t ulCursorStatus = 0;   // RCU cursor status
    int32_t iRcuTimerId = -1;      // LastChange job, -1 when none
    uint64_t ullRcuTimerToken = 0; // the job's token (a run with another one is stale)
    uint32_t ulRcuChangeMask = 0;  // kRcuCursorChanged | kRcuTextChanged
    UpnpDevice_Handle hDevice = -1;
};

// Guarded by gRuicDataMutex, a plain mutex that lives as long as the
// library: no path takes it twice, and it is never held across an
// application callback.
extern RuiRuicHdl g_stRuiRuicHdl;
extern RuiRuicIndHdl g_stRuiRuicIndHdl;
extern std::mutex gRuicDataMutex;

bool RuiRuicIsRunning();

// Client device start and stop (the module life cycle calls them).
int32_t RuiRuicInit();
// A stop forgets the application's callbacks, profiles and name; a stop
// for an address change keeps them for the start that follows.
enum class RuiStopKind { kForget, kForRestart };
void RuiRuicDeInit(RuiStopKind kind = RuiStopKind::kForget);

int RuicClientCallbackEventHandler(Upnp_EventType type, const void *event, void *cookie);
void RuicClientHandleActionRequest(UpnpActionRequest *request);

// ---- Device profiles (ruic_profiles.cpp) ----
// The device-profile document for an action of serviceType: heap text the
// caller frees, or nullptr.
char *BuildRuicDeviceProfile(const char *serviceType);
void RuiRuicFreeDeviceProfiles();
int32_t RuiRuicGetDeviceProfile(DlnaActionInfo *info);

// ---- RCU service (rcu_service.cpp, rcu_events.cpp) ----
extern const DlnaActionFnTblRow gRuiClientRcucActionFnTbl[];
extern const DlnaActionFnTblRow gRuiClientRuicActionFnTbl[];
int32_t RuicClientHandleSubRequest(const UpnpSubscriptionRequest *request);
// The LastChange text (initial form: every variable; else the pending
// bits). Caller holds gRuicDataMutex.
bool RcuiRcucCreateNotifyResponse(bool initial, std::string *text);
// The stored text as it goes out: the white-space marker appended to an
// empty or blank text. Caller holds gRuicDataMutex.
std::string RuiRcuTextForWire();
// Sends the pending changes at once; success clears the mask. Caller holds
// gRuicDataMutex.
bool RuiRcuSendChanges();
// Takes the LastChange job off the handle (a run of it is stale from now
// on); returns its id for RuiRcuTimerRemove. Caller holds gRuicDataMutex.
int32_t RuiRcuTimerForget();
// Removes a forgotten job; the caller must NOT hold gRuicDataMutex.
void RuiRcuTimerRemove(int32_t id);

// A counted text of the API as a terminated text: its bytes up to a NUL,
// which no XML text can carry.
std::string RuiCountedText(const DlnaString *text);

// Shared helpers of the two services' handlers.
int32_t RuiFail(DlnaActionInfo *info, int32_t code, const char *text);
bool RuiStartEmptyResponse(DlnaActionInfo *info);
