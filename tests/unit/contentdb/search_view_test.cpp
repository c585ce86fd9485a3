// The search view over every kind of object, filled through raw rows of
// the kinds whose writers come later.
#include "tests/unit/contentdb/fixture.h"

namespace contentdb_test {
namespace {

// Runs raw SQL on the database's own connection, past the writers. ASSERT needs a void function
// and ends only this helper, so a failed statement marks the test as failed while the caller
// carries on with its next row.
void Exec(const std::string &sql) {
    char *error = nullptr;
    ASSERT_EQ(sqlite3_exec(DlnaDBConnection(), sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
    sqlite3_free(error);
}

// An item with its object, base and items rows and one kind row.
void Item(int id, int reference, const char *upnpClass, const std::string &kindRow) {
    // Values go in by column position: the object's id, parent 7, the referenced object or -1 for
    // none, then the table that holds its item row.
    Exec("INSERT INTO DLNAObjectTable VALUES(" + std::to_string(id) + ",7," + std::to_string(reference) +
         ",'DLNAItemsALLTable')");
    // The second value is the update id, ten times the object id, so 204 must come back from the
    // view as 2040 and cannot be mistaken for the id itself.
    Exec("INSERT INTO DLNAItemsALLTable VALUES(" + std::to_string(id) + "," + std::to_string(id * 10) +
         ",1,'kind')");
    if (reference != -1)
        return;  // references share their target's base and kind rows
    // The title is derived from the id, 't204' for 204, which lets the expected rows show whose
    // base row the view used.
    Exec("INSERT INTO DLNAObjectBasePropertiesTable VALUES(" + std::to_string(id) + ",'t" + std::to_string(id) +
         "','" + upnpClass + "',0,0,1)");
    Exec(kindRow);
}

TEST_F(ContentDbTest, SearchViewBranches) {
    OpenNew();
    Item(200, -1, "object.item.audioItem.musicTrack",
         "INSERT INTO DLNASingleBoxAudioItemTable (ObjectId, DateAdded) VALUES(200, '2020-01-02')");
    // The class and kind row can be empty here, because Item returns before it uses them when a
    // reference is given.
    Item(201, 200, "", "");
    Item(202, -1, "object.item.videoItem",
         "INSERT INTO DLNASingleBoxVideoItemTable (ObjectId, VideoURI, MimeType, DateTaken) VALUES(202,'/v','m','2021')");
    Item(203, 202, "", "");
    Item(204, -1, "object.item.videoItem.videoBroadcast",
         "INSERT INTO DLNAVideoBroadcastItemTable VALUES(204,'1',5,'n','i',5,'DIGITAL','u','m',0,2,0,0,'','','','')");
    Item(205, -1, "object.item.epgItem",
         "INSERT INTO DLNAEpgItemTable (ObjectId, Id, ChannelNr, ChannelName, ChannelId, ChannelIdTYPE, ProgramTitle, "
         "ProgramId, ResContentSource, ResProgramRating, ResPlayState, VideoUri, MimeType, ScheduledStartTime) "
         "VALUES(205,'3',6,'n',6,'DIGITAL','p','pi',1,0,2,'u','m','2022-03-04')");
    Item(206, -1, "object.item.pvr",
         "INSERT INTO DLNAPVRItemTable (ObjectId, Id, MimeType, ScheduleId, CreateTime, StartTime, EndTime, "
         "ContentSource, ContentId, ParentScheduleId, RecordType, State) VALUES(206,4,'m','s1','c','st','et',0,'ci',"
         "'ps','rt',3)");
    Item(207, -1, "object.item.download",
         "INSERT INTO DLNADownloadItemTable (ObjectId, Id, AppMetadata, ProgramTitle, XDMRType, MimeType, XDatetime) "
         "VALUES(207,5,'a','p','x','m','d')");
    // A reference keeps its own ids and takes the rest from its target: 201 shows update id 2010
    // but title t200 and day 2020-01-02. The day comes from DateAdded for the track, DateTaken for
    // the video and ScheduledStartTime for the EPG event. The recording's StartTime and EndTime
    // appear in the scheduled columns, and it alone has a State other than -1. MediaType differs
    // for each kind, while a reference repeats that of its target.
    const Rows expected = {
        // ObjectId ReferenceID Title ObjectUpdateId DlnaDay ChannelNr ScheduledStartTime ResPlayState MediaType
        // ScheduledEndTime State ParentScheduleId ScheduleId ContentId RecordType
        {"200", "-1", "t200", "2000", "2020-01-02", "NULL", "NULL", "NULL", "1", "NULL", "-1", "NULL", "NULL", "NULL", "NULL"},
        {"201", "200", "t200", "2010", "2020-01-02", "NULL", "NULL", "NULL", "1", "NULL", "-1", "NULL", "NULL", "NULL", "NULL"},
        {"202", "-1", "t202", "2020", "2021", "NULL", "NULL", "NULL", "2", "NULL", "-1", "NULL", "NULL", "NULL", "NULL"},
        {"203", "202", "t202", "2030", "2021", "NULL", "NULL", "NULL", "2", "NULL", "-1", "NULL", "NULL", "NULL", "NULL"},
        {"204", "-1", "t204", "2040", "NULL", "5", "NULL", "NULL", "32", "NULL", "-1", "NULL", "NULL", "NULL", "NULL"},
        {"205", "-1", "t205", "2050", "2022-03-04", "6", "2022-03-04", "2", "16", "NULL", "-1", "NULL", "NULL", "NULL", "NULL"},
        {"206", "-1", "t206", "2060", "NULL", "NULL", "st", "NULL", "8", "et", "3", "ps", "s1", "ci", "rt"},
        {"207", "-1", "t207", "2070", "NULL", "NULL", "NULL", "NULL", "128", "NULL", "-1", "NULL", "NULL", "NULL", "NULL"},
    };
    // The filter drops the objects that a new database already holds, and the ordering is needed
    // because rows are compared by position below.
    Rows rows = Query("SELECT ObjectId, ReferenceID, Title, ObjectUpdateId, DlnaDay, ChannelNr, ScheduledStartTime, "
                      "ResPlayState, MediaType, ScheduledEndTime, State, ParentScheduleId, ScheduleId, ContentId, "
                      "RecordType FROM DLNASearchItemsObjectView WHERE ObjectId >= 200 ORDER BY ObjectId");
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << "object " << expected[i][0];
    // A container is matched by its own class and counters.
    EXPECT_EQ(Query("SELECT ObjectId, Title, class, ObjectUpdateId, MediaType FROM DLNASearchItemsObjectView WHERE "
                    "ObjectId = 1"),
              (Rows{{"1", "Photo", "object.container", "3", "64"}}));
}

}  // namespace
}  // namespace contentdb_test
