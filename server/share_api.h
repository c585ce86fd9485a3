// The shared-directory list of the server handle, the shared-file updates
// behind the exported sharing API (include/dlna_dms.h), and the adds of
// shared directories and files that go through the scanner and the adders.
#pragma once

#include <cstdint>
#include <string>

#include "contentdb/add_context.h"
#include "dlna_dms.h"

// Appends path to the list (caller holds gMetaDataMutex): 0; 1 when the
// server is not running or memory is short; 2000 when 100 are listed; 2001
// when it is listed already.
uint32_t DlnaDmsAddShareDir(const char *path);
// Removes path (one trailing "/" ignored) from the list, closing the gap:
// 0, or 2002 when it is not listed.
uint32_t DlnaDmsDelShareDir(const char *path);
// Whether path (without a trailing "/") is listed.
bool DlnaDmsIsSharedDir(const char *path);
// The listed directory that is path or holds it (the deepest one), or ""
// when none does.
std::string DlnaDmsSharedDirOf(const char *path);
// Applies shared-file changes in order until done or the stack stops: 0.
uint32_t DlnaDmsUpdateSharedFilesToDB(const DlnaDmsUpdateFileInfo *records, int32_t count);

// Records a directory (a file's directory when appendSlash is 0: the text
// after the last "/" is then a file name) as its folder chain, reusing the
// folders that exist: 0 with *outFolderId (when given) the deepest folder;
// 1 for a bad path; the chain adder's code otherwise (0x0FFFFFFF for a path
// with no component).
uint32_t DlnaDmsDBAddEmptyDirToDB(const char *dirPath, uint32_t appendSlash, uint32_t *outFolderId,
                                  const DlnaDBAddContext *context = nullptr);

// Adds one file (fileName given) or scans a whole directory (fileName
// NULL) of a shared directory; pathIsFile says that dirPath already is the
// file's full path. The scanner's result; 1 for a bad path or a missing
// file.
uint32_t DlnaDBDmsHandleAddFiles(const char *dirPath, const char *fileName, uint32_t *outObjectId,
                                 uint32_t pathIsFile);
