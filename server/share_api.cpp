// The exported sharing API: share and unshare directories, switch sharing,
// restrict it, tune the scanner's pacing; and the shared-directory list.
#include "server/share_api.h"

#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "contentdb/delete_cascade.h"
#include "contentdb/restrict.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "server/dms_handle.h"
#include "server/scanner.h"

namespace {

// Keeps the list of shared directories on the server handle and runs the exported calls that
// change it, the content database and the change flag. The calls that add, remove or update shared
// content take gAPIShareMutex first and gMetaDataMutex second; keep that order, since the reverse
// could deadlock. Adding a directory lists it, scans it with only the sharing lock held, and
// unlists it again if the scan fails. Removing works the other way round: database first, list
// entry last. A successful change sets bCdsChanged on the handle, and the handle is read under
// gMetaDataMutex because it can be null when the server is down.
constexpr uint32_t kPathLimit = 1024;  // a path must be shorter

// Asks the lifecycle code about the server role and needs no lock, so the exported calls use it as
// an early exit before they wait for a mutex. It says nothing about the handle, which
// ServerRunning checks.
bool ServerRoleRunning() {
    if (DlnaRoleRunning(DLNA_INIT_MODE_DMS))
        return true;
    DLNA_LOGE("Stack is not initialzed, Cannot invoke this API !!! ");
    return false;
}

// Caller holds gMetaDataMutex.
bool ServerRunning() {
    if (pgstDlnaDmsHdl && pgstDlnaDmsHdl->bIsRunning)
        return true;
    DLNA_LOGE("DMS is not init.");
    return false;
}

// The path as the list keeps it: at most length bytes, one trailing "/"
// dropped.
std::string ListedForm(const char *path, size_t length) {
    // strnlen stops at length or at the first NUL, so the caller's buffer needs no terminator. One
    // slash goes, not several: "/media/" becomes "/media", "/media//" becomes "/media/", and "/"
    // becomes the empty string.
    std::string text(path, strnlen(path, length));
    if (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

// Fetches the handle again under the lock: the add call has released gMetaDataMutex during its
// scan, and the server may have gone in that time.
void MarkChanged() {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (pgstDlnaDmsHdl)
        pgstDlnaDmsHdl->bCdsChanged = 1;
}

bool IsDirectory(const std::string &path) {
    // Opening the directory tests more than its existence: a directory this process may not read
    // fails too, as does the empty path that ListedForm makes of "/".
    DIR *dir = opendir(path.c_str());
    if (!dir)
        return false;
    closedir(dir);
    return true;
}

}  // namespace

uint32_t DlnaDmsAddShareDir(const char *path) {
    if (!ServerRunning())
        return DLNA_RET_FAILURE;
    DlnaDmsHdl *hdl = pgstDlnaDmsHdl;
    // The comparison is exact, so path must already be in listed form; "/media/" would not match a
    // listed "/media". The nested lock is fine because gMetaDataMutex is recursive.
    if (DlnaDmsIsSharedDir(path))
        return DLNA_RET_ALREADY_PRESENT;
    // This check also keeps the append below inside apcSharedDirs.
    if (hdl->ulSharedDirCount >= DLNA_DMS_MAX_SHARED_DIRS) {
        DLNA_LOGE("Reach Maximum Directory, MAX = %d,", DLNA_DMS_MAX_SHARED_DIRS);
        return DLNA_RET_MAX_SHARED_DIRS;
    }
    char *copy = strdup(path);
    if (!copy)
        return DLNA_RET_FAILURE;
    // The list owns this strdup copy until DlnaDmsDelShareDir frees it; the caller keeps its own
    // path.
    hdl->apcSharedDirs[hdl->ulSharedDirCount++] = copy;
    return DLNA_RET_SUCCESS;
}

bool DlnaDmsIsSharedDir(const char *path) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsHdl *hdl = pgstDlnaDmsHdl;
    if (!hdl || !path)
        return false;
    for (uint32_t i = 0; i < hdl->ulSharedDirCount; ++i)
        if (hdl->apcSharedDirs[i] && strcmp(hdl->apcSharedDirs[i], path) == 0)
            return true;
    return false;
}

std::string DlnaDmsSharedDirOf(const char *path) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsHdl *hdl = pgstDlnaDmsHdl;
    std::string found;
    if (!hdl || !path)
        return found;
    const size_t length = strlen(path);
    for (uint32_t i = 0; i < hdl->ulSharedDirCount; ++i) {
        const char *dir = hdl->apcSharedDirs[i];
        const size_t n = dir ? strlen(dir) : 0;
        // The length test comes first so that path[n] stays inside the string. The last test
        // demands a component boundary: a listed "/media/photo" (n = 12) holds
        // "/media/photo/a.jpg", where path[12] is '/', but not "/media/photos", where it is 's'.
        if (n == 0 || n > length || strncmp(path, dir, n) != 0 || (path[n] != '\0' && path[n] != '/'))
            continue;
        // Shared directories may be nested. With "/media" and "/media/photo" both listed, a file
        // below the second matches both, and the longer entry wins whatever the list order.
        if (n > found.size())
            found = dir;
    }
    return found;
}

uint32_t DlnaDmsDelShareDir(const char *path) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsHdl *hdl = pgstDlnaDmsHdl;
    if (!hdl || !path)
        return DLNA_RET_FAILURE;
    std::string wanted = ListedForm(path, kPathLimit - 1);
    for (uint32_t i = 0; i < hdl->ulSharedDirCount; ++i) {
        if (!hdl->apcSharedDirs[i] || wanted != hdl->apcSharedDirs[i])
            continue;
        free(hdl->apcSharedDirs[i]);
        // Closes the gap so that the entries stay contiguous from index 0. With four entries and i
        // = 1, two pointers move down from slots 2 and 3, slot 3 is cleared and the count becomes
        // 3. For the last entry zero bytes move.
        memmove(&hdl->apcSharedDirs[i], &hdl->apcSharedDirs[i + 1],
                (hdl->ulSharedDirCount - i - 1) * sizeof hdl->apcSharedDirs[0]);
        hdl->apcSharedDirs[--hdl->ulSharedDirCount] = nullptr;
        return DLNA_RET_SUCCESS;
    }
    DLNA_LOGE("pucDir is not in the shared directories list= %s,", wanted.c_str());
    return DLNA_RET_DIR_NOT_SHARED;
}

extern "C" int32_t DlnaApiDmsAddSharedDir(const uint8_t *pucDirPath, uint32_t ulDirPathLen) {
    if (!pucDirPath || ulDirPathLen == 0) {
        DLNA_LOGE("Invalid parameter are being passed pucDirPath = %p, ulDirPathLen=%d", pucDirPath, ulDirPathLen);
        return DLNA_RET_INVALID_PARAM;
    }
    if (!ServerRoleRunning())
        return DLNA_RET_NOT_STARTED;
    // Judges the length the caller passed, even if the text ends sooner: 1023 is accepted, 1024
    // refused.
    if (ulDirPathLen >= kPathLimit) {
        DLNA_LOGE("The shared directory path length(%d) is more than the length(%d) supported by ZEM DLNA ",
                  ulDirPathLen, kPathLimit);
        return DLNA_RET_FAILURE;
    }
    // Held to the end of the call, so another add, removal or file update waits until this scan is
    // over.
    std::lock_guard<std::mutex> share(gAPIShareMutex);
    std::string path = ListedForm(reinterpret_cast<const char *>(pucDirPath), ulDirPathLen);
    if (!IsDirectory(path)) {
        DLNA_LOGE("Invalid Directory %s being shared, illegal operation ", path.c_str());
        return DLNA_RET_DIR_NOT_FOUND;
    }
    uint32_t ret;
    {
        // The inner scope releases the metadata lock before the scan starts. DlnaDmsAddShareDir
        // relies on its caller for this lock.
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        ret = DlnaDmsAddShareDir(path.c_str());
    }
    // Sharing a listed directory again counts as success, but it starts no new scan and does not
    // set the change flag.
    if (ret == DLNA_RET_ALREADY_PRESENT)
        return DLNA_RET_SUCCESS;
    if (ret != DLNA_RET_SUCCESS)
        return static_cast<int32_t>(ret);
    // The scan holds only the sharing lock: peers are answered meanwhile.
    if (DlnaDmsAddMetadataToDB(path.c_str()) != DLNA_RET_SUCCESS) {
        // Takes the entry back, otherwise a repeated call would find it listed and answer success
        // without scanning.
        DlnaDmsDelShareDir(path.c_str());
        return DLNA_RET_FAILURE;
    }
    MarkChanged();
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaApiDmsDelSharedDir(const char *pucDirPath, uint32_t ulDirPathLen) {
    if (!pucDirPath || ulDirPathLen == 0) {
        DLNA_LOGE("Invalid parameter are being passed pucDirPath = %p, ulDirPathLen=%d", pucDirPath, ulDirPathLen);
        return DLNA_RET_INVALID_PARAM;
    }
    if (!ServerRoleRunning())
        return DLNA_RET_NOT_STARTED;
    if (ulDirPathLen >= kPathLimit)
        return DLNA_RET_FAILURE;
    std::string path = ListedForm(pucDirPath, ulDirPathLen);
    // Catches "/" as well as a buffer that starts with NUL, both of which ListedForm turns into an
    // empty string.
    if (path.empty())
        return DLNA_RET_FAILURE;
    std::lock_guard<std::mutex> share(gAPIShareMutex);
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (!ServerRunning())
        return DLNA_RET_FAILURE;
    if (!DlnaDmsIsSharedDir(path.c_str())) {
        DLNA_LOGE("pucDir is not in the shared directories list= %s,", path.c_str());
        return DLNA_RET_DIR_NOT_SHARED;
    }
    // There are three outcomes. DLNA_RET_FAILURE keeps the directory listed, DLNA_RET_SUCCESS
    // unlists it and flags a change, and any other code unlists it without flagging one.
    int32_t removed = DlnaDmsDelShareDirFromDB(path.c_str());
    if (removed == DLNA_RET_FAILURE) {
        // Keep it listed: the application may repeat the call.
        DLNA_LOGE("Deleting Shared Directory %s not exist ", path.c_str());
        pgstDlnaDmsHdl->bCdsChanged = 1;
        return DLNA_RET_FAILURE;
    }
    DlnaDmsDelShareDir(path.c_str());
    if (removed == DLNA_RET_SUCCESS)
        pgstDlnaDmsHdl->bCdsChanged = 1;
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaApiDmsEnableShare(uint32_t ulEnable) {
    if (!ServerRoleRunning())
        return DLNA_RET_NOT_STARTED;
    if (ulEnable > 1) {
        DLNA_LOGE("API envoked with unsupported value: %d, Supported values are 0 or 1 ", ulEnable);
        return DLNA_RET_UNSUPPORTED;
    }
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (!ServerRunning())
        return DLNA_RET_FAILURE;
    pgstDlnaDmsHdl->bSharingEnabled = ulEnable;
    pgstDlnaDmsHdl->bCdsChanged = 1;
    // Runs while gMetaDataMutex is still held, so the new sharing state and the stepped id belong
    // to one locked step.
    DlnaDmsStepSystemUpdateId();
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaApiDmsUpdateSharedFiles(DlnaDmsUpdateFileInfo *pstRecords, int32_t iCount) {
    if (!pstRecords || iCount <= 0) {
        DLNA_LOGE("DlnaApiDmsUpdateSharedFiles is called with Invalid Arguments ");
        return DLNA_RET_INVALID_PARAM;
    }
    if (!ServerRoleRunning())
        return DLNA_RET_NOT_STARTED;
    std::lock_guard<std::mutex> share(gAPIShareMutex);
    // Runs without gMetaDataMutex, since the work can be long and the delete path takes that lock
    // itself. The server may stop meanwhile, which is why ServerRunning is asked afterwards; a
    // failure from there does not undo changes already applied.
    DlnaDmsUpdateSharedFilesToDB(pstRecords, iCount);
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (!ServerRunning())
        return DLNA_RET_FAILURE;
    pgstDlnaDmsHdl->bCdsChanged = 1;
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaApiDmsRestrictItemsToClients(char **ppcDirs, uint32_t ulCount) {
    if (!ppcDirs || ulCount == 0) {
        DLNA_LOGE("Invalid parameter are being passed pucDirPath = %p, ulDirCount=%d", ppcDirs, ulCount);
        return DLNA_RET_INVALID_PARAM;
    }
    if (!ServerRoleRunning())
        return DLNA_RET_NOT_STARTED;
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (!ServerRunning())
        return DLNA_RET_FAILURE;
    // Works in two steps: first every item is unshared, then the loop handles the given
    // directories one by one. If this first step fails, no directory is touched.
    if (DlnaDBUpdateBasePropertyIsSharedAllItems(0) != 0) {
        DLNA_LOGE("Basic step of unsharing all Items Failed. returning from  DlnaApiDmsRestrictItemsToClients with "
                  "failure.");
        return DLNA_RET_FAILURE;
    }
    // Unsharing everything is itself a change peers must hear of.
    pgstDlnaDmsHdl->bCdsChanged = 1;
    int32_t result = DLNA_RET_SUCCESS;
    for (uint32_t i = 0; i < ulCount; ++i) {
        if (!ppcDirs[i])
            continue;
        uint32_t ret = DlnaDmsRestrictShareDirFromDB(ppcDirs[i]);
        if (ret != DLNA_RET_SUCCESS) {
            DLNA_LOGE("DlnaApiDmsRestrictItemsToClients Failed for ditectory : %s. But proceding for next directory.  "
                      "Error Code is %d",
                      ppcDirs[i], ret);
            // One failure decides the result but does not end the loop. If the second of three
            // directories fails, the third is still processed and the call returns
            // DLNA_RET_FAILURE, with the base step and the other two in effect.
            result = DLNA_RET_FAILURE;
        }
    }
    return result;
}

extern "C" int32_t DlnaApiSetAddShareDirParams(uint32_t uiShareLimitAtATime, uint32_t uiShareHugeListDelay) {
    // Accepts a limit of at least 1 and a delay from 0 to 999. Both are checked before either is
    // stored, so a refused call leaves the earlier pacing in place. The server need not be
    // running.
    if (uiShareLimitAtATime == 0 || uiShareHugeListDelay >= 1000) {
        DLNA_LOGE("Invalid input parameter, uiShareLimitAtATime = %u, uiShareHugeListDelay = %u",
                  uiShareLimitAtATime, uiShareHugeListDelay);
        return DLNA_RET_FAILURE;
    }
    if (uiShareHugeListDelay == 0)
        DLNA_LOGW("[Warning]Setting no delay while sharing huge list of files");
    g_ulShareLimitAtATime = uiShareLimitAtATime;
    g_ulShareHugeListDelay = uiShareHugeListDelay;
    return DLNA_RET_SUCCESS;
}
