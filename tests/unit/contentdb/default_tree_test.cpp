// The default container tree of a new database.
#include "tests/unit/contentdb/fixture.h"

namespace contentdb_test {
namespace {

TEST_F(ContentDbTest, NewDatabaseHoldsTheDefaultTree) {
    pgstDlnaDmsHdl->bIsRunning = 0;  // the tree needs no running server
    OpenNew();
    // ObjectId, ParentId, Title, Class, kind table,
    // ObjectUpdateId, ContainerUpdateId, ChildCount, TotalDeletedChildCount.
    const Rows expected = {
        {"0", "-1", "root", "object.container", "NO_TABLE", "9", "1", "1", "0"},
        {"1", "0", "Photo", "object.container", "NO_TABLE", "3", "1", "2", "0"},
        {"2", "0", "Audio", "object.container", "NO_TABLE", "5", "1", "4", "0"},
        {"3", "0", "Video", "object.container", "NO_TABLE", "4", "1", "3", "0"},
        {"5", "0", "ChannelGroup", "object.container.channelGroup", "DLNAChannelGroupTable", "1", "1", "0", "0"},
        {"6", "0", "EpgRootContainer", "object.container.epgContainer", "DLNAEpgContainerTable", "1", "1", "0", "0"},
        {"7", "0", "File_System", "object.container", "NO_TABLE", "1", "1", "0", "0"},
        {"8", "0", "DownloadContainer", "object.container.downloadContainer", "NO_TABLE", "1", "1", "0", "0"},
        {"9", "0", "PVRContainer", "object.container.pvrContainer", "NO_TABLE", "1", "1", "0", "0"},
        {"10", "1", "Photo_All", "object.container", "NO_TABLE", "1", "1", "0", "0"},
        {"11", "1", "Photo_Album", "object.container.album.photoAlbum", "NO_TABLE", "1", "1", "0", "0"},
        {"20", "2", "Audio_All", "object.container", "NO_TABLE", "1", "1", "0", "0"},
        {"21", "2", "Audio_Album", "object.container.album.musicAlbum", "NO_TABLE", "1", "1", "0", "0"},
        {"22", "2", "Audio_Genre", "object.container.genre.musicGenre", "NO_TABLE", "1", "1", "0", "0"},
        {"23", "2", "Audio_Artist", "object.container.person.musicArtist", "NO_TABLE", "1", "1", "0", "0"},
        {"30", "3", "Video_All", "object.container", "NO_TABLE", "1", "1", "0", "0"},
        {"31", "3", "Video_Genre", "object.container.genre.movieGenre", "NO_TABLE", "1", "1", "0", "0"},
        {"32", "3", "Video_Actor", "object.container.person", "NO_TABLE", "1", "1", "0", "0"},
    };
    // These are inner joins, so a container without its base row or its container row drops out
    // and shows up in the size check. The expected ObjectUpdateId is one plus the number of
    // children: Audio has four and stands at 5.
    Rows rows = Query(
        "SELECT o.ObjectId, o.ParentId, b.Title, b.Class, c.TargetTableType, c.ObjectUpdateId, c.ContainerUpdateId, "
        "c.ChildCount, c.TotalDeletedChildCount FROM DLNAObjectTable o JOIN DLNAObjectBasePropertiesTable b ON "
        "b.ObjectId = o.ObjectId JOIN DLNAContainerALLTable c ON c.ObjectId = o.ObjectId ORDER BY o.ObjectId");
    // Fatal, because the loop below indexes both lists by the same position.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << "container " << expected[i][0];
    // Counted without the joins, so an object that the query above would leave out is noticed
    // here.
    EXPECT_EQ(One("SELECT count(*) FROM DLNAObjectTable"), "18");
    // Counts the rows that break the rule: no default object is a reference, and each one is a
    // container.
    EXPECT_EQ(One("SELECT count(*) FROM DLNAObjectTable WHERE ReferenceID != -1 OR TargetTableType != "
                  "'DLNAContainerALLTable'"),
              "0");
    // The whole row is compared by position, so a column added to or moved in this table changes
    // the expected values.
    EXPECT_EQ(Query("SELECT * FROM DLNAChannelGroupTable"),
              (Rows{{"5", "0", "RootChannelGroup", "Root", "xmlns:dlna=\"urn:schemas-dlna-org:metadata-1-0/\""}}));
    EXPECT_EQ(Query("SELECT * FROM DLNAEpgContainerTable"), (Rows{{"6", "-1", "EpgRootContainer", "-1", "DIGITAL"}}));
    // The tree takes nothing of the server's counters.
    EXPECT_EQ(pgstDlnaDmsHdl->SystemUpdateID, 0u);
    // The default ids are fixed and not drawn from the counter, so it stays at the fixture's 100
    // and the first object a test adds gets 101.
    EXPECT_EQ(pgstDlnaDmsHdl->ulLastObjectId, 100u);
    EXPECT_EQ(pgstDlnaDmsHdl->uiUpdateTypeCnt, 0u);
}

// A failing container ends the opening: nothing stays open.
TEST_F(ContentDbTest, FailureInsideTheTreeClosesTheDatabase) {
    // The hook sees the text of a statement and returns the result code to use for it. Matching
    // "VALUES(23," lets the earlier containers be written first, so the failure comes in the
    // middle of the tree.
    DlnaDBSetFaultHook([](const char *sql) {
        return strstr(sql, "VALUES(23,") ? SQLITE_IOERR : SQLITE_OK;  // Audio_Artist, the audio writer's fourth
    });
    EXPECT_EQ(Open(1), 1u);
    // Both ways to reach the connection have to be empty after the failure.
    EXPECT_EQ(gDlnaDB, nullptr);
    EXPECT_EQ(DlnaDBConnection(), nullptr);
    // Cleared before the next opening, which would otherwise fail at the same container.
    DlnaDBSetFaultHook(nullptr);
    // The next opening replaces the half-written file.
    EXPECT_EQ(Open(1), 0u);
    // Exactly 18 objects show that the rows written before the failure were neither kept nor
    // doubled.
    EXPECT_EQ(One("SELECT count(*) FROM DLNAObjectTable"), "18");
}

TEST_F(ContentDbTest, ReusedDatabaseKeepsItsTree) {
    OpenNew();
    uint32_t folder = 0;
    // The folder is not part of the default tree, so a database built anew instead of reused would
    // lack it and the dumps would differ.
    ASSERT_EQ(AddFolder(DLNA_DB_FILE_SYSTEM_ID, "pics", &folder), 0u);
    // The dump reads through the server's connection, so it must be taken before the database is
    // closed.
    std::string before = Dump();
    DlnaDestroyDB();
    // Mode 0 opens the existing file, where mode 1 starts a new one.
    ASSERT_EQ(Open(0), 0u);
    EXPECT_EQ(Dump(), before);
}

}  // namespace
}  // namespace contentdb_test
