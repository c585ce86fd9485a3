// AVTransport action handlers, by file: commands (avt_actions.cpp), seek
// (avt_seek.cpp), information (avt_info.cpp), KorvexId (avt_korvex.cpp).
#pragma once

#include <cstdint>

#include "core/dispatch.h"

int32_t DlnaDmrAvtSetTransportURI(DlnaActionInfo *info);
int32_t DlnaDmrAvtPlay(DlnaActionInfo *info);
int32_t DlnaDmrAvtStop(DlnaActionInfo *info);
int32_t DlnaDmrAvtPause(DlnaActionInfo *info);
int32_t DlnaDmrAvtSetPlayMode(DlnaActionInfo *info);
int32_t DlnaDmrAvtSetNextTransportURI(DlnaActionInfo *info);
int32_t DlnaDmrAvtSeek(DlnaActionInfo *info);
int32_t DlnaDmrAvtGetPositionInfo(DlnaActionInfo *info);
int32_t DlnaDmrAvtGetTransportInfo(DlnaActionInfo *info);
int32_t DlnaDmrAvtGetTransportSettings(DlnaActionInfo *info);
int32_t DlnaDmrAvtGetMediaInfo(DlnaActionInfo *info);
int32_t DlnaDmrAvtGetDeviceCapabilities(DlnaActionInfo *info);
int32_t DlnaDmrAvtNext(DlnaActionInfo *info);
int32_t DlnaDmrAvtPrevious(DlnaActionInfo *info);
int32_t DlnaDmrAvtGetKorvexId(DlnaActionInfo *info);
