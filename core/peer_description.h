// Peer description parsing for the control points: a discovered device's
// description is downloaded, the devices and services that the control
// point wants are kept, every kept service's SCPD is downloaded for its
// action and state-variable names, and each new device goes to the control
// point's add function.
//
// Everything here is input from the network: documents are bounded in size
// and time, every URL is resolved and checked before use, and missing
// elements drop a service or a device, never more. Downloads run with no
// lock held.
#pragma once

#include <upnp.h>
#include <ixml.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/peer_devices.h"
#include "dlna_dmc.h"

// Device kinds (bit 0 MediaServer, 1 MediaRenderer, 4 RemoteUIClientDevice)
// and service kinds (bit i: DlnaServiceType i) a control point wants.
struct DlnaClientTypeMask {
    uint32_t ulDeviceMask;
    uint32_t ulServiceMask;
};

// Largest description or SCPD accepted, and the time allowed to fetch it.
constexpr size_t kDlnaMaxDescriptionSize = 1024 * 1024;
// (Descriptions on a home network come in milliseconds; a peer that accepts
// and never answers must cost little.)
constexpr int kDlnaDescriptionTimeoutSecs = 3;

// The control point's add function: takes over node (frees it when it
// refuses it); info and its texts are valid during the call. 0 when added.
using DlnaPeerAddFn = int32_t (*)(const char *udn, std::unique_ptr<DlnaPeerDev> node, const DlnaClientTypeMask *mask,
                                  DlnaDeviceInfo *info);
// Called for a device element the control point does not want (udn without
// "uuid:"); its result is the element's result. May be nullptr (result 0).
using DlnaPeerRefuseFn = int32_t (*)(const char *uuid);

// Downloads and parses the description at the record's Location. The
// parser's result; 1 when the location is not a valid URL or the
// description cannot be fetched or parsed.
int32_t DlnaCtrlPointProcAdvrOrSearchResponse(const UpnpDiscovery *record, const DlnaClientTypeMask *mask,
                                              DlnaPeerAddFn add, DlnaPeerRefuseFn refuse);
// The same for a location and max-age copied from the record; *unreachable
// (may be nullptr) tells whether the description itself could not be
// fetched (as opposed to fetched and refused).
int32_t DlnaCtrlPointProcLocation(const char *location, int expires, const DlnaClientTypeMask *mask,
                                  DlnaPeerAddFn add, DlnaPeerRefuseFn refuse, bool *unreachable);
// Every device element of the document (embedded ones included), each with
// its own fields and its own serviceList. location is the base when the
// document has no URLBase; expires the advertisement's max-age. The result
// of the last device element; 1 when there is none.
int32_t DlnaClientParseDevDescription(IXML_Document *doc, const char *location, int expires,
                                      const DlnaClientTypeMask *mask, DlnaPeerAddFn add, DlnaPeerRefuseFn refuse);
// The node of one device element with its wanted services, or nullptr
// (no services to offer, or one that fails to parse).
std::unique_ptr<DlnaPeerDev> DlnaClientProcessPeerDevice(IXML_Element *device, const char *udn,
                                                         const char *friendlyName, const char *baseUrl,
                                                         int32_t deviceType, const DlnaClientTypeMask *mask,
                                                         const char *manufacturer);
// The service elements of one serviceList into node's services. 0; 1 when
// a kept service's URLs cannot be resolved; 1001 out of memory.
int32_t DlnaClientParseServiceDescription(DlnaPeerDev *node, IXML_Element *serviceList, const char *baseUrl,
                                          const DlnaClientTypeMask *mask);
// Resolves controlURL (mandatory) and eventSubURL (empty: none) against
// baseUrl into service. 0; 1 for a URL that does not resolve to a valid
// http URL.
int32_t DlnaClientFillServiceInfo(DlnaSrvInfo *service, const char *baseUrl, const char *eventSubUrl,
                                  const char *controlUrl);
// Fetches and reads the SCPD at url into service. 0; 1; 1001.
int32_t DlnaClientDownloadParseServiceDesc(DlnaSrvInfo *service, const char *url);
// Action names / state-variable names of an SCPD, in document order,
// duplicates skipped. 0; 1 when there is none or one has no name; 1001.
int32_t DlnaClientParseServiceActions(DlnaSrvInfo *service, IXML_Document *scpd);
int32_t DlnaClientParseStateVars(DlnaSrvInfo *service, IXML_Document *scpd);

// Where SCPDs come from: 0 with *text filled, else an SDK error code. By
// default a bounded HTTP GET; tests put their own in. nullptr restores the
// default; returns the fetcher it replaces.
using DlnaScpdFetchFn = int (*)(const char *url, std::string *text);
DlnaScpdFetchFn DlnaClientSetScpdFetcher(DlnaScpdFetchFn fetch);

// ---- Helpers ----
// DlnaDeviceType from a deviceType text (any version), -1 for another.
int32_t DlnaClientGetDeviceTypeID(const char *deviceType);
// DlnaServiceType from a serviceId: the part after the last ':' (else the
// last '-') by prefix; 8 for another service; -1 without ':' and '-'.
int32_t DlnaClientGetServiceTypeFromID(const char *serviceId);
// 1 phone, 2 stb, 3 pad, 4 pc, 5 qm520t by prefix; 0 another; -1 NULL.
int32_t DlnaClientGetProduct(const char *productType);
// Text of the document's first URLBase element, or nullptr.
const char *DlnaClientParsebaseURL(IXML_Document *doc);
int32_t DlnaClientIsDuplicateAction(const std::vector<std::string> &names, const char *name);
int32_t DlnaClientIsDuplicateService(const std::vector<DlnaSrvInfo> &services, const char *serviceType);
// 1 when typeText starts with the versionless type of the kind 0..7.
int32_t DlnaClientIsValidServiceType(const char *typeText, int32_t kind);
// 1 for a device of this stack on any box (its UDN pattern), else 0.
int32_t isMyStatckDevice(const DlnaPeerDev *node);
// Parses the built-in SCPD of an own service by its full serviceId. 0; 1.
int32_t DlnaParseServiceDescFromLocalXmlDoc(const char *serviceId, IXML_Document **doc);
