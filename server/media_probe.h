// Media probing with FFmpeg: duration, picture size and the artist, album
// and genre tags of a file the scanner found.
//
// A probe is bounded: it reads a limited head of the file, gives up after
// a wall-clock deadline and when the server is stopping, and opens nothing
// but the local file (no network protocol, whatever the file claims to be),
// so one broken, huge or hostile file cannot stall or steer a scan.
#pragma once

#include <cstdint>
#include <string>

enum DlnaDmsProbeKind : uint32_t {
    DLNA_DMS_PROBE_PHOTO = 0,
    DLNA_DMS_PROBE_MUSIC = 1,
    DLNA_DMS_PROBE_VIDEO = 2
};

// What a probe found; empty texts and zero sizes where it found nothing.
struct DlnaDmsProbeResult {
    std::string duration;  // "HH:MM:SS.cc" (music and video)
    std::string artist, album, genre;  // music, valid UTF-8 only
    uint32_t width = 0, height = 0;    // photo and video
};

// Limits of one probe.
constexpr int64_t DLNA_DMS_PROBE_BYTES = 5 * 1024 * 1024;
constexpr int64_t DLNA_DMS_PROBE_ANALYZE_US = 5 * 1000 * 1000;
constexpr int64_t DLNA_DMS_PROBE_DEADLINE_MS = 5000;

// 0 with *out filled; FFmpeg's (negative) code when the file cannot be
// opened; 1 for bad arguments or when no stream information was found.
int32_t DlnaDmsGetMetadataExtendForDB(const char *path, uint32_t kind, DlnaDmsProbeResult *out);

// The duration text of d microseconds: "%02d:%02d:%02d.%02d" of hours,
// minutes, seconds and hundredths.
std::string DlnaDmsFormatDuration(int64_t microseconds);
