// An in-memory mirror of the shared directories: a container entry per
// directory and an item entry per media file, linked parent / first child /
// brothers, and numbered by their place in one metadata list. The running
// server publishes from the content database and does not build it; it is
// kept for tools and tests. Entries here have no database objects.
//
// Everything runs under gMetaDataMutex (taken by each call).
#pragma once

#include <cstdint>
#include <vector>

#include "server/dms_entry.h"
#include "server/dms_handle.h"

// The metadata list; an entry's object id is its index.
extern std::vector<DlnaDmsEntry *> gstMetaDataList;

// Frees the mirror, then builds it again: a "root" container with one
// container chain per shared directory of the handle. 0 or 1.
uint32_t DlnaDmsRebuildMetadataList(DlnaDmsHdl *hdl);
// Adds one directory (and everything below it, 10 levels at most) below
// the root: 0 or 1.
uint32_t DlnaDmsAddMetadata(const char *dir);
uint32_t DlnaDmsAddWholeDirToMetadata(const char *dir);
// The container entry of dir, with the missing ones of its path made.
DlnaDmsEntry *DlnaDmsMakeDirEntry(const char *dir);
// Walks dir into dirEntry: sorted, names beginning with "." skipped.
uint32_t DlnaDmsAddItemAndContainer(DlnaDmsEntry *dirEntry, const char *dir, uint32_t depth);
// One media file below dirEntry; nullptr for a file of no known type.
DlnaDmsEntry *DlnaDmsAddItem(DlnaDmsEntry *dirEntry, const char *name, const char *path, uint64_t size);
uint32_t DlnaDmsAddFileToDirEntry(DlnaDmsEntry *dirEntry, const char *name);
uint32_t DlnaDmsDelFileFromDirEntry(DlnaDmsEntry *dirEntry, const char *name);

void DlnaDmsAddEntryToChildList(DlnaDmsEntry *parent, DlnaDmsEntry *entry);
void DlnaDmsDelEntryFromParent(DlnaDmsEntry *entry);
// 0, or 1001 when out of memory.
uint32_t DlnaDmsAddEntryToMetaDataList(DlnaDmsEntry *entry);
// Removes it; the entries after it move down, their ids lowered by one.
void DlnaDmsDelEntryFromMetaDataList(DlnaDmsEntry *entry);
// Removes a file, or a folder with everything in it, and frees it.
void DlnaDmsDelEntryFromMetadata(DlnaDmsEntry *entry);
// Drops the list's last slot (a just-added entry) and frees the entry.
void DlnaDmsDeleteNewEntry(DlnaDmsEntry *entry);
void DlnaDmsFreeAllMetadataList();

// Depth-first from entry: by file name, by full path.
DlnaDmsEntry *DlnaDmsFindEntryByName(DlnaDmsEntry *entry, const char *name);
DlnaDmsEntry *DlnaDmsFindEntryByPath(DlnaDmsEntry *entry, const char *path);
DlnaDmsEntry *DlnaDmsFindDirEntry(const char *dir);
bool DlnaCheckForExistEntry(const char *path);
