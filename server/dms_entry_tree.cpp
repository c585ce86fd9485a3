// The in-memory mirror of the shared directories (see dms_entry_tree.h).
#include "server/dms_entry_tree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "core/log.h"

// Scans directories into entries that are held twice: in this flat list, which owns them and gives
// them their ids, and in a tree of parent and brother links, which lookups by name or path walk. A
// rebuild empties both, makes the root, then for each shared directory creates the containers
// along its path and scans below the last one. Removal has to undo both sides before the entry is
// freed. The public calls nest under one recursive mutex, so a call that holds it may use the
// others.
std::vector<DlnaDmsEntry *> gstMetaDataList;

namespace {

constexpr uint32_t kMaxDepth = 10;
constexpr size_t kPathMax = 1024;

std::string NameOf(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

DlnaDmsEntry *Root() { return pgstDlnaDmsHdl ? pgstDlnaDmsHdl->pstRootEntry : nullptr; }

// Makes a folder entry, appends it to the list and links it below its parent. A null parent is for
// the root, which then has no parent link.
DlnaDmsEntry *NewContainer(DlnaDmsEntry *parent, const std::string &name, const std::string &path) {
    DlnaDmsEntry *entry = DlnaDmsAllocEntryMemory();
    if (!entry)
        return nullptr;
    entry->iChildCount = 0;
    entry->fullPath = path;
    DlnaDmsSetEntryMimeType(entry, name.c_str(), 1);
    DlnaDmsSetEntryTitle(entry, name.c_str(), 1);
    // The id is the index that the append below will give the entry, so nothing may be added to
    // the list in between.
    entry->iObjectId = static_cast<int32_t>(gstMetaDataList.size());
    if (DlnaDmsAddEntryToMetaDataList(entry) != 0) {
        DlnaDmsFreeEntryMemory(entry);
        return nullptr;
    }
    if (parent)
        DlnaDmsAddEntryToChildList(parent, entry);
    return entry;
}

DlnaDmsEntry *ChildByName(DlnaDmsEntry *parent, const std::string &name) {
    for (DlnaDmsEntry *c = parent ? parent->pstFirstChild : nullptr; c; c = c->pstNextBrother)
        if (NameOf(c->fullPath) == name)
            return c;
    return nullptr;
}

// Tests the entry itself, then each child's subtree in brother order, and stops at the first
// match. A null start finds nothing.
template <typename Match>
DlnaDmsEntry *Find(DlnaDmsEntry *entry, const Match &match) {
    if (!entry)
        return nullptr;
    if (match(entry))
        return entry;
    for (DlnaDmsEntry *c = entry->pstFirstChild; c; c = c->pstNextBrother)
        if (DlnaDmsEntry *found = Find(c, match))
            return found;
    return nullptr;
}

}  // namespace

void DlnaDmsAddEntryToChildList(DlnaDmsEntry *parent, DlnaDmsEntry *entry) {
    if (!parent || !entry)
        return;
    entry->pstParent = parent;
    entry->pstNextBrother = nullptr;
    entry->pstPrevBrother = nullptr;
    DlnaDmsEntry **slot = &parent->pstFirstChild;
    // Walks to the null link at the end, which is the parent's first-child field when there are no
    // children. Appending there keeps the sorted order in which a scan delivers names.
    while (*slot) {
        entry->pstPrevBrother = *slot;
        slot = &(*slot)->pstNextBrother;
    }
    *slot = entry;
    ++parent->iChildCount;
}

void DlnaDmsDelEntryFromParent(DlnaDmsEntry *entry) {
    if (!entry || !entry->pstParent)
        return;
    // Without an earlier brother the entry is the first child, so the parent's own link has to
    // move on to the next one.
    if (entry->pstPrevBrother)
        entry->pstPrevBrother->pstNextBrother = entry->pstNextBrother;
    else
        entry->pstParent->pstFirstChild = entry->pstNextBrother;
    if (entry->pstNextBrother)
        entry->pstNextBrother->pstPrevBrother = entry->pstPrevBrother;
    --entry->pstParent->iChildCount;
    entry->pstParent = entry->pstPrevBrother = entry->pstNextBrother = nullptr;
}

uint32_t DlnaDmsAddEntryToMetaDataList(DlnaDmsEntry *entry) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    try {
        // A push_back that throws leaves the list as it was, so the caller still owns the entry
        // and can free it.
        gstMetaDataList.push_back(entry);
    } catch (const std::bad_alloc &) {
        return DLNA_RET_OUT_OF_MEMORY;
    }
    return DLNA_RET_SUCCESS;
}

void DlnaDmsDelEntryFromMetaDataList(DlnaDmsEntry *entry) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    auto it = std::find(gstMetaDataList.begin(), gstMetaDataList.end(), entry);
    if (it == gstMetaDataList.end())
        return;
    // Keeps each id equal to its index: when index 2 of five entries goes, the ids 3 and 4 become
    // 2 and 3. This has to happen while the iterator is still valid, before the erase.
    for (auto later = it + 1; later != gstMetaDataList.end(); ++later)
        --(*later)->iObjectId;
    gstMetaDataList.erase(it);
}

void DlnaDmsDelEntryFromMetadata(DlnaDmsEntry *entry) {
    if (!entry)
        return;
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    // Each recursive call unlinks the child it removes, so the first-child link moves on until it
    // is null. Saving a next pointer is not needed.
    while (entry->pstFirstChild)
        DlnaDmsDelEntryFromMetadata(entry->pstFirstChild);
    DlnaDmsDelEntryFromParent(entry);
    DlnaDmsDelEntryFromMetaDataList(entry);
    // The handle must not keep pointing at a root that is about to be freed.
    if (pgstDlnaDmsHdl && pgstDlnaDmsHdl->pstRootEntry == entry)
        pgstDlnaDmsHdl->pstRootEntry = nullptr;
    DlnaDmsFreeEntryMemory(entry);
}

void DlnaDmsDeleteNewEntry(DlnaDmsEntry *entry) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (!gstMetaDataList.empty() && gstMetaDataList.back() == entry)
        gstMetaDataList.pop_back();
    DlnaDmsFreeEntryMemory(entry);
}

void DlnaDmsFreeAllMetadataList() {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    // Goes through the flat list and not the tree: freeing an entry does not touch its children,
    // so each one is freed once.
    for (DlnaDmsEntry *entry : gstMetaDataList)
        DlnaDmsFreeEntryMemory(entry);
    gstMetaDataList.clear();
    if (pgstDlnaDmsHdl)
        pgstDlnaDmsHdl->pstRootEntry = nullptr;
}

DlnaDmsEntry *DlnaDmsAddItem(DlnaDmsEntry *dirEntry, const char *name, const char *path, uint64_t size) {
    if (!dirEntry || !name || !path)
        return nullptr;
    DlnaDmsEntry *entry = DlnaDmsAllocEntryMemory();
    if (!entry)
        return nullptr;
    entry->fullPath = path;
    entry->ullSize = size;
    // The callers here hold gMetaDataMutex, which keeps the list size, and so this id, right until
    // the append.
    entry->iObjectId = static_cast<int32_t>(gstMetaDataList.size());
    // The order matters: an unknown type is turned away first, the URL needs the id set above, and
    // the append comes last, so that on failure no list refers to the entry being freed.
    if (DlnaDmsSetEntryMimeType(entry, name, 0) != 0 || DlnaDmsSetEntryTitle(entry, name, 0) != 0 ||
        DlnaDmsSetEntryUrl(entry, name, 0, path) != 0 || DlnaDmsAddEntryToMetaDataList(entry) != 0) {
        DlnaDmsFreeEntryMemory(entry);
        return nullptr;
    }
    DlnaDmsAddEntryToChildList(dirEntry, entry);
    return entry;
}

// Scans the directory at depth 0 and folders down to depth 9. A folder at depth 10 still gets its
// container, but the call for it fails and it stays empty.
uint32_t DlnaDmsAddItemAndContainer(DlnaDmsEntry *dirEntry, const char *dir, uint32_t depth) {
    if (!dirEntry || !dir || depth >= kMaxDepth)
        return DLNA_RET_FAILURE;
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    dirent **names = nullptr;
    int count = scandir(dir, &names, nullptr, alphasort);
    if (count < 0)
        return DLNA_RET_FAILURE;
    for (int i = 0; i < count; ++i) {
        std::string name = names[i]->d_name;
        // scandir allocates each record separately. It is freed as soon as the name is copied, so
        // the continue below cannot leak it.
        free(names[i]);
        std::string path = std::string(dir) + "/" + name;
        struct stat st {};
        // The dot test also drops "." and "..", which would otherwise send the recursion back into
        // the same or the parent directory. lstat does not follow symbolic links, so a link is
        // neither a directory nor a regular file here and is passed over.
        if (name.empty() || name[0] == '.' || path.size() >= kPathMax || lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            DlnaDmsEntry *sub = ChildByName(dirEntry, name);
            if (!sub)
                sub = NewContainer(dirEntry, name, path);
            if (sub && DlnaDmsAddItemAndContainer(sub, path.c_str(), depth + 1) == DLNA_RET_SUCCESS)
                dirEntry->ullSize += sub->ullSize;
        } else if (S_ISREG(st.st_mode) && !ChildByName(dirEntry, name) &&
                   DlnaDmsAddItem(dirEntry, name.c_str(), path.c_str(), static_cast<uint64_t>(st.st_size))) {
            dirEntry->ullSize += static_cast<uint64_t>(st.st_size);
        }
    }
    free(names);
    return DLNA_RET_SUCCESS;
}

DlnaDmsEntry *DlnaDmsMakeDirEntry(const char *dir) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsEntry *entry = Root();
    if (!entry || !dir || *dir != '/' || std::strlen(dir) >= kPathMax)
        return nullptr;
    std::string path;
    const char *p = dir;
    while (*p) {
        // Skips repeated slashes, so "/mnt//media/" makes "/mnt" and then "/mnt/media". After the
        // trailing slash the name is empty and the loop ends with the last container; "/" alone
        // gives the root.
        while (*p == '/')
            ++p;
        const char *end = std::strchr(p, '/');
        std::string name = end ? std::string(p, end) : std::string(p);
        if (name.empty())
            break;
        path += "/" + name;
        DlnaDmsEntry *child = ChildByName(entry, name);
        entry = child ? child : NewContainer(entry, name, path);
        if (!entry || !end)
            break;
        p = end;
    }
    return entry;
}

uint32_t DlnaDmsAddWholeDirToMetadata(const char *dir) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsEntry *entry = DlnaDmsMakeDirEntry(dir);
    if (!entry) return DLNA_RET_FAILURE;
    return DlnaDmsAddItemAndContainer(entry, dir, 0);
}

uint32_t DlnaDmsAddMetadata(const char *dir) { return DlnaDmsAddWholeDirToMetadata(dir); }

uint32_t DlnaDmsRebuildMetadataList(DlnaDmsHdl *hdl) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (!hdl || hdl != pgstDlnaDmsHdl)
        return DLNA_RET_FAILURE;
    DlnaDmsFreeAllMetadataList();
    // Made right after the list is emptied, so the root has id 0. Its empty path lets the first
    // level below it be "/name".
    hdl->pstRootEntry = NewContainer(nullptr, "root", "");
    if (!hdl->pstRootEntry)
        return DLNA_RET_FAILURE;
    // A directory that cannot be added is logged and passed over; the rebuild still reports
    // success.
    for (uint32_t i = 0; i < hdl->ulSharedDirCount; ++i)
        if (hdl->apcSharedDirs[i] && DlnaDmsAddMetadata(hdl->apcSharedDirs[i]) != DLNA_RET_SUCCESS)
            DLNA_LOGE("Adding %s to the metadata list failed", hdl->apcSharedDirs[i]);
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsAddFileToDirEntry(DlnaDmsEntry *dirEntry, const char *name) {
    if (!dirEntry || !name || std::strchr(name, '/'))
        return DLNA_RET_FAILURE;
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    std::string path = dirEntry->fullPath + "/" + name;
    struct stat st {};
    // Refuses a name that is already a child, so that adding a file twice neither lists it twice
    // nor counts its size twice.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ChildByName(dirEntry, name))
        return DLNA_RET_FAILURE;
    if (!DlnaDmsAddItem(dirEntry, name, path.c_str(), static_cast<uint64_t>(st.st_size)))
        return DLNA_RET_FAILURE;
    dirEntry->ullSize += static_cast<uint64_t>(st.st_size);
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsDelFileFromDirEntry(DlnaDmsEntry *dirEntry, const char *name) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsEntry *entry = name ? ChildByName(dirEntry, name) : nullptr;
    if (!entry)
        return DLNA_RET_FAILURE;
    // Subtracts at most what is there, because the unsigned size would wrap to a huge number below
    // zero. It must come before the entry is freed.
    dirEntry->ullSize -= std::min(dirEntry->ullSize, entry->ullSize);
    DlnaDmsDelEntryFromMetadata(entry);
    return DLNA_RET_SUCCESS;
}

// The result stays owned by the tree, and the lock ends with the call. A caller that goes on using
// the pointer should hold gMetaDataMutex itself around both.
DlnaDmsEntry *DlnaDmsFindEntryByName(DlnaDmsEntry *entry, const char *name) {
    if (!name)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    return Find(entry, [name](const DlnaDmsEntry *e) { return NameOf(e->fullPath) == name; });
}

DlnaDmsEntry *DlnaDmsFindEntryByPath(DlnaDmsEntry *entry, const char *path) {
    if (!path)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    return Find(entry, [path](const DlnaDmsEntry *e) { return e->fullPath == path; });
}

DlnaDmsEntry *DlnaDmsFindDirEntry(const char *dir) {
    if (!dir || std::strlen(dir) >= kPathMax)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    // The comparison is exact, and container paths are stored without a trailing slash:
    // "/mnt/media" can match, "/mnt/media/" cannot.
    return DlnaDmsFindEntryByPath(Root(), dir);
}

bool DlnaCheckForExistEntry(const char *path) {
    if (!path)
        return false;
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    // Searches the flat list, so it finds folders as well as files and needs no root entry.
    return std::any_of(gstMetaDataList.begin(), gstMetaDataList.end(),
                       [path](const DlnaDmsEntry *e) { return e->fullPath == path; });
}
