// What one add operation tells the writers beyond the record itself.
//
// A scan's parameters travel in the request that reaches the writer (word
// DLNA_DB_WORD_CONTEXT of the record item, for the folder rules 103-105 and
// the item rules 110-112), never in process-wide globals: other threads
// (DestroyObject, uploads, the application's pushes) write through the same
// writers while a scan runs, and must neither see nor change them.
#pragma once

#include <atomic>
#include <cstdint>

#include "dlna_types.h"

// One subtitle file found beside a video.
struct DlnaDmsSubTitleNode {
    DlnaString stLanguage;  // "en_US", "zh_CN", or empty
    DlnaString stPath;      // the subtitle file's full path
    DlnaDmsSubTitleNode *pstNext;
};

// The subtitles of one video, in the order they were found; owns its nodes
// and their texts (heap).
struct DlnaDmsSubTitleList {
    DlnaDmsSubTitleNode *pstHead;
    DlnaDmsSubTitleNode *pstTail;
    uint32_t ulCount;
};

struct DlnaDBAddContext {
    // 1 while a shared-directory scan or shared-file update adds: the
    // writer tests duplicates by title below the parent and writes no
    // relation row (scanned files have no application id).
    uint32_t bFromSharedDir;
    // Port name of the folders being added (storage-folder rules); NULL
    // stores none.
    const char *pcConnectedPort;
    // Music: the lyric file found beside the track. NULL: none looked for
    // (the record's own LyricURI stands); an empty text: none found.
    const DlnaString *pstLyricPath;
    // Video: the subtitle files found beside the film; NULL: none looked
    // for (the record's own subtitle array stands).
    const DlnaDmsSubTitleList *pstSubTitles;
};

// Record-item word that carries a const DlnaDBAddContext * (NULL: an add
// from the application, with no scan parameters).
constexpr int DLNA_DB_WORD_CONTEXT = 6;

// The process-wide form of the same two, for writers that get no context.
// Set by the server while a shared-directory scan or shared-file update
// runs: the writers then test duplicates by title and write no relation row.
extern std::atomic<uint32_t> gbSharedDirInvk;
// Port name of the folder being added (filled by the connected-port
// callback); the storage-folder writers store it. Guarded by gMetaDataMutex.
constexpr uint32_t DLNA_CONNECTED_PORT_LEN = 256;
extern char g_acConnectedPort[DLNA_CONNECTED_PORT_LEN];
