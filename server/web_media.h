// What the media server serves over HTTP: the web server's media paths
// (objects by id, thumbnails, lyrics, subtitles, application streams,
// private files) resolved to a file or a stream, typed with their content
// type and DLNA fourth field. Installed into the web server while the
// server runs.
//
// Only numbers are taken from a request path, and only stored paths are
// opened: no text of a URL ever becomes part of a file path.
#pragma once

#include <cstdint>
#include <string>

#include "core/webserver.h"

// Installs the server's provider into the web server (server start) and
// removes it (server stop).
void DlnaDmsInstallWebMedia();
void DlnaDmsRemoveWebMedia();

// The path forms, as the provider resolves them: 0 with *source filled; 1
// when the path names nothing that may be served. forOpen: the open (the
// photo rule then asks the application for the copy it will serve).
int DlnaDmsResolveWebPath(const char *path, bool forOpen, DlnaWebMediaSource *source);

// The number at the start of the path's last segment (read like atoi:
// leading digits, anything after them ignored; no digits read as 0), or
// -1 when it does not fit a signed 32-bit id. nth = 1 takes the segment
// before the last one.
int64_t DlnaDmsWebPathId(const char *path, int nth = 0);

// ---- Private files ----
//
// Private files live in the server's in-memory entry tree, not in the
// content database. The tree installs its lookups here when it runs;
// until then private-file paths resolve to nothing. Each answers true
// with a copy of the stored full path (and, for an entry, its
// protocolInfo), taken under gPrivateFileMutex. An entry is found only
// with the update id its URL was made with.
struct DlnaDmsPrivateFileLookup {
    bool (*entry)(uint32_t entryId, uint32_t itemUpdatedId, std::string *path, std::string *protocolInfo);
    bool (*lyric)(uint32_t entryId, std::string *path);
    bool (*subtitle)(uint32_t entryId, uint32_t index, std::string *path);
};
// nullptr removes them.
void DlnaDmsSetPrivateFileLookup(const DlnaDmsPrivateFileLookup *lookup);
