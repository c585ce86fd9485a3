// Sharing a directory again: what the database holds below its folder is
// compared with what the scan met, and what is gone from the disk goes
// from the database through the delete cascade (references, emptied music
// containers, counters, one LastDel pair per item).
#include <mutex>
#include <string>
#include <vector>

#include "contentdb/delete_cascade.h"
#include "contentdb/shared_dirs.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "server/dms_handle.h"
#include "server/scanner_items.h"

namespace {

bool Drop(int32_t objectId, const std::string &path) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (DlnaDBHandleDeleteItemFromDB(objectId, -1) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Could not remove %s (object %d), which is no longer in the shared directory", path.c_str(),
                  objectId);
        return false;
    }
    DLNA_LOGI("Removed %s (object %d): no longer in the shared directory", path.c_str(), objectId);
    return true;
}

// Deletes a folder the scan did not meet once nothing is left in it (what
// the application pushed into it stays, and so does the folder).
bool DropIfEmpty(int32_t objectId, const std::string &path) {
    std::vector<DlnaDmsDBFolderChild> left;
    if (DlnaDmsDBListFolderChildren(static_cast<uint32_t>(objectId), &left) != DLNA_RET_SUCCESS)
        return false;
    return !left.empty() || Drop(objectId, path);
}

// walked: the scan met dir itself (else nothing below it was met).
bool Reconcile(const std::string &dir, uint32_t folder, bool walked, const DlnaDmsScanSeen &seen) {
    std::vector<DlnaDmsDBFolderChild> children;
    if (DlnaDmsDBListFolderChildren(folder, &children) != DLNA_RET_SUCCESS)
        return false;
    bool ok = true;
    for (const DlnaDmsDBFolderChild &child : children) {
        if (gbToStopDms.load())
            return ok;
        if (child.storageFolder) {
            const std::string sub = dir + "/" + child.title;
            const bool met = walked && seen.dirs.count(sub) != 0;
            ok = Reconcile(sub, static_cast<uint32_t>(child.objectId), met, seen) && ok;
            if (!met)
                ok = DropIfEmpty(child.objectId, sub) && ok;
        } else if (child.scannedFile && (!walked || !seen.files.count(child.path))) {
            ok = Drop(child.objectId, child.path) && ok;
        }
    }
    return ok;
}

}  // namespace

uint32_t DlnaDmsReconcileSharedDir(const std::string &dir, uint32_t folder, const DlnaDmsScanSeen &seen) {
    return Reconcile(dir, folder, true, seen) ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
}
