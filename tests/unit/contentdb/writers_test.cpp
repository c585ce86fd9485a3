// The writers: the rows of each rule, ids and update ids, duplicates.
#include <map>

#include "support/log_capture.h"
#include "tests/unit/contentdb/fixture.h"

namespace contentdb_test {
namespace {

// Each test starts on a freshly opened database, adds records through the writers and reads the
// tables back as rows of text. Object ids and SystemUpdateID run on from one addition to the next,
// so the expected numbers depend on the order of the calls: an extra addition early in a test
// shifts the values after it. Refusals are mostly checked by taking a Dump() before the call and
// comparing it with one taken after.
class Writers : public ContentDbTest {
protected:
    void SetUp() override {
        ContentDbTest::SetUp();
        OpenNew();
    }
    // A folder directly below File_System; the server raises the parent's count.
    uint32_t Folder(const char *name) {
        uint32_t id = 0;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns the id.
        EXPECT_EQ(AddFolder(DLNA_DB_FILE_SYSTEM_ID, name, &id), 0u);
        return id;
    }
    // The column order is a contract with the callers, which compare whole rows or index them: 0
    // is ContainerUpdateId, 1 ObjectUpdateId, 2 ChildCount, 3 TotalDeletedChildCount.
    static Row Counters(uint32_t container) {
        Rows rows = Query("SELECT ContainerUpdateId, ObjectUpdateId, ChildCount, TotalDeletedChildCount FROM "
                          "DLNAContainerALLTable WHERE ObjectId = " + std::to_string(container));
        // A container without a row gives an empty Row. Comparing that is fine, but a caller that
        // indexes the result has to know the container exists.
        return rows.empty() ? Row{} : rows[0];
    }
    // Keeps the order of the server's array, which PhotoAlbum relies on when it takes the last
    // entry as the newest class.
    static std::vector<std::string> ChangedClasses() {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < pgstDlnaDmsHdl->uiUpdateTypeCnt; ++i)
            out.emplace_back(reinterpret_cast<const char *>(pgstDlnaDmsHdl->pstUpdateTypes[i].pucBuf));
        return out;
    }
};

// One photo makes two objects: the item 102 in the folder, and the reference 103 under container
// 10, whose ReferenceID points back to 102. A plain object carries -1 there.
TEST_F(Writers, PhotoRowsInEveryTable) {
    uint32_t folder = Folder("pics");  // 101, SystemUpdateID 1
    Photo photo;
    photo.title = "Tom & Jerry's <best>";  // stored as given: escaping is the XML writer's
    uint32_t id = 0;
    ASSERT_EQ(AddPhoto(folder, "tom.jpg", &photo, &id), 0u);
    ASSERT_EQ(id, 102u);
    // The search table holds the date as a number. For 2014-05-03 this is 735110 + 150 + 3 -
    // 365030 = 370233, with months counted as 30 days.
    const std::string day = std::to_string(365 * 2014 + 30 * 5 + 3 - 365030);

    // The filter leaves out the folder, 101, and the lower ids that were there before it.
    EXPECT_EQ(Query("SELECT * FROM DLNAObjectTable WHERE ObjectId > 101"),
              (Rows{{"102", "101", "-1", "DLNAItemsALLTable"}, {"103", "10", "102", "DLNAItemsALLTable"}}));
    // Just one row for two objects: the reference 103 gets no title or class row of its own.
    EXPECT_EQ(Query("SELECT * FROM DLNAObjectBasePropertiesTable WHERE ObjectId > 101"),
              (Rows{{"102", "Tom & Jerry's <best>", "object.item.imageItem.photo", "0", "0", "1"}}));
    // The item carries update id 2 and its reference 3, as SystemUpdateID advances once for each
    // of them.
    EXPECT_EQ(Query("SELECT * FROM DLNAItemsALLTable"),
              (Rows{{"102", "2", "1", "DLNAImageItemTable"}, {"103", "3", "1", "DLNAImageItemTable"}}));
    EXPECT_EQ(Query("SELECT * FROM DLNAImageItemTable"),
              (Rows{{"102", "by the sea", "2014-05-03", "DLNASingleBoxImageItemTable"}}));
    EXPECT_EQ(Query("SELECT * FROM DLNASingleBoxImageItemTable"),
              (Rows{{"102", photo.mime, "640", "480", "123456789012", photo.uri, "2014-05-03", "Holidays",
                     photo.thumbnail, "24"}}));
    EXPECT_EQ(Query("SELECT * FROM DLNASearchImageVideoTable"), (Rows{{"102", day, "Tom & Jerry's <best>", "2"}}));
    EXPECT_EQ(Query("SELECT * FROM DLNASingleBoxIDRelationTable"), (Rows{{"102", "1", "Photo"}}));
    // Parents: the folder by the item (S = 2), Photo_All by the reference (S = 3).
    EXPECT_EQ(Counters(folder), (Row{"2", "3", "1", "0"}));
    // A parent's ContainerUpdateId is the S of the change below it and its ObjectUpdateId is S +
    // 1, so 4 here is already one ahead of the final SystemUpdateID.
    EXPECT_EQ(Counters(DLNA_DB_PHOTO_ALL_ID), (Row{"3", "4", "1", "0"}));
    EXPECT_EQ(pgstDlnaDmsHdl->SystemUpdateID, 3u);
    EXPECT_EQ(pgstDlnaDmsHdl->ulLastObjectId, 103u);
    EXPECT_EQ(ChangedClasses(), (std::vector<std::string>{"object.container.storageFolder",
                                                         "object.item.imageItem.photo"}));
}

// The extension decides, whatever its case: .JPEG passes, .gif or no extension leaves an empty
// ThumbnailsURI. The photo itself is stored either way.
TEST_F(Writers, ThumbnailOnlyWhenAPictureAPeerCanShow) {
    const std::pair<const char *, bool> cases[] = {
        {"/t/a.png", true}, {"/t/a.JPEG", true}, {"/t/a.gif", false}, {"/t/noextension", false}};
    // A new application id for each photo, since pushing a second one under the same id is
    // refused. The repeated file name p.jpg does no harm outside a scan.
    uint32_t appId = 10;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        Photo photo;
        photo.id = appId++;
        photo.thumbnail = c.first;
        uint32_t id = 0;
        ASSERT_EQ(AddPhoto(DLNA_DB_FILE_SYSTEM_ID, "p.jpg", &photo, &id), 0u);
        EXPECT_EQ(One("SELECT ThumbnailsURI FROM DLNASingleBoxImageItemTable WHERE ObjectId = " + std::to_string(id)),
                  c.second ? c.first : "");
    }
}

// SystemUpdateID passes from the largest u32 value to 0, in every row and
// counter that carries it.
TEST_F(Writers, UpdateIdsWrapAtTheLargestValue) {
    // The values are text because the queries return text. CU is ContainerUpdateId and OU
    // ObjectUpdateId, for the photo's folder and for Photo_All.
    struct Case {
        uint32_t start;
        const char *item, *ref, *folderCU, *folderOU, *allCU, *allOU;
    };
    // From 0xFFFFFFFF the item gets 0 and the reference 1, so Photo_All shows 1 and 2. From
    // 0xFFFFFFFE the item gets 4294967295 and the wrap falls inside the folder's own pair:
    // ContainerUpdateId 4294967295, ObjectUpdateId 0.
    const Case cases[] = {
        {0xFFFFFFFFu, "0", "1", "0", "1", "1", "2"},
        {0xFFFFFFFEu, "4294967295", "0", "4294967295", "0", "0", "1"},
    };
    uint32_t appId = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        uint32_t folder = Folder(("wrap" + std::to_string(appId)).c_str());
        // Set after the folder is made, because adding a folder advances SystemUpdateID too and
        // would use up the first step.
        pgstDlnaDmsHdl->SystemUpdateID = c.start;
        Photo photo;
        photo.id = appId++;
        uint32_t id = 0;
        ASSERT_EQ(AddPhoto(folder, "w.jpg", &photo, &id), 0u);
        // The reference takes the id right after its item's, as 102 and 103 do in
        // PhotoRowsInEveryTable.
        std::string item = std::to_string(id), ref = std::to_string(id + 1);
        EXPECT_EQ(One("SELECT ObjectUpdateId FROM DLNAItemsALLTable WHERE ObjectId = " + item), c.item);
        EXPECT_EQ(One("SELECT ObjectUpdateId FROM DLNASearchImageVideoTable WHERE ObjectId = " + item), c.item);
        EXPECT_EQ(One("SELECT ObjectUpdateId FROM DLNAItemsALLTable WHERE ObjectId = " + ref), c.ref);
        Row folderCounters = Counters(folder), all = Counters(DLNA_DB_PHOTO_ALL_ID);
        EXPECT_EQ(folderCounters[0], c.folderCU);
        EXPECT_EQ(folderCounters[1], c.folderOU);
        EXPECT_EQ(all[0], c.allCU);
        EXPECT_EQ(all[1], c.allOU);
    }
}

// Two different rules are at work. A push is refused with 1 when its application id is already in
// the relation table, whatever the file name. A scan ignores that id and answers 2001 when the
// same folder already holds the exact file name, whether a push or a scan stored it.
TEST_F(Writers, DuplicatePhotos) {
    // Quotes, an ampersand and LIKE's wildcards: compared as they are.
    static constexpr const char *kOdd = "Tom & Jerry's_%.jpg";
    struct Case {
        const char *name;
        bool firstScan, secondScan;
        uint32_t secondAppId;
        const char *firstFile, *secondFile;
        uint32_t secondFolderOffset;  // 1: the second file goes to another folder
        uint32_t result;
        const char *log;
    };
    const Case cases[] = {
        {"pushed twice under one id", false, false, 1, "a.jpg", "b.jpg", 0, 1, "Object 1 is already present in DB"},
        {"pushed under two ids", false, false, 2, "a.jpg", "a.jpg", 0, 0, nullptr},
        {"scan finds the name in the folder", true, true, 1, kOdd, kOdd, 0, 2001, "is Present"},
        {"scan after a push of the same file", false, true, 7, kOdd, kOdd, 0, 2001, "is Present"},
        {"scan: the name differs in case", true, true, 1, kOdd, "TOM & JERRY's_%.jpg", 0, 0, nullptr},
        {"scan: the name in another folder", true, true, 1, kOdd, kOdd, 1, 0, nullptr},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // New folder names in every round, so a scan cannot find a file left by an earlier case
        // and Folder does not meet a name already stored.
        uint32_t folder = Folder(("dup" + std::to_string(round)).c_str());
        uint32_t other = Folder(("other" + std::to_string(round++)).c_str());
        Photo first;
        first.title = "";  // titled by its file name, as the scanner's records are
        // Every round starts with application id 1 again. That works only because the relation
        // rows are deleted at the end of the round; otherwise a later push of id 1 would be
        // refused as in the first case.
        first.id = 1;
        gbSharedDirInvk = c.firstScan;
        ASSERT_EQ(AddPhoto(folder, c.firstFile, &first), 0u);
        // ulLastObjectId belongs to the reference, so the photo is one below it. A scanned photo
        // gets no relation row, a pushed one gets one.
        EXPECT_EQ(One("SELECT count(*) FROM DLNASingleBoxIDRelationTable WHERE ObjectId = " +
                      std::to_string(pgstDlnaDmsHdl->ulLastObjectId - 1)),
                  c.firstScan ? "0" : "1");

        // Taken after the first photo is in, so the comparison covers just what the second one
        // did.
        std::string before = Dump();
        testsupport::LogCapture log;
        Photo second;
        second.title = "";
        second.id = c.secondAppId;
        gbSharedDirInvk = c.secondScan;
        EXPECT_EQ(AddPhoto(c.secondFolderOffset ? other : folder, c.secondFile, &second), c.result);
        if (c.result != 0) {
            EXPECT_EQ(Dump(), before);
        }
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log));
        }
        // Back to push mode before the next round, whose folders are added before the flag is set
        // again.
        gbSharedDirInvk = 0;
        // Clean slate of relation rows for the next case.
        ASSERT_EQ(sqlite3_exec(DlnaDBConnection(), "DELETE FROM DLNASingleBoxIDRelationTable", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
    }
}

// The limit counts the bytes as given, not as quoted: 255 apostrophes become 510 in the SQL text
// and still fit, while 256 are refused. A refused photo leaves no row in any table.
TEST_F(Writers, TextsThatDoNotFitAreRefused) {
    struct Case {
        const char *name;
        std::string Photo::*field;
        size_t length;
        uint32_t result;
    };
    const Case cases[] = {
        {"title of 255 bytes", &Photo::title, 255, 0},
        {"title of 256 bytes", &Photo::title, 256, 1},
        {"path of 1023 bytes", &Photo::uri, 1023, 0},
        {"path of 1024 bytes", &Photo::uri, 1024, 1},
        {"description of 1024 bytes", &Photo::description, 1024, 1},
    };
    uint32_t appId = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Photo photo;
        photo.id = appId++;
        // Member access binds tighter than .*, so this reads as photo.*(c.field) and fills the
        // field the case names.
        photo.*c.field = std::string(c.length, '\'');  // doubled by the quoting: still one buffer each
        std::string before = Dump();
        EXPECT_EQ(AddPhoto(DLNA_DB_FILE_SYSTEM_ID, "x.jpg", &photo), c.result);
        if (c.result != 0) {
            EXPECT_EQ(Dump(), before);
        } else {
            // A fresh application id per case makes the count exact: 1 means this very photo was
            // stored.
            EXPECT_EQ(One("SELECT count(*) FROM DLNASingleBoxIDRelationTable WHERE Id = '" +
                          std::to_string(photo.id) + "'"),
                      "1");
        }
    }
}

TEST_F(Writers, StorageFolders) {
    // The writer copies this global into the folder's ConnectedPort column, which the query below
    // reads back.
    strcpy(g_acConnectedPort, "usb-1");
    DlnaDBRecordItem item{};
    for (uint32_t rule : {DLNA_DB_RULE_PHOTO_FOLDER, DLNA_DB_RULE_MUSIC_FOLDER, DLNA_DB_RULE_VIDEO_FOLDER}) {
        SCOPED_TRACE(rule);
        std::string name = "it's 100% _mine_ " + std::to_string(rule);
        // The item keeps a bare pointer into name, which lives for one pass of the loop, so it has
        // to be set again in each pass.
        item.astWord[0].pcText = name.c_str();
        uint32_t id = 0;
        ASSERT_EQ(AddWithItem(rule, DLNA_DB_FILE_SYSTEM_ID, &item, &id), 0u);
        // The slot is an output: the writer leaves the update id it used there, and both update id
        // columns of the new row must carry it.
        EXPECT_EQ(item.astWord[2].ulValue, pgstDlnaDmsHdl->SystemUpdateID);
        std::string sid = std::to_string(id), s = std::to_string(item.astWord[2].ulValue);
        // The join yields a row only if the folder has one in all three tables, so a missing part
        // shows as an empty result.
        EXPECT_EQ(Query("SELECT o.ParentId, o.ReferenceID, o.TargetTableType, b.Title, b.Class, c.ObjectUpdateId, "
                        "c.ContainerUpdateId, c.ChildCount, c.TargetTableType, c.ConnectedPort FROM DLNAObjectTable o, "
                        "DLNAObjectBasePropertiesTable b, DLNAContainerALLTable c WHERE o.ObjectId = b.ObjectId AND "
                        "o.ObjectId = c.ObjectId AND o.ObjectId = " + sid),
                  (Rows{{"7", "-1", "DLNAContainerALLTable", name, "object.container.storageFolder", s, s, "0",
                         "NO_TABLE", "usb-1"}}));
        // The same name again: the stored folder, nothing new.
        std::string before = Dump();
        // On 2001 the id is still filled in, so a caller can go on with the folder that exists.
        uint32_t again = 0;
        EXPECT_EQ(AddWithItem(rule, DLNA_DB_FILE_SYSTEM_ID, &item, &again), 2001u);
        EXPECT_EQ(again, id);
        EXPECT_EQ(Dump(), before);
    }
    // The writer leaves the parent's count to its caller.
    EXPECT_EQ(Counters(DLNA_DB_FILE_SYSTEM_ID)[2], "0");
}

TEST_F(Writers, ContainerReference) {
    uint32_t folder = Folder("refs");
    uint32_t before = pgstDlnaDmsHdl->SystemUpdateID;
    DlnaDBRecordItem item{};
    item.astWord[0].ulValue = DLNA_DB_PHOTO_ALBUM_ID;
    uint32_t id = 0;
    ASSERT_EQ(AddWithItem(DLNA_DB_RULE_CONTAINER_REFERENCE, folder, &item, &id), 0u);
    // Two steps: the reference row takes the first, before + 1, in both of its update id columns,
    // and the second ends the call.
    EXPECT_EQ(pgstDlnaDmsHdl->SystemUpdateID, before + 2);
    std::string u = std::to_string(before + 1);
    EXPECT_EQ(Query("SELECT * FROM DLNAObjectTable WHERE ObjectId = " + std::to_string(id)),
              (Rows{{std::to_string(id), std::to_string(folder), "11", "DLNAContainerALLTable"}}));
    EXPECT_EQ(Query("SELECT * FROM DLNAContainerALLTable WHERE ObjectId = " + std::to_string(id)),
              (Rows{{std::to_string(id), u, u, "0", "0", "NO_TABLE", "NULL"}}));
    // As with a photo's reference, no title or class is stored for it.
    EXPECT_EQ(One("SELECT count(*) FROM DLNAObjectBasePropertiesTable WHERE ObjectId = " + std::to_string(id)), "0");
    uint32_t again = 0;
    EXPECT_EQ(AddWithItem(DLNA_DB_RULE_CONTAINER_REFERENCE, folder, &item, &again), 2001u);
    EXPECT_EQ(again, id);
}

TEST_F(Writers, PhotoAlbum) {
    std::string title = "Summer \"24\" & friends", description = "it's all here", date = "2024-07-01";
    DlnaDmsCatalogInfo album{Str(title), Str(description), Str(date)};
    DlnaDBRecordItem item{};
    item.astWord[0].pvRecord = &album;
    ASSERT_EQ(AddWithItem(DLNA_DB_RULE_PHOTO_ALBUM, DLNA_DB_PHOTO_ALBUM_ID, &item), 0u);
    // An album is a single object, so the last id handed out is its own, unlike a photo, where the
    // last id is the reference's.
    std::string id = std::to_string(pgstDlnaDmsHdl->ulLastObjectId), s = std::to_string(pgstDlnaDmsHdl->SystemUpdateID);
    EXPECT_EQ(Query("SELECT o.ParentId, b.Title, b.Class, c.ObjectUpdateId, c.ContainerUpdateId, c.TargetTableType, "
                    "c.ConnectedPort, a.Date, a.Description, a.TargetTableType FROM DLNAObjectTable o, "
                    "DLNAObjectBasePropertiesTable b, DLNAContainerALLTable c, DLNAAlbumContainerTable a WHERE "
                    "o.ObjectId = b.ObjectId AND o.ObjectId = c.ObjectId AND o.ObjectId = a.ObjectId AND o.ObjectId = " +
                    id),
              (Rows{{"11", title, "object.container.album.photoAlbum", s, s, "DLNAAlbumContainerTable", "NULL", date,
                     description, "NO_TABLE"}}));
    EXPECT_EQ(ChangedClasses().back(), "object.container.album.photoAlbum");

    std::string before = Dump();
    testsupport::LogCapture log;
    EXPECT_EQ(AddWithItem(DLNA_DB_RULE_PHOTO_ALBUM, DLNA_DB_PHOTO_ALBUM_ID, &item), 2001u);
    EXPECT_TRUE(log.Contains("is already Present"));
    // A title not stored yet, so the result 1 comes from the 1024-byte description and not from
    // the duplicate check, which would answer 2001.
    std::string other = "other", longText(1024, 'd');
    DlnaDmsCatalogInfo tooLong{Str(other), Str(longText), Str(date)};
    item.astWord[0].pvRecord = &tooLong;
    EXPECT_EQ(AddWithItem(DLNA_DB_RULE_PHOTO_ALBUM, DLNA_DB_PHOTO_ALBUM_ID, &item), 1u);
    // Covers both refusals above, the duplicate and the overlong text.
    EXPECT_EQ(Dump(), before);
}

// Each case must be turned away with 1, its own log line and an unchanged database, so the log
// text tells which check answered.
TEST_F(Writers, DispatcherRefusals) {
    Photo photo;
    DlnaDBRecordItem photoItem{};
    photoItem.astWord[0].pcText = "p.jpg";
    // A photo request carries its file name in slot 0 and its record in slot 5; emptyItem leaves
    // both null.
    photoItem.astWord[5].pvRecord = photo.Info();
    DlnaDBRecordItem emptyItem{};
    DlnaDBRecordItem *photoItems[] = {&photoItem};
    DlnaDBRecordItem *emptyItems[] = {&emptyItem};
    // noItems still points at a usable array, so the count of 0 alone is what gets it refused.
    DlnaDBAddRecordsParam photoRequest{1, photoItems}, emptyRequest{1, emptyItems}, noItems{0, photoItems};
    struct Case {
        const char *name;
        uint32_t rule;
        bool running;
        DlnaDBAddRecordsParam *request;
        const char *log;
    };
    const Case cases[] = {
        {"photo while the server is stopped", DLNA_DB_RULE_PHOTO_ITEM, false, &photoRequest, "DMS is not init."},
        {"unknown rule", 999, true, &photoRequest, "Non Supported Rule or Invalid Input"},
        {"rule of another kind's writer", 109, true, &photoRequest, "Non Supported Rule or Invalid Input"},
        {"album without a request", DLNA_DB_RULE_PHOTO_ALBUM, true, nullptr, "pstInput is null"},
        {"folder without a name", DLNA_DB_RULE_PHOTO_FOLDER, true, &emptyRequest, "pstInput is null"},
        {"photo without a record", DLNA_DB_RULE_PHOTO_ITEM, true, &emptyRequest, "pstInput is null"},
        {"request without items", DLNA_DB_RULE_PHOTO_ITEM, true, &noItems, "Assert failure"},
    };
    std::string before = Dump();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set in every pass, so the stopped server of the first case does not carry over to the
        // others.
        pgstDlnaDmsHdl->bIsRunning = c.running;
        testsupport::LogCapture log;
        EXPECT_EQ(DlnaDBAddRecords(c.rule, DLNA_DB_FILE_SYSTEM_ID, c.request), 1u);
        EXPECT_TRUE(log.Contains(c.log));
        EXPECT_EQ(Dump(), before);
    }
}

TEST_F(Writers, ContainerCounters) {
    struct Case {
        const char *name;
        uint32_t rule, container, add, result;
        Row photoAll;  // ContainerUpdateId, ObjectUpdateId, ChildCount, TotalDeletedChildCount
    };
    // The rows build on each other: ChildCount goes to 1 and back to 0, then the deleted count
    // goes to 1 and stays. An unknown container returns 0 yet changes nothing here, while an
    // unsupported rule returns 1.
    const Case cases[] = {
        {"one more child", 120, 10, 1, 0, {"7", "8", "1", "0"}},
        {"one child less", 120, 10, 0, 0, {"7", "8", "0", "0"}},
        {"one more deleted child", 121, 10, 1, 0, {"7", "8", "0", "1"}},
        {"no such container", 120, 999, 1, 0, {"7", "8", "0", "1"}},
        {"another rule", 122, 10, 1, 1, {"7", "8", "0", "1"}},
    };
    // The update writes S = 7 and S + 1 = 8 without advancing S, so both ids stay the same through
    // all the cases.
    pgstDlnaDmsHdl->SystemUpdateID = 7;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DlnaDBUpdateRecords(c.rule, c.container, 0, c.add), c.result);
        EXPECT_EQ(Counters(DLNA_DB_PHOTO_ALL_ID), c.photoAll);
    }
}

// The folder of a directory is found through a file lying directly in it,
// comparing the directory exactly.
TEST_F(Writers, FolderOfADirectory) {
    const std::pair<const char *, const char *> files[] = {
        {"a_b", "/a_b/x.jpg"}, {"A", "/A/y.jpg"}, {"m%n", "/m%n/z.jpg"}, {"sub", "/d/sub/w.jpg"}};
    std::map<std::string, uint32_t> folders;
    uint32_t appId = 1;
    for (const auto &f : files) {
        folders[f.first] = Folder(f.first);
        Photo photo;
        photo.id = appId++;
        photo.uri = f.second;
        // The same file name everywhere, because the lookup goes by the directory part of PhotoURI
        // and not by the name or title.
        ASSERT_EQ(AddPhoto(folders[f.first], "file.jpg", &photo), 0u);
    }
    struct Case {
        const char *dir;
        const char *folder;  // nullptr: none
    };
    // /axb and /mXn would match if _ and % acted as wildcards, /a if case were ignored, /d/su if a
    // prefix were enough, and /d if files further down counted.
    const Case cases[] = {
        {"/a_b", "a_b"}, {"/axb", nullptr}, {"/A", "A"},       {"/a", nullptr},  {"/m%n", "m%n"},
        {"/mXn", nullptr}, {"/m", nullptr}, {"/d/sub", "sub"}, {"/d", nullptr},  {"/d/su", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dir);
        // A value that is no folder's id here, so a lookup that returns 0 without setting it fails
        // the comparison below.
        uint32_t found = 12345;
        EXPECT_EQ(DlnaDBIsDirExitst(c.dir, DLNA_TBL_SB_IMAGE_ITEM, "PhotoURI", &found), c.folder ? 0u : 1u);
        if (c.folder) {
            EXPECT_EQ(found, folders[c.folder]);
        }
    }
    uint32_t found = 0;
    // The column argument has to be a plain column name: one with extra SQL text gives 1, although
    // /a_b does hold a photo.
    EXPECT_EQ(DlnaDBIsDirExitst("/a_b", DLNA_TBL_SB_IMAGE_ITEM, "PhotoURI) OR (1=1", &found), 1u);
    // The same directory gives 1 for the video table, as just photos were added.
    EXPECT_EQ(DlnaDBIsDirExitst("/a_b", DLNA_TBL_SB_VIDEO_ITEM, "VideoURI", &found), 1u);
}

}  // namespace
}  // namespace contentdb_test
