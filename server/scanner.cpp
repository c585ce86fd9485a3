// The directory walk: filters, depth limit, scandir order and pacing.
#include "server/scanner.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "contentdb/shared_dirs.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "server/dms_callbacks.h"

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

void Pace() {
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

void ScanEntry(const char *dir, const char *name, uint32_t depth) {
    std::string full = std::string(dir) + "/" + name;
    struct stat st {};
    if (stat(full.c_str(), &st) != 0) {
        DLNA_LOGE("Unable to get the stat of file: %s ", full.c_str());
        return;
    }
    Pace();
    if (S_ISDIR(st.st_mode)) {
        if (DlnaDmsFilterShareDir(full.c_str()) < 0)
            return;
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
        RecordFolder(dir);
        return;
    }
    uint32_t id = 0;
    uint32_t ret = DlnaDmsAddItemToDB(full.c_str(), name, static_cast<uint64_t>(st.st_size), &id);
    if (ret == DLNA_RET_SUCCESS)
        ++t_pacingCount;
    else if (ret != DLNA_RET_ALREADY_PRESENT)
        DLNA_LOGE("DlnaDmsAddItemToDB: %s fail!", full.c_str());
}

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
    for (int i = 0; i < listing.Count() && !gbToStopDms.load(); ++i) {
        if (listing.Name(i)[0] == '.')
            continue;
        ScanEntry(dir, listing.Name(i), depth);
    }
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsAddMetadataToDB(const char *dir) {
    if (!dir)
        return DLNA_RET_FAILURE;
    return DlnaDmsAddItemAndContainerToDB(dir, 0) == DLNA_RET_SUCCESS ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
}
