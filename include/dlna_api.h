/*
 * The DLNA stack's C API: stack frame (start, stop, configuration, logging,
 * eventing). Each role adds its own header, included from here.
 */
#ifndef DLNA_API_H
#define DLNA_API_H

#include "dlna_types.h"
#include "dlna_dms.h"
#include "dlna_dmr.h"
#include "dlna_dmc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Role life cycle ---- */
DLNA_API int32_t DlnaApiStackInit(DlnaInitOption enOption, DlnaStackInitParams *pstParams);
DLNA_API int32_t DlnaApiStackDestroy(void);
DLNA_API int32_t DlnaApiInitModule(DlnaInitMode enMode, DlnaStackInitParams *pstParams);
DLNA_API int32_t DlnaApiDestroyModule(DlnaInitMode enMode);
DLNA_API int32_t DlnaMapInitEnum(DlnaInitOption enOption, uint32_t *pulRoleSet);
DLNA_API int32_t UpnpCommonIpChange(uint32_t *pulPreviousRoles);
DLNA_API int32_t UpnpCommonRestartStack(void);
DLNA_API int32_t DlnaAdvtNewDeviceInfo(void);

/* Registration of the SDK clients; they keep the running-roles word. */
DLNA_API int32_t UpnpCommonInitDevice(uint32_t ulRoleBit, const char *pcDescription, uint32_t ulDescLen,
                                      void *pfnCallback, const void *pvCookie, int32_t *piDeviceHandle);
DLNA_API int32_t UpnpCommonDestroyDevice(uint32_t ulRoleBit, int32_t iDeviceHandle);
DLNA_API int32_t UpnpCommonInitCP(uint32_t ulRoleBit, void *pfnCallback, const void *pvCookie,
                                  int32_t *piClientHandle);
DLNA_API int32_t UpnpCommonDestroyCP(uint32_t ulRoleBit, int32_t iClientHandle);
DLNA_API uint32_t DlnaApiGetRunningModules(void);

DLNA_API int32_t DlnaCommonInitDms(void);
DLNA_API int32_t DlnaCommonInitDmr(void);
DLNA_API int32_t DlnaCommonInitDmc(void);

/* ---- SDK bring-up, advertisement and search ---- */
DLNA_API int32_t DlnaStackCommonUpnpInit(void);
DLNA_API int32_t DlnaCommonDmsSendNotify(void);
DLNA_API int32_t DlnaCommonDmrSendNotify(void);
DLNA_API int32_t DlnaCommonDmcSendMSearch(void);

/* ---- Configuration ---- */
DLNA_API void DlnaApiSetLogLevel(uint32_t enLevel);
DLNA_API const char *DlnaApiGetVersion(void);
DLNA_API int32_t DlnaApiRegisterSysCallback(uint32_t ulRegType, void *pvCallback);
DLNA_API void DlnaMtApiDebugControl(uint32_t ulLevel);
DLNA_API void DlnaMtPrintAllGlobal(void);
DLNA_API const char *DlnaCmsCollectProtoInfo(uint32_t ulRole);
DLNA_API int32_t DlnaApiSetDmsMimeTypeList(const DlnaDmsMimeType *pstRows, uint32_t ulCount);
DLNA_API void DlnaDmsFreeMimeTypeList(void);
DLNA_API int32_t DlnaApiSetDmsProtocolInfo(const char *pcProtocolInfo);
DLNA_API int32_t DlnaApiSetDmrProtocolInfo(const char *pcProtocolInfo);
DLNA_API void DlnaDmsFreeProtocolInfo(void);
DLNA_API void DlnaDmrFreeProtocolInfo(void);
DLNA_API int32_t DlnaApiSetStackInitParams(DlnaStackInitParams *pstParams);
DLNA_API int32_t DlnaApiSetDeviceName(const char *pcName);
DLNA_API int32_t DlnaApiSetProductType(DlnaProductType enType);
DLNA_API int32_t DlnaApiSetDmcAutoBrowseDisable(uint32_t ulFlag);
/* Type 0 and 1 take an int32_t, type 2 a const char * directory. */
DLNA_API int32_t DlnaApiSetConfig(uint32_t ulType, ...);
DLNA_API int32_t DlnaSetGlobalDesPath(const char *pcPath);
DLNA_API int32_t DlnaApiSetAutoNotifyDuration(uint32_t ulSeconds);
DLNA_API int32_t DlnaApiIpChange(void);

/* ---- Logging for the application ---- */
DLNA_API void DlnaLogE(const char *pcFormat, ...) __attribute__((format(printf, 1, 2)));
DLNA_API void DlnaLogW(const char *pcFormat, ...) __attribute__((format(printf, 1, 2)));
DLNA_API void DlnaLogI(const char *pcFormat, ...) __attribute__((format(printf, 1, 2)));
DLNA_API void DlnaLogV(const char *pcFormat, ...) __attribute__((format(printf, 1, 2)));

/* ---- Eventing: role 0 server, 1 renderer ---- */
DLNA_API int32_t DlnaApiSendEventNotify(uint32_t ulRole, const char *pcServiceId, DlnaParamsList *pstParamsList);

#ifdef __cplusplus
}
#endif

#endif /* DLNA_API_H */
