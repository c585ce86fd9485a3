// Texts, allocation and freeing of the cache's records.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "controller/cache_records.h"
#include "core/log.h"

namespace {

// Each pointer must point at a live DlnaString. The records hold their texts by value, so only the
// text buffers are released here and the structs around them stay with the callers.
void FreeTexts(std::initializer_list<DlnaString *> texts) {
    for (DlnaString *text : texts) DlnaDmcFreeString(text);
}

}  // namespace

// Replaces what out held with a terminated copy of len bytes. A null or empty text counts as
// success, so false means only that malloc failed, and the old text is gone then too. Since the
// old value is freed first, out must be zeroed or hold an earlier value, never uninitialised
// memory.
bool DlnaDmcSetString(DlnaString *out, const char *text, size_t len) {
    // Released before the copy is made, so text must not point into out's own buffer.
    DlnaDmcFreeString(out);
    if (!text || len == 0) return true;
    // One byte more than len for the terminator, which ulLen does not count: for "abc" with len 3,
    // 4 bytes are allocated and ulLen becomes 3.
    auto *copy = static_cast<unsigned char *>(std::malloc(len + 1));
    if (!copy) return false;
    std::memcpy(copy, text, len);
    copy[len] = '\0';
    out->pucBuf = copy;
    out->ulLen = static_cast<uint32_t>(len);
    return true;
}

// strlen must not be called on a null pointer, so null is passed on with length 0 and ends as an
// empty text.
bool DlnaDmcSetString(DlnaString *out, const char *text) {
    return DlnaDmcSetString(out, text, text ? std::strlen(text) : 0);
}

// Releases the texts but not head itself: the base part is embedded in a larger record, which the
// per-type functions free as one block at their end.
void DlnaDmcFreeBaseInfo(DlnaDmcBaseItemInfo *head) {
    if (!head) return;
    FreeTexts({&head->stId, &head->stParentId, &head->stRefId, &head->stTitle, &head->stProtocolInfo, &head->stClass,
               &head->stResUri});
}

// The record must be a heap block of its own, as DlnaDmcCacheNewRecord makes it, because the block
// itself is freed last.
void DlnaDmcFreeImage(DlnaDmcImageInfo *info) {
    if (!info) return;
    DlnaDmcFreeBaseInfo(&info->stBaseInfo);
    FreeTexts({&info->stResolution, &info->stDisplayURI, &info->stDescription, &info->stDate, &info->stAlbum});
    std::free(info);
}

// A text field added to the record has to be added to this list too, or its buffer leaks when the
// record is freed.
void DlnaDmcFreeAudio(DlnaDmcAudioInfo *info) {
    if (!info) return;
    DlnaDmcFreeBaseInfo(&info->stBaseInfo);
    FreeTexts({&info->stDuration, &info->stArtist, &info->stAlbum, &info->stGenre, &info->stLyricsURI,
               &info->stComposer, &info->stDate, &info->stDateModified, &info->stYear, &info->stCopyright,
               &info->stEntertainmentURI});
    std::free(info);
}

void DlnaDmcFreeVideo(DlnaDmcVideoInfo *info) {
    if (!info) return;
    DlnaDmcFreeBaseInfo(&info->stBaseInfo);
    FreeTexts({&info->stResolution, &info->stDuration, &info->stActor, &info->stDirector, &info->stAlbum,
               &info->stPublisher, &info->stDescription, &info->stDisplayURI, &info->stDate});
    // The subtitle list is a separate block that points to a separate array, so release runs from
    // the inside out: the texts of each subtitle, the array, then the list. The list is optional,
    // and a missing array is skipped whatever ulCount says.
    if (DlnaDmcSubTitleList *list = info->pstSubTitleList) {
        for (uint32_t i = 0; list->pstSubTitles && i < list->ulCount; ++i)
            FreeTexts({&list->pstSubTitles[i].stPath, &list->pstSubTitles[i].stLanguage});
        std::free(list->pstSubTitles);
        std::free(list);
    }
    std::free(info);
}

void DlnaDmcFreeChannel(DlnaDmcChannelInfo *info) {
    if (!info) return;
    DlnaDmcFreeBaseInfo(&info->stBaseInfo);
    FreeTexts({&info->stChannelName, &info->stIcon, &info->stChannelIdType, &info->stIPTVContentId,
               &info->stIPTVUserId, &info->stPrice, &info->stPriceCurrency});
    std::free(info);
}

void DlnaDmcFreeDownLoad(DlnaDmcDownloadInfo *info) {
    if (!info) return;
    DlnaDmcFreeBaseInfo(&info->stBaseInfo);
    FreeTexts({&info->stProgramTitle, &info->stDMRType, &info->stAppMetadata, &info->stFilePath, &info->stDuration,
               &info->stIPTVContentId, &info->stDate, &info->stIPTVUserId, &info->stProgramRating});
    std::free(info);
}

void DlnaDmcFreeEPG(DlnaDmcEPGInfo *info) {
    if (!info) return;
    DlnaDmcFreeBaseInfo(&info->stBaseInfo);
    FreeTexts({&info->stChannelName, &info->stChannelIdType, &info->stProgramTitle, &info->stProgramId,
               &info->stScheduledStartTime, &info->stScheduledEndTime, &info->stDescription, &info->stDisplayURI,
               &info->stEpgProviderName, &info->stIPTVContentId, &info->stIPTVUserId, &info->stGenre, &info->stActor,
               &info->stDirector, &info->stPublisher, &info->stLanguage, &info->stPrice, &info->stPriceCurrency});
    std::free(info);
}

void DlnaDmcFreePVR(DlnaDmcPVRInfo *info) {
    if (!info) return;
    DlnaDmcFreeBaseInfo(&info->stBaseInfo);
    FreeTexts({&info->stScheduleId, &info->stParentScheduleId, &info->stExtendInfo, &info->stRecordType,
               &info->stChannelKey, &info->stCreateTime, &info->stStartTime, &info->stEndTime, &info->stDuration,
               &info->stIPTVContentId, &info->stIPTVUserId, &info->stProgramRating});
    // Unlike the subtitles of a video, the descriptions hang directly off the record, with their
    // count beside them. Their texts must go before the array that holds the pointers to them;
    // without an array the loop does not run and free(nullptr) does nothing.
    for (uint32_t i = 0; info->pstDesInfo && i < info->ulDesCount; ++i) {
        DlnaPVRDesInfo &d = info->pstDesInfo[i];
        FreeTexts({&d.stProgramLanguageCode, &d.stProgramTitle, &d.stProgramDes});
    }
    std::free(info->pstDesInfo);
    std::free(info);
}

// The id, parent id, title and class are released as fields of the container itself, not through
// DlnaDmcFreeBaseInfo as in the other records.
void DlnaDmcFreeContainer(DlnaDmcContainerInfo *info) {
    if (!info) return;
    FreeTexts({&info->stId, &info->stParentId, &info->stTitle, &info->stClass, &info->stConnectedPort,
               &info->stChannelGroupName, &info->stChannelGroupNameId, &info->stContainerType, &info->stChannelName});
    std::free(info);
}

// Frees the record an entry points to, but not the entry, which is an element of a result's array.
// The cast relies on ulMediaType alone, so the tag must be the type the record was allocated with.
void DlnaDmcCacheFreeEntry(DlnaDmcCacheMediaInfo *entry) {
    if (!entry || !entry->pvMediaInfo) return;
    void *record = entry->pvMediaInfo;
    switch (entry->ulMediaType) {
    case DLNA_DMC_MEDIA_TYPE_AUDIO: DlnaDmcFreeAudio(static_cast<DlnaDmcAudioInfo *>(record)); break;
    case DLNA_DMC_MEDIA_TYPE_VIDEO: DlnaDmcFreeVideo(static_cast<DlnaDmcVideoInfo *>(record)); break;
    case DLNA_DMC_MEDIA_TYPE_IMAGE: DlnaDmcFreeImage(static_cast<DlnaDmcImageInfo *>(record)); break;
    case DLNA_DMC_MEDIA_TYPE_PVR: DlnaDmcFreePVR(static_cast<DlnaDmcPVRInfo *>(record)); break;
    case DLNA_DMC_MEDIA_TYPE_EPG: DlnaDmcFreeEPG(static_cast<DlnaDmcEPGInfo *>(record)); break;
    case DLNA_DMC_MEDIA_TYPE_CHANNEL: DlnaDmcFreeChannel(static_cast<DlnaDmcChannelInfo *>(record)); break;
    case DLNA_DMC_MEDIA_TYPE_CONTAINER: DlnaDmcFreeContainer(static_cast<DlnaDmcContainerInfo *>(record)); break;
    case DLNA_DMC_MEDIA_TYPE_DOWNLOAD: DlnaDmcFreeDownLoad(static_cast<DlnaDmcDownloadInfo *>(record)); break;
    default:
        DLNA_LOGV("not regonize media type\r\n");
        return;  // not ours to free: left as it is
    }
    // With the pointer cleared, a second call on the same entry returns at the null check instead
    // of freeing the record twice.
    entry->pvMediaInfo = nullptr;
    entry->ulMediaType = 0;
}

// The cases must mirror those of DlnaDmcCacheFreeEntry: a type known here but not there would be
// allocated and never freed. Null means either an unknown type or no memory.
void *DlnaDmcCacheNewRecord(uint32_t mediaType) {
    size_t size = 0;
    switch (mediaType) {
    case DLNA_DMC_MEDIA_TYPE_AUDIO: size = sizeof(DlnaDmcAudioInfo); break;
    case DLNA_DMC_MEDIA_TYPE_VIDEO: size = sizeof(DlnaDmcVideoInfo); break;
    case DLNA_DMC_MEDIA_TYPE_IMAGE: size = sizeof(DlnaDmcImageInfo); break;
    case DLNA_DMC_MEDIA_TYPE_PVR: size = sizeof(DlnaDmcPVRInfo); break;
    case DLNA_DMC_MEDIA_TYPE_EPG: size = sizeof(DlnaDmcEPGInfo); break;
    case DLNA_DMC_MEDIA_TYPE_CHANNEL: size = sizeof(DlnaDmcChannelInfo); break;
    case DLNA_DMC_MEDIA_TYPE_CONTAINER: size = sizeof(DlnaDmcContainerInfo); break;
    case DLNA_DMC_MEDIA_TYPE_DOWNLOAD: size = sizeof(DlnaDmcDownloadInfo); break;
    default: return nullptr;
    }
    // The zeroing matters: DlnaDmcSetString frees a field's old text before it sets a new one, and
    // the free functions follow pstSubTitleList and pstDesInfo whenever they are not null.
    return std::calloc(1, size);
}

// A count of 0 is valid and gives a result without an array. A count of 3 gives three zeroed
// entries, which DlnaDmcCacheFreeEntry skips until their pvMediaInfo is set, so a half-filled
// result can be freed at any point.
DlnaDmcCacheMediaInfoResult *DlnaDmcCacheNewResult(uint32_t count) {
    auto *result = static_cast<DlnaDmcCacheMediaInfoResult *>(std::calloc(1, sizeof(DlnaDmcCacheMediaInfoResult)));
    if (!result) return nullptr;
    if (count) {
        result->pstMediaInfo = static_cast<DlnaDmcCacheMediaInfo *>(std::calloc(count, sizeof(DlnaDmcCacheMediaInfo)));
        if (!result->pstMediaInfo) {
            std::free(result);
            return nullptr;
        }
    }
    result->ulCount = count;
    return result;
}

// Frees the entries' records, the array and the result, then clears the caller's pointer, so a
// repeated call does nothing. A record that is to outlive the result must first be detached by
// setting its entry's pvMediaInfo to null.
extern "C" void DlnaDmcCacheFreeMediaInfoResult(DlnaDmcCacheMediaInfoResult **ppstResult) {
    if (!ppstResult || !*ppstResult) return;
    DlnaDmcCacheMediaInfoResult *result = *ppstResult;
    for (uint32_t i = 0; result->pstMediaInfo && i < result->ulCount; ++i) DlnaDmcCacheFreeEntry(&result->pstMediaInfo[i]);
    std::free(result->pstMediaInfo);
    std::free(result);
    *ppstResult = nullptr;
}
