// The media server device: its service table, the SDK device callback and
// what it routes to, and the action tables of the three services.
//
//   SDK -> DlnaDmsDevCallbackEventHandler -> DlnaDmsHandleActionRequest
//                                         -> DlnaDmsHandleSubscribeRequest
#pragma once

#include <upnp.h>

#include <cstdint>

#include "core/dispatch.h"

inline constexpr const char kDlnaDmsCdsServiceId[] = "urn:upnp-org:serviceId:ContentDirectory";
inline constexpr const char kDlnaDmsCmsServiceId[] = "urn:upnp-org:serviceId:ConnectionManager";
inline constexpr const char kDlnaDmsSrsServiceId[] = "urn:upnp-org:serviceId:ScheduledRecording";
inline constexpr const char kDlnaDmsCdsServiceType[] = "urn:schemas-upnp-org:service:ContentDirectory:1";
inline constexpr const char kDlnaDmsCmsServiceType[] = "urn:schemas-upnp-org:service:ConnectionManager:1";
inline constexpr const char kDlnaDmsSrsServiceType[] = "urn:schemas-upnp-org:service:ScheduledRecording:2";

extern const DlnaServiceTblRow gDlnaDmsServiceTbl[];
extern const DlnaActionFnTblRow gDlnaDmsCdsActionFnTbl[];  // dms_cds_table.cpp
extern const DlnaActionFnTblRow gDlnaDmsCmsActionFnTbl[];  // dms_cms.cpp
extern const DlnaActionFnTblRow gDlnaDmsSrsActionFnTbl[];  // dms_srs_table.cpp

// The SDK callback given at registration; always 0.
int DlnaDmsDevCallbackEventHandler(Upnp_EventType type, const void *event, void *cookie);
// Table lookup and handler, or the application's generic callback, or 401.
void DlnaDmsHandleActionRequest(UpnpActionRequest *request);
// Accepts a subscription with its initial event: 0, or 1 when refused
// (foreign UDN, server not running, the property set or the SDK failed).
int32_t DlnaDmsHandleSubscribeRequest(const UpnpSubscriptionRequest *request);
