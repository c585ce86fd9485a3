// Shared directories in the content database: a chain of storage-folder
// containers below File_System (7), one per path component, each titled
// with its component as it stands (raw; compared exactly, case and all).
//
// Paths are texts of at most 1022 characters with "/" as the separator and
// a leading "/".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contentdb/add_context.h"
#include "dlna_dms.h"

constexpr uint32_t DLNA_DMS_DIR_PATH_MAX = 1022;

// The deepest folder of a directory's chain: 0 with *outFolderId, 1 when
// some component has no folder.
uint32_t DlnaDmsCheckDirExist(const char *dirPath, uint32_t *outFolderId);
// The walk behind it: the components between position and end (each
// "/name/"), starting below parentId.
uint32_t DlnaDmsDirExistInDB(const char *position, const char *end, uint32_t parentId, uint32_t *outFolderId);

// ParentId of an object: 0 with *outParentId, 1 when it has no row.
uint32_t DlnaDmsGetPhyContainerParentIdDB(uint32_t objectId, uint32_t *outParentId);

// Removes a folder that is empty (or holds only empty folders) and then the
// folders above it that it leaves empty, up to File_System, which stays.
// 1 when the folder still holds an item: nothing is deleted then. Folders
// go through the delete cascade, so their parents' counters stay right.
uint32_t DlnaDmsDelPhyContainerDB(uint32_t folderId);
// The folder and the empty folders below it: 0, 1 when one holds an item.
uint32_t DlnaDmsDelChildPhyContainerDB(uint32_t objectId);
// folderId and its ancestors while they are empty storage folders: 0.
uint32_t DlnaDmsDelParentPhyContainerDB(uint32_t folderId);

// Renames the photo album current->stTitle below Photo_Album to
// updated->stTitle and replaces its description and date: 0 or 1.
uint32_t DlnaDBUpdateLogicalContainer(const DlnaDmsCatalogInfo *current, const DlnaDmsCatalogInfo *updated);

// ParentId of the first object titled with the path's last component: the
// id; 0 when there is none; 1 for an empty path or a failed query.
uint32_t DlnaDmsDBGetParentId(const char *path);

// One direct child of a folder, as sharing a directory again compares
// the folder with the files: a folder of the chain, or an item whose file
// the scan put there (not one the application pushed, nor one being
// uploaded) with the file's path; anything else is neither.
struct DlnaDmsDBFolderChild {
    int32_t objectId = 0;
    bool storageFolder = false;
    bool scannedFile = false;
    std::string title;
    std::string path;
};
// The direct children of folderId that are no references: 0, or 1 for a
// failed query.
uint32_t DlnaDmsDBListFolderChildren(uint32_t folderId, std::vector<DlnaDmsDBFolderChild> *children);
