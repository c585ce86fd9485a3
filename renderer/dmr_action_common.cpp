#include "renderer/dmr_action_common.h"

#include "core/convert.h"
#include "core/xml_readers.h"

int32_t DlnaDmrFail(DlnaActionInfo *info, int32_t code, const char *text) {
    info->iErrCode = code;
    info->pcErrStr = text;
    return 1;
}

bool DlnaDmrCheckInstanceId(DlnaActionInfo *info, int32_t notZeroCode) {
    int32_t id = DlnaGetInt(info->pstActionRequest, "InstanceID");
    if (id == kDlnaInvalidSInt) {
        DlnaDmrFail(info, 402, "Invalid Args");
        return false;
    }
    if (id != 0) {
        DlnaDmrFail(info, notZeroCode, "Invalid InstanceID");
        return false;
    }
    return true;
}

DlnaMallocText DlnaDmrGetArg(const DlnaActionInfo *info, const char *name) {
    return DlnaMallocText(DlnaGetStr(info->pstActionRequest, name));
}

bool DlnaDmrStartEmptyResponse(DlnaActionInfo *info) {
    return DlnaAddParamToActionResponse(info, nullptr, nullptr) == 0;
}

bool DlnaDmrAddArgs(DlnaActionInfo *info, std::initializer_list<std::pair<const char *, const char *>> args) {
    for (const auto &[name, value] : args)
        if (DlnaAddParamToActionResponse(info, name, value) != 0)
            return false;
    return true;
}
