// The cache database's descriptors, the recordings view and its indexes.
#include "controller/cache_layout.h"

#include "core/log.h"

namespace {

// A column as the layout names it: 's...' text, 'i...' integer, except
// where the type is given.
struct ColumnSpec {
    const char *name;
    // Stated for each column because the name's prefix does not settle it: iSize is a text column
    // in the base table.
    bool isText;
};

// Describes a table whose first column is the integer _id at position 0, followed by the given
// columns at 1, 2 and so on. parent is the index of the table it belongs to. With idIsKey, _id is
// the primary key and an object has at most one row; without it, several rows may share one _id.
DlnaTableConfig Table(const char *name, std::initializer_list<ColumnSpec> columns, int32_t parent,
                      bool idIsKey) {
    DlnaTableConfig table;
    table.pcName = name;
    table.iParent = parent;
    uint32_t at = 0;
    table.columns.push_back(DlnaColumnConfig{"_id", false, idIsKey, false, false, at++});
    for (const ColumnSpec &c : columns) table.columns.push_back(DlnaColumnConfig{c.name, c.isText, false, false, false, at++});
    return table;
}

// Shorthands for isText, so that the column lists below stay readable as tables.
constexpr bool T = true;
constexpr bool I = false;

// The order is part of the layout: with _id at position 0, iDevId is column 1, iSize 13 and
// iUserId 15. PvrView picks iSize by dmc_base::kSize, so a column inserted or moved here must be
// matched by the dmc_base constants.
const ColumnSpec kBaseColumns[] = {
    {"iDevId", I},       {"sObjectId", T},   {"sParentId", T},     {"sRefId", T},        {"sClass", T},
    {"sTitle", T},       {"sDateCreated", T}, {"iMediaType", I},   {"sDisplayURI", T},   {"iObjectUpdateId", I},
    {"iRestricted", I},  {"sProtocolInfo", T}, {"iSize", T},       {"sResUri", T},       {"iUserId", I},
};

// Shared by PVRTable and the recordings view, so that both list these columns in the same order. A
// change here alters both.
const ColumnSpec kPvrColumns[] = {
    {"sProgramTitle", T}, {"sScheduleId", T},   {"sParentScheduleId", T}, {"sRevordType", T}, {"sChannelKey", T},
    {"sStartTime", T},    {"sEndTime", T},      {"iBitrate", I},          {"sDuration", T},   {"iContentSource", I},
    {"sProgramRating", T}, {"iContentType", I}, {"sExtentInfo", T},       {"iState", I},      {"sIPTVContentId", T},
    {"sIPTVUserId", T},
};

// Built apart from Table() because its _id is auto-incremented: new ids arise here, and the tables
// below it carry the _id of the base row they extend. PvrView also starts from this descriptor.
DlnaTableConfig BaseTable() {
    DlnaTableConfig table;
    table.pcName = "BaseDMCObjectTable";
    uint32_t at = 0;
    table.columns.push_back(DlnaColumnConfig{"_id", false, true, true, false, at++});
    for (const ColumnSpec &c : kBaseColumns) table.columns.push_back(DlnaColumnConfig{c.name, c.isText, false, false, false, at++});
    return table;
}

// Base rows joined with their PVRTable rows; iSize read as an integer.
DlnaTableConfig PvrView() {
    // Starting from the base descriptor keeps the base columns at the same positions in the view
    // as in the table.
    DlnaTableConfig view = BaseTable();
    view.pcName = "PVRView";
    view.bIsView = true;
    // The inner join leaves out base rows that have no PVRTable row. SELECT * yields the base
    // columns first and then those of PVRTable, and the descriptor's columns are listed in that
    // same order.
    view.pcFromText =
        "(SELECT * FROM BaseDMCObjectTable b INNER JOIN PVRTable i on b._id = i._id  and iMediaType = 8)";
    // A view has no keys of its own, so the marks that _id brought along from the base table are
    // taken off.
    for (DlnaColumnConfig &c : view.columns) c.bIsPrimaryKey = c.bIsAutoIncrement = false;
    view.columns[dmc_base::kSize].bIsText = false;
    // Numbering goes on after the base columns, so dmc_base::kCount must equal the number
    // BaseTable lists, 16 with _id.
    uint32_t at = dmc_base::kCount;
    // The joined rows carry _id twice, once from each table. This entry holds the place of
    // PVRTable's one; without it, every recording column after it would sit one position too
    // early. sProgramTitle therefore comes at dmc_base::kCount + 1.
    view.columns.push_back(DlnaColumnConfig{"__id", false, false, false, false, at++});
    for (const ColumnSpec &c : kPvrColumns) view.columns.push_back(DlnaColumnConfig{c.name, c.isText, false, false, false, at++});
    return view;
}

// The layout's own indexes, then the lookups of one object by its server
// and id (every addition), of a server's references (deletions) and of the
// subtitle and description rows by _id (every read and every cascade).
const char kIndexScript[] =
    "CREATE INDEX BaseObjectTable_Idx1 ON BaseDMCObjectTable (iMediaType, sTitle);"
    "CREATE INDEX BaseObjectTable_Idx2 ON BaseDMCObjectTable (iMediaType, sDateCreated);"
    "CREATE INDEX BaseObjectTable_Idx3 ON BaseDMCObjectTable (iDevId, iMediaType, sTitle);"
    "CREATE INDEX BaseObjectTable_Idx4 ON BaseDMCObjectTable (iDevId, iMediaType, sDateCreated);"
    "CREATE INDEX BaseObjectTable_Idx5 ON BaseDMCObjectTable (iDevId, sParentId, sTitle);"
    "CREATE INDEX BaseObjectTable_Idx6 ON BaseDMCObjectTable (iDevId, sParentId, sDateCreated);"
    "CREATE INDEX BaseObjectTable_Idx7 ON BaseDMCObjectTable (iDevId, sObjectId);"
    "CREATE INDEX CaptionTable_Idx1 ON CaptionTable (_id);"
    "CREATE INDEX LanguageTable_Idx1 ON LanguageTable (_id);";

}  // namespace

// Fills in the tables that hang below the base table and leaves the entries of the base table and
// the view as they are; DlnaBuildDmcDBConfig sets those two itself. Returns 1 for a null db,
// otherwise 0.
int32_t DlnaBuildBaseDBConfig(DlnaDatabase *db) {
    if (!db) return 1;
    // Only ever grows the list, so descriptors already set are kept. When called from
    // DlnaBuildDmcDBConfig the size already fits and nothing happens here.
    if (db->tables.size() < DLNA_DMC_TABLE_COUNT) db->tables.resize(DLNA_DMC_TABLE_COUNT);
    auto &t = db->tables;
    const int32_t base = DLNA_DMC_TABLE_BASE;
    // For this and the other tables built with true, _id is the key, which ties one row to one
    // base row.
    t[DLNA_DMC_TABLE_CONTAINER] = Table("ContainerTable",
        {{"iChildCount", I}, {"sConnnectedPort", T}, {"sDescription", T}, {"sGenre", T}, {"sLanguage", T}}, base, true);
    t[DLNA_DMC_TABLE_IMAGE] = Table("ImageTable",
        {{"sDescription", T}, {"sAlbum", T}, {"iColorDepth", I}, {"sResoulution", T}}, base, true);
    t[DLNA_DMC_TABLE_AUDIO] = Table("AudioTable",
        {{"sDuration", T}, {"sAlbum", T}, {"sGenre", T}, {"sArtist", T}, {"iBitrate", I}, {"sLyricUri", T},
         {"sComposer", T}, {"iAudioChannel", I}, {"iSampleRate", I}, {"sYear", T}, {"sDateModified", T},
         {"sCopyright", T}, {"sEntertainmentURI", T}}, base, true);
    t[DLNA_DMC_TABLE_VIDEO] = Table("VideoTable",
        {{"sDuration", T}, {"sActor", T}, {"sDirector", T}, {"sAlbum", T}, {"sPublisher", T}, {"sDescription", T},
         {"iBitrate", I}, {"iColorDepth", I}, {"iNrAudioChannels", I}, {"sResoulution", T}}, base, true);
    t[DLNA_DMC_TABLE_CHANNEL] = Table("ChannelTable",
        {{"sChannelName", T}, {"sChannelIcon", T}, {"iChannelId", I}, {"sChannelIdType", T},
         {"iResContentSource", I}, {"iResProgramRating", I}, {"iRecordable", I}, {"sResIPTVContentId", T},
         {"sResIPTVUserId", T}, {"sPrice", T}, {"sPriceCurrency", T}}, base, true);
    t[DLNA_DMC_TABLE_DOWNLOAD] = Table("DownLoadTable",
        {{"sProgramTite", T}, {"sMetadata", T}, {"sFilePath", T}, {"iBitrate", I}, {"sDuration", T},
         {"sDMRType", T}, {"sXcontentID", T}, {"sXuserId", T}, {"sProgramRating", T}}, base, true);
    t[DLNA_DMC_TABLE_EPG] = Table("EPGTable",
        {{"iChannelId", I}, {"sChannelName", T}, {"sChannelType", T}, {"sProgramTitle", T}, {"sProgramId", T},
         {"iResContentSource", I}, {"iResProgramRating", I}, {"iResPlayState", I}, {"iRecordable", I},
         {"sScheduledStartTime", T}, {"sScheduledEndTime", T}, {"sDescripTion", T}, {"sEpgProviderName", T},
         {"sResIPTVContentId", T}, {"sResIPTVUserId", T}, {"sGenre", T}, {"sActor", T}, {"sDirector", T},
         {"sPublisher", T}, {"sLanguage", T}, {"sPrice", T}, {"sPriceCurrency", T}}, base, true);
    // An initializer list cannot be made from the kPvrColumns array, so the table is created with
    // _id alone and the shared columns are appended.
    DlnaTableConfig pvr = Table("PVRTable", {}, base, true);
    // Position 0 was taken by the _id that Table() added.
    uint32_t at = 1;
    for (const ColumnSpec &c : kPvrColumns) pvr.columns.push_back(DlnaColumnConfig{c.name, c.isText, false, false, false, at++});
    t[DLNA_DMC_TABLE_PVR] = pvr;
    // DlnaDmcTableOfMediaType never returns this table or EpgContainerTable: a container maps to
    // ContainerTable only.
    t[DLNA_DMC_TABLE_CHANNEL_GROUP] = Table("ChannelGroupTable",
        {{"iChannelGroupId", I}, {"sChannelGroupName", T}, {"sChannelGroupNameId", T}, {"sDlnaContainerType", T}},
        base, true);
    t[DLNA_DMC_TABLE_EPG_CONTAINER] = Table("EpgContainerTable",
        {{"iChannelNr", I}, {"sChannelName", T}, {"iChannelId", I}, {"iChannelIdType", I}}, base, true);
    // _id is not a key here or in LanguageTable, because one video can have several subtitles and
    // one recording several descriptions, each a row with the same _id.
    t[DLNA_DMC_TABLE_CAPTION] = Table("CaptionTable", {{"sSubTitleURI", T}, {"sLanguage", T}}, base, false);
    t[DLNA_DMC_TABLE_LANGUAGE] = Table("LanguageTable",
        {{"sLanguageCode", T}, {"sProgramTitle", T}, {"sProgramDes", T}}, base, false);
    return 0;
}

// Builds the whole layout from nothing: the base table, the tables below it, the view and the
// index script.
int32_t DlnaBuildDmcDBConfig(DlnaDatabase *db) {
    if (!db) {
        DLNA_LOGE("PARAMETER ERROR IS NULL");
        return 1;
    }
    // Drops whatever descriptors db held, so a repeated call gives the same layout. It has to come
    // first, since the entries are then filled in by index.
    db->tables.assign(DLNA_DMC_TABLE_COUNT, DlnaTableConfig{});
    db->tables[DLNA_DMC_TABLE_BASE] = BaseTable();
    DlnaBuildBaseDBConfig(db);
    db->tables[DLNA_DMC_VIEW_PVR] = PvrView();
    db->postBuildSql = kIndexScript;
    return 0;
}

// Gives the table that holds the type's own columns, next to the common ones in the base table.
uint32_t DlnaDmcTableOfMediaType(uint32_t mediaType) {
    switch (mediaType) {
    case DLNA_DMC_MEDIA_TYPE_CONTAINER: return DLNA_DMC_TABLE_CONTAINER;
    case DLNA_DMC_MEDIA_TYPE_IMAGE: return DLNA_DMC_TABLE_IMAGE;
    case DLNA_DMC_MEDIA_TYPE_AUDIO: return DLNA_DMC_TABLE_AUDIO;
    case DLNA_DMC_MEDIA_TYPE_VIDEO: return DLNA_DMC_TABLE_VIDEO;
    case DLNA_DMC_MEDIA_TYPE_CHANNEL: return DLNA_DMC_TABLE_CHANNEL;
    case DLNA_DMC_MEDIA_TYPE_DOWNLOAD: return DLNA_DMC_TABLE_DOWNLOAD;
    case DLNA_DMC_MEDIA_TYPE_EPG: return DLNA_DMC_TABLE_EPG;
    case DLNA_DMC_MEDIA_TYPE_PVR: return DLNA_DMC_TABLE_PVR;
    // Not a valid index: it is one past the last table, so a caller must compare against it before
    // using the result on db->tables.
    default: return DLNA_DMC_TABLE_COUNT;
    }
}

// The reverse of DlnaDmcTableOfMediaType, done by position: each type must stand at the index of
// its table, so a reordering of the table constants has to be repeated in this list. Index 0 and
// indexes past the end give 0, meaning no media type.
uint32_t DlnaDmcMediaTypeOfTable(uint32_t tableIndex) {
    static const uint32_t kTypes[] = {0,
                                      DLNA_DMC_MEDIA_TYPE_CONTAINER,
                                      DLNA_DMC_MEDIA_TYPE_IMAGE,
                                      DLNA_DMC_MEDIA_TYPE_AUDIO,
                                      DLNA_DMC_MEDIA_TYPE_VIDEO,
                                      DLNA_DMC_MEDIA_TYPE_CHANNEL,
                                      DLNA_DMC_MEDIA_TYPE_DOWNLOAD,
                                      DLNA_DMC_MEDIA_TYPE_EPG,
                                      DLNA_DMC_MEDIA_TYPE_PVR};
    return tableIndex < sizeof kTypes / sizeof kTypes[0] ? kTypes[tableIndex] : 0;
}
