// The application's ids handed out in one block.
#include <chrono>
#include <functional>
#include <future>
#include <mutex>

#include "contentdb/counters.h"
#include "contentdb/search_lists.h"
#include "core/lifecycle.h"
#include "server/dms_handle.h"
#include "tests/unit/contentdb/fixture.h"

namespace contentdb_test {
namespace {

// Gives each test a new database and the DMS module bit, without which the single-box calls answer
// 1004. The bit sits in a global that outlives the fixture, so TearDown takes it out again.
class SingleBox : public ContentDbTest {
protected:
    void SetUp() override {
        ContentDbTest::SetUp();
        OpenNew();
        // Only this one bit is set and later cleared, which leaves the bits of other modules as
        // they were.
        g_ulCurrentRunningModules |= DLNA_INIT_MODE_DMS;
    }
    void TearDown() override {
        g_ulCurrentRunningModules &= ~static_cast<uint32_t>(DLNA_INIT_MODE_DMS);
        ContentDbTest::TearDown();
    }
};

TEST_F(SingleBox, NoApplicationRecordsIsAFailure) {
    Photo scanned;
    gbSharedDirInvk = 1;  // a scan writes no relation row
    ASSERT_EQ(AddPhoto(DLNA_DB_FILE_SYSTEM_ID, "s.jpg", &scanned), 0u);
    // The flag is global, so it goes back to 0 at once; left at 1, later adds would still count as
    // part of a scan.
    gbSharedDirInvk = 0;
    // Both outputs start with values the call must not leave behind, a non-null pointer and a
    // count of 7, so the checks prove that the failing call resets them itself.
    char marker = 0;
    char *ids = &marker;
    uint32_t count = 7;
    // The scanned photo is in the database but has no relation row, and an empty relation table is
    // reported as failure 1, not as success with a count of 0.
    EXPECT_EQ(DlnaApiDmsDBSingleBoxSync(&ids, &count), 1u);
    EXPECT_EQ(ids, nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(SingleBox, OneSlotPerRecordInTableOrder) {
    // The ids are neither rising nor falling, so a list sorted by number or as text would not pass
    // for table order.
    const uint32_t appIds[] = {42, 7, 123456};
    for (uint32_t appId : appIds) {
        Photo photo;
        photo.id = appId;
        ASSERT_EQ(AddPhoto(DLNA_DB_FILE_SYSTEM_ID, "p.jpg", &photo), 0u);
    }
    char *ids = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(DlnaApiDmsDBSingleBoxSync(&ids, &count), 0u);
    ASSERT_EQ(count, 3u);
    // Each id takes a slot of fixed width padded with zero bytes: "42" starts at offset 0, "7" at
    // one slot length and "123456" at two. Replacing as many bytes as the text has keeps the whole
    // block at its size.
    std::string expected(3 * DLNA_DMS_SINGLEBOX_ID_LEN, '\0');
    for (size_t i = 0; i < 3; ++i) {
        std::string text = std::to_string(appIds[i]);
        expected.replace(i * DLNA_DMS_SINGLEBOX_ID_LEN, text.size(), text);
    }
    // The block is compared by length because it contains zero bytes; reading it as a C string
    // would stop after "42" and miss the padding and the later slots.
    EXPECT_EQ(std::string(ids, 3 * DLNA_DMS_SINGLEBOX_ID_LEN), expected);
    EXPECT_EQ(DlnaApiDmsFreeDBSingleBoxList(ids), 0u);
}

TEST_F(SingleBox, RefusedArgumentsAndStoppedServer) {
    char *ids = nullptr;
    uint32_t count = 0;
    EXPECT_EQ(DlnaApiDmsDBSingleBoxSync(nullptr, &count), 1000u);
    EXPECT_EQ(DlnaApiDmsDBSingleBoxSync(&ids, nullptr), 1000u);
    EXPECT_EQ(DlnaApiDmsFreeDBSingleBoxList(nullptr), 1000u);
    // Clears the bit in the middle of the test to act as a stopped server. TearDown clears it
    // again, which changes nothing.
    g_ulCurrentRunningModules &= ~static_cast<uint32_t>(DLNA_INIT_MODE_DMS);
    char marker = 0;
    ids = &marker;
    count = 5;
    // A stopped server is refused before the outputs are touched, unlike the failure without
    // records, which resets both.
    EXPECT_EQ(DlnaApiDmsDBSingleBoxSync(&ids, &count), 1004u);
    EXPECT_EQ(ids, &marker);
    EXPECT_EQ(count, 5u);
    // The pointer is to a local variable, so this also shows that the refusal comes before any
    // attempt to release it.
    EXPECT_EQ(DlnaApiDmsFreeDBSingleBoxList(&marker), 1004u);
}

// Reads on the server's connection hold gMetaDataMutex, under which writes
// run their savepoints and a server stop closes the database (reading
// without it crashed a stop under AddressSanitizer).
TEST_F(SingleBox, ReadsWaitForTheMetadataLock) {
    // One pushed photo gives every read below something to find, so each returns 0 once it gets
    // the lock.
    Photo photo;
    photo.id = 42;
    uint32_t objectId = 0;
    ASSERT_EQ(AddPhoto(DLNA_DB_FILE_SYSTEM_ID, "p.jpg", &photo, &objectId), 0u);
    struct Row {
        const char *name;
        // Each entry wraps one call and returns its code, so the loop can treat them alike.
        std::function<uint32_t()> read;
    } rows[] = {
        {"single-box sync",
         [] {
             char *ids = nullptr;
             uint32_t count = 0;
             uint32_t rc = DlnaApiDmsDBSingleBoxSync(&ids, &count);
             // Only a successful sync hands out a block that has to be given back.
             if (rc == 0) DlnaApiDmsFreeDBSingleBoxList(ids);
             return rc;
         }},
        {"search total", [] {
             uint32_t total = 0;
             return DlnaDmsDBSearchTotalMatch("ObjectId > 0", &total);
         }},
        {"object exists", [] { return static_cast<uint32_t>(DlnaDmsCheckForObjectExist(DLNA_DB_FILE_SYSTEM_ID)); }},
        {"single-box id", [objectId] {
             uint32_t external = 0;
             return DlnaDmsDBMapObjectIdToSingleBoxId(static_cast<int32_t>(objectId), &external);
         }},
    };
    for (const Row &row : rows) {
        std::unique_lock<std::recursive_mutex> held(gMetaDataMutex);
        // The read needs a thread of its own: the mutex is recursive, so on this thread it would
        // pass straight through the held lock.
        auto done = std::async(std::launch::async, row.read);
        // A read that takes the lock is still waiting after 200 ms. One that skips it would be
        // done by then and give ready instead of timeout.
        EXPECT_EQ(done.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
            << row.name << " read without the lock";
        // The lock must go before the result is awaited, or the reader and this thread would wait
        // for each other.
        held.unlock();
        ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready) << row.name;
        EXPECT_EQ(done.get(), 0u) << row.name;
    }
}

// The counters resume from the file: update ids keep rising and ObjectIds
// are not given out again, even those of deleted newest objects.
TEST_F(ContentDbTest, CountersResumeFromTheFile) {
    OpenNew();
    uint32_t value = 99;
    EXPECT_EQ(DlnaDmsDBGetLatestObjUpdateId(&value), 0u);
    EXPECT_EQ(value, 9u);  // the root's, after its eight children
    EXPECT_EQ(DlnaDmsDBGetLatestObjIdCounter(&value), 0u);
    EXPECT_EQ(value, 32u);

    Photo photo;
    uint32_t id = 0;
    ASSERT_EQ(AddPhoto(DLNA_DB_FILE_SYSTEM_ID, "p.jpg", &photo, &id), 0u);  // 101 and its reference 102
    // Removes the photo and its reference, the only objects above 100, so the highest id left in
    // the object table no longer tells which ids were used.
    ASSERT_EQ(sqlite3_exec(DlnaDBConnection(), "DELETE FROM DLNAObjectTable WHERE ObjectId > 100", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    // Closing and opening again makes the counter start from what the file holds. With photo 101
    // and reference 102 deleted, it must still read 102, the last id given out.
    DlnaDestroyDB();
    ASSERT_EQ(Open(0), 0u);
    EXPECT_EQ(DlnaDmsDBGetLatestObjIdCounter(&value), 0u);
    EXPECT_EQ(value, id + 1);

    ASSERT_EQ(sqlite3_exec(DlnaDBConnection(), "DELETE FROM DLNAContainerALLTable", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Presetting 99 separates a written 0 from an output left alone: without container rows the
    // call succeeds and reports 0.
    value = 99;
    EXPECT_EQ(DlnaDmsDBGetLatestObjUpdateId(&value), 0u);
    EXPECT_EQ(value, 0u);
    DlnaDestroyDB();
    // With the database closed the same call fails with 1.
    EXPECT_EQ(DlnaDmsDBGetLatestObjUpdateId(&value), 1u);
}

}  // namespace
}  // namespace contentdb_test
