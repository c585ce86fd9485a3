// SDK bring-up (web server and virtual directories), device announcement
// and the controller's searches.
#pragma once

#include <cstdint>

#include "dlna_api.h"

// The one-shot jobs that each announcement and search schedules (the
// re-advertisement, the repeated search) belong to their role: its stop
// removes them, so that no job of a stopped role runs after it and a
// quick restart never leaves two.
void DlnaCancelAdvertisementJob(uint32_t roleBit);
void DlnaCancelSearchJob();

// Exported timer jobs (argument: the SDK handle).
extern "C" DLNA_API int32_t UpnpDmsResendAdvertisement(int32_t deviceHandle);
extern "C" DLNA_API int32_t UpnpDmrResendAdvertisement(int32_t deviceHandle);
extern "C" DLNA_API int32_t UpnpDmcReSearchAsync(int32_t clientHandle);

// The Remote UI module's announcement and search: the client device's
// bye-bye, alive and one re-advertisement; the control point's search for
// RemoteUIClientDevice:1 and its one repeat. Their one-shot jobs belong to
// role bits 16 and 32 (DlnaCancelAdvertisementJob).
int32_t DlnaCommonRuicSendNotify(int32_t deviceHandle);
int32_t DlnaCommonRuicCPSendMSearch(int32_t clientHandle);
extern "C" int32_t UpnpRuicResendAdvertisement(int32_t deviceHandle);
extern "C" int32_t UpnpRuicCPReSearchAsync(int32_t clientHandle);
