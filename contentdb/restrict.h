// What peers may see: the IsShared and UploadInprogress flags of objects,
// and restriction to the content of a list of shared directories (first
// every item is unshared, then the items below each listed directory are
// shared again).
#pragma once

#include <cstdint>

// The flag of one object's base-property row: 0 or 1.
int32_t DlnaDBUpdateBasePropertyIsShared(uint32_t objectId, uint32_t flag);
// The flag of every object that is not a container (containers keep
// theirs): 0 or 1.
int32_t DlnaDBUpdateBasePropertyIsSharedAllItems(uint32_t flag);
int32_t DlnaDBUpdateBasePropertyUploadInprogress(uint32_t objectId, uint32_t flag);
// Stores the real size of an item whose upload has finished (its photo,
// music or video row): 0 or 1.
int32_t DlnaDBUpdateUploadedItemSize(uint32_t objectId, uint64_t size);

// Shares again everything below one shared directory (its folder
// included): 0; 1 for a path of 1024 bytes or more, a failed update, or a
// directory without a folder in the database (nothing changed then).
uint32_t DlnaDmsRestrictShareDirFromDB(const char *dirPath);
// Sets IsShared 1 on objectId and every object below it that is not a
// reference (references follow their targets), except on stopId: 0 or 1.
uint32_t DlnaDBRestrictRecordFromDB(int32_t objectId, uint32_t stopId);
