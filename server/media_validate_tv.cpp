// Checks of the channel, EPG, download and recording records the
// application pushes. Their texts are "exact": the length must equal the
// text's strlen.
#include <string>

#include "core/convert.h"
#include "core/log.h"
#include "server/media_adders.h"
#include "server/media_checks.h"
#include "server/media_tv_adders.h"

namespace {

constexpr uint32_t kText = 256;
constexpr uint32_t kLongText = 1024;

bool Exact(const DlnaString &text, uint32_t max = kText) { return DlnaValidateDlnaString(&text, max) == 1; }
bool Required(const DlnaString &text, uint32_t max = kText) {
    return text.pucBuf && text.ulLen > 0 && Exact(text, max);
}
bool RequiredDate(const DlnaString &text) {
    return Required(text) &&
           DlnaValidateDate(std::string(reinterpret_cast<const char *>(text.pucBuf), text.ulLen).c_str()) == 0;
}

}  // namespace

uint32_t DlnaDmsValidateVideoChannelMediaInfo(DlnaDmsVideoChannelMediaInfo *r) {
    if (!r)
        return 1;
    if (r->ulChannelIdType > 1)
        r->ulChannelIdType = 0;
    if (r->ulResContentSource != 1 && r->ulResContentSource != 2)
        r->ulResContentSource = 2;
    return DlnaDmsCheckVerdict("channel", {{Required(r->stChannelName), "ChannelName"},
                               {Exact(r->stChannelGroupName), "ChannelGroupName"},
                               {Exact(r->stChannelIcon), "ChannelIcon"},
                               {Exact(r->stResIPTVContentId), "ResIPTVContentId"},
                               {Exact(r->stResIPTVUserId), "ResIPTVUserId"},
                               {Exact(r->stPrice), "Price"},
                               {Exact(r->stPriceCurrency), "PriceCurrency"}});
}

uint32_t DlnaDmsValidateVideoEPGMediaInfo(const DlnaDmsVideoEPGMediaInfo *r) {
    if (!r)
        return 1;
    return DlnaDmsCheckVerdict("EPG", {{Required(r->stTitle), "Title"},
                           {Required(r->stChannelName), "ChannelName"},
                           {Required(r->stProgramTitle), "ProgramTitle"},
                           {Required(r->stProgramId), "ProgramId"},
                           {RequiredDate(r->stScheduledStartTime), "ScheduledStartTime"},
                           {RequiredDate(r->stScheduledEndTime), "ScheduledEndTime"},
                           {r->ulResPlayState <= 2, "ResPlayState"},
                           {r->ulChannelIdType <= 1, "ChannelIdType"},
                           {Exact(r->stThumbnailsUri, kLongText), "ThumbnailsUri"},
                           {Exact(r->stDescription), "Description"},
                           {Exact(r->stEpgProviderName), "EpgProviderName"},
                           {Exact(r->stResIPTVContentId), "ResIPTVContentId"},
                           {Exact(r->stResIPTVUserId), "ResIPTVUserId"},
                           {r->ulResContentSource == 1 || r->ulResContentSource == 2, "ResContentSource"},
                           {Exact(r->stGenre), "Genre"},
                           {Exact(r->stArtist), "Artist"},
                           {Exact(r->stActor), "Actor"},
                           {Exact(r->stDirector), "Director"},
                           {Exact(r->stPublisher), "Publisher"},
                           {Exact(r->stLanguage), "Language"},
                           {Exact(r->stPrice), "Price"},
                           {Exact(r->stPriceCurrency), "PriceCurrency"}});
}

uint32_t DlnaDmsValidateDownloadMediaInfo(const DlnaDmsDownloadMediaInfo *r) {
    if (!r)
        return 1;
    return DlnaDmsCheckVerdict("download", {{Required(r->stFilePath, kLongText), "FilePath"},
                                {Exact(r->stDuration), "Duration"},
                                {Required(r->stMimeType), "MimeType"},
                                {Required(r->stXDMRType), "XDMRType"},
                                {Required(r->stProgramTitle), "ProgramTitle"},
                                {Required(r->stAppMetadata), "AppMetadata"},
                                {Exact(r->stXContentId), "XContentId"},
                                {Required(r->stXDatetime), "XDatetime"},
                                {Exact(r->stXUserId), "XUserId"},
                                {Exact(r->stXProgramRating), "XProgramRating"}});
}

uint32_t DlnaDmsValidatePVRMediaInfo(const DlnaDmsPVRMediaInfo *r) {
    if (!r)
        return 1;
    return DlnaDmsCheckVerdict("PVR", {{Required(r->stTitle), "Title"},
                           {Required(r->stFilePath, kLongText), "FilePath"},
                           {Exact(r->stDuration), "Duration"},
                           {Required(r->stMimeType), "MimeType"},
                           {r->ulDescriptionCount == 0 || r->pstDescriptions, "descriptions"},
                           {Required(r->stScheduleId), "ScheduleId"},
                           {Exact(r->stRecordType), "RecordType"},
                           {Exact(r->stChannelKey), "ChannelKey"},
                           {Exact(r->stParentScheduleId), "ParentScheduleId"},
                           {Required(r->stCreateTime), "CreateTime"},
                           {Exact(r->stStartTime), "StartTime"},
                           {Exact(r->stEndTime), "EndTime"},
                           {r->ulContentSource <= 1, "ContentSource"},
                           {Exact(r->stContentId), "ContentId"},
                           {Exact(r->stUserId), "UserId"},
                           {Exact(r->stProgramRating), "ProgramRating"},
                           {r->ulContentType != 0, "ContentType"},
                           {r->ulState <= 9, "State"}});
}
