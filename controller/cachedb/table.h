// A small descriptor-driven layer over one SQLite file: the owner describes
// its tables once (names, columns, keys, views), and the layer creates the
// file, builds the tables, writes rows and queries them by example. It knows
// none of the tables it serves; the content cache's layout fills the
// descriptors (controller/cache_layout.h).
//
// Every value reaches SQLite as a bound parameter: statement texts hold
// only names from the descriptors, '?' and fixed SQL, so no length limit
// applies to a row and no text can change a statement. Column names of
// filters and sort keys must be columns of the table (or view).
//
// The layer takes no lock of its own. A DlnaDatabase may be used from
// several threads at once (SQLite serialises the connection); kept
// statements are handed to one user at a time.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct DlnaColumnConfig {
    const char *pcName = nullptr;  // SQL name, used unchanged
    bool bIsText = false;          // TEXT, else INTEGER DEFAULT 0
    bool bIsPrimaryKey = false;
    bool bIsAutoIncrement = false; // receives its value from SQLite on insert
    bool bIsUnique = false;
    uint32_t ulResultIndex = 0;    // position in "SELECT * FROM" the table or view
};

struct DlnaTableConfig {
    const char *pcName = nullptr;
    std::vector<DlnaColumnConfig> columns;
    int32_t iParent = -1;          // table whose _id this table's _id references (ON DELETE CASCADE)
    bool bIsView = false;          // read-only: not created, read FROM pcFromText
    const char *pcFromText = nullptr;
};

// One value of a row: an integer column uses lValue (0 = no value in a
// query by example), a text column sText (empty = NULL in the database and
// no value in a query by example).
struct DlnaCell {
    int64_t lValue = 0;
    std::string sText;
};

// A row of one table, one cell per column in declaration order.
struct DlnaTableRow {
    std::vector<DlnaCell> cells;

    DlnaTableRow() = default;
    explicit DlnaTableRow(size_t columns) : cells(columns) {}
    int64_t Int(uint32_t column) const { return cells[column].lValue; }
    const std::string &Text(uint32_t column) const { return cells[column].sText; }
    void SetInt(uint32_t column, int64_t value) { cells[column].lValue = value; }
    void SetText(uint32_t column, std::string text) { cells[column].sText = std::move(text); }
    void SetText(uint32_t column, const char *text, size_t len) {
        cells[column].sText.assign(text ? text : "", text ? len : 0);
    }
};

// A value bound to one '?' of a statement.
struct DlnaBoundValue {
    bool bIsText = false;
    int64_t lValue = 0;
    std::string sText;
    bool bIsNull = false;

    static DlnaBoundValue Int(int64_t value) { return DlnaBoundValue{false, value, {}, false}; }
    static DlnaBoundValue Text(std::string text) { return DlnaBoundValue{true, 0, std::move(text), false}; }
    static DlnaBoundValue Null() { return DlnaBoundValue{false, 0, {}, true}; }
};

struct DlnaQuerySort {
    std::string column;
    bool bAscending = true;
};

enum DlnaQueryOperator : uint32_t {
    DLNA_QUERY_IN = 0,           // values: the list (may be empty: matches nothing)
    DLNA_QUERY_GREATER = 1,
    DLNA_QUERY_LESS = 2,
    DLNA_QUERY_GREATER_EQUAL = 3,
    DLNA_QUERY_LESS_EQUAL = 4,
    DLNA_QUERY_BETWEEN = 5,      // values: low, high
    DLNA_QUERY_LIKE = 6,
    DLNA_QUERY_RAW = 7,          // sRaw: a whole condition; values: its '?' in order
};

struct DlnaQueryFilter {
    std::string column;          // not used by DLNA_QUERY_RAW
    uint32_t ulOperator = DLNA_QUERY_RAW;
    std::vector<DlnaBoundValue> values;
    std::string sRaw;

    static DlnaQueryFilter Raw(std::string condition, std::vector<DlnaBoundValue> values = {}) {
        DlnaQueryFilter f;
        f.sRaw = std::move(condition);
        f.values = std::move(values);
        return f;
    }
    static DlnaQueryFilter Compare(std::string column, uint32_t op, std::vector<DlnaBoundValue> values) {
        DlnaQueryFilter f;
        f.column = std::move(column);
        f.ulOperator = op;
        f.values = std::move(values);
        return f;
    }
};

// Filters are joined with AND, each in brackets; sort keys in order.
struct DlnaQueryCondition {
    std::vector<DlnaQuerySort> sorts;
    std::vector<DlnaQueryFilter> filters;
    uint32_t ulLimit = 0;   // 0: no limit (and no offset): at most kDlnaQueryDefaultRows rows
    uint32_t ulOffset = 0;
};

// Rows a query returns when its condition sets no limit.
constexpr uint32_t kDlnaQueryDefaultRows = 100;

struct DlnaQueryResult {
    std::vector<DlnaTableRow> rows;
    uint32_t ulTableIndex = 0;
};

// A statement text with its values.
struct DlnaSqlStatement {
    std::string text;
    std::vector<DlnaBoundValue> values;
};

struct DlnaDatabase {
    std::string file;       // full path of the SQLite file
    std::string directory;  // holds it; SQLite's temporary-store directory
    sqlite3 *connection = nullptr;
    std::vector<DlnaTableConfig> tables;  // a table's index is its position
    std::string postBuildSql;             // run once after the tables were created
    uint32_t version = 0;                 // the VersionTable row
    // The rollback journal (and the savepoints' journals) in memory, not in
    // files beside the database: for an owner that rebuilds its file at
    // every start, so that a file a crash left half-written is never read.
    bool memoryJournal = false;

    // Prepared statements kept for reuse, by text (see DlnaKeptStmt).
    std::mutex keptMutex;
    std::unordered_multimap<std::string, sqlite3_stmt *> kept;

    DlnaDatabase() = default;
    DlnaDatabase(const DlnaDatabase &) = delete;
    DlnaDatabase &operator=(const DlnaDatabase &) = delete;
    ~DlnaDatabase();
};

// A row of the table's shape, every cell empty.
DlnaTableRow DlnaNewRow(const DlnaDatabase *db, uint32_t tableIndex);

// Opens, validates or rebuilds the file. force 0: an existing valid file is
// kept (0); a missing or invalid one is rebuilt (2004). force 1: always
// rebuilt (0). Otherwise the failing step's code (1), file removed.
int32_t DlnaBuildDatabase(DlnaDatabase *db, uint32_t force);

// Rows matching the example's non-empty cells and the condition. Without
// a limit at most kDlnaQueryDefaultRows rows. 0 with out filled, or 1
// (out left empty).
int32_t DlnaQuery(const DlnaTableRow *example, uint32_t tableIndex, DlnaDatabase *db,
                  const DlnaQueryCondition *condition, DlnaQueryResult *out);
// 0 with *count, or 1 when the statement fails (*count 0).
int32_t DlnaQueryCount(const DlnaTableRow *example, uint32_t tableIndex, DlnaDatabase *db,
                       const DlnaQueryCondition *condition, uint64_t *count);
// 0 or 1. A constraint violation stores nothing and is not an error:
// *stored (when given) tells whether the row went in. An autoincrement
// column of the row receives the new row id, or 0 when nothing was stored.
int32_t DlnaInsert(DlnaTableRow *row, uint32_t tableIndex, DlnaDatabase *db, bool *stored = nullptr);
// 0 or 1; *deleted (when given) gets the number of rows deleted (not
// counting those that foreign keys removed with them).
int32_t DlnaDelete(const DlnaTableRow *example, uint32_t tableIndex, DlnaDatabase *db,
                   const DlnaQueryCondition *condition, uint64_t *deleted = nullptr);
void DlnaFreeResult(DlnaQueryResult *result);

int32_t DlnaStartTransaction(DlnaDatabase *db);
int32_t DlnaCommitTransaction(DlnaDatabase *db);
int32_t DlnaRollbackTransaction(DlnaDatabase *db);
// A named savepoint inside a transaction (name: a fixed identifier).
int32_t DlnaSavepoint(DlnaDatabase *db, const char *name);
int32_t DlnaReleaseSavepoint(DlnaDatabase *db, const char *name);
int32_t DlnaRollbackToSavepoint(DlnaDatabase *db, const char *name);

// Runs SQL without bound values (fixed texts only): SQLite's result code.
int32_t DlnaExecSql(sqlite3 *connection, const char *sql);
// Builds head + example + condition. head holds one "%s" for the table
// name (or a view's FROM text). 0, or 1 for a filter or sort column that
// the table does not have, or an operator outside 0-7.
int32_t DlnaBuildSqlByData(const DlnaTableRow *example, const DlnaTableConfig &table,
                           const DlnaQueryCondition *condition, const char *head, DlnaSqlStatement *out);

void DlnaCloseDatabase(DlnaDatabase *db);
// Closes the connection and removes the file if it exists: 0 or 1.
int32_t DlnaDestroyDatabase(DlnaDatabase *db);

// A prepared statement of the database, with its values bound, taken from
// the database's keep (or prepared) and given back when it goes out of
// scope. Ok() is false when preparing or binding failed (logged).
class DlnaKeptStmt {
public:
    DlnaKeptStmt(DlnaDatabase *db, const DlnaSqlStatement &statement);
    ~DlnaKeptStmt();
    DlnaKeptStmt(const DlnaKeptStmt &) = delete;
    DlnaKeptStmt &operator=(const DlnaKeptStmt &) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    sqlite3_stmt *get() const { return stmt_; }
    // SQLITE_ROW, SQLITE_DONE or the error code.
    int Step() { return sqlite3_step(stmt_); }

private:
    DlnaDatabase *db_;
    std::string text_;
    sqlite3_stmt *stmt_ = nullptr;
};
