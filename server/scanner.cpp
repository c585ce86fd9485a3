// The directory walk: filters, depth limit, scandir order and pacing.
#include "server/scanner.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "contentdb/db.h"
#include "contentdb/shared_dirs.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "server/dms_callbacks.h"
#include "server/scanner_items.h"
#include "server/share_api.h"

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

bool AppSkipsDir(const char *dir) {
    DlnaDmsDirFilterInd filter = g_stDlnaDmsIndHdl.pFnDlnaDmsDirFilterInd.load();
    if (!filter || filter(dir) != 0)
        return false;
    DLNA_LOGW("Ignore the dir: %s ! (the application's directory filter)", dir);
    return true;
}

// The tree of the scan this thread runs: what it was asked to share, where
// that really is, and the directories it has walked (by device and inode),
// so that a link never takes the walk out of the tree or round in a loop.
struct ScanTree {
    std::string root;
    std::string realRoot;
    std::set<std::pair<dev_t, ino_t>> walked;
};
thread_local ScanTree t_tree;

// Set while a scan records what it meets (see DlnaDmsScanSeen).
thread_local DlnaDmsScanSeen *t_seen = nullptr;

bool InsideTree(const std::string &real) {
    const std::string &root = t_tree.realRoot;
    if (root.empty())
        return false;
    if (root == "/")
        return true;
    return real.compare(0, root.size(), root) == 0 && (real.size() == root.size() || real[root.size()] == '/');
}

// A symbolic link is followed only to a place inside the shared tree.
bool LinkLeavesTree(const std::string &full) {
    char real[PATH_MAX];
    if (!realpath(full.c_str(), real)) {
        DLNA_LOGI("Ignore the link %s: its target cannot be resolved", full.c_str());
        return true;
    }
    if (InsideTree(real))
        return false;
    DLNA_LOGW("Ignore the link %s: it leads out of the shared directory (to %s)", full.c_str(), real);
    return true;
}

// False for a directory the walk has been in already (through a link).
bool FirstVisit(const char *dir, const struct stat &st) {
    if (t_tree.walked.insert({st.st_dev, st.st_ino}).second)
        return true;
    DLNA_LOGW("Ignore the dir: %s ! (scanned already through another path)", dir);
    return false;
}

// The built-in filter's names, each a whole path component: "sdcard"
// followed by "Android" is a pair.
bool SkippedName(const std::string &previous, const std::string &name) {
    return name == "LOST.DIR" || name == "tmp" || name == "temp" || (previous == "sdcard" && name == "Android");
}

// Built-in filter over the components of path from offset `from` on; the
// component before them (if any) only counts as the first of a pair.
int32_t FilterComponents(const char *path, size_t from) {
    std::string previous, name, last;
    // The component that ends right before `from`.
    if (from > 0) {
        size_t end = from - 1;  // the '/' before the first checked component
        size_t start = end;
        while (start > 0 && path[start - 1] != '/')
            --start;
        previous.assign(path + start, end - start);
    }
    const char *p = path + from;
    while (*p) {
        const char *slash = strchr(p, '/');
        size_t n = slash ? static_cast<size_t>(slash - p) : strlen(p);
        name.assign(p, n);
        if (!name.empty()) {
            if (SkippedName(previous, name))
                return -1;
            last = name;
            previous = name;
        }
        if (!slash)
            break;
        p = slash + 1;
    }
    return !last.empty() && last[0] == '.' ? -1 : 1;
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
            if (t_seen && (ret == DLNA_RET_SUCCESS || ret == DLNA_RET_ALREADY_PRESENT))
                t_seen->files.insert(item.path);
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
    if (lstat(full.c_str(), &st) != 0) {
        DLNA_LOGE("Unable to get the stat of file: %s ", full.c_str());
        return;
    }
    if (S_ISLNK(st.st_mode) && (LinkLeavesTree(full) || stat(full.c_str(), &st) != 0))
        return;
    Pace(pending);
    if (S_ISDIR(st.st_mode)) {
        if (DlnaDmsFilterShareDirBelow(t_tree.root.c_str(), full.c_str()) < 0) {
            DLNA_LOGW("Ignore the dir: %s ! (the built-in directory filter)", full.c_str());
            return;
        }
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
    return FilterComponents(path, 0);
}

int32_t DlnaDmsFilterShareDirBelow(const char *root, const char *path) {
    if (!path)
        return -1;
    size_t n = root ? strlen(root) : 0;
    while (n > 1 && root[n - 1] == '/')
        --n;
    if (n == 0 || strncmp(path, root, n) != 0 || (path[n] != '/' && path[n] != '\0'))
        return DlnaDmsFilterShareDir(path);
    if (path[n] == '\0')
        return 1;  // the shared directory itself
    return FilterComponents(path, n + 1);
}

uint32_t DlnaDmsAddItemAndContainerToDB(const char *dir, uint32_t depth) {
    if (!dir)
        return DLNA_RET_FAILURE;
    if (depth == 0) {
        // The tree is the shared directory that holds dir (a directory of
        // a shared-file update lies below one), else dir itself. The shared
        // directory is the application's choice: the built-in filter holds
        // none of its own components against it.
        std::string root = DlnaDmsSharedDirOf(dir);
        if (root.empty())
            root = dir;
        char real[PATH_MAX];
        t_tree = ScanTree{root, realpath(root.c_str(), real) ? real : root, {}};
        t_pacingCount = 0;
        if (DlnaDmsFilterShareDirBelow(root.c_str(), dir) < 0) {
            DLNA_LOGW("Ignore the dir: %s ! (the built-in directory filter)", dir);
            return DLNA_RET_SUCCESS;
        }
    }
    if (AppSkipsDir(dir))
        return DLNA_RET_SUCCESS;
    if (depth > DLNA_DMS_MAX_SCAN_DEPTH) {
        DLNA_LOGE("Nesting of shared directory reached the Maximum Level Supported. Current Level-%d, Supported-%d",
                  depth, DLNA_DMS_MAX_SCAN_DEPTH);
        return DLNA_RET_SUCCESS;
    }
    struct stat self {};
    if (stat(dir, &self) == 0 && !FirstVisit(dir, self))
        return DLNA_RET_SUCCESS;
    DirListing listing(dir);
    if (!listing.Ok()) {
        DLNA_LOGE("Scanning of the directory %s Failed", dir);
        return DLNA_RET_FAILURE;
    }
    if (t_seen)
        t_seen->dirs.insert(dir);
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
    // A directory the database holds already (shared before a restart)
    // may have changed meanwhile: what the scan does not meet goes.
    uint32_t folder = 0;
    const bool held = DlnaDmsCheckDirExist(dir, &folder) == DLNA_RET_SUCCESS;
    DlnaDmsScanSeen seen;
    t_seen = held ? &seen : nullptr;
    uint32_t ret = DlnaDmsAddItemAndContainerToDB(dir, 0);
    t_seen = nullptr;
    if (ret != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    if (held && !gbToStopDms.load() && seen.dirs.count(dir))
        DlnaDmsReconcileSharedDir(dir, folder, seen);
    return DLNA_RET_SUCCESS;
}
