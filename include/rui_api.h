/*
 * The Remote UI module's C API: a RemoteUIClientDevice with its
 * RemoteUIClient and RUIRCUClient (remote-control unit) services, and a
 * control point that finds such devices, reads their device profiles,
 * connects to them and sends them keys and text.
 *
 * The module runs beside the DLNA roles on the same SDK: whichever module
 * starts first brings the SDK up, whichever stops last finishes it.
 */
#ifndef RUI_API_H
#define RUI_API_H

#include "dlna_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Module life cycle ---- */

/* Modes of RuiApiStackInit. */
typedef enum RuiStackInitMode {
    RUI_STACK_INIT_CP = 1,      /* control point */
    RUI_STACK_INIT_RUIC = 2,    /* client device */
    RUI_STACK_INIT_BOTH = 3     /* client device, then control point */
} RuiStackInitMode;

/* 0; 1 for another mode; else the code of the failing start (both roles
 * are then stopped). */
DLNA_API int32_t RuiApiStackInit(uint32_t ulMode);
DLNA_API int32_t RuiApiStackDestroy(void);
/* Role bit 16 (client device) or 32 (control point). 0 also when the role
 * already runs; 1 for another value or a failed SDK bring-up. */
DLNA_API int32_t RuiApiInitModule(uint32_t ulRoleBit);
DLNA_API int32_t RuiApiDestroyModule(uint32_t ulRoleBit);
/* Type 0 only; the function is kept for the SDK and never called here. */
DLNA_API int32_t RuiApiRegisterSysCallback(uint32_t ulType, void *pfnCallback);
/* Levels 0-2; a higher level changes nothing. */
DLNA_API void RuiApiSetLogLevel(uint32_t ulLevel);

/* ---- Client device ---- */

/* How an RCU text is sent. */
typedef enum RcuTextSendType {
    RCU_TEXT_SEND_TYPE_APPEND = 0,
    RCU_TEXT_SEND_TYPE_REPLACE = 1
} RcuTextSendType;

/* Registration types of RuiApiRegisterRuicCallback. */
typedef enum RuiRuicIndType {
    RUI_RUIC_CONNECT_IND = 0,
    RUI_RUIC_DISCONNECT_IND = 1,
    RUI_RCUC_KEY_EVENT_IND = 2,
    RUI_RCUC_TEXT_EVENT_IND = 3
} RuiRuicIndType;

/* 0: Connect. 0 accepts; 701-707 refuse with that UPnP error; any other
 * value refuses with 798. */
typedef int32_t (*RuiRuicConnectInd)(DlnaString *pstRequestedConnections, uint32_t ulReserved);
/* 1: DisConnect. Non-zero answers 500. */
typedef int32_t (*RuiRuicDisConnectInd)(DlnaString *pstRequestedConnections, uint32_t ulReserved);
/* 2: SendKeyEvent. Non-zero answers 500. The text is valid during the call. */
typedef int32_t (*RuiRcuCKeyEventInd)(uint32_t ulInstanceId, const char *pcKeyValue, uint32_t ulReserved);
/* 3: SendTextEvent. Non-zero answers 500. The text is valid during the call. */
typedef int32_t (*RuiRcuCTextEventInd)(uint32_t ulInstanceId, RcuTextSendType enType, const char *pcText,
                                       uint32_t ulReserved);

/* One remote-UI protocol of the device, reported by GetDeviceProfile. */
typedef struct RuiDeviceProfile {
    char aucShortName[20];             /* the key of the list */
    char aucVersion[20];
    uint32_t ulDisplayWidth;
    uint32_t ulDisplayHeight;
    uint32_t ulServerVolumeControl;    /* 1 TRUE, any other value FALSE */
    uint32_t ulVideoViewPortRequired;  /* 1 TRUE, any other value FALSE */
    char aucImageEncoding[50];
    struct RuiDeviceProfile *pstNext;
} RuiDeviceProfile;

/* 0; 1 for a NULL function or a type above 3. Slots are cleared by every
 * stop of the client device. */
DLNA_API int32_t RuiApiRegisterRuicCallback(uint32_t ulType, void *pfnCallback);
/* A copy is appended; 1 for NULL, a short name already listed, or no memory. */
DLNA_API int32_t RuiApiRuicAddDeviceProfile(const RuiDeviceProfile *pstProfile);
/* 0 also when absent; 1 for NULL. */
DLNA_API int32_t RuiApiRuicRemoveDeviceProfile(const char *pcShortName);
/* The device's friendly name; a running device is registered anew. */
DLNA_API int32_t RuiApiRuicSetName(const char *pcName);
DLNA_API int32_t RuiAdvtNewDeviceInfo(void);

/* The application's reports of its text field and cursor, evented at once.
 * 0 sent or unchanged; 1 otherwise. */
DLNA_API int32_t RuiRcuCApiNotifyCursorStatusChanged(uint32_t ulInstanceId, uint32_t ulCursorStatus);
DLNA_API int32_t RuiRcuCApiNotifyTextChanged(uint32_t ulInstanceId, const DlnaString *pstText);
/* Stores a text as SendTextEvent does. 0; 1 when the device is not
 * registered, the text would pass the store's limit, or no memory. */
DLNA_API int32_t RuiRcuCText(RcuTextSendType enType, const char *pcText);
/* 0 "RCU_TEXT_SEND_TYPE_APPEND", 1 "RCU_TEXT_SEND_TYPE_REPLACE", -1 else. */
DLNA_API int32_t RuiRcucGetSendType(const char *pcSendType);

/* Longest text the RCU text store keeps (bytes, without terminator). */
#define RUI_RCU_MAX_TEXT_LEN 16384

#ifdef __cplusplus
}
#endif

#endif /* RUI_API_H */
