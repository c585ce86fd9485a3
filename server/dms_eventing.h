// GENA eventing of the media server.
//
// Changes are not evented at once: the changing code sets the handle's
// changed flag (ContentDirectory) or raises StateUpdateID with its flag
// (ScheduledRecording), and two timer jobs, every 500 ms, send what changed
// since their last run: SystemUpdateID, TransferIDs, LastDel and
// ChangedClass in one ContentDirectory event, StateUpdateID in one
// ScheduledRecording event. A run that finds nothing changed sends nothing.
//
// The jobs hold gMetaDataMutex while they build and send. A run of a job
// that was replaced or removed while it waited for the lock ends without
// sending or re-arming (each schedule hands its job a new token), so a stop
// followed by a quick start never leaves two chains.
#pragma once

#include <ixml.h>
#include <upnp.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "server/dms_handle.h"

constexpr int64_t kDlnaDmsEventPeriodMs = 500;

// ---- Life cycle (the server start and the teardown) ----

// Schedules both jobs (500 ms, then every 500 ms); jobs of an earlier start
// are dropped first. The caller holds no lock of the server.
void DlnaDmsStartEventing();
// Takes both jobs off the timer; a run that waits for gMetaDataMutex ends
// without effect. The caller must NOT hold gMetaDataMutex.
void DlnaDmsStopEventing();

// ---- One run of each job (the timer calls them; caller holds nothing) ----

// false when the job must not re-arm (no handle, server stopped).
bool DlnaDmsSendEventNotification();
bool DlnaDmsSendRecordEventNotification();

// ContentDirectory's TransferIDs variable, at once and alone (for an
// application that cannot wait for the next run).
void DlnaDmsSendNotifyForTransferIDs();

// ---- The event texts (caller holds gMetaDataMutex) ----

using DlnaDmsEventVars = std::vector<std::pair<const char *, std::string>>;

// Ids of the transfers IN_PROGRESS, in list order, joined by ",".
std::string DlnaDmsFillTransferIDsToNotify(const DlnaDmsTransferNode *list);
// The first count LastDel pairs as <objDel objID="12" updateID="40"/>...
std::string DlnaDmsFillDelIdsInfo(const DlnaDmsLastDelPair *pairs, uint32_t count);
// The first count classes as <objClass class="object.item.videoItem"/>...
// (the class text escaped for the attribute). false when a listed class is
// missing.
bool DlnaDmsFillUpdateTypeInfo(const DlnaString *classes, uint32_t count, std::string *out);
// The four variables of the next ContentDirectory event, in order; empties
// LastDel and the changed-class list.
DlnaDmsEventVars DlnaDmsTakeContentDirectoryEvent(DlnaDmsHdl *hdl);

// ---- Where events go (tests put a recorder in the SDK's place) ----

struct DlnaDmsEventSender {
    int (*notify)(UpnpDevice_Handle device, const char *udn, const char *serviceId, IXML_Document *propertySet);
    int (*accept)(UpnpDevice_Handle device, const char *udn, const char *serviceId, IXML_Document *propertySet,
                  const char *sid);
};
// nullptr restores the SDK.
void DlnaDmsSetEventSender(const DlnaDmsEventSender *sender);
int DlnaDmsNotify(UpnpDevice_Handle device, const char *udn, const char *serviceId, IXML_Document *propertySet);
int DlnaDmsAcceptSubscription(UpnpDevice_Handle device, const char *udn, const char *serviceId,
                              IXML_Document *propertySet, const char *sid);

// A property set of the variables in order; nullptr (logged) when the SDK
// refuses one. Free with ixmlDocument_free.
IXML_Document *DlnaDmsBuildPropertySet(const DlnaDmsEventVars &vars);
