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

/* ---- Network of the SDK ----
 * Where the SDK runs: an interface name or an IPv4 address (NULL = the first
 * up, non-loopback interface) and the web server's TCP port (0 = the SDK's
 * choice). Takes effect at the next SDK start. */
DLNA_API int32_t DlnaApiSetNetworkInterface(const char *pcIfaceOrAddress, uint16_t usPort);
/* The SDK's address and port while it runs: 0, or 1004 when it is down. */
DLNA_API int32_t DlnaApiGetNetworkAddress(char *pcAddress, uint32_t ulLen, uint16_t *pusPort);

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
/* The built-in MIME table: DLNA_DMS_MIME_DEFAULT_ROWS rows, then a row of
 * NULLs. A server start installs all but the last row; an application that
 * wants the whole table passes it after the start. */
#define DLNA_DMS_MIME_DEFAULT_ROWS 103u
DLNA_API extern const DlnaDmsMimeType gstDlnaDmsMimeTypeListDefault[];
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

/* ---- Records handed out ---- */
/* Frees a feature chain of DlnaApiDmcGetFeatureList: every record's texts
 * and every record, the first included. NULL does nothing. */
DLNA_API void DlnaCDSFeatureFree(DlnaCdsFeature *pstFirst);

/* ---- Eventing: role 0 server, 1 renderer ---- */
DLNA_API int32_t DlnaApiSendEventNotify(uint32_t ulRole, const char *pcServiceId, DlnaParamsList *pstParamsList);

/* ---- Device descriptions: older forms of the description patch ----
 * DlnaChangeDeviceDescription patches a server or renderer description
 * (UDN from the role number "2222" or "1111", friendly name from the device
 * name, product type): 0, 1, or the XML parser's error code; *ppcUdn and
 * *ppcNewDescription are malloc'ed texts the caller frees. The two others
 * set the text of the first friendlyName / productType element of a parsed
 * SDK document (IXML_Document). */
struct _IXML_Document;
DLNA_API int32_t DlnaChangeDeviceDescription(const char *pcDescription, char **ppcUdn, char **ppcNewDescription,
                                             const char *pcRoleNumber);
DLNA_API int32_t DlnaChangeDescriptionFriendlyName(struct _IXML_Document *pstDoc, const char *pcName);
DLNA_API int32_t DlnaChangeDescriptionProductType(struct _IXML_Document *pstDoc, const char *pcProductType);

#ifdef __cplusplus
}
#endif

#endif /* DLNA_API_H */
