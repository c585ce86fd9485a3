// One scanned file in two steps: made ready (everything that reads the file
// and the database or asks the application: kind, date, probe, the check
// for an earlier scan, the folders' port name), then stored (only writes). The directory walk prepares a run of files first
// and stores them together in one write batch, so a batch never waits for
// a probe.
#pragma once

#include <cstdint>
#include <string>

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
