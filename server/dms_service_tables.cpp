// The server's service table and the action tables of ContentDirectory and
// ScheduledRecording (ConnectionManager's lives with its handlers).
#include "server/dms_action_common.h"
#include "server/dms_cds.h"
#include "server/dms_device.h"
#include "server/dms_srs.h"

const DlnaServiceTblRow gDlnaDmsServiceTbl[] = {
    {kDlnaDmsCdsServiceId, kDlnaDmsCdsServiceType, gDlnaDmsCdsActionFnTbl},
    {kDlnaDmsCmsServiceId, kDlnaDmsCmsServiceType, gDlnaDmsCmsActionFnTbl},
    {kDlnaDmsSrsServiceId, kDlnaDmsSrsServiceType, gDlnaDmsSrsActionFnTbl},
    {nullptr, nullptr, nullptr},
};

const DlnaActionFnTblRow gDlnaDmsCdsActionFnTbl[] = {
    {"GetSearchCapabilities", DlnaDmsGuarded<DlnaDmsCdsGetSearchCapabilities>},
    {"GetSortCapabilities", DlnaDmsGuarded<DlnaDmsCdsGetSortCapabilities>},
    {"GetFeatureList", DlnaDmsGuarded<DlnaDmsCdsGetFeatureList>},
    {"GetSystemUpdateID", DlnaDmsGuarded<DlnaDmsCdsGetSystemUpdateId>},
    {"Browse", DlnaDmsGuarded<DlnaDmsCdsBrowse>},
    {"Search", DlnaDmsGuarded<DlnaDmsCdsSearch>},
    {"CreateObject", DlnaDmsGuarded<DlnaDmsCdsCreateObject>},
    {"ImportResource", DlnaDmsGuarded<DlnaDmsCdsImportResource>},
    {"ExportResource", DlnaDmsGuarded<DlnaDmsCdsExportResource>},
    {"StopTransferResource", DlnaDmsGuarded<DlnaDmsCdsStopTransferResource>},
    {"GetTransferProgress", DlnaDmsGuarded<DlnaDmsCdsGetTransferProgress>},
    {"DestroyObject", DlnaDmsGuarded<DlnaDmsCdsDestroyObject>},
    {"MoveObject", DlnaDmsGuarded<DlnaDmsCdsMoveObject>},
    {"X_AddContainer", DlnaDmsGuarded<DlnaDmsCdsAddContainer>},
    {"X_DeleteContainer", DlnaDmsGuarded<DlnaDmsCdsDeleteContainer>},
    {"X_UpdateContainer", DlnaDmsGuarded<DlnaDmsCdsUpdateContainer>},
    {"X_UpdateItem", DlnaDmsGuarded<DlnaDmsCdsUpdateItem>},
    {"QueryChannelUsability", DlnaDmsGuarded<DlnaDmsQueryTunerUsability>},
    {nullptr, nullptr},
};

const DlnaActionFnTblRow gDlnaDmsSrsActionFnTbl[] = {
    {"CreateRecordSchedule", DlnaDmsGuarded<DlnaDmsCreateRecordSchedule>},
    {"DeleteRecordSchedule", DlnaDmsGuarded<DlnaDmsDeleteRecordSchedule>},
    {"BrowseRecordSchedules", DlnaDmsGuarded<DlnaDmsBrowseRecordSchedule>},
    {"GetRecordScheduleCapabilities", DlnaDmsGuarded<DlnaDmsGetRecordScheduleCapabilities>},
    {"GetDiskSpace", DlnaDmsGuarded<DlnaDmsGetDiskSpace>},
    {"DisableRecordSchedule", DlnaDmsGuarded<DlnaDmsDisableRecordSchedule>},
    {"EnableRecordSchedule", DlnaDmsGuarded<DlnaDmsEnableRecordSchedule>},
    {nullptr, nullptr},
};
