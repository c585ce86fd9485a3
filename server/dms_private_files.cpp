// The private-file list and the upload chain as the server's start and
// teardown see them. No entry is made yet: the entry tree (private files,
// upload entries) brings DlnaDmsEntry and frees its entries here when it
// arrives.
#include "server/dms_private_files.h"

#include <cstdlib>
#include <mutex>

#include "core/log.h"

DlnaDmsEntry **gstPrivateFileList = nullptr;

int32_t DlnaDmsCreatePrivateFileList() {
    DlnaDmsFreeAllPrivateList();
    auto **slots = static_cast<DlnaDmsEntry **>(calloc(kDlnaDmsPrivateFileSlots, sizeof(DlnaDmsEntry *)));
    if (!slots) {
        DLNA_LOGE("Malloc failed for gstPrivateFileList");
        return DLNA_RET_FAILURE;
    }
    std::lock_guard<std::recursive_mutex> lock(gPrivateFileMutex);
    gstPrivateFileList = slots;
    return DLNA_RET_SUCCESS;
}

void DlnaDmsFreeAllPrivateList() {
    std::lock_guard<std::recursive_mutex> lock(gPrivateFileMutex);
    free(gstPrivateFileList);
    gstPrivateFileList = nullptr;
}

void DlnaDmsFreeDefaultUploadContainer(DlnaDmsHdl *hdl) {
    if (hdl)
        hdl->pstDefaultUploadContainer = nullptr;
}
