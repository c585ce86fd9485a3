// One scanned file: its kind from the MIME table, its date, the probe, its
// companions, and the record handed to the file adder.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "contentdb/db.h"
#include "contentdb/item_steps.h"
#include "contentdb/shared_dirs.h"
#include "contentdb/statement.h"
#include "contentdb/writers_media.h"
#include "core/log.h"
#include "server/media_adders.h"
#include "server/media_probe.h"
#include "server/scanner.h"
#include "server/scanner_items.h"
#include "server/share_api.h"

namespace {

constexpr const char *kPhotoClass = "object.item.imageItem.photo";
constexpr const char *kMusicClass = "object.item.audioItem.musicTrack";
constexpr const char *kVideoClass = "object.item.videoItem";

DlnaString View(const std::string &text) {
    return DlnaString{reinterpret_cast<unsigned char *>(const_cast<char *>(text.data())),
                      static_cast<uint32_t>(text.size())};
}

// The file's modification time as the records store it: the date with
// leading zeros, the time without (9:05:07 on 30 April 2014 is
// "2014-04-30T9:5:7").
bool DateText(const char *path, std::string *out) {
    struct stat st {};
    if (stat(path, &st) != 0)
        return false;
    struct tm local {};
    if (!localtime_r(&st.st_mtime, &local))
        return false;
    char text[64];
    snprintf(text, sizeof text, "%04d-%02d-%02dT%d:%d:%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
             local.tm_hour, local.tm_min, local.tm_sec);
    *out = text;
    return true;
}

using ScannedFile = DlnaDmsScannedItem;

uint32_t AddPhoto(const ScannedFile &f, uint32_t *out) {
    DlnaDmsPhotoMediaInfo rec{};
    const std::string &uri = f.path;
    rec.stMimeType = View(f.protocolInfo);
    rec.stPhotoURI = View(uri);
    rec.ullSize = f.size;
    rec.stDateTaken = View(f.date);
    rec.ulWidth = f.probe.width;
    rec.ulHeight = f.probe.height;
    DlnaDBAddContext ctx{1, nullptr, nullptr, nullptr};
    uint32_t ret = DlnaDmsAddPhotoWithPort(&rec, f.port, out, &ctx);
    if (ret != DLNA_RET_SUCCESS && ret != DLNA_RET_ALREADY_PRESENT)
        DLNA_LOGE("Failed to add photo record to table");
    return ret;
}

uint32_t AddMusic(const ScannedFile &f, uint32_t *out) {
    DlnaString lyric{};
    if (DlnaDmsGetShareFileLyricInfo(f.path.c_str(), &lyric) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    std::unique_ptr<unsigned char, decltype(&free)> lyricOwner(lyric.pucBuf, &free);
    DlnaDmsMusicMediaInfo rec{};
    const std::string &uri = f.path;
    rec.stMimeType = View(f.protocolInfo);
    rec.stMusicURI = View(uri);
    rec.ullSize = f.size;
    rec.stDuration = View(f.probe.duration);
    rec.stDateAdded = View(f.date);
    rec.stArtist = View(f.probe.artist);
    rec.stAlbum = View(f.probe.album);
    rec.stGenre = View(f.probe.genre);
    DlnaDBAddContext ctx{1, nullptr, &lyric, nullptr};
    uint32_t ret = DlnaDmsAddMusicWithPort(&rec, f.port, out, &ctx);
    if (ret != DLNA_RET_SUCCESS && ret != DLNA_RET_ALREADY_PRESENT)
        DLNA_LOGE("Failed to add music record to table");
    return ret;
}

uint32_t AddVideo(const ScannedFile &f, uint32_t *out) {
    std::unique_ptr<DlnaDmsSubTitleList, decltype(&DlnaDmsFreeSubTitleList)> subtitles(CreateSubTitleList(),
                                                                                         &DlnaDmsFreeSubTitleList);
    if (!subtitles || DlnaDmsGetShareFileSubTitleInfo(f.path.c_str(), g_pcSubTitleSuffixList, 2, subtitles.get()) !=
                          DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    DlnaDmsVideoMediaInfo rec{};
    const std::string &uri = f.path;
    rec.stMimeType = View(f.protocolInfo);
    rec.stVideoURI = View(uri);
    rec.ullSize = f.size;
    rec.stDuration = View(f.probe.duration);
    rec.stDateTaken = View(f.date);
    rec.ulWidth = f.probe.width;
    rec.ulHeight = f.probe.height;
    DlnaDBAddContext ctx{1, nullptr, nullptr, subtitles.get()};
    uint32_t ret = DlnaDmsAddVideoWithPort(&rec, f.port, out, &ctx);
    if (ret != DLNA_RET_SUCCESS && ret != DLNA_RET_ALREADY_PRESENT)
        DLNA_LOGE("Failed to add video record to table");
    return ret;
}

// The folder of the directory being walked, or that it has none yet:
// every file of a directory would otherwise look its folder chain up
// again, one query per path component. The walk forgets it when it leaves
// the directory and whenever it has stored files (which may have made the
// folder). Should the folder change meanwhile through another thread, the
// memory only costs a probe: the writers still find a file stored already.
struct ScanFolder {
    std::string dir;
    bool found = false;
    uint32_t id = 0;
};
thread_local ScanFolder t_scanFolder;

bool FolderOf(const std::string &dir, uint32_t *folder) {
    if (t_scanFolder.dir.empty() || t_scanFolder.dir != dir) {
        uint32_t id = 0;
        bool found = DlnaDmsCheckDirExist(dir.c_str(), &id) == DLNA_RET_SUCCESS;
        t_scanFolder = ScanFolder{dir, found, id};
    }
    *folder = t_scanFolder.id;
    return t_scanFolder.found;
}

// Whether the scan stored this file before (its folder holds its title):
// sharing again, as after every start, then costs no probe.
bool AlreadyStored(const char *fullPath, const char *fileName) {
    const char *slash = strrchr(fullPath, '/');
    if (!slash || slash == fullPath)
        return false;
    uint32_t folder = 0;
    if (!FolderOf(std::string(fullPath, slash), &folder))
        return false;
    bool found = false;
    int32_t id = 0;
    return DlnaDBFindChildByTitle(DLNA_DB_MEDIA_TITLE_SQL, folder, fileName, &found, &id) == DLNA_RET_SUCCESS &&
           found;
}

}  // namespace

void DlnaDmsForgetScanFolder() { t_scanFolder = ScanFolder{}; }

void DlnaDmsPrepareItem(const char *fullPath, const char *fileName, uint64_t size, DlnaDmsScannedItem *item) {
    using Action = DlnaDmsScannedItem::Action;
    *item = DlnaDmsScannedItem{};
    if (!fullPath || !fileName) {
        item->result = DLNA_RET_FAILURE;
        return;
    }
    item->path = fullPath;
    if (size == 0) {
        DLNA_LOGI("this file size is 0 : %s ", fullPath);
        return;
    }
    DlnaDmsMimeRow row;
    if (!DlnaCheckMimeTypeInDms(DlnaGetExtension(fileName), &row)) {
        // Not media, but its directory is part of the shared tree.
        DLNA_LOGI("Mime type is not valid ");
        item->action = Action::FolderChain;
        return;
    }
    if (AlreadyStored(fullPath, fileName)) {
        item->result = DLNA_RET_ALREADY_PRESENT;
        return;
    }
    item->size = size;
    item->protocolInfo = row.protocolInfo;
    if (!DateText(fullPath, &item->date)) {
        item->result = DLNA_RET_FAILURE;
        return;
    }
    uint32_t probeKind;
    if (row.upnpClass == kPhotoClass) {
        probeKind = DLNA_DMS_PROBE_PHOTO;
        item->action = Action::Photo;
    } else if (row.upnpClass == kMusicClass) {
        probeKind = DLNA_DMS_PROBE_MUSIC;
        item->action = Action::Music;
    } else if (row.upnpClass == kVideoClass) {
        probeKind = DLNA_DMS_PROBE_VIDEO;
        item->action = Action::Video;
    } else {
        return;  // playlists and texts are not published
    }
    if (DlnaDmsConnectedPortOf(item->path, &item->port) != DLNA_RET_SUCCESS) {
        item->action = Action::Done;
        item->result = DLNA_RET_FAILURE;
        return;
    }
    // A file FFmpeg cannot read is still published, without duration and size.
    DlnaDmsGetMetadataExtendForDB(fullPath, probeKind, &item->probe);
}

uint32_t DlnaDmsStoreItem(const DlnaDmsScannedItem &item, uint32_t *outObjectId) {
    using Action = DlnaDmsScannedItem::Action;
    switch (item.action) {
    case Action::Done: return item.result;
    case Action::FolderChain: return DlnaDmsDBAddEmptyDirToDB(item.path.c_str(), 0, nullptr);
    case Action::Photo: return AddPhoto(item, outObjectId);
    case Action::Music: return AddMusic(item, outObjectId);
    case Action::Video: return AddVideo(item, outObjectId);
    }
    return DLNA_RET_FAILURE;
}

uint32_t DlnaDmsAddItemToDB(const char *fullPath, const char *fileName, uint64_t size, uint32_t *outObjectId) {
    // A single file outside the walk: no folder memory before or after it.
    DlnaDmsForgetScanFolder();
    DlnaDmsScannedItem item;
    DlnaDmsPrepareItem(fullPath, fileName, size, &item);
    DlnaDmsForgetScanFolder();
    return DlnaDmsStoreItem(item, outObjectId);
}
