#include "core/config.h"

#include "core/lifecycle.h"
#include "core/log.h"

extern "C" int32_t DlnaApiRegisterSysCallback(uint32_t ulRegType, void *pvCallback) {
    if (!pvCallback) {
        DLNA_LOGE("NULL Callback function pointer is passed as parameter ");
        return DLNA_RET_FAILURE;
    }
    std::lock_guard<std::mutex> lock(gAPIInitMutex);
    switch (ulRegType) {
    case DLNA_SYS_SDK_IND:
        sdk::gstDlnaCommonSysHdl.pFnDlnaSysSdkInd = reinterpret_cast<DlnaSysGenericInd>(pvCallback);
        return DLNA_RET_SUCCESS;
    case DLNA_SYS_LOG_IND:
        sdk::gstDlnaCommonSysHdl.pFnDlnaSysLogInd = reinterpret_cast<DlnaSysLogInd>(pvCallback);
        return DLNA_RET_SUCCESS;
    default:
        DLNA_LOGE("Cannot Register for Invalid Callback type");
        return DLNA_RET_FAILURE;
    }
}
