// QueryChannelUsability: a peer asks whether a tuner can serve a channel,
// an EPG event or a recording; the application answers through its tuner
// callback.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/convert.h"
#include "core/log.h"
#include "core/xml_readers.h"
#include "server/dms_action_common.h"
#include "server/dms_callbacks.h"
#include "server/dms_cds.h"

namespace {

using HeapText = std::unique_ptr<char, decltype(&std::free)>;

// Wire texts in the order of their numbers.
const char *const kMediaUriTypes[] = {"DLNA_TV_MEDIA_URI_TYPE_NORMAL", "DLNA_TV_MEDIA_URI_TYPE_CHANNEL",
                                      "DLNA_TV_MEDIA_URI_TYPE_EPG", "DLNA_TV_MEDIA_URI_TYPE_PVR"};
const char *const kStreamTypes[] = {"DLNA_QUERY_TYPE_OUTPUT_STREAM", "DLNA_QUERY_TYPE_RECORE"};
const char *const kSignalTypes[] = {"DLNA_TV_SIGNAL_TYPE_DVB", "DLNA_TV_SIGNAL_TYPE_IPTV"};

// Reads a text argument that must be one of texts (compared exactly): its
// number, or -1 with the error set (402 missing, 703 unknown).
template <size_t N>
int32_t ReadWord(DlnaActionInfo *info, const char *name, const char *const (&texts)[N]) {
    HeapText value(DlnaGetStr(info->pstActionRequest, name), std::free);
    if (!value) {
        DlnaDmsFail(info, 402, "Invalid Args");
        return -1;
    }
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(value.get(), texts[i]) == 0)
            return static_cast<int32_t>(i);
    DLNA_LOGE("Invalid %s: %s", name, value.get());
    DlnaDmsFail(info, 703, "Invalid Channel");
    return -1;
}

}  // namespace

int32_t DlnaDmsQueryTunerUsability(DlnaActionInfo *info) {
    int32_t instanceId = DlnaGetInt(info->pstActionRequest, "InstanceID");
    if (instanceId == kDlnaInvalidSInt)
        return DlnaDmsFail(info, 402, "Invalid Args");
    if (instanceId != 0)
        return DlnaDmsFail(info, 702, "Invalid InstanceID");
    int32_t mediaId = DlnaGetInt(info->pstActionRequest, "MediaID");
    if (mediaId == kDlnaInvalidSInt)
        return DlnaDmsFail(info, 402, "Invalid Args");
    int32_t uriType = ReadWord(info, "MediaUriType", kMediaUriTypes);
    if (uriType < 0)
        return 1;
    int32_t streamType = ReadWord(info, "StreamType", kStreamTypes);
    if (streamType < 0)
        return 1;
    int32_t signalType = ReadWord(info, "SignalType", kSignalTypes);
    if (signalType < 0)
        return 1;

    DlnaTVMediaInfo query{static_cast<uint32_t>(mediaId), static_cast<uint32_t>(uriType),
                          static_cast<uint32_t>(streamType), static_cast<uint32_t>(signalType)};
    int32_t tunerStatus = 0, errorCode = 0;
    // Called on this worker thread with no lock held.
    if (DlnaDmsQueryTunerUsabilityInd ask = g_stDlnaDmsIndHdl.pFnDlnaDmsQueryTunerUsability.load()) {
        if (ask(0, &query, &tunerStatus, &errorCode) != 0) {
            DLNA_LOGE("pFnDlnaDmsQueryTunerUsability failed");
            return DlnaDmsFail(info, 500, "Internal Server Error");
        }
    }
    return DlnaDmsAddArgs(info, {{"TunerStatus", std::to_string(tunerStatus).c_str()},
                                 {"ErrorCode", std::to_string(errorCode).c_str()}})
               ? 0
               : 1;
}
