// The server handle's life through the role life cycle, with the real SDK
// on a private loopback network: the start opens the content database in
// the application directory, the stop takes everything down, a restart
// resumes the stored counters, and a re-registration keeps them.
#include <sqlite3.h>
#include <sys/stat.h>


#include "contentdb/db.h"
#include "contentdb/writers.h"
#include "core/config.h"
#include "core/lifecycle.h"
#include "core/role_hooks.h"
#include "server/dms_private_files.h"
#include "server_fixture.h"

namespace servertest {
namespace {

int32_t Ignore(const char *, uint32_t) { return 0; }

class ServerLife : public ServerOnLoopbackTest {
protected:
    std::string DbPath() const { return appDir_ + "/zem_dlna_singlebox.db"; }

    // A new photo album, through the content database's writers: its id.
    static uint32_t AddAlbum(const char *title) {
        std::string t = title;
        DlnaDmsCatalogInfo album{{reinterpret_cast<unsigned char *>(t.data()), static_cast<uint32_t>(t.size())},
                                 {nullptr, 0},
                                 {nullptr, 0}};
        DlnaDBRecordItem item{};
        item.astWord[0].pvRecord = &album;
        DlnaDBRecordItem *items[] = {&item};
        DlnaDBAddRecordsParam request{1, items};
        EXPECT_EQ(DlnaDBAddRecords(DLNA_DB_RULE_PHOTO_ALBUM, DLNA_DB_PHOTO_ALBUM_ID, &request), 0u) << title;
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        return pgstDlnaDmsHdl->ulLastObjectId;
    }
    // One number read from the file beside the server's own connection.
    int64_t FromFile(const char *sql) const {
        sqlite3 *db = nullptr;
        int64_t value = -1;
        if (sqlite3_open_v2(DbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
                value = sqlite3_column_int64(stmt, 0);
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        return value;
    }
    struct Counters {
        uint32_t lastObjectId, systemUpdateId;
        bool operator==(const Counters &o) const {
            return lastObjectId == o.lastObjectId && systemUpdateId == o.systemUpdateId;
        }
    };
    static Counters Now() {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        return {pgstDlnaDmsHdl->ulLastObjectId, pgstDlnaDmsHdl->SystemUpdateID};
    }
};

TEST_F(ServerLife, AStartWithoutApplicationDirectoryFails) {
    DlnaClearStackConfig();
    EXPECT_EQ(DlnaApiInitModule(DLNA_INIT_MODE_DMS, nullptr), 1);
    EXPECT_FALSE(DlnaDmsHandleExists());
    EXPECT_EQ(DlnaApiGetRunningModules(), 0u);
    EXPECT_FALSE(sdk::UpnpIsInitialised());
    // With the directory the next start succeeds.
    EXPECT_EQ(StartServer(0), 0);
    EXPECT_EQ(DlnaApiGetRunningModules(), 1u);
}

TEST_F(ServerLife, StartOpensTheDatabaseAndStopTakesEverythingDown) {
    ASSERT_EQ(DlnaApiRegisterDmsCallback(DLNA_DMS_ADD_CONTAINER_IND, reinterpret_cast<void *>(&Ignore)), 0);
    ASSERT_EQ(StartServer(0), 0);
    struct stat st;
    EXPECT_EQ(stat(DbPath().c_str(), &st), 0) << "the database file is made in the application directory";
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        DlnaDmsHdl *h = pgstDlnaDmsHdl;
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->bIsRunning, 1u);
        EXPECT_EQ(h->bSharingEnabled, 1u);
        ASSERT_NE(h->pcUDN, nullptr);
        EXPECT_EQ(std::string(h->pcUDN).rfind("uuid:bb5e21ce-2222-11b2-f918-", 0), 0u) << h->pcUDN;
        // A new file: the counters start afresh.
        EXPECT_EQ(h->ulLastObjectId, 100u);
        EXPECT_EQ(h->SystemUpdateID, 0u);
        EXPECT_EQ(gLastChangeDelSize, 256u);
        EXPECT_STREQ(g_DLNADefaultDownloadContainerName, (appDir_ + "/LuMoraDmsDefaultUploadDir").c_str());
    }
    EXPECT_NE(gstPrivateFileList, nullptr);
    EXPECT_NE(gDlnaDB, nullptr);

    EXPECT_EQ(DlnaApiDestroyModule(DLNA_INIT_MODE_DMS), 0);
    EXPECT_FALSE(DlnaDmsHandleExists());
    EXPECT_EQ(gDlnaDB, nullptr);
    EXPECT_EQ(gstPrivateFileList, nullptr);
    EXPECT_EQ(g_DLNADefaultDownloadContainerName, nullptr);
    for (uint32_t slot = 0; slot < kDlnaDmsSlotCount; ++slot)
        EXPECT_EQ(DlnaDmsCallbackInSlot(slot), nullptr) << "slot " << slot;
    // The stop forgot the configuration: a start needs it again.
    EXPECT_EQ(DlnaApiInitModule(DLNA_INIT_MODE_DMS, nullptr), 1);
}

TEST_F(ServerLife, ARestartReopensTheFileAndResumesItsCounters) {
    ASSERT_EQ(StartServer(0), 0);
    uint32_t first = AddAlbum("Holidays");
    uint32_t second = AddAlbum("Birthdays");
    EXPECT_EQ(second, first + 1);
    ASSERT_EQ(DlnaApiDestroyModule(DLNA_INIT_MODE_DMS), 0);
    struct stat before;
    ASSERT_EQ(stat(DbPath().c_str(), &before), 0);

    ASSERT_EQ(StartServer(0), 0);
    struct stat after;
    ASSERT_EQ(stat(DbPath().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "mode 0 reuses the file";
    Counters resumed = Now();
    EXPECT_EQ(resumed.lastObjectId, second);
    EXPECT_EQ(static_cast<int64_t>(resumed.systemUpdateId),
              FromFile("SELECT MAX(ObjectUpdateId) FROM DLNAContainerALLTable"));
    EXPECT_GT(resumed.systemUpdateId, 0u);
    EXPECT_EQ(AddAlbum("Weddings"), second + 1) << "no ObjectId is given out twice";
}

TEST_F(ServerLife, ARenameKeepsTheCounters) {
    // Mode 1: the file is new, the counters start at 100 and 0 and live in
    // memory only; reading them again would hand ObjectIds out twice.
    ASSERT_EQ(StartServer(1), 0);
    uint32_t album = AddAlbum("Holidays");
    Counters before = Now();
    {
        std::lock_guard<std::mutex> lock(gAPIInitMutex);
        ASSERT_EQ(DlnaAdvtNewDeviceInfo(), 0);
    }
    EXPECT_TRUE(Now() == before);
    EXPECT_EQ(AddAlbum("Birthdays"), album + 1);
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    ASSERT_NE(pgstDlnaDmsHdl->pcUDN, nullptr) << "the new registration has its UDN";
}

TEST_F(ServerLife, ASecondCreationIsRefused) {
    ASSERT_EQ(StartServer(0), 0);
    EXPECT_EQ(DlnaDmsPreInit(), 1);
    EXPECT_TRUE(DlnaDmsIsRunning()) << "the running server is untouched";
}

}  // namespace
}  // namespace servertest
