// The server's ConnectionManager: no connections of its own, the single
// implicit connection 0 and the server's protocolInfo list as Source.
#include <mutex>

#include "core/config.h"
#include "core/convert.h"
#include "core/xml_readers.h"
#include "server/dms_action_common.h"
#include "server/dms_device.h"

namespace {

int32_t DlnaDmsCmsGetProtocolInfo(DlnaActionInfo *info) {
    std::lock_guard<std::recursive_mutex> lock(gMimeStrMutex);
    const char *source = DlnaCmsCollectProtoInfo(0);
    if (DlnaDmsRequestHasArguments(info, true))
        return DlnaDmsFail(info, 402, "Invalid Args");
    return DlnaDmsAddArgs(info, {{"Source", source ? source : ""}, {"Sink", ""}}) ? 0 : 1;
}

int32_t DlnaDmsCmsGetCurrentConnectionIds(DlnaActionInfo *info) {
    if (DlnaDmsRequestHasArguments(info, true))
        return DlnaDmsFail(info, 402, "Invalid Args");
    return DlnaDmsAddArgs(info, {{"ConnectionIDs", "0"}}) ? 0 : 1;
}

int32_t DlnaDmsCmsGetCurrentConnectionInfo(DlnaActionInfo *info) {
    int32_t id = DlnaGetInt(info->pstActionRequest, "ConnectionID");
    if (id == kDlnaInvalidSInt)
        return DlnaDmsFail(info, 402, "Invalid Args");
    if (id != 0)
        return DlnaDmsFail(info, 706, "Invalid connection reference");
    return DlnaDmsAddArgs(info, {{"RcsID", "-1"},
                                 {"AVTransportID", "-1"},
                                 {"ProtocolInfo", ""},
                                 {"PeerConnectionManager", ""},
                                 {"PeerConnectionID", "-1"},
                                 {"Direction", "Output"},
                                 {"Status", "OK"}})
               ? 0
               : 1;
}

}  // namespace

const DlnaActionFnTblRow gDlnaDmsCmsActionFnTbl[] = {
    {"GetProtocolInfo", DlnaDmsGuarded<DlnaDmsCmsGetProtocolInfo>},
    {"GetCurrentConnectionIDs", DlnaDmsGuarded<DlnaDmsCmsGetCurrentConnectionIds>},
    {"GetCurrentConnectionInfo", DlnaDmsGuarded<DlnaDmsCmsGetCurrentConnectionInfo>},
    {nullptr, nullptr},
};
