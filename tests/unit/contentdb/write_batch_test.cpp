// Write batches: many savepoints in one transaction. Each failed operation
// still rolls back alone, what the batch kept reaches the file only at its
// end, and a failed end loses the batch rather than half of it.
#include <chrono>
#include <future>
#include <set>

#include "tests/unit/contentdb/fixture.h"

namespace contentdb_test {
namespace {

using namespace std::chrono_literals;

class WriteBatch : public ContentDbTest {
protected:
    void SetUp() override {
        ContentDbTest::SetUp();
        OpenNew();
        ASSERT_EQ(AddFolder(DLNA_DB_FILE_SYSTEM_ID, "pics", &folder_), 0u);
    }
    // Adds one photo in its own savepoint, failing its k-th statement (0:
    // none), and ends the savepoint as the file adders do.
    uint32_t AddInSavepoint(uint32_t id, int failAt) {
        if (DlnaDBCreateTransactionwithSavePoint() != 0u)
            return 99;
        int seen = 0;
        DlnaDBSetFaultHook([&](const char *) { return ++seen == failAt ? SQLITE_IOERR : SQLITE_OK; });
        Photo photo;
        photo.id = id;
        uint32_t ret = AddPhoto(folder_, ("p" + std::to_string(id) + ".jpg").c_str(), &photo);
        DlnaDBSetFaultHook(nullptr);
        if (ret == 0u)
            return DlnaDBCommitTransaction();
        DlnaDBRollbackTransactionToSavePoint();
        return ret;
    }
    // Application ids of the stored photos, through a connection of its own
    // (what the file holds, not what the batch has written so far).
    std::set<std::string> StoredIds() { return FileColumn("SELECT Id FROM DLNASingleBoxIDRelationTable"); }
    std::set<std::string> FileColumn(const char *sql) {
        std::set<std::string> ids;
        sqlite3 *reader = nullptr;
        if (sqlite3_open_v2(path_.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << path_;
            return ids;
        }
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(reader, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                ids.insert(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
        sqlite3_close(reader);
        return ids;
    }
    uint32_t folder_ = 0;
};

TEST_F(WriteBatch, FailedOperationsRollBackAloneAndTheRestLandAtTheEnd) {
    // The failing statement of the middle photo: its first, one inside, and
    // its savepoint's release (then the adder rolls it back).
    const struct {
        const char *name;
        int failAt;
    } cases[] = {{"first statement", 1}, {"a middle statement", 6}, {"none", 0}};
    uint32_t id = 0;
    std::set<std::string> expected;
    for (const auto &c : cases) {
        ASSERT_EQ(DlnaDBBeginWriteBatch(), 0u) << c.name;
        uint32_t a = ++id, b = ++id, z = ++id;
        EXPECT_EQ(AddInSavepoint(a, 0), 0u) << c.name;
        EXPECT_EQ(AddInSavepoint(b, c.failAt), c.failAt ? 1u : 0u) << c.name;
        EXPECT_EQ(AddInSavepoint(z, 0), 0u) << c.name;
        EXPECT_EQ(StoredIds(), expected) << c.name << ": nothing of the batch is in the file before its end";
        ASSERT_EQ(DlnaDBEndWriteBatch(), 0u) << c.name;
        for (uint32_t kept : {a, z})
            expected.insert(std::to_string(kept));
        if (!c.failAt)
            expected.insert(std::to_string(b));
        EXPECT_EQ(StoredIds(), expected) << c.name;
        // The file's id mark covers every id the batch handed out, so none
        // is handed out again after a restart.
        EXPECT_EQ(FileColumn("PRAGMA user_version"),
                  (std::set<std::string>{std::to_string(pgstDlnaDmsHdl->ulLastObjectId)}))
            << c.name;
    }
}

TEST_F(WriteBatch, OpensOnceOnItsOwnThreadAndHoldsOtherWritersBack) {
    EXPECT_EQ(DlnaDBEndWriteBatch(), 1u) << "none open";
    ASSERT_EQ(DlnaDBCreateTransactionwithSavePoint(), 0u);
    EXPECT_EQ(DlnaDBBeginWriteBatch(), 1u) << "inside an open savepoint";
    ASSERT_EQ(DlnaDBCommitTransaction(), 0u);

    ASSERT_EQ(DlnaDBBeginWriteBatch(), 0u);
    EXPECT_EQ(DlnaDBBeginWriteBatch(), 1u) << "never nested";
    auto end = std::async(std::launch::async, [] { return DlnaDBEndWriteBatch(); });
    ASSERT_EQ(end.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(end.get(), 1u) << "another thread cannot end it";
    auto theirs = std::async(std::launch::async, [this] { return AddInSavepoint(7, 0); });
    EXPECT_EQ(theirs.wait_for(200ms), std::future_status::timeout) << "another thread's write waits";
    EXPECT_EQ(AddInSavepoint(1, 0), 0u);
    ASSERT_EQ(DlnaDBEndWriteBatch(), 0u);
    ASSERT_EQ(theirs.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(theirs.get(), 0u);
    EXPECT_EQ(StoredIds(), (std::set<std::string>{"1", "7"}));
}

TEST_F(WriteBatch, AFailedEndLosesTheWholeBatch) {
    std::string before = Dump();
    ASSERT_EQ(DlnaDBBeginWriteBatch(), 0u);
    EXPECT_EQ(AddInSavepoint(1, 0), 0u);
    EXPECT_EQ(AddInSavepoint(2, 0), 0u);
    DlnaDBSetFaultHook([](const char *sql) { return std::string(sql) == "COMMIT" ? SQLITE_FULL : SQLITE_OK; });
    EXPECT_EQ(DlnaDBEndWriteBatch(), 1u);
    DlnaDBSetFaultHook(nullptr);
    EXPECT_EQ(Dump(), before);
    EXPECT_TRUE(sqlite3_get_autocommit(DlnaDBConnection())) << "no transaction stays open";
    EXPECT_EQ(AddInSavepoint(3, 0), 0u) << "writes go on after it";
    EXPECT_EQ(StoredIds(), (std::set<std::string>{"3"}));
}

}  // namespace
}  // namespace contentdb_test
