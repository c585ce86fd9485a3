// SOAP action dispatch shared by the library's devices (server, renderer,
// Remote UI client device): a role's static service table maps a serviceId
// to its action table, an action table maps an action name to its handler.
//
//   SDK callback (role) -> DlnaDispatchActionRequest -> handler(DlnaActionInfo*)
//                                                    -> generic callback (application)
#pragma once

#include <upnp.h>

#include <cstdint>

#include "dlna_types.h"
#include "platform/upnpext/upnpext.h"

struct DlnaActionInfo;

// A handler returns 0, or non-zero after setting iErrCode / pcErrStr.
using DlnaActionFn = int32_t (*)(DlnaActionInfo *info);

// Row of a service's action table; the first row whose name is NULL ends it.
struct DlnaActionFnTblRow {
    const char *pcActionName;  // bare name, e.g. "Play"
    DlnaActionFn pfnHandler;
};

// Row of a role's service table; the first row whose id is NULL ends it.
struct DlnaServiceTblRow {
    const char *pcServiceId;    // "urn:upnp-org:serviceId:AVTransport"
    const char *pcServiceType;  // "urn:schemas-upnp-org:service:AVTransport:1"
    const DlnaActionFnTblRow *pstActionTbl;
};

// What every handler gets for one request.
struct DlnaActionInfo {
    UpnpActionRequest *pstActionRequest;  // arguments in, result document out
    const char *pcServiceType;            // of the matched service row
    int32_t iErrCode;                     // UPnP error code, 0 = none
    const char *pcErrStr;                 // error text (static or owned by the handler), NULL = none
};

// The SDK's error string holds 180 bytes.
constexpr size_t kDlnaMaxErrorTextLen = 179;

// Finds the service row by exact serviceId and the action row by exact
// name. 0 when both were found; 1 otherwise (service type still set when
// only the action is unknown).
int32_t DlnaFindServiceAndAction(UpnpActionRequest *request, const DlnaServiceTblRow *serviceTable,
                                 const char **serviceType, const DlnaActionFnTblRow **actionRow);

// How a role looks up its generic callback at request time: returns the
// callback (nullptr when none is registered) and, in *roleUp / *device,
// whether the role is up and its SDK device handle, read under the role's
// own lock.
struct DlnaGenericActionRoute {
    DlnaActionHandlerInd (*pfnLookup)(bool *roleUp, UpnpDevice_Handle *device);
    const char *pcNotUpMessage;  // logged when the role is down ("DMR is not init.")
};

// The dispatch rule every role callback follows: look the request up in
// the table and run the handler, or hand it to the generic callback, or
// answer 401 "Invalid Action" / "Unknown Service ID". Fills the request's
// error code, error text and result document: a handler that succeeds
// without out-arguments gets the empty response element, a generic callback
// whose role is down 501 "Action Failed" (the SDK answers 501 to a request
// left without result and error anyway).
void DlnaDispatchActionRequest(UpnpActionRequest *request, const DlnaServiceTblRow *serviceTable,
                               const DlnaGenericActionRoute &generic);

// The generic path: arguments of the request's action element into a
// DlnaParamsList, the callback, its output list appended to the response.
// The action element is found by its local name (any prefix or a default
// namespace), else as the first child element of a SOAP Body. Answers 402
// "Invalid Args" when the arguments cannot be read, 401 "Invalid Action"
// for every other failure.
void DlnaCommonHandleActionRequest(UpnpDevice_Handle device, UpnpActionRequest *request,
                                   DlnaActionHandlerInd callback);

// Where the generic path reads the serviceType of a device's service: a heap
// copy (free()) or NULL. By default the SDK's handle registry (GetHandleInfo
// under GlobalHndRWLock); tests put a table of their own in its place.
// nullptr restores the registry; returns the source it replaces.
using DlnaServiceTypeSource = char *(*)(UpnpDevice_Handle device, const char *serviceId);
DlnaServiceTypeSource DlnaSetServiceTypeSource(DlnaServiceTypeSource source);

// Sets the request's error: code and text cut to at most 179 bytes (never
// inside a UTF-8 sequence). A NULL or empty text becomes the code's standard
// text ("Action Failed" for codes without one): the SDK would answer an
// empty text with 501.
void DlnaSetActionError(UpnpActionRequest *request, int32_t code, const char *text);

// Response operations: one out-argument (name and value NULL create the
// empty response element), or every pair of a list in order. 0; 1 with the
// context's error set to 603 "Out of Memory".
int32_t DlnaAddParamToActionResponse(DlnaActionInfo *info, const char *name, const char *value);
int32_t DlnaAddActionResponseParams(DlnaActionInfo *info, const DlnaParamsList *list);

// Heap copy of the serviceType of the registered device's service whose
// serviceId is serviceId (the caller holds sdk::GlobalHndRWLock), or NULL.
char *DlnaFindServiceTypeById(const sdk::Handle_Info *handleInfo, const char *serviceId);

// Parameter lists.
// Reads the element children of the first element named elementName (or,
// when none has that qualified name, of the first whose local name equals
// elementName's local part: "u:PlayResponse" also finds "m:PlayResponse")
// into list, in document order: each child's local name, and as value its
// content as XML text, escapes kept ("a&lt;b"; CDATA arrives escaped too,
// an empty element as ""). Text between the children is skipped. 0; 1 with
// the list emptied.
int32_t DlnaGetParamsFromXmlDocument(const char *elementName, IXML_Document *doc, DlnaParamsList *list);
int32_t DlnaCheckParamListValid(const DlnaParamsList *list);  // 0 valid; 1 not
void DlnaFreeParamList(DlnaParamsList *list);                 // frees names, values, arrays; count 0
int32_t DlnaAddParamsToPropertySet(const DlnaParamsList *list, IXML_Document **propertySet);
