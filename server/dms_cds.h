// The ContentDirectory action handlers of the server, one group per file:
//   capabilities, GetSystemUpdateID, GetFeatureList   dms_cds_caps.cpp
//   QueryChannelUsability                              dms_cds_tuner.cpp
//   the others                                          their own files (dms_pending.cpp
//                                                       answers them until then)
// Each takes the request's DlnaActionInfo and returns 0, or non-zero after
// setting the error (or without one: 401 "Invalid Action").
#pragma once

#include "core/dispatch.h"

int32_t DlnaDmsCdsGetSearchCapabilities(DlnaActionInfo *info);
int32_t DlnaDmsCdsGetSortCapabilities(DlnaActionInfo *info);
int32_t DlnaDmsCdsGetFeatureList(DlnaActionInfo *info);
int32_t DlnaDmsCdsGetSystemUpdateId(DlnaActionInfo *info);
int32_t DlnaDmsCdsBrowse(DlnaActionInfo *info);
int32_t DlnaDmsCdsSearch(DlnaActionInfo *info);
int32_t DlnaDmsCdsCreateObject(DlnaActionInfo *info);
int32_t DlnaDmsCdsImportResource(DlnaActionInfo *info);
int32_t DlnaDmsCdsExportResource(DlnaActionInfo *info);
int32_t DlnaDmsCdsStopTransferResource(DlnaActionInfo *info);
int32_t DlnaDmsCdsGetTransferProgress(DlnaActionInfo *info);
int32_t DlnaDmsCdsDestroyObject(DlnaActionInfo *info);
int32_t DlnaDmsCdsMoveObject(DlnaActionInfo *info);
int32_t DlnaDmsCdsAddContainer(DlnaActionInfo *info);
int32_t DlnaDmsCdsDeleteContainer(DlnaActionInfo *info);
int32_t DlnaDmsCdsUpdateContainer(DlnaActionInfo *info);
int32_t DlnaDmsCdsUpdateItem(DlnaActionInfo *info);
int32_t DlnaDmsQueryTunerUsability(DlnaActionInfo *info);

// The Features document of GetFeatureList: a heap text (free()), nullptr
// when out of memory.
char *DlnaCreateDmsFeatureList();
// "5" and "6", the fixed ids of the channel-group and EPG root containers,
// into the caller's zeroed buffer of at least 2 bytes: 0, or 1 for NULL.
int32_t DlnaCheckSupportTunerFromDB(char *out);
int32_t DlnaCheckSupportEpgFromDB(char *out);
