// The vendor remote-key service: X_DVQ_RemoteKey hands a key code to the
// application. The service keeps no state and sends no events.
#include "core/convert.h"
#include "core/xml_readers.h"
#include "renderer/dmr_action_common.h"
#include "renderer/dmr_guard.h"
#include "renderer/dmr_handle.h"

namespace {

int32_t DlnaDmrXdrcsSetRemoteKey(DlnaActionInfo *info) {
    uint32_t id = DlnaGetUInt(info->pstActionRequest, "InstanceID");
    if (id == kDlnaInvalidUInt)
        return DlnaDmrFail(info, 402, "Invalid Args");
    if (id != 0)
        return DlnaDmrFail(info, 718, "Invalid InstanceID");
    DlnaMallocText keyCode = DlnaDmrGetArg(info, "KeyCode");
    if (!keyCode)
        return DlnaDmrFail(info, 402, "Invalid Args");
    if (!DlnaDmrStartEmptyResponse(info))
        return 1;
    if (auto fn = gstDlnaDmrIndHdl.pFnDmrSetRemoteKeyInd.load(); fn && fn(0, keyCode.get(), 0) != 0)
        return DlnaDmrFail(info, 500, "Internal Server Error");
    return 0;
}

}  // namespace

const DlnaActionFnTblRow gDlnaDmrXdrcsActionFnTbl[] = {
    {"X_DVQ_RemoteKey", DlnaDmrGuarded<DlnaDmrXdrcsSetRemoteKey>},
    {nullptr, nullptr},
};
