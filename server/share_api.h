// The shared-directory list of the server handle and the shared-file
// updates behind the exported sharing API (include/dlna_dms.h).
#pragma once

#include <cstdint>
#include <string>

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
