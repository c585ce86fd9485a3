#include "core/dispatch.h"

#include <upnptools.h>

#include <cstring>

#include "core/log.h"

namespace {

const char *CStrOrEmpty(const char *text) { return text ? text : ""; }

// Texts of the standard UPnP control errors, for callers that set a code
// without one.
const char *StandardErrorText(int32_t code) {
    static const struct {
        int32_t code;
        const char *text;
    } kTexts[] = {
        {401, "Invalid Action"},
        {402, "Invalid Args"},
        {501, "Action Failed"},
        {600, "Argument Value Invalid"},
        {601, "Argument Value Out of Range"},
        {602, "Optional Action Not Implemented"},
        {603, "Out of Memory"},
        {604, "Human Intervention Required"},
        {605, "String Argument Too Long"},
    };
    for (const auto &row : kTexts)
        if (row.code == code)
            return row.text;
    return "Action Failed";
}

// Length of the longest prefix of text that fits into limit bytes and does
// not end inside a UTF-8 sequence.
size_t Utf8SafeCut(const char *text, size_t length, size_t limit) {
    if (length <= limit)
        return length;
    size_t cut = limit;
    // text[cut] is the first byte left out; a continuation byte there means
    // the cut splits a sequence. A sequence is at most 4 bytes long: more
    // continuation bytes than that are not UTF-8, and a plain cut will do.
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        return limit;
    return cut;
}

void DropActionResult(UpnpActionRequest *request) {
    if (IXML_Document *result = UpnpActionRequest_get_ActionResult(request))
        ixmlDocument_free(result);
    UpnpActionRequest_set_ActionResult(request, nullptr);
}

// A success must carry a response element, or the SDK answers 501.
void EnsureResponseElement(DlnaActionInfo *info) {
    if (!UpnpActionRequest_get_ActionResult(info->pstActionRequest))
        DlnaAddParamToActionResponse(info, nullptr, nullptr);
}

void RunHandler(UpnpActionRequest *request, const char *serviceType, DlnaActionFn handler) {
    DlnaActionInfo info{request, serviceType, 0, nullptr};
    if (handler(&info) == 0) {
        info.iErrCode = 0;
        info.pcErrStr = nullptr;
        EnsureResponseElement(&info);
        if (info.iErrCode != 0) {
            DropActionResult(request);
            DlnaSetActionError(request, info.iErrCode, info.pcErrStr);
            return;
        }
        UpnpActionRequest_set_ErrCode(request, 0);
        return;
    }
    DropActionResult(request);
    if (info.iErrCode != 0) {
        DlnaSetActionError(request, info.iErrCode, info.pcErrStr);
        return;
    }
    DLNA_LOGE("Handling Action %s failed.", UpnpActionRequest_get_ActionName_cstr(request));
    DlnaSetActionError(request, 401, "Invalid Action");
}

void RunGenericRoute(UpnpActionRequest *request, const DlnaGenericActionRoute &generic,
                     DlnaActionHandlerInd callback, bool roleUp, UpnpDevice_Handle device) {
    if (!roleUp) {
        // Without an answer of ours the SDK sends 501 anyway; say so plainly.
        DLNA_LOGE("%s", CStrOrEmpty(generic.pcNotUpMessage));
        DropActionResult(request);
        DlnaSetActionError(request, 501, "Action Failed");
        return;
    }
    DlnaCommonHandleActionRequest(device, request, callback);
}

}  // namespace

int32_t DlnaFindServiceAndAction(UpnpActionRequest *request, const DlnaServiceTblRow *serviceTable,
                                 const char **serviceType, const DlnaActionFnTblRow **actionRow) {
    if (serviceType)
        *serviceType = nullptr;
    if (actionRow)
        *actionRow = nullptr;
    if (!request || !serviceType || !actionRow) {
        DLNA_LOGE("Invalid Parameter has been passed");
        return 1;
    }
    const char *serviceId = CStrOrEmpty(UpnpActionRequest_get_ServiceID_cstr(request));
    const char *actionName = CStrOrEmpty(UpnpActionRequest_get_ActionName_cstr(request));
    for (const DlnaServiceTblRow *service = serviceTable; service && service->pcServiceId; ++service) {
        if (std::strcmp(service->pcServiceId, serviceId) != 0)
            continue;
        *serviceType = service->pcServiceType;
        for (const DlnaActionFnTblRow *row = service->pstActionTbl; row && row->pcActionName; ++row) {
            if (std::strcmp(row->pcActionName, actionName) == 0) {
                *actionRow = row;
                return 0;
            }
        }
        DLNA_LOGI("The action (%s)recevied is not supported by the service with id-%s", actionName, serviceId);
        return 1;
    }
    return 1;
}

void DlnaDispatchActionRequest(UpnpActionRequest *request, const DlnaServiceTblRow *serviceTable,
                               const DlnaGenericActionRoute &generic) {
    if (!request)
        return;
    const char *serviceType = nullptr;
    const DlnaActionFnTblRow *row = nullptr;
    if (DlnaFindServiceAndAction(request, serviceTable, &serviceType, &row) == 0 && row->pfnHandler) {
        RunHandler(request, serviceType, row->pfnHandler);
        return;
    }

    bool roleUp = false;
    UpnpDevice_Handle device = -1;
    DlnaActionHandlerInd callback = generic.pfnLookup ? generic.pfnLookup(&roleUp, &device) : nullptr;
    if (callback) {
        RunGenericRoute(request, generic, callback, roleUp, device);
        return;
    }
    DropActionResult(request);
    DlnaSetActionError(request, 401, serviceType ? "Invalid Action" : "Unknown Service ID");
}

void DlnaSetActionError(UpnpActionRequest *request, int32_t code, const char *text) {
    if (!request)
        return;
    UpnpActionRequest_set_ErrCode(request, code);
    if (code == 0) {
        UpnpActionRequest_clear_ErrStr(request);
        return;
    }
    if (!text || !*text)
        text = StandardErrorText(code);
    size_t length = Utf8SafeCut(text, std::strlen(text), kDlnaMaxErrorTextLen);
    UpnpActionRequest_strncpy_ErrStr(request, text, length);
}

int32_t DlnaAddParamToActionResponse(DlnaActionInfo *info, const char *name, const char *value) {
    if (!info || !info->pstActionRequest)
        return 1;
    UpnpActionRequest *request = info->pstActionRequest;
    IXML_Document *result = UpnpActionRequest_get_ActionResult(request);
    int rc = UpnpAddToActionResponse(&result, UpnpActionRequest_get_ActionName_cstr(request),
                                     info->pcServiceType, name, value);
    // The SDK may have created the document even when it then refused.
    UpnpActionRequest_set_ActionResult(request, result);
    if (rc != UPNP_E_SUCCESS) {
        DLNA_LOGE("Failed to add key-value to the action response");
        info->iErrCode = 603;
        info->pcErrStr = "Out of Memory";
        return 1;
    }
    return 0;
}

int32_t DlnaAddActionResponseParams(DlnaActionInfo *info, const DlnaParamsList *list) {
    if (!info || DlnaCheckParamListValid(list) != 0)
        return 1;
    for (int32_t i = 0; i < list->iParamCount; ++i)
        if (DlnaAddParamToActionResponse(info, list->ppcParam_name[i], list->ppcParamVal[i]) != 0)
            return 1;
    return 0;
}
