// AVTransport Seek: the seek units, the conversion of a target by its
// unit's data type, and the handler.
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "renderer/avt_handlers.h"
#include "renderer/dmr_action_common.h"
#include "renderer/dmr_handle.h"
#include "renderer/dmr_numbers.h"

namespace {

const DlnaDmrSeekModeEntry pstDMRSeekModes[] = {
    {"TRACK_NR", DLNA_SEEK_MODE_TRACK_NR, DLNA_SEEK_DATA_TYPE_UINT},
    {"ABS_TIME", DLNA_SEEK_MODE_ABS_TIME, DLNA_SEEK_DATA_TYPE_STRING},
    {"REL_TIME", DLNA_SEEK_MODE_REL_TIME, DLNA_SEEK_DATA_TYPE_STRING},
    {"ABS_COUNT", DLNA_SEEK_MODE_ABS_COUNT, DLNA_SEEK_DATA_TYPE_UINT},
    {"REL_COUNT", DLNA_SEEK_MODE_REL_COUNT, DLNA_SEEK_DATA_TYPE_INT},
    {"CHANNEL_FREQ", DLNA_SEEK_MODE_CHANNEL_FREQ, DLNA_SEEK_DATA_TYPE_FLOAT},
    {"TAPE-INDEX", DLNA_SEEK_MODE_TAPE_INDEX, DLNA_SEEK_DATA_TYPE_UINT},
    {"REL_TAPE-INDEX", DLNA_SEEK_MODE_REL_TAPE_INDEX, DLNA_SEEK_DATA_TYPE_INT},
    {"FRAME", DLNA_SEEK_MODE_FRAME, DLNA_SEEK_DATA_TYPE_UINT},
    {"REL_FRAME", DLNA_SEEK_MODE_REL_FRAME, DLNA_SEEK_DATA_TYPE_INT},
    {nullptr, DLNA_SEEK_MODE_TRACK_NR, DLNA_SEEK_DATA_TYPE_STRING},
};

// Frees a converted target when the handler leaves.
class ConvertedTarget {
public:
    explicit ConvertedTarget(DlnaSeekDataType type) : type_(type) { std::memset(&target_, 0, sizeof target_); }
    ~ConvertedTarget() { DlnaFreeSeekTarget(&target_, type_); }
    ConvertedTarget(const ConvertedTarget &) = delete;
    ConvertedTarget &operator=(const ConvertedTarget &) = delete;
    DlnaSeekTarget *get() { return &target_; }

private:
    DlnaSeekDataType type_;
    DlnaSeekTarget target_;
};

int32_t IllegalTarget(DlnaActionInfo *info) { return DlnaDmrFail(info, 711, "Illegal seek target"); }

}  // namespace

extern "C" const DlnaDmrSeekModeEntry *Dlna_Get_SeekMode(const char *pcUnit) {
    if (!pcUnit)
        return nullptr;
    for (const DlnaDmrSeekModeEntry *row = pstDMRSeekModes; row->pcUnit; ++row)
        if (std::strcmp(row->pcUnit, pcUnit) == 0)
            return row;
    return nullptr;
}

extern "C" int32_t DlnaConvSeekTarget(const char *pcTarget, DlnaSeekDataType enDataType, DlnaSeekTarget *pstTarget) {
    if (!pcTarget || !pstTarget)
        return DLNA_RET_FAILURE;
    DlnaDmrNumber rc = DlnaDmrNumber::kNoNumber;
    switch (enDataType) {
    case DLNA_SEEK_DATA_TYPE_STRING: {
        size_t length = std::strlen(pcTarget);
        char *copy = strdup(pcTarget);
        if (!copy)
            return DLNA_RET_FAILURE;
        pstTarget->stText = DlnaString{reinterpret_cast<unsigned char *>(copy), static_cast<uint32_t>(length)};
        return DLNA_RET_SUCCESS;
    }
    case DLNA_SEEK_DATA_TYPE_INT: rc = DlnaDmrReadLeadingNumber(pcTarget, &pstTarget->iValue); break;
    case DLNA_SEEK_DATA_TYPE_UINT: rc = DlnaDmrReadLeadingNumber(pcTarget, &pstTarget->ulValue); break;
    case DLNA_SEEK_DATA_TYPE_FLOAT: rc = DlnaDmrReadLeadingNumber(pcTarget, &pstTarget->fValue); break;
    default:
        DLNA_LOGE("Invalid DataType Option");
        return DLNA_RET_FAILURE;
    }
    if (rc != DlnaDmrNumber::kOk) {
        DLNA_LOGE("Seek target %s is no number of its unit's type", pcTarget);
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

extern "C" void DlnaFreeSeekTarget(DlnaSeekTarget *pstTarget, DlnaSeekDataType enDataType) {
    if (!pstTarget || enDataType != DLNA_SEEK_DATA_TYPE_STRING)
        return;
    std::free(pstTarget->stText.pucBuf);
    pstTarget->stText.pucBuf = nullptr;
    pstTarget->stText.ulLen = 0;
}

int32_t DlnaDmrAvtSeek(DlnaActionInfo *info) {
    if (!DlnaDmrCheckInstanceId(info, 718))
        return 1;
    DlnaMallocText unit = DlnaDmrGetArg(info, "Unit");
    if (!unit)
        return DlnaDmrFail(info, 402, "Invalid Args");
    const DlnaDmrSeekModeEntry *mode = Dlna_Get_SeekMode(unit.get());
    if (!mode)
        return DlnaDmrFail(info, 710, "Seek mode not supported");
    DlnaMallocText targetText = DlnaDmrGetArg(info, "Target");
    if (!targetText)
        return IllegalTarget(info);
    ConvertedTarget target(mode->enSeekDataType);
    if (DlnaConvSeekTarget(targetText.get(), mode->enSeekDataType, target.get()) != 0)
        return IllegalTarget(info);
    targetText.reset();
    if (auto fn = gstDlnaDmrIndHdl.pFnDlnaDmrSeekInd.load();
        fn && fn(0, mode->enSeekMode, mode->enSeekDataType, target.get(), 0) != 0)
        return DlnaDmrFail(info, 500, "Internal Server Error");
    return DlnaDmrStartEmptyResponse(info) ? 0 : 1;
}
