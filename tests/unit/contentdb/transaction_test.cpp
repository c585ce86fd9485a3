// The common savepoint: all or nothing under failures, one writer at a time
// across threads.
#include <chrono>
#include <functional>
#include <future>
#include <set>

#include "tests/unit/contentdb/fixture.h"

namespace contentdb_test {
namespace {

using namespace std::chrono_literals;

// Starts each test with a new database and one folder, "pics", into which the writers add. Tests
// open and end savepoints themselves, and afterwards compare relation rows, child counts or a dump
// of the file.
class Savepoint : public ContentDbTest {
protected:
    void SetUp() override {
        ContentDbTest::SetUp();
        OpenNew();
        ASSERT_EQ(AddFolder(DLNA_DB_FILE_SYSTEM_ID, "pics", &folder_), 0u);
        ASSERT_EQ(DlnaDBUpdateRecords(DLNA_DB_UPDATE_CHILD_COUNT, DLNA_DB_FILE_SYSTEM_ID, 0, 1), 0u);
    }
    // Returns the application ids of the pushed objects that are in the database. Being a set, it
    // ignores row order, which matters when several threads write.
    std::set<std::string> RelationIds() {
        std::set<std::string> ids;
        for (const Row &row : Query("SELECT Id FROM DLNASingleBoxIDRelationTable"))
            ids.insert(row[0]);
        return ids;
    }
    uint32_t folder_ = 0;
};

// Fails the k-th statement of a write for every k: once rolled back, the
// file holds exactly what it held before.
TEST_F(Savepoint, AWriteFailingAtAnyStatementRollsBackWhole) {
    std::string title = "Album", text = "x";
    DlnaDmsCatalogInfo album{Str(title), Str(text), Str(text)};
    // Grows over all rounds and kinds, so no photo or folder reuses the id or name of an earlier
    // attempt.
    uint32_t round = 0;
    struct Write {
        const char *name;
        std::function<uint32_t()> run;
        // The fewest statements that must have been made to fail. Without this bound a hook that
        // is never called would end the loop at k = 1 and the test would pass without checking a
        // rollback.
        int leastStatements;
    };
    const Write writes[] = {
        {"photo", [&] {
             Photo photo;
             photo.id = ++round;
             return AddPhoto(folder_, "p.jpg", &photo);
         }, 14},
        {"photo of a scan", [&] {
             // The scan flag is on only around this add, because the other writes in the table are
             // pushes. A scanned photo writes no relation row, and its bound is one lower.
             gbSharedDirInvk = 1;
             Photo photo;
             photo.id = ++round;
             uint32_t ret = AddPhoto(folder_, ("scan" + std::to_string(round) + ".jpg").c_str(), &photo);
             gbSharedDirInvk = 0;
             return ret;
         }, 13},
        {"folder", [&] { return AddFolder(folder_, ("f" + std::to_string(++round)).c_str()); }, 5},
        {"album", [&] {
             DlnaDBRecordItem item{};
             item.astWord[0].pvRecord = &album;
             return AddWithItem(DLNA_DB_RULE_PHOTO_ALBUM, DLNA_DB_PHOTO_ALBUM_ID, &item);
         }, 6},
    };
    for (const Write &w : writes) {
        int failed = 0;
        // There is no upper limit because the number of statements is not known beforehand. A
        // write of 14 statements fails in rounds 1 to 14, and in round 15 it ends before the hook
        // strikes, is committed and leaves the loop with failed at 14.
        for (int k = 1;; ++k) {
            std::string before = Dump();
            ASSERT_EQ(DlnaDBCreateTransactionwithSavePoint(), 0u);
            int seen = 0;
            // Only the k-th statement gets the error and later ones would succeed, so a write that
            // overlooked it would return 0 and fail the check below. The hook goes in after the
            // savepoint is opened, which keeps that statement out of the count.
            DlnaDBSetFaultHook([&](const char *) { return ++seen == k ? SQLITE_IOERR : SQLITE_OK; });
            uint32_t ret = w.run();
            // The hook must go before the commit or rollback, which would otherwise be counted or
            // made to fail. It also refers to seen and k, which belong to this round.
            DlnaDBSetFaultHook(nullptr);
            if (seen < k) {  // ran to its end before the k-th statement
                EXPECT_EQ(ret, 0u) << w.name;
                // Keeping the complete write means the next kind starts from a file that already
                // holds rows of this one.
                ASSERT_EQ(DlnaDBCommitTransaction(), 0u);
                break;
            }
            EXPECT_EQ(ret, 1u) << w.name << " with statement " << k << " failing";
            ASSERT_EQ(DlnaDBRollbackTransactionToSavePoint(), 0u);
            // Comparing whole dumps also catches changes outside the object's own rows, such as
            // counts in its parent.
            EXPECT_EQ(Dump(), before) << w.name << " with statement " << k << " failing";
            ++failed;
        }
        EXPECT_GE(failed, w.leastStatements) << w.name;
    }
    // What was committed is in the file, seen through a connection of its own.
    sqlite3 *reader = nullptr;
    // A second connection sees only committed data, so a savepoint left open on the first would
    // show up here as a missing row.
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT count(*) FROM DLNASingleBoxIDRelationTable", -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 1);  // the pushed photo; scans write no relation row
    sqlite3_finalize(stmt);
    sqlite3_close(reader);
}

// Follows one savepoint through its refusals: ending without one, opening a second and ending from
// another thread all return 1. None of them harms the open savepoint, as the add and commit that
// follow still work.
TEST_F(Savepoint, OpensOnceAndEndsOnItsOwnThread) {
    EXPECT_EQ(DlnaDBCommitTransaction(), 1u);
    EXPECT_EQ(DlnaDBRollbackTransactionToSavePoint(), 1u);
    ASSERT_EQ(DlnaDBCreateTransactionwithSavePoint(), 0u);
    EXPECT_EQ(DlnaDBCreateTransactionwithSavePoint(), 1u);  // never nested
    auto other = std::async(std::launch::async, [] { return DlnaDBCommitTransaction(); });
    // The foreign commit must be refused rather than wait for the owner, so it has to come back
    // while the savepoint is still open.
    ASSERT_EQ(other.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(other.get(), 1u);
    Photo photo;
    ASSERT_EQ(AddPhoto(folder_, "p.jpg", &photo), 0u);
    EXPECT_EQ(DlnaDBCommitTransaction(), 0u);
    EXPECT_EQ(RelationIds(), (std::set<std::string>{"1"}));
    // A fresh savepoint after the commit.
    ASSERT_EQ(DlnaDBCreateTransactionwithSavePoint(), 0u);
    EXPECT_EQ(DlnaDBRollbackTransactionToSavePoint(), 0u);
}

// A write of another thread waits for an open savepoint instead of falling
// inside it and being rolled back with it.
TEST_F(Savepoint, AnotherThreadsWriteWaitsForTheSavepoint) {
    ASSERT_EQ(DlnaDBCreateTransactionwithSavePoint(), 0u);
    Photo mine;
    mine.id = 1;
    ASSERT_EQ(AddPhoto(folder_, "mine.jpg", &mine), 0u);
    auto theirs = std::async(std::launch::async, [this] {
        Photo photo;
        photo.id = 2;
        return AddPhoto(folder_, "theirs.jpg", &photo);
    });
    // Still waiting after 200 ms, the other add is held up by the savepoint on this thread.
    EXPECT_EQ(theirs.wait_for(200ms), std::future_status::timeout);
    // Rolling back removes photo 1 and lets the waiting add go on. It has to come before the wait
    // for the result, which could not arrive otherwise.
    ASSERT_EQ(DlnaDBRollbackTransactionToSavePoint(), 0u);
    ASSERT_EQ(theirs.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(theirs.get(), 0u);
    EXPECT_EQ(RelationIds(), (std::set<std::string>{"2"}));
    // The count is 1, not 2, so the other thread's add counted up from the state after the
    // rollback.
    EXPECT_EQ(One("SELECT ChildCount FROM DLNAContainerALLTable WHERE ObjectId = " + std::to_string(folder_)), "1");
}

TEST_F(Savepoint, WritersOnSeveralThreadsKeepEachOthersRows) {
    constexpr uint32_t kRounds = 25;
    // Savepoint writers roll every third add back; a third thread writes
    // without a savepoint.
    auto withSavepoint = [this](uint32_t base) {
        std::set<std::string> kept;
        for (uint32_t i = 0; i < kRounds; ++i) {
            if (DlnaDBCreateTransactionwithSavePoint() != 0)
                continue;
            Photo photo;
            // The bases 1000, 2000 and 3000 are further apart than the number of rounds, so no two
            // threads use the same id.
            photo.id = base + i;
            bool added = AddPhoto(folder_, "p.jpg", &photo) == 0;
            // The order of the conditions matters: a commit is tried only for an add that worked
            // and is not a third one. With 25 rounds, i = 2, 5, up to 23 are rolled back, which is
            // 8, and 17 are kept.
            if (added && i % 3 != 2 && DlnaDBCommitTransaction() == 0)
                kept.insert(std::to_string(photo.id));
            else
                DlnaDBRollbackTransactionToSavePoint();
        }
        return kept;
    };
    auto plain = [this](uint32_t base) {
        std::set<std::string> kept;
        for (uint32_t i = 0; i < kRounds; ++i) {
            Photo photo;
            photo.id = base + i;
            if (AddPhoto(folder_, "q.jpg", &photo) == 0)
                kept.insert(std::to_string(photo.id));
        }
        return kept;
    };
    auto a = std::async(std::launch::async, withSavepoint, 1000);
    auto b = std::async(std::launch::async, withSavepoint, 2000);
    auto c = std::async(std::launch::async, plain, 3000);
    // All three threads must have finished before the results are collected and the database is
    // read.
    for (auto *f : {&a, &b, &c})
        ASSERT_EQ(f->wait_for(60s), std::future_status::ready);
    std::set<std::string> expected;
    for (auto *f : {&a, &b, &c}) {
        std::set<std::string> kept = f->get();
        expected.insert(kept.begin(), kept.end());
    }
    // Two savepoint writers keep 17 rows each and the plain one all 25, which makes 59. A failed
    // open, add or commit shows up here as a smaller number.
    EXPECT_EQ(expected.size(), 2 * (kRounds - kRounds / 3) + kRounds);
    EXPECT_EQ(RelationIds(), expected);
    std::string count = std::to_string(expected.size());
    // A lost update between threads would leave this count too low, and one surviving a rollback
    // would leave it too high.
    EXPECT_EQ(One("SELECT ChildCount FROM DLNAContainerALLTable WHERE ObjectId = " + std::to_string(folder_)), count);
    // Every photo also has a reference under container 10, so that container's count and its real
    // number of children must follow the same total.
    EXPECT_EQ(One("SELECT ChildCount FROM DLNAContainerALLTable WHERE ObjectId = 10"), count);
    EXPECT_EQ(One("SELECT count(*) FROM DLNAObjectTable WHERE ParentId = 10"), count);
}

}  // namespace
}  // namespace contentdb_test
