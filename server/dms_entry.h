// The in-memory entries of the media server: private files (local files the
// controller publishes under "/upnp/service/local") and upload entries
// (items that CreateObject made and an upload or an import fills), with
// the default upload container that heads the chain of pending uploads.
//
// An entry copies what it needs of its MIME row: the application may
// replace the MIME table at any time.
#pragma once

#include <cstdint>
#include <string>

#include "contentdb/add_context.h"
#include "dlna_types.h"
#include "server/scanner.h"

struct DlnaDmsEntry {
    DlnaDmsEntry *pstParent = nullptr;       // container entry; nullptr for private files
    DlnaDmsEntry *pstFirstChild = nullptr;   // in-memory mirror only
    DlnaDmsEntry *pstPrevBrother = nullptr;  // in-memory mirror only
    DlnaDmsEntry *pstNextBrother = nullptr;  // the upload chain, from the container
    int32_t iChildCount = -1;                // -1 for an item
    int32_t iObjectId = 0;                   // database id (uploads) or private-file id
    std::string fullPath;
    DlnaDmsMimeRow mime;                     // copy of the row; class only for containers
    std::string title;                       // raw: the DIDL-Lite writers escape it
    std::string url;                         // "<id>.<ext>", or an absolute http URL
    uint64_t ullSize = 0;
    uint32_t bUploadPending = 0;
    uint32_t bBusy = 0;                      // a POST or an import is filling it
    int32_t iAutoDestroyTimerId = -1;
    uint64_t ullAutoDestroyToken = 0;        // the armed timer's token, 0 when none
    uint32_t ulItemUpdatedId = 0;
    DlnaString stLyricPath{};                // heap text, music
    DlnaDmsSubTitleList *pstSubTitles = nullptr;  // video
};

constexpr const char *kDlnaContainerClass = "object.container.storageFolder";

DlnaDmsEntry *DlnaDmsAllocEntryMemory();
void DlnaDmsFreeEntryMemory(DlnaDmsEntry *entry);
// The entry's MIME row from the name's extension (an item), or the folder
// class (a container): 0, or 1 for an item without a known extension.
uint32_t DlnaDmsSetEntryMimeType(DlnaDmsEntry *entry, const char *name, uint32_t isContainer);
// The name without its extension (an item); "unknown" when that is empty.
uint32_t DlnaDmsSetEntryTitle(DlnaDmsEntry *entry, const char *name, uint32_t isContainer);
// "<object id>.<ext>" (at most 31 characters) for an item, or the full path
// itself when that is an http URL; containers have none.
uint32_t DlnaDmsSetEntryUrl(DlnaDmsEntry *entry, const char *name, uint32_t isContainer, const char *fullPath);
// The lyric (music) or subtitles (video) beside the entry's file.
void GetSubTitleOrLyricInfo(const char *path, DlnaDmsEntry *entry);
