// Event processing of the controller (dmc_events.cpp): the handlers of the
// evented variables of tracked servers and renderers. All run with
// gGetContentMutex held; the application's callbacks they raise are
// deferred to the end of the caller's DlnaDmcCallbackScope.
#pragma once

#include <upnp.h>

#include <cstdint>
#include <string>

#include "core/ixml_owners.h"
#include "core/peer_devices.h"

// 0 when a tracked device's service with this SID is of a standard type;
// 1 otherwise (also when no device has the SID).
int32_t DlnaCheckStandardServiceBySid(const char *sid);

int32_t DlnaDmcProcessEventSystemID(const UpnpEvent *event, DlnaPeerDev *dev);
// text may be nullptr (no TransferIDs in the event; length 0).
int32_t DlnaDmcProcessEventTransferIDs(const char *text, uint32_t length, DlnaPeerDev *dev);
int32_t DlnaDmcProcessEventRecordStateID(const UpnpEvent *event, DlnaPeerDev *dev);
int32_t DlnaDmcProcessLastChange(const UpnpEvent *event, uint32_t deviceId);
int32_t DlnaDmcProcessEventKorvexId(const UpnpEvent *event, uint32_t deviceId);
// Variables of a service of no standard type to slot 10.
int32_t DlnaDmcProcessExtendEvent(const UpnpEvent *event);

// The parsed text of the first LastChange element (the text in *text), or
// nullptr when it is missing or does not parse.
DlnaXmlDoc DlnaDmcParseLastChange(IXML_Document *propertySet, std::string *text);
// InstanceID, the first Mute and the first Volume (-1 where absent) and the
// channel (the Volume's when both are there) of a RenderingControl
// LastChange. 0; 1 when neither is there or something is malformed.
int32_t DlnaDmcProcessLastChangeResult(IXML_Document *lastChange, int32_t *mute, int32_t *instanceId,
                                       int32_t *volume, uint32_t *channel);
void DlnaDmcMuteEventIndToUser(const char *text, uint32_t deviceId, int32_t instanceId, int32_t mute,
                               uint32_t channel);
void DlnaDmcVolumeEventIndToUser(const char *text, uint32_t deviceId, int32_t instanceId, int32_t volume,
                                 uint32_t channel);
int32_t DlnaDmcKorvexIdEventIndToUser(uint32_t deviceId, const char *text);
// 0 with *flag 1 when LastDel is missing, empty or holds only objDel
// elements; 1 otherwise.
int32_t DlnaDmcParseLastDel(IXML_Document *propertySet, uint32_t *flag);

// The content cache's hand-off of an accepted SystemUpdateID event: the
// whole property set as text. Called without the content lock.
int32_t DlnaDmcCacheLastChangeProcess(uint32_t deviceId, const char *propertySet, uint32_t length);
