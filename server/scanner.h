// The directory scanner: turns a shared directory into content-database
// objects. It walks the tree (filters, depth limit, pacing), picks photo,
// music or video by the file's extension through the server's MIME table,
// probes the file, finds its lyric and subtitle companions and hands a
// filled record to the file adders. It runs on the thread of the
// application call that shares a directory.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "contentdb/add_context.h"
#include "dlna_types.h"

// Deepest level scanned below a shared directory (which is level 0).
constexpr uint32_t DLNA_DMS_MAX_SCAN_DEPTH = 10;
// Longest full path of an entry the scanner adds.
constexpr size_t DLNA_DMS_SCAN_PATH_MAX = 1024;

// Pacing: after more than g_ulShareLimitAtATime entries the scan pauses for
// g_ulShareHugeListDelay milliseconds (DlnaApiSetAddShareDirParams).
extern std::atomic<uint32_t> g_ulShareLimitAtATime;
extern std::atomic<uint32_t> g_ulShareHugeListDelay;

// Scans one shared directory: 0, or 1 for a NULL path or a top directory
// that cannot be listed.
uint32_t DlnaDmsAddMetadataToDB(const char *dir);
// The recursive scan of one directory at depth: 0, or 1 when it cannot be
// listed. Entries that fail are logged and skipped.
uint32_t DlnaDmsAddItemAndContainerToDB(const char *dir, uint32_t depth);
// The built-in directory filter: -1 skip, 1 keep. It skips a directory
// whose last component begins with "." and a path with a component
// "LOST.DIR", "tmp" or "temp", or "sdcard" followed by "Android" (whole
// components, case-sensitive).
int32_t DlnaDmsFilterShareDir(const char *path);
// The same for a directory found below the shared directory root: only
// the components below root count (root's last one only as the "sdcard"
// of a pair), and root itself is kept.
int32_t DlnaDmsFilterShareDirBelow(const char *root, const char *path);
// Adds one file of a shared directory: 0 (also for an empty file or one
// that is not media: then only its folders are recorded), or an error code.
uint32_t DlnaDmsAddItemToDB(const char *fullPath, const char *fileName, uint64_t size, uint32_t *outObjectId);

// ---- Companions ----

// The lyric file beside a track: the path with its extension replaced by
// ".lrc". 0 with *out set when it exists (heap text), left empty when it
// does not; 1 for a path without "." or out of memory.
uint32_t DlnaDmsGetShareFileLyricInfo(const char *path, DlnaString *out);
// Subtitles beside a film: dir/base_<suffix>.srt for each suffix in order,
// appended to list when they exist. 0 (also when none exists), 1 for a path
// without "/" or ".", or out of memory.
uint32_t DlnaDmsGetShareFileSubTitleInfo(const char *path, const char *const *suffixes, int32_t count,
                                         DlnaDmsSubTitleList *list);
// The suffixes the scanner looks for: "en_US", "zh_CN".
extern const char *const g_pcSubTitleSuffixList[2];
DlnaDmsSubTitleList *CreateSubTitleList();
void AddSubTitleItemToList(DlnaDmsSubTitleList *list, DlnaDmsSubTitleNode *node);
void DlnaDmsFreeSubTitleList(DlnaDmsSubTitleList *list);
void FreeLyricPathInfo(DlnaString **lyric);

// ---- Text helpers ----

// The text after the last ".", or NULL.
const char *DlnaGetExtension(const char *name);
// One row of the active MIME table, copied out of it (the application may
// replace the table at any time).
struct DlnaDmsMimeRow {
    std::string extension, upnpClass, protocolInfo;
};
// The first row whose extension equals extension without regard to case:
// true with *row; false for NULL, no active table or no such row.
bool DlnaCheckMimeTypeInDms(const char *extension, DlnaDmsMimeRow *row);
// 0 when some row's protocolInfo equals protocolInfo without regard to
// case, else 1.
uint32_t DlnaCheckMimeType(const char *protocolInfo);
// XML escape of one character, or NULL for one that needs none.
const char *get_xmlconvert(char c);
// A heap copy of text with every such character escaped, or NULL when it
// needs none (or memory is short): then use text as it is.
char *convert_xml(const char *text);
// 1 when text holds valid UTF-8 (in the lenient sense of the scanner's
// tags: lead bytes up to 0xFD), 0 otherwise.
uint32_t DlnaDmsIsUTF8(const unsigned char *text, uint32_t length);
// 1 when the file exists, else 0.
uint32_t DlnaDmsCheckFileExist(const char *path);
// A filter of media files for applications: 1 keep, -1 skip.
int32_t DlnaDmsFilterShareFile(const char *path);
