// Changes the application reports inside shared directories: files or
// whole directories deleted or added.
#include <cstring>
#include <mutex>
#include <string>

#include "contentdb/delete_cascade.h"
#include "contentdb/shared_dirs.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "server/dms_handle.h"
#include "server/share_api.h"

namespace {

constexpr size_t kPathLimit = 1024;  // a joined path must be shorter

std::string NameOf(const DlnaString &name) {
    const char *chars = reinterpret_cast<const char *>(name.pucBuf);
    return std::string(chars, strnlen(chars, name.ulLen));
}

bool Stopping() { return gbToStopDms.load() != 0; }

void DeleteChanges(const DlnaDmsUpdateFileInfo &r) {
    uint32_t folder = 0;
    if (DlnaDmsCheckDirExist(r.pucDirPath, &folder) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Can't find dir Entry to be deleted");
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    int32_t id = static_cast<int32_t>(folder);
    if (r.ulOperateScope == DLNA_DMS_UPDATE_SCOPE_FILES) {
        for (uint32_t i = 0; i < r.ulFileCount && r.pstFileName && !Stopping(); ++i) {
            if (!r.pstFileName[i].pucBuf)
                continue;
            std::string name = NameOf(r.pstFileName[i]);
            if (DlnaDBDmsHandleDeleteFiles(r.pucDirPath, id, name.c_str()) != DLNA_RET_SUCCESS)
                DLNA_LOGE("Deleting %s of %s failed", name.c_str(), r.pucDirPath);
        }
        return;
    }
    // The folders go only once nothing is left in them.
    if (DlnaDBDmsHandleDeleteFiles(r.pucDirPath, id, nullptr) == DLNA_RET_SUCCESS)
        DlnaDmsDelPhyContainerDB(folder);
    else
        DLNA_LOGE("Deleting the content of %s failed; its folders stay", r.pucDirPath);
}

void AddChanges(const DlnaDmsUpdateFileInfo &r) {
    size_t dirLength = strnlen(r.pucDirPath, kPathLimit);
    if (dirLength < 1 || dirLength >= kPathLimit) {
        DLNA_LOGE("Directory Path is NULL/ Greater Than Max Value .");
        return;
    }
    uint32_t id = 0;
    if (r.ulOperateScope == DLNA_DMS_UPDATE_SCOPE_DIR) {
        DlnaDBDmsHandleAddFiles(r.pucDirPath, nullptr, &id, 0);
        return;
    }
    for (uint32_t i = 0; i < r.ulFileCount && r.pstFileName && !Stopping(); ++i) {
        if (!r.pstFileName[i].pucBuf) {
            DlnaDBDmsHandleAddFiles(r.pucDirPath, nullptr, &id, 0);
            continue;
        }
        std::string name = NameOf(r.pstFileName[i]);
        if (dirLength + 1 + name.size() >= kPathLimit) {
            DLNA_LOGE("Directory + FileName Path  Length is Greater Than Max Value .");
            continue;
        }
        DlnaDBDmsHandleAddFiles(r.pucDirPath, name.c_str(), &id, 0);
    }
}

}  // namespace

uint32_t DlnaDmsUpdateSharedFilesToDB(const DlnaDmsUpdateFileInfo *records, int32_t count) {
    for (int32_t i = 0; records && i < count && !Stopping(); ++i) {
        const DlnaDmsUpdateFileInfo &r = records[i];
        if (!r.pucDirPath || r.ulOperateScope > DLNA_DMS_UPDATE_SCOPE_DIR)
            continue;
        if (r.ulOperateFlag == DLNA_DMS_UPDATE_DELETE)
            DeleteChanges(r);
        else if (r.ulOperateFlag == DLNA_DMS_UPDATE_ADD)
            AddChanges(r);
    }
    return DLNA_RET_SUCCESS;
}
