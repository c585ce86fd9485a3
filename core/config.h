// Configuration the application sets through the API (DlnaApiSet*), as the
// rest of the stack reads it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dlna_api.h"

// ---- Stack parameters (DlnaApiSetStackInitParams) ----

// Stored copy of the type-0 record; pcAppPath is a heap copy or nullptr.
// Written only at configuration time and by the server stop (cleared).
extern DlnaStackConfig g_stDlnaStackConfig;
// Stored copy of the type-1 record; pcCacheDbPath is a heap copy.
extern DlnaCacheConfig g_stCacheConfig;
// 1 once a cache configuration was accepted (once per process).
extern std::atomic<uint32_t> gbUseCache;

// Clears g_stDlnaStackConfig (database mode 0, path freed): the server stop.
void DlnaClearStackConfig();

// ---- Web server and discovery settings ----

// Photos of at least this many bytes are served as their small copy; 0 = never.
extern std::atomic<int32_t> g_iCompressSize;
// Description directory ending in "/", heap text, nullptr when unset.
// Guarded by gDesPathMutex (read by the web server's threads).
extern char *g_psDlnaDesPath;
extern std::mutex gDesPathMutex;
std::string DlnaGetDesPath();       // copy of g_psDlnaDesPath, "" when unset
void DlnaFreeDesPath();             // the last role's stop
// Max-age of the re-advertisement (300..1800, 300 at load).
extern std::atomic<uint32_t> gAutoNotifyDuration;
// 1 = the controller does not browse the servers it finds.
extern std::atomic<uint32_t> gbDmcAutoBrowseDisable;

// Device name and product type live in the SDK's objects
// sdk::g_pcUpnpDeviceName / sdk::g_pcUpnpProductType, guarded by
// gAPIInitMutex; the description patcher reads them while it is held.
void DlnaFreeDeviceName();          // the last role's stop

// ---- protocolInfo lists (ConnectionManager), guarded by gMimeStrMutex ----

extern std::recursive_mutex gMimeStrMutex;
extern char *g_DmsMimeStr;  // server source list, nullptr until set
extern char *g_DmrMimeStr;  // renderer sink list, nullptr until set
extern const char *const g_DmsMimeStrDefault;  // 52 entries
extern const char *const g_DmrMimeStrDefault;  // 46 entries

// ---- The server's MIME table ----
//
// The application may replace the table while the server serves requests,
// so readers never see the array itself: they take a snapshot, an immutable
// table that stays alive for as long as they hold it.
class DlnaMimeTable {
public:
    // Copies count rows (a NULL text stays NULL).
    explicit DlnaMimeTable(const DlnaDmsMimeType *rows, uint32_t count);
    // Rows point into texts_: never copied or moved.
    DlnaMimeTable(const DlnaMimeTable &) = delete;
    DlnaMimeTable &operator=(const DlnaMimeTable &) = delete;
    // Rows followed by an all-NULL end row.
    const DlnaDmsMimeType *Rows() const { return rows_.data(); }
    uint32_t Count() const { return static_cast<uint32_t>(rows_.size() - 1); }
    // Row whose extension equals ext (case-insensitive), or nullptr.
    const DlnaDmsMimeType *FindByExtension(const char *ext) const;

private:
    std::vector<std::string> texts_;     // owns every text of rows_
    std::vector<DlnaDmsMimeType> rows_;  // points into texts_
};

// Current table, or nullptr when none is set.
std::shared_ptr<const DlnaMimeTable> DlnaDmsMimeTypeListSnapshot();

// ---- Debug dumps (DlnaMtApiDebugControl) ----

// The player-side control point's server-list dump, installed by the
// controller while it can dump (nullptr = nothing to dump).
using DlnaDebugDumpFn = void (*)();
void DlnaSetDmpServerListDump(DlnaDebugDumpFn dump);
