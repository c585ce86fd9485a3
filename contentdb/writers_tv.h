// The writers of the application's TV objects, downloads and recordings
// (rules 210-215). Titles are stored as they come; none writes a search
// row; only a channel gets a reference in an "All" container (Video_All).
//
// Record items of these rules (word DLNA_DB_WORD_CONTEXT as for the media
// items: NULL reads the process-wide scan flag):
//   210 channel group  3 in title; 5 in the channel record
//                      (const DlnaDmsVideoChannelMediaInfo *);
//                      0 out ObjectId (new, or the stored one on 2001);
//                      1 out SystemUpdateID
//   211 channel        3 in title; 4 in the protocolInfo; 5 in the channel
//                      record; 0 out ObjectId
//   212 EPG container  5 in the EPG record (const DlnaDmsVideoEPGMediaInfo *:
//                      ChannelNr, ChannelName, ChannelIdType); 1 out
//                      ObjectId (new, or the stored one on 2001); 2 out
//                      SystemUpdateID
//   213 EPG item       3 in title; 4 in the protocolInfo; 5 in the EPG
//                      record; 1 out ObjectId
//   214 download       5 in the record (const DlnaDmsDownloadMediaInfo *);
//                      1 out ObjectId
//   215 recording      5 in the record (const DlnaDmsPVRMediaInfo *); 1 out
//                      ObjectId
// Each answers 0 added, 2001 already present, 1 a failure or the
// application id already stored.
#pragma once

#include <cstdint>

#include "contentdb/writers.h"

uint32_t DlnaDBAddRecordsToChannelGroup(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddRecordsToChannelItem(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddRecordsToEpgContainer(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddRecordsToEpgItem(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddRecordsToDownloadItem(uint32_t parentId, DlnaDBAddRecordsParam *request);
uint32_t DlnaDBAddRecordsToPVRItem(uint32_t parentId, DlnaDBAddRecordsParam *request);

// Media-type names of the relation rows of these kinds.
constexpr const char *DLNA_DB_MEDIA_CHANNEL = "Channel";
constexpr const char *DLNA_DB_MEDIA_EPG = "Epg";
constexpr const char *DLNA_DB_MEDIA_DOWNLOAD = "Download";
constexpr const char *DLNA_DB_MEDIA_PVR = "Pvr";

// The stored text of a channel-id-type code: "DIGITAL" (0), "ANALOG" (1),
// "" otherwise.
const char *DlnaDBChannelIdTypeText(uint32_t code);
