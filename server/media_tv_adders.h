// The application's channels (with their groups), EPG events (with the EPG
// container of their channel), downloads and recordings into the content
// database. Each record is added in one savepoint: all of its rows or none.
#pragma once

#include <cstdint>

#include "dlna_dms.h"

// 0 valid, 1 invalid. The channel check writes corrected codes back into
// the record: a ChannelIdType other than 0 or 1 becomes 0, a
// ResContentSource other than 1 or 2 becomes 2.
uint32_t DlnaDmsValidateVideoChannelMediaInfo(DlnaDmsVideoChannelMediaInfo *rec);
uint32_t DlnaDmsValidateVideoEPGMediaInfo(const DlnaDmsVideoEPGMediaInfo *rec);
uint32_t DlnaDmsValidateDownloadMediaInfo(const DlnaDmsDownloadMediaInfo *rec);
uint32_t DlnaDmsValidatePVRMediaInfo(const DlnaDmsPVRMediaInfo *rec);

// The protocolInfo stored with channels and EPG events.
constexpr const char *DLNA_DMS_BROADCAST_MIME = "http-get:*:video/mpeg:*";
// Title of every channel-group container.
constexpr const char *DLNA_DMS_CHANNEL_GROUP_TITLE = "channelGroup";

// Whole records, each in its own savepoint: 0 with *outObjectId (the item),
// 2001 when the item is stored already (nothing written), 1 on failure.
uint32_t DlnaDmsAddVideoChannelToFileSystem(const DlnaDmsVideoChannelMediaInfo *rec, uint32_t *outObjectId);
uint32_t DlnaDmsAddVideoEPGToFileSystem(const DlnaDmsVideoEPGMediaInfo *rec, uint32_t *outObjectId);
uint32_t DlnaDmsAddDownloadItemToFileSystem(const DlnaDmsDownloadMediaInfo *rec, uint32_t *outObjectId);
uint32_t DlnaDmsAddPVRItemToFileSystem(const DlnaDmsPVRMediaInfo *rec, uint32_t *outObjectId);

// The steps, for a caller that holds a savepoint: 0 (or 2001 for an
// existing group or EPG container, with its id) with *outId; a new group
// or EPG container raises its parent's ChildCount.
uint32_t DlnaDmsAddVideoChannelGroupToDB(const DlnaDmsVideoChannelMediaInfo *rec, uint32_t *outId);
uint32_t DlnaDmsAddVideoChannelItemToDB(const DlnaDmsVideoChannelMediaInfo *rec, uint32_t parentId,
                                        uint32_t *outId);
uint32_t DlnaDmsAddVideoEPGContainerToDB(uint32_t parentId, const DlnaDmsVideoEPGMediaInfo *rec, uint32_t *outId);
uint32_t DlnaDmsAddEPGItemToDB(uint32_t containerId, const DlnaDmsVideoEPGMediaInfo *rec, uint32_t *outId);
uint32_t DlnaDmsAddDownloadItemToDB(uint32_t parentId, const DlnaDmsDownloadMediaInfo *rec, uint32_t *outId);
uint32_t DlnaDmsAddPVRItemToDB(uint32_t parentId, const DlnaDmsPVRMediaInfo *rec, uint32_t *outId);
