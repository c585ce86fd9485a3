/*
 * The Remote UI control point's C API: discovery of Remote UI client
 * devices, their device profiles, Connect and DisConnect, and the RCU calls
 * (keys, text, text value and cursor status) with their events.
 */
#ifndef RUI_CP_API_H
#define RUI_CP_API_H

#include "dlna_dmc.h"
#include "rui_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Registration types of RuiApiRegisterRuicCPCallback: slot n is type n. */
typedef enum RuiRuicCPIndType {
    RUI_RUICCP_DEVICE_UP_IND = 0,
    RUI_RUICCP_DEVICE_DOWN_IND = 1,
    RUI_RCUCP_DEVICE_UP_IND = 2,
    RUI_RCUCP_DEVICE_DOWN_IND = 3,
    RUI_RCUCP_TEXT_CHANGED_IND = 4,
    RUI_RCUCP_CURSOR_CHANGED_IND = 5
} RuiRuicCPIndType;

/* 0 and 2: a Remote UI client device was added (device type 101). The
 * texts and the info record are valid during the call. */
typedef int32_t (*RuiRuicCPDeviceUpInd)(DlnaDeviceType enType, uint32_t ulDeviceId, const char *pcFriendlyName,
                                        uint32_t ulNameLen, DlnaDeviceInfo *pstInfo);
/* 1 and 3: such a device was removed (3 first, then 1). */
typedef int32_t (*RuiRuicCPDeviceDownInd)(uint32_t ulDeviceId, uint32_t ulReserved);
/* 4: an evented Text. */
typedef int32_t (*RuiRcuCPTextChangedInd)(uint32_t ulDeviceId, int32_t iInstanceId, DlnaString *pstText,
                                          uint32_t ulReserved);
/* 5: an evented CursorState. */
typedef int32_t (*RuiRcuCPCursorStatusChangedInd)(uint32_t ulDeviceId, int32_t iInstanceId, int32_t iCursorStatus,
                                                  uint32_t ulReserved);

/* 0; 1 for NULL or a type above 5. */
DLNA_API int32_t RuiApiRegisterRuicCPCallback(uint32_t ulType, void *pfnCallback);
/* A new search (and one repeat); 1 while the control point does not run. */
DLNA_API int32_t RuiApiRuicCPRefreshDeviceList(void);
/* The device's profiles into the caller's list: the node after pstHead
 * first, new nodes (heap, zeroed, freed by the caller) linked in when the
 * list is short. pulSelector NULL asks RemoteUIClient, pointing to 1
 * RUIRCUClient. 0; 1; 1000 NULL head; 1004 control point not running. */
DLNA_API int32_t RuiApiRuicCPGetDeviceProfile(uint32_t ulDeviceId, RuiDeviceProfile *pstHead,
                                              const uint32_t *pulSelector);
/* RequestedConnections as a terminated text. 0; 1000; 1004; 1; the SDK's error. */
DLNA_API int32_t RuiApiRuicCPConnect(uint32_t ulDeviceId, const DlnaString *pstRequestedConnections);
DLNA_API int32_t RuiApiRuicCPDisConnect(uint32_t ulDeviceId, const DlnaString *pstRequestedConnections);

/* RCU calls. 0; 1000 NULL record or pointer (or another send type);
 * 1001 no memory; 1004 control point not running; 1; the SDK's error. */
DLNA_API int32_t RuiRcuCPApiSendText(uint32_t ulDeviceId, uint32_t ulInstanceId, RcuTextSendType enType,
                                     const DlnaString *pstText);
DLNA_API int32_t RuiRcuCPApiSendKey(uint32_t ulDeviceId, uint32_t ulInstanceId, const DlnaString *pstKey);
/* *pstText gets a heap copy (pucBuf, freed by the caller) or {NULL, 0}. */
DLNA_API int32_t RuiRcuCPApiGetRemoteText(uint32_t ulDeviceId, uint32_t ulInstanceId, DlnaString *pstText);
/* *pulStatus is 1 for a non-zero status, else 0. */
DLNA_API int32_t RuiRcuCPApiGetRemoteCursorStatus(uint32_t ulDeviceId, uint32_t ulInstanceId, uint32_t *pulStatus);

#ifdef __cplusplus
}
#endif

#endif /* RUI_CP_API_H */
