// The default upload container and the chain of pending upload entries.
// File-system and database work runs with gMetaDataMutex released, so that
// an upload never stalls the Browse of another peer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "contentdb/delete_cascade.h"
#include "contentdb/restrict.h"
#include "contentdb/shared_dirs.h"
#include "core/log.h"
#include "server/dms_private_files.h"
#include "server/dms_uploads.h"
#include "server/scanner.h"
#include "server/share_api.h"

namespace {

// A size the scanner accepts for a file that is still empty: the item is
// stored at once (the peer needs its ObjectID) and gets its real size when
// the upload completes.
constexpr uint64_t kPendingUploadSize = 1;

void FreeChain(DlnaDmsEntry *container) {
    DlnaDmsEntry *entry = container->pstNextBrother;
    while (entry) {
        DlnaDmsEntry *next = entry->pstNextBrother;
        DlnaDmsFreeEntryMemory(entry);
        entry = next;
    }
    container->pstNextBrother = nullptr;
}

}  // namespace

void DlnaDmsFreeDefaultUploadContainer(DlnaDmsHdl *hdl) {
    if (!hdl || !hdl->pstDefaultUploadContainer)
        return;
    FreeChain(hdl->pstDefaultUploadContainer);
    DlnaDmsFreeEntryMemory(hdl->pstDefaultUploadContainer);
    hdl->pstDefaultUploadContainer = nullptr;
}

void DlnaDmsDiscardPendingUploads(DlnaDmsHdl *hdl) {
    if (!hdl || !hdl->pstDefaultUploadContainer)
        return;
    for (DlnaDmsEntry *e = hdl->pstDefaultUploadContainer->pstNextBrother; e; e = e->pstNextBrother)
        DlnaDmsDeleteUploadFileAndObject(e->iObjectId, e->fullPath);
    FreeChain(hdl->pstDefaultUploadContainer);
}

DlnaDmsEntry *DlnaDmsGetDefaultUploadContainer() {
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        if (!pgstDlnaDmsHdl || pgstDlnaDmsHdl->bIsRunning != 1) {
            DLNA_LOGE("DMS is not init.");
            return nullptr;
        }
        if (pgstDlnaDmsHdl->pstDefaultUploadContainer)
            return pgstDlnaDmsHdl->pstDefaultUploadContainer;
        if (!g_DLNADefaultDownloadContainerName)
            return nullptr;
        path = g_DLNADefaultDownloadContainerName;
    }
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
            DLNA_LOGE("default upload Directory: %s Create failed ", path.c_str());
            return nullptr;
        }
    } else if (!S_ISDIR(st.st_mode)) {
        DLNA_LOGE("default upload Directory: %s Create failed ", path.c_str());
        return nullptr;
    }
    uint32_t folderId = 0;
    if (DlnaDmsDBAddEmptyDirToDB(path.c_str(), 1, &folderId) != DLNA_RET_SUCCESS) {
        DLNA_LOGE(" Adding Default Directory failed ");
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (!pgstDlnaDmsHdl || pgstDlnaDmsHdl->bIsRunning != 1)
        return nullptr;
    if (pgstDlnaDmsHdl->pstDefaultUploadContainer)  // made meanwhile by another request
        return pgstDlnaDmsHdl->pstDefaultUploadContainer;
    DlnaDmsEntry *container = DlnaDmsAllocEntryMemory();
    if (!container)
        return nullptr;
    container->iChildCount = 0;
    container->iObjectId = static_cast<int32_t>(folderId);
    container->fullPath = path;
    DlnaDmsSetEntryMimeType(container, "", 1);
    pgstDlnaDmsHdl->pstDefaultUploadContainer = container;
    return container;
}

bool DlnaDmsIsSafeUploadName(const std::string &name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return false;
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

DlnaDmsEntry *DlnaDmsCreatUploadEntry(DlnaDmsEntry *container, const char *fileName, const char *) {
    if (!container || !fileName || !DlnaDmsIsSafeUploadName(fileName)) {
        DLNA_LOGE("Failed to create a new entry for DMS Upload");
        return nullptr;
    }
    // The path is made here from the container's own path: nothing of the
    // peer's title reaches another directory.
    std::string fullPath;
    uint32_t itemUpdatedId = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        // Still the server's container (a stop frees it).
        if (!pgstDlnaDmsHdl || pgstDlnaDmsHdl->pstDefaultUploadContainer != container)
            return nullptr;
        fullPath = container->fullPath + "/" + fileName;
        itemUpdatedId = pgstDlnaDmsHdl->SystemUpdateID + 1;
    }
    int fd = open(fullPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST)
            DLNA_LOGE(" File to be uploaded is already present");
        else
            DLNA_LOGE("Internal error during the file upload");
        return nullptr;
    }
    close(fd);
    DlnaDmsEntry *entry = DlnaDmsAllocEntryMemory();
    if (!entry || DlnaDmsSetEntryMimeType(entry, fileName, 0) != 0 || DlnaDmsSetEntryTitle(entry, fileName, 0) != 0) {
        DLNA_LOGE("Failed To Add the new CDS EntryTo the metadata list");
        DlnaDmsFreeEntryMemory(entry);
        unlink(fullPath.c_str());
        return nullptr;
    }
    entry->pstParent = container;
    entry->fullPath = fullPath;
    entry->ulItemUpdatedId = itemUpdatedId;
    uint32_t objectId = 0;
    uint32_t rc = DlnaDmsAddItemToDB(fullPath.c_str(), fileName, kPendingUploadSize, &objectId);
    if (rc != DLNA_RET_SUCCESS || objectId == 0 ||
        DlnaDBUpdateBasePropertyUploadInprogress(objectId, 1) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Failed To Add the new CDS EntryTo the metadata list");
        DlnaDmsFreeEntryMemory(entry);
        DlnaDmsDeleteUploadFileAndObject(static_cast<int32_t>(objectId), fullPath);
        return nullptr;
    }
    entry->iObjectId = static_cast<int32_t>(objectId);
    DlnaDmsSetEntryUrl(entry, fileName, 0, fullPath.c_str());
    entry->bUploadPending = 1;
    return entry;
}

uint32_t DlnaDmsUpdateEntryAfterUpload(DlnaDmsEntry *entry) {
    if (!entry)
        return DLNA_RET_FAILURE;
    struct stat st {};
    if (lstat(entry->fullPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        DLNA_LOGE("Failed to get the stat details of the uploaded file::%s", entry->fullPath.c_str());
        return DLNA_RET_FAILURE;
    }
    uint32_t objectId = static_cast<uint32_t>(entry->iObjectId);
    if (DlnaDBUpdateUploadedItemSize(objectId, static_cast<uint64_t>(st.st_size)) != DLNA_RET_SUCCESS ||
        DlnaDBUpdateBasePropertyUploadInprogress(objectId, 0) != DLNA_RET_SUCCESS)
        DLNA_LOGE("DB updation for Setting UploadInProgress Something wrong. It may lead to DB inconsistency ");
    // Complete: out of the chain for good.
    DlnaDmsDeleteEntryFromLinkedList(entry->iObjectId);
    return DLNA_RET_SUCCESS;
}

void DlnaDmsDeleteNewEntryUpDownload(DlnaDmsEntry *entry) {
    if (!entry)
        return;
    int32_t objectId = entry->iObjectId;
    std::string path = entry->fullPath;
    if (DlnaDmsUnlinkEntryFromLinkedList(entry) != 0)
        DLNA_LOGE("Deleting Upload Entry From List Failed.  ");
    DlnaDmsFreeEntryMemory(entry);
    DlnaDmsDeleteUploadFileAndObject(objectId, path);
}

void DlnaDmsDeleteUploadFileAndObject(int32_t objectId, const std::string &path) {
    unlink(path.c_str());
    if (objectId <= 0)
        return;
    gbSharedDirInvk = 1;
    if (DlnaDBDmsDeleteFile(objectId) != DLNA_RET_SUCCESS)
        DLNA_LOGE("Deleting File From DB Failed.  ");
    gbSharedDirInvk = 0;
}

bool DlnaDmsWriteAll(int fd, const char *data, size_t len) {
    while (len > 0) {
        ssize_t n = write(fd, data, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

bool DlnaDmsParsePositiveId(const char *text, int32_t *id) {
    if (!text || !id)
        return false;
    char *end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end || errno == ERANGE || value <= 0 || value > INT32_MAX)
        return false;
    *id = static_cast<int32_t>(value);
    return true;
}

DlnaDmsEntry *DlnaDmsGetEntryFromLinkedList(int32_t objectId) {
    if (!pgstDlnaDmsHdl) {
        DLNA_LOGE("DMS handle is NULL");
        return nullptr;
    }
    if (!pgstDlnaDmsHdl->pstDefaultUploadContainer)
        return nullptr;
    for (DlnaDmsEntry *e = pgstDlnaDmsHdl->pstDefaultUploadContainer->pstNextBrother; e; e = e->pstNextBrother)
        if (e->iObjectId == objectId)
            return e;
    return nullptr;
}

DlnaDmsEntry *DlnaDmsGetInprogressEntry(int32_t objectId) {
    if (objectId < 0)
        return nullptr;
    return DlnaDmsGetEntryFromLinkedList(objectId);
}

uint32_t DlnaDmsUnlinkEntryFromLinkedList(DlnaDmsEntry *entry) {
    if (!pgstDlnaDmsHdl || !pgstDlnaDmsHdl->pstDefaultUploadContainer || !entry)
        return DLNA_RET_FAILURE;
    for (DlnaDmsEntry *prev = pgstDlnaDmsHdl->pstDefaultUploadContainer; prev->pstNextBrother;
         prev = prev->pstNextBrother) {
        if (prev->pstNextBrother == entry) {
            prev->pstNextBrother = entry->pstNextBrother;
            entry->pstNextBrother = nullptr;
            return DLNA_RET_SUCCESS;
        }
    }
    return DLNA_RET_FAILURE;
}

uint32_t DlnaDmsDeleteEntryFromLinkedList(int32_t objectId) {
    DlnaDmsEntry *entry = DlnaDmsGetEntryFromLinkedList(objectId);
    if (!entry || DlnaDmsUnlinkEntryFromLinkedList(entry) != 0)
        return DLNA_RET_FAILURE;
    DlnaDmsFreeEntryMemory(entry);
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsAddEntryFromLinkedList(DlnaDmsEntry *entry) {
    if (!entry || !pgstDlnaDmsHdl || !pgstDlnaDmsHdl->pstDefaultUploadContainer)
        return DLNA_RET_FAILURE;
    DlnaDmsEntry *head = pgstDlnaDmsHdl->pstDefaultUploadContainer;
    entry->pstNextBrother = head->pstNextBrother;
    head->pstNextBrother = entry;
    return DLNA_RET_SUCCESS;
}
