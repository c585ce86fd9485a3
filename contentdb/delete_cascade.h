// Objects leave the content database here, with everything that hangs on
// them: the references that point at them, their rows in every table, their
// extension rows, the music album, genre and artist containers that became
// empty, the counters of the parents and the server's change lists
// (SystemUpdateID, LastDel, changed classes).
//
// Each call takes gMetaDataMutex (callers usually hold it already). A
// single delete is all or nothing: it runs in a savepoint of its own,
// nested in the common one when the caller opened that.
#pragma once

#include <cstdint>

#include "dlna_dms.h"

// Deletes one object: 0, or 1 when it does not exist, when it is a
// container that still has children, or when a statement fails (then
// nothing changed).
uint32_t DlnaDBDmsDeleteFile(int32_t objectId);

// Deletes the subtree below objectId depth first, then objectId itself
// unless it is keepId. 0 when everything went; 1 when a delete failed or
// the server's stop flag ended the walk (objects not reached stay, and so
// does every container that kept a child).
uint32_t DlnaDBHandleDeleteItemFromDB(int32_t objectId, int32_t keepId);

// Removes the folder of a shared directory with its subtree, and the
// folders above it that it leaves empty (File_System stays): 0; 2003 when
// the directory has no folder in the database (nothing to remove); 1 when
// not everything could be deleted.
int32_t DlnaDmsDelShareDirFromDB(const char *dirPath);

// With a title: deletes the child of folderId with exactly that Title (a
// folder with its subtree). With NULL: everything below folderId, keeping
// the folder. 0, or 1 when there is no such child or a delete failed.
// dirPath is not used.
uint32_t DlnaDBDmsHandleDeleteFiles(const char *dirPath, int32_t folderId, const char *title);

// Deletes the photo album of that title below Photo_Album with its
// children: 0, or 1 when there is no such album or a delete failed (the
// album then stays).
uint32_t DlnaDBDelLogicalContainer(const DlnaDmsCatalogInfo *album);
