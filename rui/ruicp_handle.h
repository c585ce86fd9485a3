// The Remote UI control point: finds RemoteUIClientDevice:1 peers, keeps
// them in its own peer list, subscribes to their RUIRCUClient service,
// heart-beats them and offers synchronous calls to them.
//
//   SDK callback RuiRuicCPDevCallbackHandler (ruicp_tracking.cpp)
//     -> discovery: description fetch -> RuiRuiCPProcessPeerDevice (add, indications)
//     -> event: RuiRuicCPProcessEvent (rcucp_calls.cpp) -> text / cursor indications
//   API calls -> RuiRuicCPSendAction (ruicp_calls.cpp) -> UpnpSendAction
#pragma once

#include <upnp.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "core/peer_devices.h"
#include "core/udn_list.h"
#include "rui_cp_api.h"

// Application callback slots, slot n = registration type n.
struct RuiRuicCPIndHdl {
    std::atomic<RuiRuicCPDeviceUpInd> pfnRuiDevUpInd{nullptr};
    std::atomic<RuiRuicCPDeviceDownInd> pFnRuiRuicCPDeviceDownInd{nullptr};
    std::atomic<RuiRuicCPDeviceUpInd> pfnRcuDevUpInd{nullptr};
    std::atomic<RuiRuicCPDeviceDownInd> pFnRuiRcucCPDeviceDownInd{nullptr};
    std::atomic<RuiRcuCPTextChangedInd> pFnRuiRcuCPTextChangedInd{nullptr};
    std::atomic<RuiRcuCPCursorStatusChangedInd> pFnRuiRcuCPCursorStatusChangedInd{nullptr};
};

struct RuiRuicCPHdl {
    uint32_t ulDeviceInit = 0;  // 1 while registered
    UpnpClient_Handle hClient = -1;
    DlnaPeerDevList stPeers;    // its iClientHandle is hClient while registered
};

// Guards the handle, its peer list and gRuiDevList. Released around every
// network call; indications are raised after it is released.
extern std::recursive_mutex gRuicCPGetContentMutex;
extern RuiRuicCPHdl g_stRuiRuicCPHdl;
extern RuiRuicCPIndHdl g_stRuiRuicCPIndHdl;
extern DlnaDevList gRuiDevList;

int32_t RuiRuicCPInit();
void RuiRuicCPDeInit(bool keepCallbacks = false);
bool RuiRuicCPIsRunning();
UpnpClient_Handle RuiRuicCPGetClientHandle();

int RuiRuicCPDevCallbackHandler(Upnp_EventType type, const void *event, void *cookie);
int32_t RuiRuicCPProcAdvrOrSearchResponse(const UpnpDiscovery *record);
// What an RCU LastChange text carries.
struct RuiRcuLastChange {
    int32_t instanceId = 0;
    std::optional<int32_t> cursor;
    std::optional<std::string> text;
};
// 0 with the values read; 1 when the text is too long or does not parse,
// InstanceID is missing or a value is not what it must be.
int32_t RuiRcuCPReadLastChange(const char *text, RuiRcuLastChange *out);
// Called with gRuicCPGetContentMutex held by the callback; raises the
// indications after releasing it.
void RuiRuicCPProcessEvent(std::unique_lock<std::recursive_mutex> &lock, const UpnpEvent *event);

// The synchronous action to a peer's service of exactly serviceType. 0,
// with *responseType and, when asked for, *response (the caller frees it);
// 1 for an unknown device or service; else the SDK's error.
int32_t RuiRuicCPSendAction(uint32_t deviceId, const char *actionName, const char *serviceType,
                            const char *const *names, const char *const *values, int32_t count,
                            uint32_t *responseType, IXML_Document **response);

// Heap copy of the text between the first begin marker and the next end
// marker after it, or nullptr.
char *GetValWithBeginAndEnd(const char *text, const char *begin, const char *end);
