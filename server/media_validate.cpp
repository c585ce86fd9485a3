// Checks of the photo, music and video records the application pushes.
#include <cstring>
#include <string>

#include "core/convert.h"
#include "core/log.h"
#include "server/media_adders.h"
#include "server/media_checks.h"
#include "server/scanner.h"

namespace {

// A text of at most max bytes; required: present and not empty.
bool TextOk(const DlnaString &text, uint32_t max, bool required = false) {
    if (!text.pucBuf)
        return !required && text.ulLen == 0;
    if (required && text.ulLen == 0)
        return false;
    return text.ulLen <= max;
}

std::string Terminated(const DlnaString &text) {
    if (!text.pucBuf)
        return std::string();
    const char *chars = reinterpret_cast<const char *>(text.pucBuf);
    return std::string(chars, strnlen(chars, text.ulLen));
}

bool MimeOk(const DlnaString &text, uint32_t max) {
    return TextOk(text, max, true) && DlnaCheckMimeType(Terminated(text).c_str()) == 0;
}

bool DateOk(const DlnaString &text, uint32_t max) {
    return TextOk(text, max, true) && DlnaValidateDate(Terminated(text).c_str()) == 0;
}

}  // namespace

uint32_t DlnaValidateDlnaString(const DlnaString *text, uint32_t max) {
    if (!text)
        return 0;
    if (!text->pucBuf)
        return text->ulLen == 0 ? 1 : 0;
    size_t length = strnlen(reinterpret_cast<const char *>(text->pucBuf), static_cast<size_t>(max) + 1);
    return length == text->ulLen && length <= max ? 1 : 0;
}

uint32_t DlnaDmsValidatePhotoMediaInfo(const DlnaDmsPhotoMediaInfo *r) {
    if (!r)
        return 1;
    return DlnaDmsCheckVerdict("photo", {{TextOk(r->stTitle, 255, true), "Title"},
                             {MimeOk(r->stMimeType, 255), "MimeType"},
                             {TextOk(r->stPhotoURI, 1023, true), "PhotoURI"},
                             {DateOk(r->stDateTaken, 255), "DateTaken"},
                             {TextOk(r->stDescription, 1023), "Description"},
                             {TextOk(r->stDate, 255), "Date"}});
}

uint32_t DlnaDmsValidateMusicMediaInfo(const DlnaDmsMusicMediaInfo *r) {
    if (!r)
        return 1;
    return DlnaDmsCheckVerdict("music", {{TextOk(r->stTitle, 255, true), "Title"},
                             {MimeOk(r->stMimeType, 255), "MimeType"},
                             {TextOk(r->stMusicURI, 1023, true), "MusicURI"},
                             {TextOk(r->stDuration, 255, true), "Duration"},
                             {DateOk(r->stDateAdded, 255), "DateAdded"},
                             {TextOk(r->stDateModified, 255), "DateModified"},
                             {TextOk(r->stDescription, 1023), "Description"},
                             {TextOk(r->stThumbnailsURI, 1023), "ThumbnailsURI"},
                             {TextOk(r->stAlbum, 255), "Album"},
                             {TextOk(r->stGenre, 255), "Genre"},
                             {TextOk(r->stArtist, 255), "Artist"},
                             {TextOk(r->stPublisher, 255), "Publisher"},
                             {TextOk(r->stLanguage, 255), "Language"},
                             {TextOk(r->stLyricURI, 1023), "LyricURI"}});
}

uint32_t DlnaDmsValidateVideoMediaInfo(const DlnaDmsVideoMediaInfo *r) {
    if (!r)
        return 1;
    bool subtitlesOk = r->ulSubTitleCount == 0 || r->pstSubTitles;
    for (uint32_t i = 0; subtitlesOk && i < r->ulSubTitleCount; ++i)
        subtitlesOk = TextOk(r->pstSubTitles[i].stPath, 1023) && TextOk(r->pstSubTitles[i].stLanguage, 255);
    return DlnaDmsCheckVerdict("video", {{TextOk(r->stTitle, 255, true), "Title"},
                             {MimeOk(r->stMimeType, 255), "MimeType"},
                             {TextOk(r->stVideoURI, 1023, true), "VideoURI"},
                             {TextOk(r->stGenre, 255), "Genre"},
                             {TextOk(r->stDuration, 255, true), "Duration"},
                             {DateOk(r->stDateTaken, 255), "DateTaken"},
                             {TextOk(r->stDescription, 1023), "Description"},
                             {TextOk(r->stThumbnailsURI, 1023), "ThumbnailsURI"},
                             {TextOk(r->stAlbum, 255), "Album"},
                             {TextOk(r->stActor, 255), "Actor"},
                             {TextOk(r->stDirector, 255), "Director"},
                             {TextOk(r->stPublisher, 255), "Publisher"},
                             {TextOk(r->stLanguage, 255), "Language"},
                             {subtitlesOk, "subtitles"}});
}
