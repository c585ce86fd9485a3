// The in-memory entries that live beside the content database: the
// ten-slot private-file list and the chain of uploads waiting below the
// default upload container. Created by the server start, freed by its
// teardown.
#pragma once

#include <upnp.h>

#include <cstdint>

#include "server/dms_entry.h"
#include "server/dms_handle.h"

constexpr uint32_t kDlnaDmsPrivateFileSlots = 10;
// Private-file ids count up to this and start again at 0.
constexpr int32_t kDlnaDmsPrivateIdMax = 100000;
constexpr uint32_t kDlnaPrivatePathMax = 1024;

// kDlnaDmsPrivateFileSlots entries (a file with id n lives in slot n mod
// 10), nullptr while the server is down. Guarded by gPrivateFileMutex.
extern DlnaDmsEntry **gstPrivateFileList;
// The next private-file id. Guarded by gPrivateFileMutex.
extern int32_t giDlnaEntryID;

// 0, or 1 when out of memory. A list left from before is freed first.
int32_t DlnaDmsCreatePrivateFileList();
// Frees the entries and the slot array (takes gPrivateFileMutex).
void DlnaDmsFreeAllPrivateList();
// Frees the default upload container with its chain of pending uploads and
// clears the handle's field. Caller holds gMetaDataMutex.
void DlnaDmsFreeDefaultUploadContainer(DlnaDmsHdl *hdl);
// Deletes the files and objects of the uploads still pending (server stop,
// before the database closes): a restart would find their names taken.
// Caller holds gMetaDataMutex.
void DlnaDmsDiscardPendingUploads(DlnaDmsHdl *hdl);

// ---- Private files (callers hold gPrivateFileMutex) ----

// 0 when the path has 1 to 1023 characters, else 1.
uint32_t DlnaValidatePrivateFile(const DlnaString *path);
// The entry of a local file, reused while its size is unchanged; nullptr
// when the file cannot be stat'ed or has no known MIME type.
DlnaDmsEntry *DlnaDmsAddPrivateFile(const char *path, uint32_t itemUpdatedId);
DlnaDmsEntry *DlnaCreateNewPrivateEntry(const char *name, const char *path, uint32_t itemUpdatedId);
// The entry in slot id mod 10, whatever id it holds; nullptr when empty.
DlnaDmsEntry *DlnaDmsGetPrivateEntry(int32_t id);
// Heap copies (free()) of the entry's lyric path and of its subtitle at
// index; nullptr when there is none.
char *DlnaDmsLocalGetLyricPath(int32_t id);
char *DlnaDmsLocalGetSubTitlePath(int32_t id, uint32_t index);
// The number between the last two "/" of a URL path: 0, or 1 when none.
uint32_t DlnaDmsGetVideoId(const char *urlPath, uint32_t *outId);

// The URL under which the web server serves the entry, and its DIDL-Lite
// document: heap texts (free()), nullptr when out of memory.
char *DlnaGeneratePrivateFileURI(const DlnaDmsEntry *entry, UpnpDevice_Handle device);
char *DlnaGeneratePrivateFileMetadata(const DlnaDmsEntry *entry);
