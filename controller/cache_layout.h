// The content cache's database "dmc_cache.db": its tables and columns (one
// base row per object, one row of the kind's table with the same _id, and
// subtitle / description rows), the recordings view, the indexes, and the
// converters between cache records and rows.
//
// Record -> rows copies the texts; rows -> record moves them into heap
// copies that the record owns. Converters fail only when memory runs out.
#pragma once

#include <cstdint>

#include "controller/cachedb/table.h"
#include "dlna_dmc.h"

// Table indexes (positions in the descriptor list).
enum DlnaDmcTableIndex : uint32_t {
    DLNA_DMC_TABLE_BASE = 0,
    DLNA_DMC_TABLE_CONTAINER = 1,
    DLNA_DMC_TABLE_IMAGE = 2,
    DLNA_DMC_TABLE_AUDIO = 3,
    DLNA_DMC_TABLE_VIDEO = 4,
    DLNA_DMC_TABLE_CHANNEL = 5,
    DLNA_DMC_TABLE_DOWNLOAD = 6,
    DLNA_DMC_TABLE_EPG = 7,
    DLNA_DMC_TABLE_PVR = 8,
    DLNA_DMC_TABLE_CHANNEL_GROUP = 9,
    DLNA_DMC_TABLE_EPG_CONTAINER = 10,
    DLNA_DMC_TABLE_CAPTION = 11,
    DLNA_DMC_TABLE_LANGUAGE = 12,
    DLNA_DMC_VIEW_PVR = 13,
    DLNA_DMC_TABLE_COUNT = 14
};

// Columns of BaseDMCObjectTable.
namespace dmc_base {
enum : uint32_t {
    kId, kDevId, kObjectId, kParentId, kRefId, kClass, kTitle, kDateCreated, kMediaType, kDisplayURI,
    kObjectUpdateId, kRestricted, kProtocolInfo, kSize, kResUri, kUserId, kCount
};
}
// Columns of the per-kind tables that the cache reads by name.
namespace dmc_container { enum : uint32_t { kId, kChildCount, kConnectedPort, kDescription, kGenre, kLanguage, kCount }; }
namespace dmc_caption { enum : uint32_t { kId, kSubTitleURI, kLanguage, kCount }; }
namespace dmc_language { enum : uint32_t { kId, kLanguageCode, kProgramTitle, kProgramDes, kCount }; }
namespace dmc_pvr {
enum : uint32_t {
    kId, kProgramTitle, kScheduleId, kParentScheduleId, kRevordType, kChannelKey, kStartTime, kEndTime, kBitrate,
    kDuration, kContentSource, kProgramRating, kContentType, kExtentInfo, kState, kIPTVContentId, kIPTVUserId, kCount
};
}
// PVRView: the base columns, then PVRTable's (its _id as "__id").
namespace dmc_pvr_view { constexpr uint32_t kPvrFirst = dmc_base::kCount; }

// The classes that add a row to ChannelGroupTable / EpgContainerTable.
constexpr const char *kDlnaClassChannelGroup = "object.container.channelGroup";
constexpr const char *kDlnaClassEpgContainer = "object.container.epgContainer";

// Fills descriptors 1-12 (the per-kind tables).
int32_t DlnaBuildBaseDBConfig(DlnaDatabase *db);
// Fills all descriptors, the view and the index script: 0, or 1 for NULL.
int32_t DlnaBuildDmcDBConfig(DlnaDatabase *db);

// The kind's table of a media type, or DLNA_DMC_TABLE_COUNT for none.
uint32_t DlnaDmcTableOfMediaType(uint32_t mediaType);
// The media type of a kind's table, 0 for another table.
uint32_t DlnaDmcMediaTypeOfTable(uint32_t tableIndex);

// ---- Record -> rows (base row and the kind's row, both of their table's
// shape). Lists (subtitles, descriptions) become rows of their own.
void DlnaMapBaseItemInfoToBaseObjectTable(const DlnaDmcBaseItemInfo *head, DlnaTableRow *base);
// extra: the ChannelGroupTable or EpgContainerTable row when the class asks
// for one (*extraTable set to its index), else *extraTable = COUNT.
void DlnaMapContainerInfoToContainerTable(const DlnaDmcContainerInfo *info, DlnaTableRow *base,
                                          DlnaTableRow *container, DlnaTableRow *extra, uint32_t *extraTable);
void DlnaMapImageInfoToImageTable(const DlnaDmcImageInfo *info, DlnaTableRow *base, DlnaTableRow *kind);
void DlnaMapAudioInfoToAudioTable(const DlnaDmcAudioInfo *info, DlnaTableRow *base, DlnaTableRow *kind);
void DlnaMapVideoInfoToVideoTable(const DlnaDmcVideoInfo *info, DlnaTableRow *base, DlnaTableRow *kind,
                                  std::vector<DlnaTableRow> *captions);
void DlnaMapChannelInfoToChannelTable(const DlnaDmcChannelInfo *info, DlnaTableRow *base, DlnaTableRow *kind);
void DlnaMapDownloadInfoToDownLoadTable(const DlnaDmcDownloadInfo *info, DlnaTableRow *base, DlnaTableRow *kind);
void DlnaMapEPGInfoToEPGTable(const DlnaDmcEPGInfo *info, DlnaTableRow *base, DlnaTableRow *kind);
void DlnaMapPVRInfoToPVRTable(const DlnaDmcPVRInfo *info, DlnaTableRow *base, DlnaTableRow *kind,
                              std::vector<DlnaTableRow> *languages);

// ---- Rows -> record (the record zeroed by the caller). false when memory
// runs out (the record keeps what it got; free it with its free function).
bool DlnaMapBaseObjectTableToBaseItemInfo(DlnaTableRow *base, DlnaDmcBaseItemInfo *head);
// extra: the ChannelGroupTable / EpgContainerTable row, or nullptr.
bool DlnaMapContainerTableToContainerInfo(DlnaTableRow *base, DlnaTableRow *container, DlnaTableRow *extra,
                                          uint32_t extraTable, DlnaDmcContainerInfo *info);
bool DlnaMapImageTableToImageInfo(DlnaTableRow *base, DlnaTableRow *kind, DlnaDmcImageInfo *info);
bool DlnaMapAudioTableToAudioInfo(DlnaTableRow *base, DlnaTableRow *kind, DlnaDmcAudioInfo *info);
bool DlnaMapVideoTableToVideoInfo(DlnaTableRow *base, DlnaTableRow *kind, std::vector<DlnaTableRow *> *captions,
                                  DlnaDmcVideoInfo *info);
bool DlnaMapChannelTableToChannelInfo(DlnaTableRow *base, DlnaTableRow *kind, DlnaDmcChannelInfo *info);
bool DlnaMapDownloadTableToDownLoadInfo(DlnaTableRow *base, DlnaTableRow *kind, DlnaDmcDownloadInfo *info);
bool DlnaMapEPGTableToEPGInfo(DlnaTableRow *base, DlnaTableRow *kind, DlnaDmcEPGInfo *info);
bool DlnaMapPVRTableToPVRInfo(DlnaTableRow *base, DlnaTableRow *kind, std::vector<DlnaTableRow *> *languages,
                              DlnaDmcPVRInfo *info);
bool DlnaMapPVRViewToPVRInfo(DlnaTableRow *view, std::vector<DlnaTableRow *> *languages, DlnaDmcPVRInfo *info);
