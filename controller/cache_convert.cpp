// Cache records to rows and back, driven by one field table per kind: the
// same column/field pairs serve both directions.
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controller/cache_layout.h"
#include "controller/cache_records.h"

namespace {

// Moves media records into cache table rows and back, using lists that pair a column name with a
// field's offset and kind. ToRow and FromRow walk such a list, and the public functions choose
// which lists and tables apply. An item is split into a base row, holding the common head and a
// few columns of its kind, and a row of the kind's own table; captions and programme languages
// take one further row each. Reading back takes the texts out of the rows, so a row can be
// converted only once.
enum class Kind { Text, U32, I32 };

// One column and record field pair. The offset counts from the start of the record type it was
// taken from, so a list may be used only with a record of that type.
struct Field {
    const char *column;
    size_t offset;  // in the record
    Kind kind;
};

// The macro must fit the member: TEXT for a DlnaString, U32 and I32 for 32-bit unsigned and signed
// numbers. The offset carries no type, and ToRow and FromRow cast the address by kind alone.
#define TEXT(rec, field, column) Field{column, offsetof(rec, field), Kind::Text}
#define U32(rec, field, column) Field{column, offsetof(rec, field), Kind::U32}
#define I32(rec, field, column) Field{column, offsetof(rec, field), Kind::I32}

using Fields = std::initializer_list<Field>;

// The layout's descriptors, for column positions by name.
const DlnaDatabase &Layout() {
    // Built on first use, which C++ makes thread-safe for a local static, and then shared by all
    // conversions. It is never deleted, so it stays usable while the process shuts down.
    static const DlnaDatabase *layout = [] {
        auto *db = new DlnaDatabase;
        DlnaBuildDmcDBConfig(db);
        return db;
    }();
    return *layout;
}

// The index found in the layout is also the cell index in a row of that table. Names are compared
// exactly, so a misspelt one compiles and ends the process at the first conversion that looks it
// up.
uint32_t Column(uint32_t table, const char *name) {
    const auto &columns = Layout().tables[table].columns;
    for (uint32_t i = 0; i < columns.size(); ++i)
        if (std::strcmp(columns[i].pcName, name) == 0) return i;
    std::abort();  // a field table names a column the layout lacks
}

// Writes just the listed columns; other cells keep what they held. That lets several lists fill
// the same base row one after another.
void ToRow(const void *record, uint32_t table, Fields fields, DlnaTableRow *row) {
    const auto *base = static_cast<const unsigned char *>(record);
    for (const Field &f : fields) {
        const uint32_t column = Column(table, f.column);
        const void *at = base + f.offset;
        switch (f.kind) {
        case Kind::Text: {
            const auto *text = static_cast<const DlnaString *>(at);
            // A null buffer is given length 0, so a leftover ulLen is never paired with it.
            row->SetText(column, reinterpret_cast<const char *>(text->pucBuf), text->pucBuf ? text->ulLen : 0);
            break;
        }
        case Kind::U32: row->SetInt(column, *static_cast<const uint32_t *>(at)); break;
        case Kind::I32: row->SetInt(column, *static_cast<const int32_t *>(at)); break;
        }
    }
}

// Goes on after a failed text copy, so the remaining fields are still filled, and false means that
// at least one text is missing. The row is changed: its listed texts are gone afterwards.
bool FromRow(DlnaTableRow *row, uint32_t table, Fields fields, void *record) {
    auto *base = static_cast<unsigned char *>(record);
    bool ok = true;
    for (const Field &f : fields) {
        const uint32_t column = Column(table, f.column);
        void *at = base + f.offset;
        switch (f.kind) {
        case Kind::Text: {
            std::string &text = row->cells[column].sText;
            // The copy stands left of the && so that it runs even when an earlier one has failed.
            ok = DlnaDmcSetString(static_cast<DlnaString *>(at), text.data(), text.size()) && ok;
            // Swapping with a temporary frees the cell's memory at once, where clear() could keep
            // the capacity. The cell reads as empty from here on.
            std::string().swap(text);
            break;
        }
        case Kind::U32: *static_cast<uint32_t *>(at) = static_cast<uint32_t>(row->Int(column)); break;
        case Kind::I32: *static_cast<int32_t *>(at) = static_cast<int32_t>(row->Int(column)); break;
        }
    }
    return ok;
}

using H = DlnaDmcBaseItemInfo;
// Fields is an initializer_list, which only refers to its elements. A list defined at namespace
// scope from braces keeps them for the whole run; one assigned later from a temporary would
// dangle.
const Fields kHead = {U32(H, ulDeviceId, "iDevId"), TEXT(H, stId, "sObjectId"), TEXT(H, stParentId, "sParentId"),
                      TEXT(H, stRefId, "sRefId"), TEXT(H, stClass, "sClass"), TEXT(H, stTitle, "sTitle"),
                      TEXT(H, stProtocolInfo, "sProtocolInfo"), TEXT(H, stResUri, "sResUri")};

using Im = DlnaDmcImageInfo;
// The lists ending in Base name columns of the base table, their partners columns of the kind's
// own table. Both take offsets in the same record type, so one record pointer serves both.
const Fields kImageBase = {TEXT(Im, stDate, "sDateCreated"), TEXT(Im, stDisplayURI, "sDisplayURI")};
const Fields kImage = {TEXT(Im, stDescription, "sDescription"), TEXT(Im, stAlbum, "sAlbum"),
                       U32(Im, ulColorDepth, "iColorDepth"), TEXT(Im, stResolution, "sResoulution")};

using Au = DlnaDmcAudioInfo;
const Fields kAudioBase = {TEXT(Au, stDate, "sDateCreated")};
// Column names belong to their table: ulNrAudioChannels goes to iAudioChannel here but to
// iNrAudioChannels for a video.
const Fields kAudio = {TEXT(Au, stDuration, "sDuration"), TEXT(Au, stAlbum, "sAlbum"), TEXT(Au, stGenre, "sGenre"),
                       TEXT(Au, stArtist, "sArtist"), U32(Au, ulBitrate, "iBitrate"),
                       TEXT(Au, stLyricsURI, "sLyricUri"), TEXT(Au, stComposer, "sComposer"),
                       U32(Au, ulNrAudioChannels, "iAudioChannel"), U32(Au, ulSampleFrequency, "iSampleRate"),
                       TEXT(Au, stYear, "sYear"), TEXT(Au, stDateModified, "sDateModified"),
                       TEXT(Au, stCopyright, "sCopyright"), TEXT(Au, stEntertainmentURI, "sEntertainmentURI")};

using Vi = DlnaDmcVideoInfo;
const Fields kVideoBase = {TEXT(Vi, stDate, "sDateCreated"), TEXT(Vi, stDisplayURI, "sDisplayURI")};
const Fields kVideo = {TEXT(Vi, stDuration, "sDuration"), TEXT(Vi, stActor, "sActor"),
                       TEXT(Vi, stDirector, "sDirector"), TEXT(Vi, stAlbum, "sAlbum"),
                       TEXT(Vi, stPublisher, "sPublisher"), TEXT(Vi, stDescription, "sDescription"),
                       U32(Vi, ulBitrate, "iBitrate"), U32(Vi, ulColorDepth, "iColorDepth"),
                       U32(Vi, ulNrAudioChannels, "iNrAudioChannels"), TEXT(Vi, stResolution, "sResoulution")};
using Sub = DlnaDmsSubTitleInfo;
// Covers path and language only. Any other column of a caption row stays as DlnaNewRow left it.
const Fields kCaption = {TEXT(Sub, stPath, "sSubTitleURI"), TEXT(Sub, stLanguage, "sLanguage")};

using Ch = DlnaDmcChannelInfo;
// Channels have no Base list, because the head already covers all they put in the base table.
const Fields kChannel = {TEXT(Ch, stChannelName, "sChannelName"), TEXT(Ch, stIcon, "sChannelIcon"),
                         I32(Ch, iChannelId, "iChannelId"), TEXT(Ch, stChannelIdType, "sChannelIdType"),
                         I32(Ch, iContentSource, "iResContentSource"), I32(Ch, iProgramRating, "iResProgramRating"),
                         I32(Ch, iRecordable, "iRecordable"), TEXT(Ch, stIPTVContentId, "sResIPTVContentId"),
                         TEXT(Ch, stIPTVUserId, "sResIPTVUserId"), TEXT(Ch, stPrice, "sPrice"),
                         TEXT(Ch, stPriceCurrency, "sPriceCurrency")};

using Dl = DlnaDmcDownloadInfo;
const Fields kDownloadBase = {TEXT(Dl, stDate, "sDateCreated")};
// Spellings such as sProgramTite must match the layout letter for letter; correcting one here
// alone would make Column abort.
const Fields kDownload = {TEXT(Dl, stProgramTitle, "sProgramTite"), TEXT(Dl, stAppMetadata, "sMetadata"),
                          TEXT(Dl, stFilePath, "sFilePath"), U32(Dl, ulBitrate, "iBitrate"),
                          TEXT(Dl, stDuration, "sDuration"), TEXT(Dl, stDMRType, "sDMRType"),
                          TEXT(Dl, stIPTVContentId, "sXcontentID"), TEXT(Dl, stIPTVUserId, "sXuserId"),
                          TEXT(Dl, stProgramRating, "sProgramRating")};

using Ep = DlnaDmcEPGInfo;
const Fields kEpgBase = {TEXT(Ep, stDisplayURI, "sDisplayURI")};
// The channel id type goes to sChannelType here, but to sChannelIdType for a channel.
const Fields kEpg = {I32(Ep, iChannelId, "iChannelId"), TEXT(Ep, stChannelName, "sChannelName"),
                     TEXT(Ep, stChannelIdType, "sChannelType"), TEXT(Ep, stProgramTitle, "sProgramTitle"),
                     TEXT(Ep, stProgramId, "sProgramId"), I32(Ep, iContentSource, "iResContentSource"),
                     I32(Ep, iProgramRating, "iResProgramRating"), I32(Ep, iPlayState, "iResPlayState"),
                     I32(Ep, iRecordable, "iRecordable"), TEXT(Ep, stScheduledStartTime, "sScheduledStartTime"),
                     TEXT(Ep, stScheduledEndTime, "sScheduledEndTime"), TEXT(Ep, stDescription, "sDescripTion"),
                     TEXT(Ep, stEpgProviderName, "sEpgProviderName"), TEXT(Ep, stIPTVContentId, "sResIPTVContentId"),
                     TEXT(Ep, stIPTVUserId, "sResIPTVUserId"), TEXT(Ep, stGenre, "sGenre"),
                     TEXT(Ep, stActor, "sActor"), TEXT(Ep, stDirector, "sDirector"),
                     TEXT(Ep, stPublisher, "sPublisher"), TEXT(Ep, stLanguage, "sLanguage"),
                     TEXT(Ep, stPrice, "sPrice"), TEXT(Ep, stPriceCurrency, "sPriceCurrency")};

using Pv = DlnaDmcPVRInfo;
// A recording's stCreateTime fills sDateCreated, the base column that images, audio, videos and
// downloads fill from stDate.
const Fields kPvrBase = {TEXT(Pv, stCreateTime, "sDateCreated")};
// The IPTV content id is kept as sIPTVContentId here, as sXcontentID for a download and as
// sResIPTVContentId for a channel or EPG item, so lines cannot be copied between the lists
// unchecked.
const Fields kPvr = {TEXT(Pv, stScheduleId, "sScheduleId"), TEXT(Pv, stParentScheduleId, "sParentScheduleId"),
                     TEXT(Pv, stRecordType, "sRevordType"), TEXT(Pv, stChannelKey, "sChannelKey"),
                     TEXT(Pv, stStartTime, "sStartTime"), TEXT(Pv, stEndTime, "sEndTime"),
                     U32(Pv, ulBitrate, "iBitrate"), TEXT(Pv, stDuration, "sDuration"),
                     U32(Pv, ulContentSource, "iContentSource"), TEXT(Pv, stProgramRating, "sProgramRating"),
                     U32(Pv, ulContentType, "iContentType"), U32(Pv, ulState, "iState"),
                     TEXT(Pv, stIPTVContentId, "sIPTVContentId"), TEXT(Pv, stIPTVUserId, "sIPTVUserId")};
using De = DlnaPVRDesInfo;
const Fields kLanguage = {TEXT(De, stProgramLanguageCode, "sLanguageCode"), TEXT(De, stProgramTitle, "sProgramTitle"),
                          TEXT(De, stProgramDes, "sProgramDes")};

using Co = DlnaDmcContainerInfo;
// Containers need a list of their own in place of kHead, whose offsets belong to the item head.
// sRefId, sProtocolInfo and sResUri are not in it, so a container's base row keeps those cells
// untouched.
const Fields kContainerBase = {U32(Co, ulDeviceId, "iDevId"), TEXT(Co, stId, "sObjectId"),
                               TEXT(Co, stParentId, "sParentId"), TEXT(Co, stClass, "sClass"),
                               TEXT(Co, stTitle, "sTitle"), U32(Co, ulRestricted, "iRestricted")};
const Fields kContainer = {U32(Co, ulChildCount, "iChildCount"), TEXT(Co, stConnectedPort, "sConnnectedPort")};
// This list and kEpgContainer draw on the same container record as kContainer; the class text
// decides which of the two applies, if either does.
const Fields kChannelGroup = {I32(Co, iChannelGroupId, "iChannelGroupId"),
                              TEXT(Co, stChannelGroupName, "sChannelGroupName"),
                              TEXT(Co, stChannelGroupNameId, "sChannelGroupNameId"),
                              TEXT(Co, stContainerType, "sDlnaContainerType")};
// The channel id type is a number here, while channel and EPG items keep it as text.
const Fields kEpgContainer = {I32(Co, iChannelNr, "iChannelNr"), TEXT(Co, stChannelName, "sChannelName"),
                              I32(Co, iChannelId, "iChannelId"), I32(Co, iChannelIdType, "iChannelIdType")};

// The class's extra container table, or DLNA_DMC_TABLE_COUNT.
uint32_t ExtraTableOfClass(const DlnaString &cls) {
    // The comparison reads up to the terminating zero and ignores ulLen, so the class text must be
    // terminated. Only an exact match counts: a class that merely extends one of the two names
    // gets no extra table.
    const char *text = reinterpret_cast<const char *>(cls.pucBuf);
    if (!text) return DLNA_DMC_TABLE_COUNT;
    if (std::strcmp(text, kDlnaClassChannelGroup) == 0) return DLNA_DMC_TABLE_CHANNEL_GROUP;
    if (std::strcmp(text, kDlnaClassEpgContainer) == 0) return DLNA_DMC_TABLE_EPG_CONTAINER;
    return DLNA_DMC_TABLE_COUNT;
}

// One item kind: the head, the kind's base columns and its own table.
void ItemToRows(const void *info, uint32_t mediaType, Fields baseFields, uint32_t table, Fields fields,
                DlnaTableRow *base, DlnaTableRow *kind) {
    // Treats the start of the record as the item head, so each item record passed in must begin
    // with its DlnaDmcBaseItemInfo part.
    DlnaMapBaseItemInfoToBaseObjectTable(static_cast<const DlnaDmcBaseItemInfo *>(info), base);
    base->SetInt(dmc_base::kMediaType, mediaType);
    ToRow(info, DLNA_DMC_TABLE_BASE, baseFields, base);
    ToRow(info, table, fields, kind);
}

// Reads the same base row twice, first for the head and then for the kind's base columns. The two
// lists must not share a text column, because the first pass empties it and the second would store
// an empty text.
bool RowsToItem(DlnaTableRow *base, Fields baseFields, uint32_t table, DlnaTableRow *kind, Fields fields, void *info) {
    bool ok = DlnaMapBaseObjectTableToBaseItemInfo(base, static_cast<DlnaDmcBaseItemInfo *>(info));
    ok = FromRow(base, DLNA_DMC_TABLE_BASE, baseFields, info) && ok;
    return FromRow(kind, table, fields, info) && ok;
}

}  // namespace

void DlnaMapBaseItemInfoToBaseObjectTable(const DlnaDmcBaseItemInfo *head, DlnaTableRow *base) {
    ToRow(head, DLNA_DMC_TABLE_BASE, kHead, base);
    // The size is 64 bits wide and none of the field kinds can hold it, so it travels as decimal
    // text outside the list. The largest value has 20 digits and fits the buffer with its
    // terminator.
    char size[32];
    std::snprintf(size, sizeof size, "%" PRIu64, head->ullSize);
    base->SetText(dmc_base::kSize, size);
}

bool DlnaMapBaseObjectTableToBaseItemInfo(DlnaTableRow *base, DlnaDmcBaseItemInfo *head) {
    std::string &size = base->cells[dmc_base::kSize].sText;
    // Looks only at the cell's text: "1048576" gives 1048576, and an empty cell gives 0. A caller
    // whose cell holds an integer has to turn it into text first.
    head->ullSize = size.empty() ? 0 : std::strtoull(size.c_str(), nullptr, 10);
    std::string().swap(size);
    return FromRow(base, DLNA_DMC_TABLE_BASE, kHead, head);
}

void DlnaMapContainerInfoToContainerTable(const DlnaDmcContainerInfo *info, DlnaTableRow *base,
                                          DlnaTableRow *container, DlnaTableRow *extra, uint32_t *extraTable) {
    ToRow(info, DLNA_DMC_TABLE_BASE, kContainerBase, base);
    base->SetInt(dmc_base::kMediaType, DLNA_DMC_MEDIA_TYPE_CONTAINER);
    ToRow(info, DLNA_DMC_TABLE_CONTAINER, kContainer, container);
    *extraTable = ExtraTableOfClass(info->stClass);
    // Only the two special classes get an extra row. For other classes *extra is left untouched
    // and *extraTable is DLNA_DMC_TABLE_COUNT, so the caller must test the table number before
    // using the row.
    if (*extraTable == DLNA_DMC_TABLE_CHANNEL_GROUP) {
        *extra = DlnaNewRow(&Layout(), *extraTable);
        ToRow(info, *extraTable, kChannelGroup, extra);
    } else if (*extraTable == DLNA_DMC_TABLE_EPG_CONTAINER) {
        *extra = DlnaNewRow(&Layout(), *extraTable);
        ToRow(info, *extraTable, kEpgContainer, extra);
    }
}

// extraTable must say which table the extra row came from. With a null extra, or another table
// number, the group and EPG fields of info keep their previous values.
bool DlnaMapContainerTableToContainerInfo(DlnaTableRow *base, DlnaTableRow *container, DlnaTableRow *extra,
                                          uint32_t extraTable, DlnaDmcContainerInfo *info) {
    bool ok = FromRow(base, DLNA_DMC_TABLE_BASE, kContainerBase, info);
    ok = FromRow(container, DLNA_DMC_TABLE_CONTAINER, kContainer, info) && ok;
    if (extra && extraTable == DLNA_DMC_TABLE_CHANNEL_GROUP)
        ok = FromRow(extra, extraTable, kChannelGroup, info) && ok;
    else if (extra && extraTable == DLNA_DMC_TABLE_EPG_CONTAINER)
        ok = FromRow(extra, extraTable, kEpgContainer, info) && ok;
    return ok;
}

// The caller supplies both rows, laid out for the base table and the kind's table; only caption,
// language and extra container rows are created in this code.
void DlnaMapImageInfoToImageTable(const DlnaDmcImageInfo *info, DlnaTableRow *base, DlnaTableRow *kind) {
    ItemToRows(info, DLNA_DMC_MEDIA_TYPE_IMAGE, kImageBase, DLNA_DMC_TABLE_IMAGE, kImage, base, kind);
}
void DlnaMapAudioInfoToAudioTable(const DlnaDmcAudioInfo *info, DlnaTableRow *base, DlnaTableRow *kind) {
    ItemToRows(info, DLNA_DMC_MEDIA_TYPE_AUDIO, kAudioBase, DLNA_DMC_TABLE_AUDIO, kAudio, base, kind);
}
void DlnaMapChannelInfoToChannelTable(const DlnaDmcChannelInfo *info, DlnaTableRow *base, DlnaTableRow *kind) {
    // The empty list means that the base row gets just the head, the size and the media type.
    ItemToRows(info, DLNA_DMC_MEDIA_TYPE_CHANNEL, {}, DLNA_DMC_TABLE_CHANNEL, kChannel, base, kind);
}
void DlnaMapDownloadInfoToDownLoadTable(const DlnaDmcDownloadInfo *info, DlnaTableRow *base, DlnaTableRow *kind) {
    ItemToRows(info, DLNA_DMC_MEDIA_TYPE_DOWNLOAD, kDownloadBase, DLNA_DMC_TABLE_DOWNLOAD, kDownload, base, kind);
}
void DlnaMapEPGInfoToEPGTable(const DlnaDmcEPGInfo *info, DlnaTableRow *base, DlnaTableRow *kind) {
    ItemToRows(info, DLNA_DMC_MEDIA_TYPE_EPG, kEpgBase, DLNA_DMC_TABLE_EPG, kEpg, base, kind);
}

void DlnaMapVideoInfoToVideoTable(const DlnaDmcVideoInfo *info, DlnaTableRow *base, DlnaTableRow *kind,
                                  std::vector<DlnaTableRow> *captions) {
    ItemToRows(info, DLNA_DMC_MEDIA_TYPE_VIDEO, kVideoBase, DLNA_DMC_TABLE_VIDEO, kVideo, base, kind);
    // Clearing first lets the caller reuse one vector for many videos without carrying over old
    // captions.
    captions->clear();
    const DlnaDmcSubTitleList *list = info->pstSubTitleList;
    // Runs zero times if the list or its array is null, whatever ulCount says. The rows keep the
    // order of the subtitles.
    for (uint32_t i = 0; list && list->pstSubTitles && i < list->ulCount; ++i) {
        captions->push_back(DlnaNewRow(&Layout(), DLNA_DMC_TABLE_CAPTION));
        // Takes the address of the new row afresh on each pass, because push_back may move the
        // rows already in the vector.
        ToRow(&list->pstSubTitles[i], DLNA_DMC_TABLE_CAPTION, kCaption, &captions->back());
    }
}

void DlnaMapPVRInfoToPVRTable(const DlnaDmcPVRInfo *info, DlnaTableRow *base, DlnaTableRow *kind,
                              std::vector<DlnaTableRow> *languages) {
    ItemToRows(info, DLNA_DMC_MEDIA_TYPE_PVR, kPvrBase, DLNA_DMC_TABLE_PVR, kPvr, base, kind);
    languages->clear();
    // A null pstDesInfo yields no language rows, even with a nonzero ulDesCount.
    for (uint32_t i = 0; info->pstDesInfo && i < info->ulDesCount; ++i) {
        languages->push_back(DlnaNewRow(&Layout(), DLNA_DMC_TABLE_LANGUAGE));
        ToRow(&info->pstDesInfo[i], DLNA_DMC_TABLE_LANGUAGE, kLanguage, &languages->back());
    }
}

// On false the record may be partly filled, and the texts have left the rows either way, so a
// second attempt needs freshly read rows.
bool DlnaMapImageTableToImageInfo(DlnaTableRow *base, DlnaTableRow *kind, DlnaDmcImageInfo *info) {
    return RowsToItem(base, kImageBase, DLNA_DMC_TABLE_IMAGE, kind, kImage, info);
}
bool DlnaMapAudioTableToAudioInfo(DlnaTableRow *base, DlnaTableRow *kind, DlnaDmcAudioInfo *info) {
    return RowsToItem(base, kAudioBase, DLNA_DMC_TABLE_AUDIO, kind, kAudio, info);
}
bool DlnaMapChannelTableToChannelInfo(DlnaTableRow *base, DlnaTableRow *kind, DlnaDmcChannelInfo *info) {
    // Mirrors the writing direction: the empty list leaves the head as the only part taken from
    // the base row.
    return RowsToItem(base, {}, DLNA_DMC_TABLE_CHANNEL, kind, kChannel, info);
}
bool DlnaMapDownloadTableToDownLoadInfo(DlnaTableRow *base, DlnaTableRow *kind, DlnaDmcDownloadInfo *info) {
    return RowsToItem(base, kDownloadBase, DLNA_DMC_TABLE_DOWNLOAD, kind, kDownload, info);
}
bool DlnaMapEPGTableToEPGInfo(DlnaTableRow *base, DlnaTableRow *kind, DlnaDmcEPGInfo *info) {
    return RowsToItem(base, kEpgBase, DLNA_DMC_TABLE_EPG, kind, kEpg, info);
}

// The caption rows stay the caller's, though their texts are taken out. Without captions
// pstSubTitleList is not touched, so info should come in with that pointer already set.
bool DlnaMapVideoTableToVideoInfo(DlnaTableRow *base, DlnaTableRow *kind, std::vector<DlnaTableRow *> *captions,
                                  DlnaDmcVideoInfo *info) {
    bool ok = RowsToItem(base, kVideoBase, DLNA_DMC_TABLE_VIDEO, kind, kVideo, info);
    if (!captions || captions->empty()) return ok;
    auto *list = static_cast<DlnaDmcSubTitleList *>(std::calloc(1, sizeof(DlnaDmcSubTitleList)));
    if (!list) return false;
    // Attached to info before the next allocation, so that on a failure the list can still be
    // reached through the record.
    info->pstSubTitleList = list;
    list->pstSubTitles = static_cast<DlnaDmsSubTitleInfo *>(std::calloc(captions->size(), sizeof(DlnaDmsSubTitleInfo)));
    if (!list->pstSubTitles) return false;
    // Set only once the array exists, so the count never promises entries that were not allocated.
    // The zeroed entries are then filled one by one, and a failed text does not stop the rest.
    list->ulCount = static_cast<uint32_t>(captions->size());
    for (size_t i = 0; i < captions->size(); ++i)
        ok = FromRow((*captions)[i], DLNA_DMC_TABLE_CAPTION, kCaption, &list->pstSubTitles[i]) && ok;
    return ok;
}

bool DlnaMapPVRTableToPVRInfo(DlnaTableRow *base, DlnaTableRow *kind, std::vector<DlnaTableRow *> *languages,
                              DlnaDmcPVRInfo *info) {
    bool ok = RowsToItem(base, kPvrBase, DLNA_DMC_TABLE_PVR, kind, kPvr, info);
    if (!languages || languages->empty()) return ok;
    // Attached to the record before any text is copied, so a later failure leaves the array
    // reachable from info. The count follows only after the allocation has succeeded.
    info->pstDesInfo = static_cast<DlnaPVRDesInfo *>(std::calloc(languages->size(), sizeof(DlnaPVRDesInfo)));
    if (!info->pstDesInfo) return false;
    info->ulDesCount = static_cast<uint32_t>(languages->size());
    for (size_t i = 0; i < languages->size(); ++i)
        ok = FromRow((*languages)[i], DLNA_DMC_TABLE_LANGUAGE, kLanguage, &info->pstDesInfo[i]) && ok;
    return ok;
}

// Rebuilds the two rows that DlnaMapPVRTableToPVRInfo expects, so the field lists need no version
// for the view. The cells are moved out, which leaves the view row used up.
bool DlnaMapPVRViewToPVRInfo(DlnaTableRow *view, std::vector<DlnaTableRow *> *languages, DlnaDmcPVRInfo *info) {
    // Split the view's row into its base and PVRTable halves.
    DlnaTableRow base(dmc_base::kCount);
    DlnaTableRow pvr(dmc_pvr::kCount);
    // Relies on the view listing the base table's columns first and in the same order, since cell
    // i is taken over as base column i.
    for (uint32_t i = 0; i < dmc_base::kCount; ++i) base.cells[i] = std::move(view->cells[i]);
    // The recording's columns start at kPvrFirst, so view cell kPvrFirst + 2 becomes cell 2 of the
    // recording row. A column added to either table has to keep the view in step.
    for (uint32_t i = 0; i < dmc_pvr::kCount; ++i) pvr.cells[i] = std::move(view->cells[dmc_pvr_view::kPvrFirst + i]);
    // iSize is an integer in the view.
    base.SetText(dmc_base::kSize, std::to_string(static_cast<uint64_t>(base.Int(dmc_base::kSize))));
    return DlnaMapPVRTableToPVRInfo(&base, &pvr, languages, info);
}
