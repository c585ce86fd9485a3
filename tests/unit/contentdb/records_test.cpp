// The metadata records: which column fills which field, the two reads
// (one object, a page) agreeing, references, failures, cuts and frees.
#include <cstring>
#include <map>

#include "contentdb/record_layout.h"
#include "support/log_capture.h"
#include "tests/unit/contentdb/media_fixture.h"

namespace contentdb_test {
namespace {

// A field of a record as text, whatever its type.
std::string FieldText(const void *record, const DlnaDBField &f) {
    // The layout table gives the byte offset of the field inside the record struct, and the field
    // type alone decides how those bytes are read. A wrong type in the layout therefore shows up
    // here as a wrong value.
    const char *at = static_cast<const char *>(record) + f.offset;
    switch (f.type) {
    case DlnaDBFieldType::Int32:
    // IntOfText is stored in the record as a plain 32-bit integer although its column holds text,
    // so it prints like Int32. TextOfInt below is the reverse: an integer column kept as a
    // DlnaDBText.
    case DlnaDBFieldType::IntOfText: return std::to_string(*reinterpret_cast<const int32_t *>(at));
    case DlnaDBFieldType::UInt32: return std::to_string(*reinterpret_cast<const uint32_t *>(at));
    case DlnaDBFieldType::Int64: return std::to_string(*reinterpret_cast<const int64_t *>(at));
    case DlnaDBFieldType::Text:
    case DlnaDBFieldType::TextOfInt: {
        // The result is the text, a slash and the stored length, so "Pop" with length 3 gives
        // "Pop/3". A null buffer gives "<NULL>", which keeps it distinct from an empty text, "/0".
        const auto &text = *reinterpret_cast<const DlnaDBText *>(at);
        // A length that disagrees with the text shows up as a difference.
        return text.pcBuf ? std::string(text.pcBuf) + "/" + std::to_string(text.ulLen) : "<NULL>";
    }
    // Subtitles are a counted array beside the record's plain fields, so the offset is not used
    // and the whole record is cast. This is valid only while the layout of the video record is the
    // one that carries this field type.
    case DlnaDBFieldType::SubTitles: {
        auto *v = static_cast<const DlnaVideoItemMetaData *>(record);
        std::string out;
        for (uint32_t i = 0; i < v->ulSubTitleCount; ++i)
            out += reinterpret_cast<const char *>(v->pstSubTitles[i].stLanguage.pucBuf) + std::string("=") +
                   reinterpret_cast<const char *>(v->pstSubTitles[i].stPath.pucBuf) + ";";
        return out;
    }
    // As with subtitles, the record is cast as a whole, here to the PVR type. The three strings of
    // a description may be null one by one, and each null is printed so that a missing title
    // cannot be mistaken for an empty one.
    case DlnaDBFieldType::Descriptions: {
        auto *p = static_cast<const DlnaPVRItemMetaData *>(record);
        std::string out;
        for (uint32_t i = 0; i < p->ulDescriptionCount; ++i)
            for (const DlnaString *s : {&p->pstDescriptions[i].stProgramLanguageCode,
                                        &p->pstDescriptions[i].stProgramTitle, &p->pstDescriptions[i].stProgramDes})
                out += (s->pucBuf ? reinterpret_cast<const char *>(s->pucBuf) : "<NULL>") + std::string(";");
        return out;
    }
    }
    // Reached only by a type value that no case handles. The question mark then fails a comparison
    // with a real value instead of leaving the function without a result.
    return "?";
}

// Every field of an entry's record, by field name.
std::map<std::string, std::string> Fields(const DlnaDBResult &entry, bool withOneObjectFields = true) {
    // The map sorts by field name, so two records compare equal regardless of the order in their
    // layouts. A later field of the same name would overwrite an earlier one.
    std::map<std::string, std::string> out;
    const DlnaDBKindLayout *layout = DlnaDBLayoutOfKind(entry.ulKind);
    const void *record = DlnaDBRecordOf(&entry);
    // An unknown kind or an entry without a record gives an empty map. Two empty maps compare
    // equal, so a test that may meet such entries has to compare ulKind as well.
    if (!layout || !record)
        return out;
    for (size_t i = 0; i < layout->fieldCount; ++i) {
        const DlnaDBField &f = layout->fields[i];
        // Fields marked for the one-object read alone are left out on request, because a page
        // never fills them and the comparison between the two reads would fail on them.
        if (!withOneObjectFields && f.paths == DLNA_DB_READ_ONE)
            continue;
        // The subtitle and description fields stand for arrays and may have no column name, so
        // they get fixed keys by which the tests look them up.
        out[f.name ? f.name : (f.type == DlnaDBFieldType::SubTitles ? "subtitles" : "descriptions")] =
            FieldText(record, f);
    }
    return out;
}

// Rows of a kind table whose values name their own place in the wide join:
// an integer column holds its column number there, a text column its name
// (an Id text its column number). blockStart: the table's first column.
void InsertSelfDescribingRow(const std::string &table, int objectId, int blockStart) {
    std::string columns, values;
    for (const Row &c : Query("PRAGMA table_info(" + table + ")")) {  // cid, name, type, ...
        const int column = blockStart + std::stoi(c[0]);
        const std::string &name = c[1], &type = c[2];
        // ObjectId has to be the real id or the joins would not find the row. Id gets its number
        // in quotes because the column is text whose content must still convert to an integer. The
        // type names are compared exactly, so a column declared in some other way receives its own
        // name as text.
        std::string value = name == "ObjectId" ? std::to_string(objectId)
                            : name == "Id"     ? "'" + std::to_string(column) + "'"
                            : type == "INTEGER" || type == "LONG" || type == "BIGINT" ? std::to_string(column)
                                                                                      : "'" + name + "'";
        // Both lists grow in the same pass, so the names and values stay paired. The comma is put
        // before an element unless the list is still empty.
        columns += (columns.empty() ? "" : ",") + name;
        values += (values.empty() ? "" : ",") + value;
    }
    Exec("INSERT INTO " + table + " (" + columns + ") VALUES(" + values + ")");
}

// One object of every kind: writers for photo, music and video, rows for
// the kinds whose writers live elsewhere, the default tree for the rest.
class Records : public ContentDbTest {
protected:
    // These ids are chosen by hand and lie above the 101 to 113 that the writers hand out in
    // SetUp. Tests that add further rows use 504 and the numbers from 600, so a new constant must
    // avoid those too.
    static constexpr uint32_t kEpg = 500, kChannel = 501, kDownload = 502, kPvr = 503;

    // The order of the calls fixes the ids: each writer takes the next free numbers, and the tests
    // use literals such as 104, 106 and 112. Adding an object in the middle shifts all ids after
    // it, so new ones belong after the video or need ids of their own.
    void SetUp() override {
        ContentDbTest::SetUp();
        OpenNew();
        ASSERT_EQ(AddFolder(DLNA_DB_FILE_SYSTEM_ID, "media", &folder_), 0u);  // 101
        ASSERT_EQ(AddPhoto(folder_, "p.jpg", &photo_, &photoId_), 0u);        // 102, ref 103
        ASSERT_EQ(AddMusic(folder_, "m.mp3", &music_, &musicId_), 0u);        // 104, refs 105 107 109 111
        // The subtitles have to be set before AddVideo, which writes what the struct holds at that
        // moment. Their order here is the order expected back from the read.
        video_.subtitles = {{"en", "/subs/film.en.srt"}, {"de", "/subs/film.de.srt"}};
        ASSERT_EQ(AddVideo(folder_, "v.mp4", &video_, &videoId_), 0u);  // 112, ref 113
        InsertItemRows(kEpg, DLNA_DB_EPG_ROOT_ID, "Event", "object.item.epgItem", "DLNAEpgItemTable");
        InsertSelfDescribingRow("DLNAEpgItemTable", kEpg, 103);
        // A channel is reached in two steps: its items row names DLNAVideoItemTable, and the row
        // added there names the broadcast table that holds its own columns. The literal 501 has to
        // stay equal to kChannel.
        InsertItemRows(kChannel, DLNA_DB_CHANNEL_GROUP_ID, "Channel", "object.item.videoItem.videoBroadcast",
                       "DLNAVideoItemTable");
        Exec("INSERT INTO DLNAVideoItemTable (ObjectId, TargetTableType) VALUES(501, 'DLNAVideoBroadcastItemTable')");
        InsertSelfDescribingRow("DLNAVideoBroadcastItemTable", kChannel, 86);
        InsertItemRows(kDownload, DLNA_DB_DOWNLOAD_ID, "Download", "object.item.download", "DLNADownloadItemTable");
        InsertSelfDescribingRow("DLNADownloadItemTable", kDownload, 142);
        InsertItemRows(kPvr, DLNA_DB_PVR_ID, "Recording", "object.item.pvrItem", "DLNAPVRItemTable");
        InsertSelfDescribingRow("DLNAPVRItemTable", kPvr, 156);
        // Two descriptions for the recording, the second with a null title, so that both the
        // repetition and the null can be checked. The literal 503 has to stay equal to kPvr.
        Exec(
            "INSERT INTO DLNAMediaExtendInfoTable (ObjectId, ExtendType, ExtendValue1, ExtendValue2, ExtendValue3) "
            "VALUES(503, 0, 'en', 'News', 'The news'), (503, 0, 'fr', NULL, 'Les nouvelles')");
    }

    // The entry of objectId in the page of its parent's children.
    void PageEntryOf(uint32_t objectId, DlnaDBChildrenPage *page, const DlnaDBResult **entry) {
        *entry = nullptr;
        // The parent is read from the database rather than passed in, so a caller needs nothing
        // but the object's id, for references as well as for their targets.
        int32_t parent =
            std::stoi(One("SELECT ParentId FROM DLNAObjectTable WHERE ObjectId = " + std::to_string(objectId)));
        // A failed ASSERT leaves only this helper, not the test that called it. The entry is null
        // by then, which is why callers check the pointer before they use it.
        ASSERT_EQ(DlnaDBGetChildrenPage(parent, 0, 0, page), 0u);
        for (uint32_t i = 0; i < page->ulReturned; ++i) {
            DlnaDBCommonFields common{};
            // The entry found points into the page, so the page must outlive any use of it. If the
            // id is not among the children, the pointer stays null.
            if (DlnaDBGetCommonFields(&page->entries[i], &common) && common.iObjectId == static_cast<int32_t>(objectId))
                *entry = &page->entries[i];
        }
    }

    uint32_t folder_ = 0, photoId_ = 0, musicId_ = 0, videoId_ = 0;
    Photo photo_;
    Music music_;
    Video video_;
};

// Origin table and column of a statement's result columns.
struct Origins {
    // The statement is prepared but never stepped, since SQLite knows the origin of the columns
    // from the prepared statement alone. EXPECT is used because the fatal assertions of GoogleTest
    // cannot stand in a constructor. After a failed prepare stmt is null.
    explicit Origins(const std::string &sql) {
        EXPECT_EQ(sqlite3_prepare_v2(DlnaDBConnection(), sql.c_str(), -1, &stmt, nullptr), SQLITE_OK)
            << sqlite3_errmsg(DlnaDBConnection()) << " in " << sql;
    }
    // Finalizing a null statement does nothing, so a failed prepare needs no special case. The
    // object owns its statement and should not be copied, as both copies would finalize it.
    ~Origins() { sqlite3_finalize(stmt); }
    // A count of -1 can match no expected number of columns, so a statement that failed to prepare
    // also fails the count check.
    int Count() const { return stmt ? sqlite3_column_count(stmt) : -1; }
    // SQLite reports the real table and column, not an alias: a column selected through A or C in
    // the joins still comes back as DLNAObjectTable. A column that is an expression has no origin
    // and gives "?.?". These functions exist only when SQLite is built with column metadata.
    std::string At(int column) const {
        const char *table = stmt ? sqlite3_column_table_name(stmt, column) : nullptr;
        const char *name = stmt ? sqlite3_column_origin_name(stmt, column) : nullptr;
        return std::string(table ? table : "?") + "." + (name ? name : "?");
    }
    sqlite3_stmt *stmt = nullptr;
};

// The two column map tests walk this list, so a kind with a layout that is missing here is not
// covered by them.
const uint32_t kAllKinds[] = {15, 16, 17, 19, 20, 21, 22, 24, 25, 26, 27, 30, 31};

// The columns of the wide join, in both forms of its statement, are the
// ones the record fields name.
TEST_F(Records, ColumnMapOfThePages) {
    // This form takes its ids from the search view, while the children form takes them from a
    // parent. Both end in the same join tail, so the record columns must fall on the same numbers
    // in either.
    const std::string searchForm =
        "select * from (select C.* From (SELECT ObjectId FROM DLNASearchItemsObjectView where MediaType = 1 ORDER "
        "BY Title ASC LIMIT 0 , 10) B LEFT JOIN DLNAObjectTable C ON B.ObjectId = C.ObjectId ) As A LEFT JOIN "
        "DLNAObjectBasePropertiesTable ON A.ObjectId = DLNAObjectBasePropertiesTable.ObjectId or A.ReferenceID = "
        "DLNAObjectBasePropertiesTable.ObjectId " +
        std::string(DLNA_DB_WIDE_JOIN_TAIL) + ";";
    const std::pair<const char *, std::string> forms[] = {
        {"children page", DlnaDBChildrenPageSql(101, 100, 0).str()},
        {"search page", searchForm},
    };
    for (const auto &form : forms) {
        SCOPED_TRACE(form.first);
        Origins origins(form.second);
        // The layouts address columns by number, so a column added to one of the joined tables
        // moves all those behind it. The total catches such a change even when it sits behind the
        // last mapped field.
        EXPECT_EQ(origins.Count(), 177);
        for (uint32_t kind : kAllKinds) {
            const DlnaDBKindLayout *layout = DlnaDBLayoutOfKind(kind);
            ASSERT_NE(layout, nullptr) << kind;
            for (size_t i = 0; i < layout->fieldCount; ++i) {
                const DlnaDBField &f = layout->fields[i];
                // A negative column marks a field that is not filled from the wide join, so there
                // is no origin to compare.
                if (f.column >= 0) {
                    EXPECT_EQ(origins.At(f.column), std::string(f.table) + "." + f.name)
                        << "kind " << kind << " column " << f.column;
                }
            }
        }
    }
}

// The one-object read's two statements place the same columns where the
// map expects them.
TEST_F(Records, ColumnMapOfTheOneObjectRead) {
    // The head statement yields the columns up to 20 under their wide join numbers. Column 21 is
    // an extra one, the table type of a video row, and is not the wide join's column 21.
    Origins head(DlnaDBObjectHeadSql(101).str());
    EXPECT_EQ(head.At(21), "DLNAVideoItemTable.TargetTableType");
    for (uint32_t kind : kAllKinds) {
        const DlnaDBKindLayout *layout = DlnaDBLayoutOfKind(kind);
        // The second statement selects just the tables of this kind, at most two, one after the
        // other. Its columns are thus numbered from 0 and not as in the wide join.
        Origins rows(DlnaDBObjectKindSql(kind, 101).str());
        for (size_t i = 0; i < layout->fieldCount; ++i) {
            const DlnaDBField &f = layout->fields[i];
            if (f.column < 0)
                continue;
            const std::string expect = std::string(f.table) + "." + f.name;
            // Columns 0 to 20 come from the head statement with their number unchanged. Those
            // above are looked up in the kind's own statement.
            if (f.column <= 20) {
                EXPECT_EQ(head.At(f.column), expect) << "kind " << kind;
                continue;
            }
            // Turns a wide join column into a column of the kind's statement: the counts of the
            // tables already passed, plus the distance from the start of the table that holds it.
            // Suppose the tables start at 30 with 5 columns and at 50 with 4: column 52 lies in
            // the second and becomes 5 + 52 - 50 = 7. It stays -1 if neither table covers the
            // column.
            int local = -1;
            for (int t = 0, at = 0; t < 2 && layout->tables[t].name; at += layout->tables[t++].count)
                if (f.column >= layout->tables[t].first && f.column < layout->tables[t].first + layout->tables[t].count)
                    local = at + f.column - layout->tables[t].first;
            ASSERT_GE(local, 0) << "kind " << kind << ": " << f.name << " in none of its tables";
            EXPECT_EQ(rows.At(local), expect) << "kind " << kind;
        }
    }
}

// The kinds whose writers live elsewhere: each field holds the value of the
// column that names it, on both reads.
TEST_F(Records, KindsFromTheirOwnColumns) {
    const std::pair<uint32_t, uint32_t> objects[] = {{kEpg, DLNA_DB_OBJ_EPG_ITEM},
                                                     {kChannel, DLNA_DB_OBJ_CHANNEL_ITEM},
                                                     {kDownload, DLNA_DB_OBJ_DOWNLOAD_ITEM},
                                                     {kPvr, DLNA_DB_OBJ_PVR_ITEM}};
    for (const auto &object : objects) {
        SCOPED_TRACE(object.second);
        EntryPtr one;
        ASSERT_EQ(ReadOne(object.first, &one), 0u);
        // The kind is asserted before the layout is used, as the loop below would otherwise look
        // for the fields of one kind in the record of another.
        ASSERT_EQ(one->ulKind, object.second);
        const DlnaDBKindLayout *layout = DlnaDBLayoutOfKind(object.second);
        std::map<std::string, std::string> fields = Fields(*one.entry);
        for (size_t i = 0; i < layout->fieldCount; ++i) {
            const DlnaDBField &f = layout->fields[i];
            // The rows of the two shared tables hold ordinary values such as the title and the
            // parent, not their own column numbers, so the self-describing rule does not apply to
            // them. Fields without a table, such as the descriptions, are skipped as well.
            if (!f.table || strcmp(f.table, "DLNAObjectTable") == 0 ||
                strcmp(f.table, "DLNAObjectBasePropertiesTable") == 0)
                continue;
            // A text field must hold its own column name with the right length. An integer kept as
            // text must hold the column number: column 156 gives "156/3". The remaining types give
            // the bare number.
            std::string expect = f.type == DlnaDBFieldType::Text
                                     ? std::string(f.name) + "/" + std::to_string(strlen(f.name))
                                 : f.type == DlnaDBFieldType::TextOfInt
                                     ? std::to_string(f.column) + "/" + std::to_string(std::to_string(f.column).size())
                                     : std::to_string(f.column);
            EXPECT_EQ(fields[f.name], expect) << f.name;
        }
        EXPECT_EQ(fields["ObjectId"], std::to_string(object.first));
        // The value -1 marks an object that refers to no other.
        EXPECT_EQ(fields["ReferenceID"], "-1");
    }
    EntryPtr pvr;
    ASSERT_EQ(ReadOne(kPvr, &pvr), 0u);
    // The descriptions come back in the order the rows were inserted, and the null title stays
    // null instead of dropping its description.
    EXPECT_EQ(Fields(*pvr.entry)["descriptions"], "en;News;The news;fr;<NULL>;Les nouvelles;");
}

TEST_F(Records, RecordsOfTheWritersRows) {
    EntryPtr music;
    ASSERT_EQ(ReadOne(musicId_, &music), 0u);
    ASSERT_EQ(music->ulKind, DLNA_DB_OBJ_MUSIC_ITEM);
    auto *m = music.As<DlnaAudioItemMetaData>();
    // The numbers 104 and 101 follow from the order of the writers in SetUp. The other expected
    // values are those the fixture gives its track.
    EXPECT_EQ(m->iObjectId, 104);
    EXPECT_EQ(m->iParentId, 101);
    EXPECT_EQ(m->iReferenceID, -1);
    EXPECT_EQ(Text(m->stTitle), "Song");
    EXPECT_EQ(Text(m->stClass), "object.item.audioItem.musicTrack");
    EXPECT_EQ(Text(m->stMusicURI), music_.uri);
    EXPECT_EQ(Text(m->stGenre), "Pop");
    EXPECT_EQ(Text(m->stArtist), "Artist");
    EXPECT_EQ(Text(m->stAlbum), "Album");
    EXPECT_EQ(Text(m->stLyricURI), "");
    EXPECT_EQ(m->llSize, 4000000);
    EXPECT_EQ(m->iBitrate, 320000);
    EXPECT_EQ(m->iIsShared, 1);

    EntryPtr video;
    ASSERT_EQ(ReadOne(videoId_, &video), 0u);
    ASSERT_EQ(video->ulKind, DLNA_DB_OBJ_VIDEO_ITEM);
    auto *v = video.As<DlnaVideoItemMetaData>();
    EXPECT_EQ(Text(v->stVideoURI), video_.uri);
    EXPECT_EQ(v->llSize, 700000000);
    EXPECT_EQ(v->iWidth, 1920);
    EXPECT_EQ(v->iHeight, 1080);
    EXPECT_EQ(Text(v->stMimeType), video_.mime);
    EXPECT_EQ(Fields(*video.entry)["subtitles"], "en=/subs/film.en.srt;de=/subs/film.de.srt;");

    EntryPtr photo;
    ASSERT_EQ(ReadOne(photoId_, &photo), 0u);
    ASSERT_EQ(photo->ulKind, DLNA_DB_OBJ_PHOTO_ITEM);
    auto *p = photo.As<DlnaImageItemMetaData>();
    EXPECT_EQ(Text(p->stPhotoURI), photo_.uri);
    // The size needs more than 32 bits, so a field or column read cut to an int would fail here.
    EXPECT_EQ(p->llSize, 123456789012LL);
    EXPECT_EQ(p->iColorDepth, 24);

    // The track's containers: album 106, genre 108, artist 110.
    struct Container {
        uint32_t id, kind;
        std::map<std::string, std::string> fields;
    };
    // The music writer creates these containers next to the track, and the odd ids around them are
    // references to it. The expected texts use the form of FieldText, with the length behind the
    // slash.
    const Container containers[] = {
        {106,
         DLNA_DB_OBJ_ALBUM_CONTAINER,
         {{"Title", "Album/5"}, {"Description", "a song/6"}, {"Date", "0"}, {"ChildCount", "1"}}},
        {108, DLNA_DB_OBJ_GENRE_CONTAINER, {{"Title", "Pop/3"}, {"Genre", "Pop/3"}, {"Description", "a song/6"}}},
        {110, DLNA_DB_OBJ_PERSON_CONTAINER, {{"Title", "Artist/6"}, {"Genre", "Pop/3"}, {"Language", "en/2"}}},
    };
    for (const Container &c : containers) {
        EntryPtr entry;
        ASSERT_EQ(ReadOne(c.id, &entry), 0u) << c.id;
        EXPECT_EQ(entry->ulKind, c.kind);
        std::map<std::string, std::string> fields = Fields(*entry.entry);
        // Only the listed fields are compared. A name missing from the record yields an empty
        // string, which differs from all values expected here.
        for (const auto &f : c.fields)
            EXPECT_EQ(fields[f.first], f.second) << c.id << " " << f.first;
    }
}

// A reference carries its own ids and everything else of its target.
TEST_F(Records, ReferencesShowTheirTarget) {
    // The two music pairs are references 105 and 107 to track 104. Reference 107 is the one inside
    // album 106, so it checks a reference in a container that the writer made itself.
    const std::pair<uint32_t, uint32_t> references[] = {
        {photoId_ + 1, photoId_}, {musicId_ + 1, musicId_}, {musicId_ + 3, musicId_}, {videoId_ + 1, videoId_}};
    for (const auto &ref : references) {
        SCOPED_TRACE(ref.first);
        EntryPtr reference, target;
        ASSERT_EQ(ReadOne(ref.first, &reference), 0u);
        ASSERT_EQ(ReadOne(ref.second, &target), 0u);
        std::map<std::string, std::string> r = Fields(*reference.entry), t = Fields(*target.entry);
        EXPECT_EQ(r["ObjectId"], std::to_string(ref.first));
        EXPECT_EQ(r["ReferenceID"], std::to_string(ref.second));
        // The parents must differ, or the reference and its target would sit in the same container
        // and the test would prove less than it seems to.
        EXPECT_NE(r["ParentId"], t["ParentId"]);
        // With the three own ids taken out, whatever remains can be compared as a whole, including
        // the subtitles of the video.
        for (const char *own : {"ObjectId", "ReferenceID", "ParentId"})
            r.erase(own), t.erase(own);
        EXPECT_EQ(r, t);
    }
}

// The one-object read and the page read fill the same record.
TEST_F(Records, BothReadsAgree) {
    // The list mixes items, references to them and containers, since these take different ways
    // through the joins.
    const uint32_t objects[] = {photoId_,
                                photoId_ + 1,
                                musicId_,
                                musicId_ + 1,
                                106,
                                107,
                                108,
                                110,
                                videoId_,
                                videoId_ + 1,
                                kEpg,
                                kChannel,
                                kDownload,
                                kPvr,
                                DLNA_DB_CHANNEL_GROUP_ID,
                                DLNA_DB_EPG_ROOT_ID,
                                folder_};
    for (uint32_t id : objects) {
        SCOPED_TRACE(id);
        EntryPtr one;
        ASSERT_EQ(ReadOne(id, &one), 0u);
        DlnaDBChildrenPage page;
        const DlnaDBResult *inPage = nullptr;
        PageEntryOf(id, &page, &inPage);
        // This has to be asserted here because a fatal failure inside PageEntryOf returns to this
        // point and the loop would go on with a null entry.
        ASSERT_NE(inPage, nullptr);
        EXPECT_EQ(inPage->ulKind, one->ulKind);
        // The fields of the one-object read are left out on both sides, as the page entry would
        // lack their values.
        std::map<std::string, std::string> a = Fields(*one.entry, false), b = Fields(*inPage, false);
        // A page reports the stored count; the one-object read counts.
        a.erase("ChildCount"), b.erase("ChildCount");
        EXPECT_EQ(a, b);
    }
}

// A page read as the children pages read it (the kept list, the objects'
// own rows, then each kind's rows) fills every record as the one statement
// over the wide join fills it, in the same order, for containers holding
// every kind, references, unshared objects and a video row of no kind.
TEST_F(Records, PagesReadWhatTheWideJoinReads) {
    // An unshared photo must still be listed in the same place by both reads, so one is made here
    // before the pages are compared.
    Exec("UPDATE DLNAObjectBasePropertiesTable SET IsShared = 0 WHERE ObjectId = " + std::to_string(photoId_));
    InsertItemRows(504, static_cast<int>(folder_), "No kind", "object.item.videoItem", "DLNAVideoItemTable");
    // The video row exists but names a table that belongs to no kind. Both reads must still return
    // an entry for it, so that the entries behind it keep their positions.
    Exec("INSERT INTO DLNAVideoItemTable (ObjectId, TargetTableType) VALUES(504, 'NoSuchTable')");
    // The casts are required: an unsigned variable may not be narrowed to a signed element inside
    // braces.
    const int32_t parents[] = {static_cast<int32_t>(folder_), DLNA_DB_ROOT_ID,      DLNA_DB_PHOTO_ALL_ID,
                               DLNA_DB_AUDIO_ALL_ID,          DLNA_DB_VIDEO_ALL_ID, DLNA_DB_AUDIO_ALBUM_ID,
                               DLNA_DB_AUDIO_ARTIST_ID,       DLNA_DB_AUDIO_GENRE_ID, DLNA_DB_EPG_ROOT_ID,
                               DLNA_DB_CHANNEL_GROUP_ID,      DLNA_DB_DOWNLOAD_ID,  DLNA_DB_PVR_ID,
                               106,  // the track's album: a reference
                               DLNA_DB_FILE_SYSTEM_ID};
    for (int32_t parent : parents) {
        SCOPED_TRACE(parent);
        // The capacity of 100 appears three times, as the array's size, the limit in the statement
        // and the maximum given to the read. The last must not exceed the first, or the read could
        // write past the array.
        DlnaDBResultArray wide(100);
        uint32_t filled = 0;
        ASSERT_EQ(DlnaDBGetMetadataBySql(DlnaDBChildrenPageSql(parent, 100, 0).c_str(), wide.data(), 100, &filled), 0u);
        DlnaDBChildrenPage page;
        ASSERT_EQ(DlnaDBGetChildrenPage(parent, 0, 0, &page), 0u);
        // The counts are asserted before the loop, since the index runs over both arrays.
        ASSERT_EQ(page.ulReturned, filled);
        for (uint32_t i = 0; i < filled; ++i) {
            // The kinds are compared apart from the fields because the row of no kind gives an
            // empty map on both sides, which would agree whatever the kinds were.
            EXPECT_EQ(page.entries[i].ulKind, wide[i].ulKind) << "entry " << i;
            std::map<std::string, std::string> paged = Fields(page.entries[i], false), joined = Fields(wide[i], false);
            // A container's count is the one its own pages list, not the
            // stored one that the wide join reads.
            if (paged.count("ChildCount")) {
                // The count of a page entry is checked against a separate count of the children
                // and then removed from both maps, so the comparison below covers the remaining
                // fields.
                uint32_t count = 0;
                ASSERT_EQ(DlnaDBGetDirectChildCount(std::stoi(paged.at("ObjectId")), &count), 0u);
                EXPECT_EQ(paged.at("ChildCount"), std::to_string(count)) << "entry " << i;
                paged.erase("ChildCount");
                joined.erase("ChildCount");
            }
            EXPECT_EQ(paged, joined) << "entry " << i;
        }
    }
}

// A search page (ids from the search view, then the same joins) reads the
// records that the one-object read gives, in the order of its ids, and
// never more than its array holds.
TEST_F(Records, SearchPagesReadTheSameRecords) {
    // The rows are ordered by ObjectId so that the simple query below can predict exactly which
    // ids come back and in what order.
    const std::string sql =
        "select * from (select C.* From (SELECT ObjectId FROM DLNASearchItemsObjectView where MediaType IN (1, 2, "
        "4) ORDER BY ObjectId ASC LIMIT 0 , 10) B LEFT JOIN DLNAObjectTable C ON B.ObjectId = C.ObjectId ) As A "
        "LEFT JOIN DLNAObjectBasePropertiesTable ON A.ObjectId = DLNAObjectBasePropertiesTable.ObjectId or "
        "A.ReferenceID = DLNAObjectBasePropertiesTable.ObjectId " +
        std::string(DLNA_DB_WIDE_JOIN_TAIL) + ";";
    DlnaDBResultArray entries(10);
    uint32_t filled = 0;
    ASSERT_EQ(DlnaDBGetMetadataBySql(sql.c_str(), entries.data(), 10, &filled), 0u);
    // Photo, music and video items and their references in the view.
    Rows expected = Query(
        "SELECT ObjectId FROM DLNASearchItemsObjectView WHERE MediaType IN (1, 2, 4) ORDER BY "
        "ObjectId LIMIT 10");
    // The loop indexes the expected rows by entry number, so equal sizes are a condition for it
    // and not just a further check.
    ASSERT_EQ(filled, expected.size());
    for (uint32_t i = 0; i < filled; ++i) {
        EntryPtr one;
        ASSERT_EQ(ReadOne(static_cast<uint32_t>(std::stoul(expected[i][0])), &one), 0u);
        std::map<std::string, std::string> a = Fields(*one.entry, false), b = Fields(entries[i], false);
        EXPECT_EQ(a, b) << "entry " << i;
    }
    // The same statement yields more rows than this array has room for. The read must stop at the
    // given maximum of 2 and report the number it filled, not the number it found.
    DlnaDBResultArray two(2);
    ASSERT_EQ(DlnaDBGetMetadataBySql(sql.c_str(), two.data(), 2, &filled), 0u);
    EXPECT_EQ(filled, 2u);
}

TEST_F(Records, DefaultContainers) {
    struct Case {
        uint32_t id, kind;
        std::map<std::string, std::string> fields;
    };
    // The values come from the default tree together with what SetUp adds. The channel group
    // counts 1 for the inserted channel, and the album list counts 1 for the album of the track,
    // while the video genres stay at 0.
    const Case cases[] = {
        {DLNA_DB_ROOT_ID, DLNA_DB_OBJ_SIMPLE_CONTAINER, {{"Title", "root/4"}, {"ChildCount", "8"}, {"ParentId", "-1"}}},
        {DLNA_DB_CHANNEL_GROUP_ID,
         DLNA_DB_OBJ_CHANNEL_GROUP,
         {{"ChannelGroupId", "0"},
          {"ChannelGroupName", "RootChannelGroup/16"},
          {"ChannelGroupNameId", "Root/4"},
          {"ChildCount", "1"}}},
        {DLNA_DB_EPG_ROOT_ID,
         DLNA_DB_OBJ_EPG_CONTAINER,
         {{"ChannelNr", "-1"},
          {"ChannelId", "-1/2"},
          {"ChannelName", "EpgRootContainer/16"},
          {"ChannelIdType", "DIGITAL/7"}}},
        {DLNA_DB_AUDIO_ALBUM_ID, DLNA_DB_OBJ_SIMPLE_CONTAINER, {{"ChildCount", "1"}, {"ConnectedPort", "<NULL>"}}},
        {DLNA_DB_VIDEO_GENRE_ID, DLNA_DB_OBJ_SIMPLE_CONTAINER, {{"ChildCount", "0"}}},
    };
    for (const Case &c : cases) {
        EntryPtr entry;
        ASSERT_EQ(ReadOne(c.id, &entry), 0u) << c.id;
        EXPECT_EQ(entry->ulKind, c.kind) << c.id;
        std::map<std::string, std::string> fields = Fields(*entry.entry);
        for (const auto &f : c.fields)
            EXPECT_EQ(fields[f.first], f.second) << c.id << " " << f.first;
    }
}

// ConnectedPort comes with the one-object read only, and only whole.
TEST_F(Records, ConnectedPort) {
    // The first member is an SQL literal with its quotes, the second the expected text with its
    // length. A port of 255 bytes still fits. One of 256 is dropped altogether instead of being
    // cut, unlike a long title, and an empty one counts as none.
    const std::pair<std::string, std::string> cases[] = {
        {"NULL", "<NULL>"},
        {"''", "<NULL>"},
        {"'usb1'", "usb1/4"},
        {"'" + std::string(255, 'p') + "'", std::string(255, 'p') + "/255"},
        {"'" + std::string(256, 'p') + "'", "<NULL>"}};
    for (const auto &c : cases) {
        Exec("UPDATE DLNAContainerALLTable SET ConnectedPort = " + c.first + " WHERE ObjectId = 101");
        EntryPtr entry;
        ASSERT_EQ(ReadOne(folder_, &entry), 0u);
        // The message shows just the first ten characters of the literal, which tells the cases
        // apart without printing 256 letters.
        EXPECT_EQ(Fields(*entry.entry)["ConnectedPort"], c.second) << c.first.substr(0, 10);
    }
}

TEST_F(Records, ObjectsThatCannotBeRead) {
    struct Case {
        const char *name;
        std::string prepare;
        uint32_t id;
        const char *log;
    };
    // The changes pile up, as all cases run on one database, so each case has an object of its
    // own. The last one reads reference 113 after its target 112 was already spoiled, and still
    // expects the message about its own table type. The photo's album is mandatory, whereas a null
    // genre of a track is accepted in a later test.
    const Case cases[] = {
        {"no such object", "", 9999, "Object with id 9999 is Not Present"},
        {"reference to a download",
         "INSERT INTO DLNAObjectTable VALUES(600, 101, 502, 'DLNAItemsALLTable');"
         "INSERT INTO DLNAItemsALLTable VALUES(600, 1, 1, 'DLNADownloadItemTable')",
         600, "Object with ReferenceID 502"},
        {"reference to a recording",
         "INSERT INTO DLNAObjectTable VALUES(601, 101, 503, 'DLNAItemsALLTable');"
         "INSERT INTO DLNAItemsALLTable VALUES(601, 1, 1, 'DLNAPVRItemTable')",
         601, "Object with ReferenceID 503"},
        {"reference to a container",
         "INSERT INTO DLNAObjectTable VALUES(602, 101, 7, 'DLNAContainerALLTable');"
         "INSERT INTO DLNAContainerALLTable VALUES(602, 1, 1, 0, 0, 'NO_TABLE', NULL)",
         602, "Object with ReferenceID 7"},
        {"reference whose target is gone",
         "INSERT INTO DLNAObjectTable VALUES(603, 101, 9998, 'DLNAItemsALLTable');"
         "INSERT INTO DLNAItemsALLTable VALUES(603, 1, 1, 'DLNAImageItemTable')",
         603, "Object with ReferenceID 9998"},
        {"photo without an album", "UPDATE DLNASingleBoxImageItemTable SET Album = NULL WHERE ObjectId = 102", 102,
         "any mandatory column is NULL"},
        {"item without its items row",
         "INSERT INTO DLNAObjectTable VALUES(604, 101, -1, 'DLNAItemsALLTable');"
         "INSERT INTO DLNAObjectBasePropertiesTable VALUES(604, 'x', 'y', 0, 0, 1)",
         604, "Object with id 604 is Not Present in the DLNAItemsALLTable"},
        {"music without its resource row", "DELETE FROM DLNASingleBoxAudioItemTable WHERE ObjectId = 104", 104,
         "Object with id 104 is Not Present in the DLNAAudioItemTable"},
        {"unknown kind", "UPDATE DLNAItemsALLTable SET TargetTableType = 'Nonsense' WHERE ObjectId = 112", 112,
         "DlnaFindObjectMetaDataType in invalid."},
        {"object table names no table", "UPDATE DLNAObjectTable SET TargetTableType = 'X' WHERE ObjectId = 113", 113,
         "Invalid  Target_Table_Type: X"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.prepare.empty())
            Exec(c.prepare);
        // The capture starts after the preparation and lasts for one round, so a message from an
        // earlier case cannot satisfy this one.
        testsupport::LogCapture log;
        // The address is a marker that is compared but never dereferenced. A failed read must not
        // store anything through the pointer, not even null, so callers cannot rely on a failure
        // to clear it.
        DlnaDBResult *out = reinterpret_cast<DlnaDBResult *>(0x1);  // must stay untouched
        EXPECT_EQ(DlnaDBGetMetadata(c.id, &out), 1u);
        EXPECT_EQ(out, reinterpret_cast<DlnaDBResult *>(0x1));
        EXPECT_TRUE(log.Contains(c.log));
    }
}

// The one-object read cuts long texts to its buffers, never inside a
// character; the page read copies them whole.
TEST_F(Records, CutsEndOnCharacterBoundaries) {
    // Builds the text from whole characters, so n counts characters and not bytes: 600 characters
    // of 2 bytes make 1200 bytes.
    auto repeat = [](const std::string &s, size_t n) {
        std::string out;
        while (n--)
            out += s;
        return out;
    };
    struct Case {
        const char *name;
        std::string table, column;  // of the photo's rows
        std::string text;
        size_t expectBytes;  // after the one-object read's cut
    };
    // A title keeps at most 1023 bytes, an album 255, and a character that does not fit whole is
    // left out. For titles, 511 characters of 2 bytes make 1022, 341 of 3 make 1023 and 255 of 4
    // make 1020. For albums, 85 characters of 3 bytes fill 255 exactly, while after 254 letters a
    // 2-byte character would end at 256 and is dropped.
    const Case cases[] = {
        {"title, 2-byte characters", "DLNAObjectBasePropertiesTable", "Title", repeat("\xC3\xA9", 600), 1022},
        {"title, 3-byte characters", "DLNAObjectBasePropertiesTable", "Title", repeat("\xE2\x82\xAC", 400), 1023},
        {"title, 4-byte characters", "DLNAObjectBasePropertiesTable", "Title", repeat("\xF0\x9F\x8E\xB5", 300), 1020},
        {"album, 3-byte characters", "DLNASingleBoxImageItemTable", "Album", repeat("\xE2\x82\xAC", 100), 255},
        {"album, ASCII then a 2-byte character at the cut", "DLNASingleBoxImageItemTable", "Album",
         std::string(254, 'a') + "\xC3\xA9" + "tail", 254},
        {"album that fits", "DLNASingleBoxImageItemTable", "Album", repeat("\xC3\xA9", 127), 254},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The text goes into the SQL literal unescaped, so a new case must not contain a single
        // quote.
        Exec("UPDATE " + c.table + " SET " + c.column + " = '" + c.text + "' WHERE ObjectId = 102");
        EntryPtr one;
        ASSERT_EQ(ReadOne(photoId_, &one), 0u);
        auto *p = one.As<DlnaImageItemMetaData>();
        const DlnaDBText &text = c.column == "Title" ? p->stTitle : p->stAlbum;
        // The length counts bytes, not characters, and has to match the cut text rather than the
        // stored one.
        EXPECT_EQ(text.ulLen, c.expectBytes);
        EXPECT_EQ(std::string(text.pcBuf), c.text.substr(0, c.expectBytes));
        DlnaDBChildrenPage page;
        const DlnaDBResult *inPage = nullptr;
        PageEntryOf(photoId_, &page, &inPage);
        ASSERT_NE(inPage, nullptr);
        auto *q = static_cast<const DlnaImageItemMetaData *>(DlnaDBRecordOf(inPage));
        // The page has no such limit, so the same row must come back here at its full length, up
        // to 1200 bytes for the titles.
        EXPECT_EQ(Text(c.column == "Title" ? q->stTitle : q->stAlbum), c.text);
    }
}

TEST_F(Records, NullColumnsGiveNoText) {
    Exec("UPDATE DLNAAudioItemTable SET Genre = NULL WHERE ObjectId = 104");
    // One column is set to null and the other to an empty text, to show that the read keeps them
    // apart. ConnectedPort is the exception, where an empty text is read as none.
    Exec("UPDATE DLNASingleBoxAudioItemTable SET Year = NULL, Copyright = '' WHERE ObjectId = 104");
    EntryPtr one;
    ASSERT_EQ(ReadOne(musicId_, &one), 0u);
    auto *m = one.As<DlnaAudioItemMetaData>();
    EXPECT_EQ(m->stGenre.pcBuf, nullptr);
    EXPECT_EQ(m->stGenre.ulLen, 0u);
    EXPECT_EQ(m->stYear.pcBuf, nullptr);
    ASSERT_NE(m->stCopyright.pcBuf, nullptr);  // an empty text is a text
    EXPECT_EQ(m->stCopyright.ulLen, 0u);
}

TEST_F(Records, Frees) {
    // A read entry, freed twice: the second free finds nothing to do.
    DlnaDBResult *entry = nullptr;
    ASSERT_EQ(DlnaDBGetMetadata(videoId_, &entry), 0u);
    DlnaDBFreeResult(entry);
    // The free releases the records but not the entry itself, so the entry may still be looked at.
    // The cleared pointer is what makes the second call harmless.
    EXPECT_EQ(entry->ppvRecords, nullptr);
    DlnaDBFreeResult(entry);
    // The entry itself belongs to the caller and goes back through free, after its records have
    // been released.
    free(entry);
    DlnaDBFreeResult(nullptr);

    // An id list: its slots are ids, never given to the allocator.
    uint32_t count = 0;
    DlnaDBResult *ids = nullptr;
    ASSERT_EQ(DlnaDBGetDirectChildIds(static_cast<int32_t>(folder_), 0, 0, &count, &ids), 0u);
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->bKeepRecords, 1u);
    // The folder directly holds the photo, the track and the video. Their references lie under
    // other containers and do not count.
    EXPECT_EQ(ids->ulRecordCount, 3u);
    // The flag bKeepRecords tells the free that the slots hold numbers. Without it the ids would
    // be passed to the allocator as if they were addresses.
    DlnaDBFreeResult(ids);
    free(ids);

    // The partial frees leave the rest of the record.
    ASSERT_EQ(DlnaDBGetMetadata(musicId_, &entry), 0u);
    // This pointer leads into the record owned by the entry, so it is valid through the partial
    // frees but not after DlnaDBFreeResult.
    auto *m = static_cast<DlnaAudioItemMetaData *>(DlnaDBRecordOf(entry));
    // Frees the title alone and sets its pointer to null, so that the later full free does not
    // release the same text again.
    DLNAFreeResultTitle(entry);
    EXPECT_EQ(m->stTitle.pcBuf, nullptr);
    EXPECT_NE(m->stClass.pcBuf, nullptr);
    // Takes the media fields, such as the URI, and leaves the class. The title is already gone at
    // this point, so the call must also cope with a record that was partly freed before.
    DLNAFreeObjectMetadata(entry);
    EXPECT_EQ(m->stMusicURI.pcBuf, nullptr);
    EXPECT_NE(m->stClass.pcBuf, nullptr);
    // Releases what the two partial frees left over, the class among it. The entry follows
    // separately, as above.
    DlnaDBFreeResult(entry);
    free(entry);
}

}  // namespace
}  // namespace contentdb_test
