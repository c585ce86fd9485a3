// The table layer on a small descriptor set of its own: a parent table with
// an autoincrement key, a child table that cascades, and a view.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "controller/cachedb/table.h"

namespace {

// Positions in db->tables, in the order Describe lists them. The table calls take these numbers,
// so both orders must change together.
enum : uint32_t { kShelf = 0, kBook = 1, kView = 2 };
// Shelf: _id, iRank, sName. Book: _id, sNote.
enum : uint32_t { kId = 0, kRank = 1, kName = 2 };
// Column positions within a row. Both tables begin with _id, so kId serves Book as well.
enum : uint32_t { kNote = 1 };

// Gives each test a directory of its own and a description of the database, but no open database:
// a test has to call DlnaBuildDatabase before it stores or reads rows.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char dir[] = "/tmp/tabletestXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        Describe(&db_, 0);
    }
    void TearDown() override {
        // Goes first because rmdir removes a directory only when it is empty.
        DlnaDestroyDatabase(&db_);
        rmdir(dir_.c_str());
    }

    // The file path doesn't depend on the version, so two descriptions can point at the same file;
    // the build test uses this to open an existing file under another version.
    void Describe(DlnaDatabase *db, uint32_t version) {
        db->file = dir_ + "/t.db";
        db->directory = dir_ + "/";
        db->version = version;
        DlnaTableConfig shelf;
        shelf.pcName = "Shelf";
        // The first flag is true for the text columns. Shelf's _id has the next two set and Book's
        // _id only the former of them, so a shelf gets its key from the insert while a book must
        // bring its own. The last number repeats the column's position.
        shelf.columns = {{"_id", false, true, true, false, 0}, {"iRank", false, false, false, false, 1},
                         {"sName", true, false, false, false, 2}};
        DlnaTableConfig book;
        book.pcName = "Book";
        book.iParent = kShelf;
        book.columns = {{"_id", false, true, false, false, 0}, {"sNote", true, false, false, false, 1}};
        DlnaTableConfig view;
        view.pcName = "ShelfBooks";
        view.bIsView = true;
        // The inner join shows a shelf only when a book shares its _id.
        view.pcFromText = "(SELECT s._id, s.iRank, b.sNote FROM Shelf s JOIN Book b ON s._id = b._id)";
        view.columns = {{"_id", false, false, false, false, 0}, {"iRank", false, false, false, false, 1},
                        {"sNote", true, false, false, false, 2}};
        db->tables = {shelf, book, view};
        db->postBuildSql = "CREATE INDEX Shelf_Idx1 ON Shelf (iRank);";
    }

    // Stores a shelf without setting _id and returns the key that DlnaInsert has written back into
    // the row.
    int64_t AddShelf(int64_t rank, const std::string &name) {
        DlnaTableRow row = DlnaNewRow(&db_, kShelf);
        row.SetInt(kRank, rank);
        row.SetText(kName, name);
        bool stored = false;
        EXPECT_EQ(DlnaInsert(&row, kShelf, &db_, &stored), 0);
        EXPECT_TRUE(stored);
        return row.Int(kId);
    }

    // Returns the ranks in the order the query delivers them, so a test that expects several in a
    // fixed order has to ask for a sort.
    std::vector<int64_t> Ranks(const DlnaTableRow *example, const DlnaQueryCondition *condition) {
        DlnaQueryResult result;
        EXPECT_EQ(DlnaQuery(example, kShelf, &db_, condition, &result), 0);
        std::vector<int64_t> ranks;
        for (const DlnaTableRow &row : result.rows) ranks.push_back(row.Int(kRank));
        return ranks;
    }

    std::string dir_;
    DlnaDatabase db_;
};

// 2004 reports that an unforced build had to create the file or replace it; 0 is returned both for
// a file that was kept and for a forced build.
TEST_F(TableTest, BuildCreatesRebuildsOrKeepsTheFile) {
    EXPECT_EQ(DlnaBuildDatabase(&db_, 0), 2004);  // missing: created
    AddShelf(1, "kept");
    DlnaCloseDatabase(&db_);
    EXPECT_EQ(DlnaBuildDatabase(&db_, 0), 0);  // valid: kept with its rows
    uint64_t count = 0;
    EXPECT_EQ(DlnaQueryCount(nullptr, kShelf, &db_, nullptr, &count), 0);
    EXPECT_EQ(count, 1u);
    DlnaCloseDatabase(&db_);

    // Shares its file with db_, whose connection was closed just before. The count of 0 below
    // shows that the row "kept" is gone.
    DlnaDatabase other;
    Describe(&other, 7);  // another version: rebuilt empty
    EXPECT_EQ(DlnaBuildDatabase(&other, 0), 2004);
    EXPECT_EQ(DlnaQueryCount(nullptr, kShelf, &other, nullptr, &count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(DlnaBuildDatabase(&other, 1), 0);  // forced
    DlnaCloseDatabase(&other);
}

TEST_F(TableTest, QueryByExampleAndEveryConditionKind) {
    ASSERT_EQ(DlnaBuildDatabase(&db_, 1), 0);
    // Only rank 3 has a name ending in "_x", which makes it the single hit of the LIKE case.
    for (int rank = 1; rank <= 6; ++rank) AddShelf(rank, "shelf " + std::to_string(rank) + (rank == 3 ? "_x" : ""));
    auto text = [](const char *t) { return DlnaBoundValue::Text(t); };
    auto num = [](int64_t v) { return DlnaBoundValue::Int(v); };
    struct Case {
        const char *what;
        DlnaQueryFilter filter;
        std::vector<int64_t> ranks;
    } cases[] = {
        {"in", DlnaQueryFilter::Compare("iRank", DLNA_QUERY_IN, {num(2), num(5)}), {2, 5}},
        {"empty in", DlnaQueryFilter::Compare("iRank", DLNA_QUERY_IN, {}), {}},
        {"greater", DlnaQueryFilter::Compare("iRank", DLNA_QUERY_GREATER, {num(4)}), {5, 6}},
        {"less", DlnaQueryFilter::Compare("iRank", DLNA_QUERY_LESS, {num(2)}), {1}},
        {"greater or equal", DlnaQueryFilter::Compare("iRank", DLNA_QUERY_GREATER_EQUAL, {num(6)}), {6}},
        {"less or equal", DlnaQueryFilter::Compare("iRank", DLNA_QUERY_LESS_EQUAL, {num(2)}), {1, 2}},
        {"between", DlnaQueryFilter::Compare("iRank", DLNA_QUERY_BETWEEN, {num(3), num(4)}), {3, 4}},
        {"text compare", DlnaQueryFilter::Compare("sName", DLNA_QUERY_GREATER_EQUAL, {text("shelf 5")}), {5, 6}},
        {"like", DlnaQueryFilter::Compare("sName", DLNA_QUERY_LIKE, {text("%_x")}), {3}},
        {"raw", DlnaQueryFilter::Raw("iRank = ? OR iRank = ?", {num(1), num(6)}), {1, 6}},
    };
    for (const Case &c : cases) {
        DlnaQueryCondition condition;
        condition.filters.push_back(c.filter);
        // True for every rank from 1 to 6, so it leaves the expected lists alone while making each
        // case pass through the joining of two filters.
        condition.filters.push_back(DlnaQueryFilter::Raw("iRank < 100"));  // a raw OR stays bracketed
        condition.sorts.push_back({"iRank", true});
        EXPECT_EQ(Ranks(nullptr, &condition), c.ranks) << c.what;
    }
    // Only columns that were set take part in the comparison: the unset _id and iRank don't narrow
    // the result.
    DlnaTableRow example = DlnaNewRow(&db_, kShelf);
    example.SetText(kName, "shelf 4");
    EXPECT_EQ(Ranks(&example, nullptr), std::vector<int64_t>{4});

    DlnaQueryCondition paged;
    paged.sorts.push_back({"iRank", false});
    // Descending order gives 6, 5, 4 and so on; skipping one and taking two leaves 5 and 4.
    paged.ulLimit = 2;
    paged.ulOffset = 1;
    EXPECT_EQ(Ranks(nullptr, &paged), (std::vector<int64_t>{5, 4}));
    paged.ulLimit = 0;
    paged.ulOffset = 5;  // no limit: no offset either
    EXPECT_EQ(Ranks(nullptr, &paged).size(), 6u);

    DlnaQueryCondition bad;
    // A column name can't be bound as a value the way the number is, so a name the table doesn't
    // have must make the query fail with 1.
    bad.filters.push_back(DlnaQueryFilter::Compare("iRank; DROP TABLE Shelf", DLNA_QUERY_GREATER, {num(1)}));
    DlnaQueryResult result;
    EXPECT_EQ(DlnaQuery(nullptr, kShelf, &db_, &bad, &result), 1);
    // Without this the failure could still come from the filter, and the sort column would go
    // untested.
    bad.filters.clear();
    bad.sorts.push_back({"nope", true});
    EXPECT_EQ(DlnaQuery(nullptr, kShelf, &db_, &bad, &result), 1);
}

TEST_F(TableTest, WithoutALimitAtMostAHundredRows) {
    ASSERT_EQ(DlnaBuildDatabase(&db_, 1), 0);
    // One transaction around all the inserts spares SQLite a commit for each of the 120 rows.
    ASSERT_EQ(DlnaStartTransaction(&db_), 0);
    for (int i = 0; i < 120; ++i) AddShelf(i, "s");
    ASSERT_EQ(DlnaCommitTransaction(&db_), 0);
    EXPECT_EQ(Ranks(nullptr, nullptr).size(), kDlnaQueryDefaultRows);
    uint64_t count = 0;
    // Counting isn't subject to the row cap, so it tells the real number.
    EXPECT_EQ(DlnaQueryCount(nullptr, kShelf, &db_, nullptr, &count), 0);
    EXPECT_EQ(count, 120u);
}

TEST_F(TableTest, LongAndQuotedTextsRoundTrip) {
    ASSERT_EQ(DlnaBuildDatabase(&db_, 1), 0);
    // Quotes, LIKE wildcards, a text of 20011 bytes that ends in SQL, and UTF-8 beyond ASCII.
    const std::string texts[] = {"it's \"quoted\"", "100% _under_", std::string(20000, 'x') + "' OR 1=1 --",
                                 "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"};
    for (const std::string &t : texts) {
        // Each shelf has rank 9, so only the name can single out the right row.
        const int64_t id = AddShelf(9, t);
        DlnaTableRow example = DlnaNewRow(&db_, kShelf);
        example.SetText(kName, t);
        DlnaQueryResult result;
        ASSERT_EQ(DlnaQuery(&example, kShelf, &db_, nullptr, &result), 0);
        // The message is cut to 40 bytes so that a failure doesn't print the long text.
        ASSERT_EQ(result.rows.size(), 1u) << t.substr(0, 40);
        EXPECT_EQ(result.rows[0].Int(kId), id);
        EXPECT_EQ(result.rows[0].Text(kName), t);
    }
}

TEST_F(TableTest, ChildRowsCascadeAndAnOrphanIsNotStored) {
    ASSERT_EQ(DlnaBuildDatabase(&db_, 1), 0);
    const int64_t shelf = AddShelf(3, "a");
    DlnaTableRow book = DlnaNewRow(&db_, kBook);
    book.SetInt(kId, shelf);
    book.SetText(kNote, "note");
    bool stored = false;
    EXPECT_EQ(DlnaInsert(&book, kBook, &db_, &stored), 0);
    EXPECT_TRUE(stored);
    // A row that is not stored is no error: the call returns 0, and only the flag tells the
    // difference.
    EXPECT_EQ(DlnaInsert(&book, kBook, &db_, &stored), 0);  // _id present already
    EXPECT_FALSE(stored);
    book.SetInt(kId, shelf + 100);  // no such parent
    EXPECT_EQ(DlnaInsert(&book, kBook, &db_, &stored), 0);
    EXPECT_FALSE(stored);

    DlnaQueryResult view;
    ASSERT_EQ(DlnaQuery(nullptr, kView, &db_, nullptr, &view), 0);
    ASSERT_EQ(view.rows.size(), 1u);
    // These positions count the view's own columns, where 2 is sNote and not Shelf's sName.
    EXPECT_EQ(view.rows[0].Int(1), 3);
    EXPECT_EQ(view.rows[0].Text(2), "note");

    DlnaTableRow example = DlnaNewRow(&db_, kShelf);
    example.SetInt(kRank, 3);
    uint64_t deleted = 0;
    EXPECT_EQ(DlnaDelete(&example, kShelf, &db_, nullptr, &deleted), 0);
    // Counts the shelf alone; the book that goes with it isn't included.
    EXPECT_EQ(deleted, 1u);
    // Starts at 9 so that a count that was never written can't pass for 0.
    uint64_t books = 9;
    EXPECT_EQ(DlnaQueryCount(nullptr, kBook, &db_, nullptr, &books), 0);
    EXPECT_EQ(books, 0u);
}

// TearDown calls DlnaDestroyDatabase once more after this test, on a database that is already
// gone.
TEST_F(TableTest, DestroyRemovesTheFile) {
    ASSERT_EQ(DlnaBuildDatabase(&db_, 1), 0);
    EXPECT_EQ(access(db_.file.c_str(), F_OK), 0);
    EXPECT_EQ(DlnaDestroyDatabase(&db_), 0);
    EXPECT_NE(access(db_.file.c_str(), F_OK), 0);
    EXPECT_EQ(db_.connection, nullptr);
}

}  // namespace
