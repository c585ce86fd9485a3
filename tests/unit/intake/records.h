// Application records whose texts live as long as the record does.
#pragma once

#include <string>
#include <vector>

#include "dlna_dms.h"
#include "tests/unit/contentdb/fixture.h"

namespace intake_test {

using contentdb_test::Str;

// Builds records for the application's calls from plain strings: a test changes the members it
// cares about, calls Info() and passes the pointer on. Of the texts, only uri has no default and
// is left for the test to fill in.
struct Music {
    uint32_t id = 1;
    std::string title = "Track", mime = "http-get:*:audio/mpeg:DLNA.ORG_OP=01", uri, duration = "00:03:00.00",
                dateAdded = "2014-05-03", album = "Album", genre = "Genre", artist = "Artist";
    DlnaDmsMusicMediaInfo info{};

    // Starts from a zeroed record, so fields not set here are 0 or null. The record refers to the
    // strings of this object: call Info() again after changing one, and keep the object alive and
    // in place while the record is in use.
    DlnaDmsMusicMediaInfo *Info() {
        info = DlnaDmsMusicMediaInfo{};
        info.ulId = id;
        info.stTitle = Str(title);
        info.stMimeType = Str(mime);
        info.stMusicURI = Str(uri);
        info.ullSize = 1000;
        info.stDuration = Str(duration);
        info.stDateAdded = Str(dateAdded);
        info.stAlbum = Str(album);
        info.stGenre = Str(genre);
        info.stArtist = Str(artist);
        return &info;
    }
};

struct Photo {
    uint32_t id = 1;
    std::string title = "Photo", mime = "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_SM;DLNA.ORG_OP=01", uri,
                dateTaken = "2014-05-03", date = "2014-05-03";
    DlnaDmsPhotoMediaInfo info{};

    DlnaDmsPhotoMediaInfo *Info() {
        info = DlnaDmsPhotoMediaInfo{};
        info.ulId = id;
        info.stTitle = Str(title);
        info.stMimeType = Str(mime);
        info.stPhotoURI = Str(uri);
        info.ullSize = 1000;
        info.stDateTaken = Str(dateTaken);
        info.stDate = Str(date);
        return &info;
    }
};

struct Video {
    uint32_t id = 1;
    std::string title = "Film", mime = "http-get:*:video/mp4:DLNA.ORG_OP=01", uri, duration = "01:30:00.00",
                dateTaken = "2014-05-03";
    // The texts inside these entries belong to the caller, unlike the other texts of the record.
    std::vector<DlnaDmsSubTitleInfo> subtitles;
    DlnaDmsVideoMediaInfo info{};

    DlnaDmsVideoMediaInfo *Info() {
        info = DlnaDmsVideoMediaInfo{};
        info.ulId = id;
        info.stTitle = Str(title);
        info.stMimeType = Str(mime);
        info.stVideoURI = Str(uri);
        info.ullSize = 1000;
        info.stDuration = Str(duration);
        info.stDateTaken = Str(dateTaken);
        // Points straight into the vector, so adding a subtitle after Info() can leave the pointer
        // stale. No subtitles means null and 0.
        info.pstSubTitles = subtitles.empty() ? nullptr : subtitles.data();
        info.ulSubTitleCount = static_cast<uint32_t>(subtitles.size());
        return &info;
    }
};

}  // namespace intake_test
