// The directory walk: filters, depth limit, scandir order and pacing.
#include "server/scanner.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "contentdb/db.h"
#include "contentdb/shared_dirs.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "server/dms_callbacks.h"
#include "server/scanner_items.h"

std::atomic<uint32_t> g_ulShareLimitAtATime{50};
std::atomic<uint32_t> g_ulShareHugeListDelay{100};

namespace {

// Entries added since the last pause of this thread's scan.
thread_local uint32_t t_pacingCount = 0;

// scandir's list, freed with its entries.
class DirListing {
public:
    explicit DirListing(const char *dir) { count_ = scandir(dir, &entries_, nullptr, alphasort); }
    ~DirListing() {
        for (int i = 0; i < count_; ++i)
            free(entries_[i]);
        free(entries_);
    }
    DirListing(const DirListing &) = delete;
    DirListing &operator=(const DirListing &) = delete;
    bool Ok() const { return count_ >= 0; }
    int Count() const { return count_; }
    const char *Name(int i) const { return entries_[i]->d_name; }

private:
    struct dirent **entries_ = nullptr;
    int count_ = -1;
};

bool AppSkipsDir(const char *dir, bool *asked) {
    DlnaDmsDirFilterInd filter = g_stDlnaDmsIndHdl.pFnDlnaDmsDirFilterInd.load();
    *asked = filter != nullptr;
    return filter && filter(dir) == 0;
}

bool AppSkipsFile(const char *path) {
    DlnaDmsFileFilterInd filter = g_stDlnaDmsIndHdl.pFnDlnaDmsFileFilterInd.load();
    return filter && filter(path) < 0;
}

// Most files stored in one write batch: bounds how long a batch holds
// gMetaDataMutex (about 0.2 ms a file) while peers are being answered.
constexpr size_t kBatchFiles = 64;

// Files of the directory being walked that are ready but not yet stored,
// in walk order. They are stored together before the walk does anything
// else that writes or waits (a sub-directory, a folder record, a pause, the
// end of the directory), so every write comes in the order of a walk that
// stores each file at once, and every pause at the same entry.
class PendingFiles {
public:
    PendingFiles() = default;
    PendingFiles(const PendingFiles &) = delete;
    PendingFiles &operator=(const PendingFiles &) = delete;
    ~PendingFiles() { Store(); }

    size_t Size() const { return items_.size(); }
    void Add(DlnaDmsScannedItem item) {
        items_.push_back(std::move(item));
        if (items_.size() >= kBatchFiles)
            Store();
    }
    void Store() {
        if (items_.empty())
            return;
        // Without a batch each file commits alone, as it would anyway.
        bool batch = DlnaDBBeginWriteBatch() == DLNA_RET_SUCCESS;
        for (const DlnaDmsScannedItem &item : items_) {
            uint32_t id = 0;
            uint32_t ret = DlnaDmsStoreItem(item, &id);
            if (ret == DLNA_RET_SUCCESS)
                ++t_pacingCount;
            else if (ret != DLNA_RET_ALREADY_PRESENT)
                DLNA_LOGE("DlnaDmsAddItemToDB: %s fail!", item.path.c_str());
        }
        if (batch && DlnaDBEndWriteBatch() != DLNA_RET_SUCCESS)
            DLNA_LOGE("Storing %zu scanned files failed", items_.size());
        items_.clear();
        DlnaDmsForgetScanFolder();
    }

private:
    std::vector<DlnaDmsScannedItem> items_;
};

void Pace(PendingFiles *pending) {
    // Files waiting to be stored may be what takes the count past the limit.
    if (t_pacingCount + pending->Size() > g_ulShareLimitAtATime.load())
        pending->Store();
    if (t_pacingCount <= g_ulShareLimitAtATime.load())
        return;
    t_pacingCount = 0;
    uint32_t delay = g_ulShareHugeListDelay.load();
    if (delay == 0) {
        DLNA_LOGW("[Warning]Using no delay while sharing huge list of files");
        return;
    }
    sdk::upnp_sleep(0, 1000u * delay);
}

// Records dir itself as a folder (an empty directory, or one whose entry
// was too long to add).
uint32_t RecordFolder(const char *dir) { return DlnaDmsDBAddEmptyDirToDB(dir, 1, nullptr); }

void ScanEntry(const char *dir, const char *name, uint32_t depth, PendingFiles *pending) {
    std::string full = std::string(dir) + "/" + name;
    struct stat st {};
    if (stat(full.c_str(), &st) != 0) {
        DLNA_LOGE("Unable to get the stat of file: %s ", full.c_str());
        return;
    }
    Pace(pending);
    if (S_ISDIR(st.st_mode)) {
        if (DlnaDmsFilterShareDir(full.c_str()) < 0)
            return;
        pending->Store();
        if (full.size() > DLNA_DMS_SCAN_PATH_MAX) {
            RecordFolder(dir);
            return;
        }
        DlnaDmsAddItemAndContainerToDB(full.c_str(), depth + 1);
        ++t_pacingCount;
        return;
    }
    // Pipes, sockets and devices are no media, and opening a pipe would
    // block the scan for good.
    if (!S_ISREG(st.st_mode))
        return;
    if (AppSkipsFile(full.c_str())) {
        DLNA_LOGI("ignore file: %s ", full.c_str());
        return;
    }
    if (full.size() > DLNA_DMS_SCAN_PATH_MAX) {
        pending->Store();
        RecordFolder(dir);
        return;
    }
    DlnaDmsScannedItem item;
    DlnaDmsPrepareItem(full.c_str(), name, static_cast<uint64_t>(st.st_size), &item);
    pending->Add(std::move(item));
}

// The folder memory of the file checks lasts one directory listing.
class FolderScope {
public:
    FolderScope() { DlnaDmsForgetScanFolder(); }
    ~FolderScope() { DlnaDmsForgetScanFolder(); }
    FolderScope(const FolderScope &) = delete;
    FolderScope &operator=(const FolderScope &) = delete;
};

}  // namespace

int32_t DlnaDmsFilterShareDir(const char *path) {
    if (!path)
        return -1;
    const char *slash = strrchr(path, '/');
    const char *last = slash ? slash + 1 : path;
    if (last[0] == '.')
        return -1;
    static const char *const kSkipped[] = {"LOST.DIR", "sdcard/Android", "/tmp", "/temp"};
    for (const char *text : kSkipped)
        if (strstr(path, text))
            return -1;
    return 1;
}

uint32_t DlnaDmsAddItemAndContainerToDB(const char *dir, uint32_t depth) {
    if (!dir)
        return DLNA_RET_FAILURE;
    bool asked = false;
    if (AppSkipsDir(dir, &asked))
        return DLNA_RET_SUCCESS;
    if (!asked && DlnaDmsFilterShareDir(dir) < 0) {
        DLNA_LOGI("Ignore the dir: %s !", dir);
        return DLNA_RET_SUCCESS;
    }
    if (depth > DLNA_DMS_MAX_SCAN_DEPTH) {
        DLNA_LOGE("Nesting of shared directory reached the Maximum Level Supported. Current Level-%d, Supported-%d",
                  depth, DLNA_DMS_MAX_SCAN_DEPTH);
        return DLNA_RET_SUCCESS;
    }
    if (depth == 0)
        t_pacingCount = 0;
    DirListing listing(dir);
    if (!listing.Ok()) {
        DLNA_LOGE("Scanning of the directory %s Failed", dir);
        return DLNA_RET_FAILURE;
    }
    if (listing.Count() == 2 && listing.Name(0)[0] == '.' && listing.Name(1)[0] == '.')
        return RecordFolder(dir);
    FolderScope folder;
    PendingFiles pending;
    for (int i = 0; i < listing.Count() && !gbToStopDms.load(); ++i) {
        if (listing.Name(i)[0] == '.')
            continue;
        ScanEntry(dir, listing.Name(i), depth, &pending);
    }
    pending.Store();
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsAddMetadataToDB(const char *dir) {
    if (!dir)
        return DLNA_RET_FAILURE;
    return DlnaDmsAddItemAndContainerToDB(dir, 0) == DLNA_RET_SUCCESS ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
}
