// The in-memory entries that live beside the content database: the
// ten-slot private-file list and the chain of uploads waiting below the
// default upload container. Created by the server start, freed by its
// teardown.
#pragma once

#include <cstdint>

#include "server/dms_handle.h"

constexpr uint32_t kDlnaDmsPrivateFileSlots = 10;

// kDlnaDmsPrivateFileSlots entries (a file with id n lives in slot n mod
// 10), nullptr while the server is down. Guarded by gPrivateFileMutex.
extern DlnaDmsEntry **gstPrivateFileList;

// 0, or 1 when out of memory. A list left from before is freed first.
int32_t DlnaDmsCreatePrivateFileList();
// Frees the entries and the slot array (takes gPrivateFileMutex).
void DlnaDmsFreeAllPrivateList();
// Frees the default upload container with its chain of pending uploads and
// clears the handle's field. Caller holds gMetaDataMutex.
void DlnaDmsFreeDefaultUploadContainer(DlnaDmsHdl *hdl);
