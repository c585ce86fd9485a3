// Entry records and the helpers that name them: MIME row, title, URL and
// the lyric or subtitles beside the file.
#include "server/dms_entry.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/log.h"

namespace {

// Creates, fills and releases one entry record at a time. The object id has to be set before the
// URL is made, because an item's URL is normally built from it. The MIME row has to be set before
// the lyric or subtitle lookup, which chooses by its class. The entry owns its lyric text and
// subtitle list, and both are released with it or when the lookup runs again.
constexpr size_t kEntryUrlMax = 31;

void FreeLyric(DlnaDmsEntry *entry) {
    std::free(entry->stLyricPath.pucBuf);
    entry->stLyricPath = DlnaString{};
}

}  // namespace

DlnaDmsEntry *DlnaDmsAllocEntryMemory() {
    auto *entry = new (std::nothrow) DlnaDmsEntry;
    if (!entry)
        DLNA_LOGE("Memory Allocation Failed ");
    return entry;
}

// Frees what the record owns but follows none of its parent, child or brother links, so a linked
// entry must be unlinked first.
void DlnaDmsFreeEntryMemory(DlnaDmsEntry *entry) {
    if (!entry)
        return;
    FreeLyric(entry);
    DlnaDmsFreeSubTitleList(entry->pstSubTitles);
    delete entry;
}

uint32_t DlnaDmsSetEntryMimeType(DlnaDmsEntry *entry, const char *name, uint32_t isContainer) {
    if (!entry || !name)
        return DLNA_RET_FAILURE;
    if (isContainer) {
        entry->mime = DlnaDmsMimeRow{"", kDlnaContainerClass, ""};
        return DLNA_RET_SUCCESS;
    }
    // The text after the last dot decides: "a.b.mp3" is looked up as "mp3".
    const char *dot = std::strrchr(name, '.');
    if (!dot || !DlnaCheckMimeTypeInDms(dot + 1, &entry->mime)) {
        DLNA_LOGE("Mimetype of the File is invalid or not supported by DLNA");
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsSetEntryTitle(DlnaDmsEntry *entry, const char *name, uint32_t isContainer) {
    if (!entry || !name)
        return DLNA_RET_FAILURE;
    std::string title = name;
    // A folder keeps its dots, while "trip.day1.jpg" becomes "trip.day1" and ".mp3" becomes empty,
    // hence "unknown".
    if (!isContainer) {
        size_t dot = title.rfind('.');
        if (dot != std::string::npos)
            title.erase(dot);
    }
    entry->title = title.empty() ? "unknown" : title;
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsSetEntryUrl(DlnaDmsEntry *entry, const char *name, uint32_t isContainer, const char *fullPath) {
    if (!entry || !name)
        return DLNA_RET_FAILURE;
    entry->url.clear();
    if (isContainer)
        return DLNA_RET_SUCCESS;
    if (fullPath && std::strstr(fullPath, "http://")) {
        entry->url = fullPath;
        return DLNA_RET_SUCCESS;
    }
    const char *dot = std::strrchr(name, '.');
    std::string url = std::to_string(entry->iObjectId) + "." + (dot ? dot + 1 : "");
    // The cut can reach only the extension: an int32 id and its dot need at most 12 of the 31
    // characters.
    if (url.size() > kEntryUrlMax) {
        DLNA_LOGW("URL string too long for id %d, truncated!!", entry->iObjectId);
        url.resize(kEntryUrlMax);
    }
    entry->url = url;
    return DLNA_RET_SUCCESS;
}

void GetSubTitleOrLyricInfo(const char *path, DlnaDmsEntry *entry) {
    if (!path || !entry)
        return;
    // Old results go first, so that a repeated call neither leaks them nor leaves them on an entry
    // whose class has changed.
    FreeLyric(entry);
    DlnaDmsFreeSubTitleList(entry->pstSubTitles);
    entry->pstSubTitles = nullptr;
    const std::string &cls = entry->mime.upnpClass;
    if (cls.rfind("object.item.audioItem.musicTrack", 0) == 0) {
        DlnaDmsGetShareFileLyricInfo(path, &entry->stLyricPath);
    } else if (cls.rfind("object.item.videoItem", 0) == 0) {
        entry->pstSubTitles = CreateSubTitleList();
        if (entry->pstSubTitles &&
            DlnaDmsGetShareFileSubTitleInfo(path, g_pcSubTitleSuffixList, 2, entry->pstSubTitles) != 0) {
            DlnaDmsFreeSubTitleList(entry->pstSubTitles);
            entry->pstSubTitles = nullptr;
        }
    }
}
