// The DIDL-Lite item of a CreateObject request, checked and read.
#pragma once

#include <ixml.h>

#include <cstdint>
#include <string>

#include "server/scanner.h"

struct DlnaCreateItem {
    std::string title;     // raw, as the peer wrote it
    DlnaDmsMimeRow row;    // of the res protocolInfo, or the class's default
    std::string resource;  // text of the first res (an http URL to fetch), or empty
};

// 0, 1 for an item that cannot be created, 1003 for a restricted value
// other than "false" or 0.
uint32_t DlnaDmsCheckCreateObjItem(IXML_Document *elements, int32_t containerId, DlnaCreateItem *out);
// The class, the res and its protocolInfo: 0 or 1.
uint32_t DlnaDmsCreateObjProcessResItem(IXML_Element *item, DlnaCreateItem *out);
// The MIME part (third field) of a protocolInfo: 0 with *mime (empty for
// "*:*:*:*"), 1 with fewer than three ":".
uint32_t DlnaDmsExtractMimeStr(const char *protocolInfo, std::string *mime);
// The index of the creatable class that cls begins with, or -1.
int32_t DlnaDmsCheckClass(const char *cls);
// The active MIME row whose protocolInfo names that MIME type: true with *row.
bool DlnaDmsCheckMimeType(const std::string &mime, DlnaDmsMimeRow *row);

// Fetches url into the pending entry's file (streamed, bounded by the
// client's timeout) and completes the entry: 0 or 1. Takes the lock only
// around the entry's lookups.
uint32_t DlnaDmsDownloadCreateObjectResource(const char *url, int32_t objectId);
