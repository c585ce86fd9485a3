// One scanned file in two steps: made ready (everything that reads the file
// and the database or asks the application: kind, date, probe, the check
// for an earlier scan, the folders' port name), then stored (only writes). The directory walk prepares a run of files first
// and stores them together in one write batch, so a batch never waits for
// a probe.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "server/media_probe.h"

struct DlnaDmsScannedItem {
    enum class Action {
        Done,         // nothing to write: result holds the file's result
        FolderChain,  // not media: record the folders leading to the file
        Photo,
        Music,
        Video,
    };
    Action action = Action::Done;
    uint32_t result = 0;
    std::string path;
    uint64_t size = 0;
    std::string protocolInfo;
    std::string date;
    std::string port;  // the folders' port name from the application
    DlnaDmsProbeResult probe;
};

// Reads what the add needs. Never writes.
void DlnaDmsPrepareItem(const char *fullPath, const char *fileName, uint64_t size, DlnaDmsScannedItem *item);
// Writes a prepared file: DlnaDmsAddItemToDB's result.
uint32_t DlnaDmsStoreItem(const DlnaDmsScannedItem &item, uint32_t *outObjectId);
// Ends the walk's memory of the folder it is in (see scanner_files.cpp).
void DlnaDmsForgetScanFolder();

// What a scan of a directory that the database held already met: the
// directories it walked and the files that are stored (found or added),
// by the paths it built. Sharing the directory again compares the folders
// below it with these.
struct DlnaDmsScanSeen {
    std::unordered_set<std::string> dirs;
    std::unordered_set<std::string> files;
};
// Deletes (through the delete cascade) what lies below folder, the folder
// of dir, and the scan did not meet: items it stored whose file is gone,
// and folders whose directory is gone once they are empty (items the
// application pushed stay, with their folders). 0, or 1 when a delete
// failed (the rest is still done).
uint32_t DlnaDmsReconcileSharedDir(const std::string &dir, uint32_t folder, const DlnaDmsScanSeen &seen);
