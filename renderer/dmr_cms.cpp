// The renderer's ConnectionManager: one fixed input connection, 0, the
// renderer's protocolInfo list as sink, and the protocolInfo of the media
// set now (read when it was set).
#include <string>

#include "core/config.h"
#include "core/convert.h"
#include "core/xml_readers.h"
#include "renderer/dmr_action_common.h"
#include "renderer/dmr_guard.h"
#include "renderer/dmr_handle.h"
#include "core/ixml_owners.h"

namespace {

// Whether the action element carries any argument.
bool HasArguments(const DlnaActionInfo *info) {
    IXML_Document *doc = UpnpActionRequest_get_ActionRequest(info->pstActionRequest);
    IXML_Node *action = doc ? ixmlNode_getFirstChild(reinterpret_cast<IXML_Node *>(doc)) : nullptr;
    while (action && ixmlNode_getNodeType(action) != eELEMENT_NODE)
        action = ixmlNode_getNextSibling(action);
    for (IXML_Node *c = action ? ixmlNode_getFirstChild(action) : nullptr; c; c = ixmlNode_getNextSibling(c))
        if (ixmlNode_getNodeType(c) == eELEMENT_NODE)
            return true;
    return false;
}

int32_t DlnaDmrCmsGetProtocolInfo(DlnaActionInfo *info) {
    if (HasArguments(info))
        return DlnaDmrFail(info, 402, "Invalid Args");
    std::lock_guard<std::recursive_mutex> lock(gMimeStrMutex);
    const char *sink = DlnaCmsCollectProtoInfo(1);
    return DlnaDmrAddArgs(info, {{"Source", ""}, {"Sink", sink ? sink : ""}}) ? 0 : 1;
}

int32_t DlnaDmrCmsGetCurrentConnectionIDs(DlnaActionInfo *info) {
    if (HasArguments(info))
        return DlnaDmrFail(info, 402, "Invalid Args");
    return DlnaDmrAddArgs(info, {{"ConnectionIDs", "0"}}) ? 0 : 1;
}

int32_t DlnaDmrCmsGetCurrentConnectionInfo(DlnaActionInfo *info) {
    int32_t id = DlnaGetInt(info->pstActionRequest, "ConnectionID");
    if (id == kDlnaInvalidSInt)
        return DlnaDmrFail(info, 402, "Invalid Args");
    if (id != 0)
        return DlnaDmrFail(info, 706, "Invalid connection reference");
    if (!DlnaDmrAddArgs(info, {{"RcsID", "0"}, {"AVTransportID", "0"}}))
        return 1;
    std::string protocolInfo;
    {
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        if (gstDlnaDmrHdl.ulInitFlag != 1)
            return 1;
        protocolInfo = gstDlnaDmrHdl.strCurrentProtocolInfo;
    }
    return DlnaDmrAddArgs(info, {{"ProtocolInfo", protocolInfo.c_str()},
                                 {"PeerConnectionManager", ""},
                                 {"PeerConnectionID", "-1"},
                                 {"Direction", "Input"},
                                 {"Status", "OK"}})
               ? 0
               : 1;
}

}  // namespace

const DlnaActionFnTblRow gDlnaDmrCmsActionFnTbl[] = {
    {"GetProtocolInfo", DlnaDmrGuarded<DlnaDmrCmsGetProtocolInfo>},
    {"GetCurrentConnectionIDs", DlnaDmrGuarded<DlnaDmrCmsGetCurrentConnectionIDs>},
    {"GetCurrentConnectionInfo", DlnaDmrGuarded<DlnaDmrCmsGetCurrentConnectionInfo>},
    {nullptr, nullptr},
};
