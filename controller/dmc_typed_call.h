// The frame every typed controller call follows: the call's value texts
// (counted API texts copied by their length, numbers formatted into texts
// that fit), one synchronous action through DlnaDmcSendAction, and the
// answer accepted only when its response type is the action's own.
//
//   DlnaApiDmcPlay(...) -> DlnaDmcTypedCall(device, {action, service, code}, {{"InstanceID", "0"}, ...})
//                       -> answer.Accepted() ? read answer.Out("...") : 1
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/ixml_owners.h"
#include "dlna_types.h"

struct DlnaDmcActionSpec {
    const char *action;
    const char *serviceType;
    uint32_t responseType;  // the code of the action's response (DlnaDmcResponseType)
};

struct DlnaDmcAnswer {
    int32_t sendResult = 1;  // DlnaDmcSendAction's result: 0, -1 unknown device, 1, or the SDK's error
    uint32_t responseType = 0;
    DlnaXmlDoc document;

    // The send succeeded and its response is the action's own.
    bool Accepted(uint32_t expected) const { return sendResult == 0 && document && responseType == expected; }
    // The text of the out-argument (a pointer into the document), or nullptr
    // when it is missing or empty.
    const char *Out(const char *name) const;
};

using DlnaDmcArgs = std::initializer_list<std::pair<const char *, std::string>>;

// Sends the action with the arguments in order. Logs an answer that is not
// accepted ("DlnaDmcSendAction failed. iRet = %d, enResponseType = %d, ...").
DlnaDmcAnswer DlnaDmcTypedCall(uint32_t deviceId, const DlnaDmcActionSpec &spec, DlnaDmcArgs args);

// The calls' checks and conversions.
bool DlnaDmcControllerRunning();  // logs "Stack is not initialzed as DMC, ..." when not
// The counted text as a terminated text: its bytes up to a NUL. A NULL text
// of length 0 is the empty text.
std::string DlnaDmcText(const DlnaString &text);
bool DlnaDmcValidText(const DlnaString *text);  // not NULL, and a buffer when it has a length
// A heap copy of value into *out (empty {NULL, 0} for nullptr). false when
// memory runs out.
bool DlnaDmcCopyOut(const char *value, DlnaString *out);
void DlnaDmcFreeString(DlnaString *text);
