// The one way statements of the content database are built and run.
//
// Texts are formatted with SQLite's formatter into a buffer of a fixed
// size: every text value goes in through "%q" inside single quotes (never
// "%s" for text that comes from outside), numbers through %d, %u or %lld.
// A statement that fills its buffer is cut off: it is refused, logged and
// never run. Statements run on the content database's one connection.
//
// Writes take gMetaDataMutex for as long as they run (a prepared write for
// its whole life), so that a write of another thread waits for an open
// common savepoint to end instead of falling inside it. Do not start one
// while holding a lock that ranks after gMetaDataMutex.
//
// Hot statements take their values as bound parameters instead: the text
// holds one '?' where the formatted form had '%q' in quotes or a number,
// and is prepared once per connection and kept (DlnaDBStmt::PrepareBound,
// DlnaDBExecBound). They obey the formatted form's rules: refused when its
// text would not have fitted the buffer, and seen by the fault hook and the
// logs as that text.
#pragma once

#include <sqlite3.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <initializer_list>
#include <string>

// Buffer sizes of the statement texts.
constexpr size_t DLNA_SQL_LEN = 1024;
constexpr size_t DLNA_SQL_LONG_LEN = 4096;
constexpr size_t DLNA_SQL_PAGE_LEN = 5120;
constexpr size_t DLNA_SQL_VIEW_LEN = 10240;

// A formatted statement text.
class DlnaSql {
public:
    // Formats fmt into a buffer of size bytes. Cut off (logged) when the
    // text needs size - 1 characters or more.
    DlnaSql(size_t size, const char *fmt, ...);
    static DlnaSql Formatv(size_t size, const char *fmt, va_list args);

    bool Ok() const { return ok_; }
    const char *c_str() const { return text_.c_str(); }
    const std::string &str() const { return text_; }

private:
    DlnaSql() = default;
    std::string text_;
    bool ok_ = false;
};

// A value bound to one '?' of a statement: an integer (formatted form %d,
// %u or %lld) or a text (formatted form '%q'; NULL binds NULL).
class DlnaDBValue {
public:
    DlnaDBValue(int32_t value) : int_(value) {}
    DlnaDBValue(uint32_t value) : int_(value) {}
    DlnaDBValue(long value) : int_(value) {}
    DlnaDBValue(long long value) : int_(value) {}
    DlnaDBValue(const char *text) : text_(text), isText_(true) {}
    DlnaDBValue(const std::string &text) : text_(text.c_str()), isText_(true) {}

    bool IsText() const { return isText_; }
    int64_t Int() const { return int_; }
    const char *Text() const { return text_; }
    // Length of the value as the formatted form wrote it.
    size_t FormattedLength() const;

private:
    int64_t int_ = 0;
    const char *text_ = nullptr;
    bool isText_ = false;
};
using DlnaDBValues = std::initializer_list<DlnaDBValue>;

// Row callback of every execution without a result set: prints each row's
// columns to standard output and goes on.
int DlnaDBExecSqlCallback(void *unused, int columnCount, char **values, char **names);

// Runs a statement without a result set (through the execute call with
// DlnaDBExecSqlCallback): 0, or 1 for a cut-off text or an SQLite failure
// ("Failed to Execute Query:%s - SQLite Error: %s and Error Code: %d").
uint32_t DlnaDBExec(const DlnaSql &sql);
// The same on a given connection (while the database is being opened).
uint32_t DlnaDBExecOn(sqlite3 *connection, const char *sql);
// Formats and runs in one call.
uint32_t DlnaDBExecf(size_t size, const char *fmt, ...);
// The text of a bound statement: fmt with its table names formatted in
// (%q, never a value); "" (logged) when it does not fit DLNA_SQL_PAGE_LEN.
std::string DlnaDBStatementText(const char *fmt, ...);
// Runs a statement without a result set with bound values, through a
// statement kept on the connection; size is the formatted form's buffer.
// 0, or 1 (logged as DlnaDBExec logs, with the values in the text).
uint32_t DlnaDBExecBound(size_t size, const std::string &sql, DlnaDBValues values);

// Every write through this helper (executions, prepared writes) moves this
// counter on, also one rolled back or failed: a reader's copy of what it
// read is current while the counter has not moved (see
// DlnaDBWriteGeneration).
uint64_t DlnaDBHelperWrites();
// The write generation of a connection: changes with every write through
// this helper and every row that any statement on it changed.
uint64_t DlnaDBWriteGeneration(sqlite3 *connection);
// Finalizes the statements kept for a connection; call before closing it
// (sqlite3_close refuses a connection with statements left).
void DlnaDBFinalizeKeptStatements(sqlite3 *connection);
// How many statements are kept for a connection (for tests).
size_t DlnaDBKeptStatementCount(sqlite3 *connection);

// A prepared statement on the content database's connection (or on the
// given one while the database is being opened), finalized when it goes out
// of scope. A statement that writes holds gMetaDataMutex from Prepare to
// its end.
class DlnaDBStmt {
public:
    explicit DlnaDBStmt(sqlite3 *connection = nullptr) : connection_(connection) {}
    ~DlnaDBStmt() { Finalize(); }
    DlnaDBStmt(const DlnaDBStmt &) = delete;
    DlnaDBStmt &operator=(const DlnaDBStmt &) = delete;

    // SQLITE_OK, SQLITE_TOOBIG for a cut-off text, or SQLite's code of the
    // failed prepare ("Failed to Execute Query:%s - Error Code: %d").
    int Prepare(const DlnaSql &sql);
    int Prepare(const char *sql);
    // A statement kept on the connection (prepared on first use), with the
    // values bound; the same results. Given back to the connection's keep
    // by Finalize.
    int PrepareBound(size_t size, const std::string &sql, DlnaDBValues values) {
        return PrepareBound(size, sql, values.begin(), values.size());
    }
    int PrepareBound(size_t size, const std::string &sql, const DlnaDBValue *values, size_t count);
    // SQLITE_ROW, SQLITE_DONE, or the error (logged).
    int Step();
    void Finalize();

    bool BindText(int index, const char *text);
    bool BindInt64(int index, int64_t value);

    bool IsNull(int column) const;
    int32_t Int(int column) const;
    int64_t Int64(int column) const;
    // NULL for a NULL column.
    const char *Text(int column) const;

private:
    int Adopt(sqlite3_stmt *stmt);

    sqlite3 *connection_ = nullptr;
    sqlite3_stmt *stmt_ = nullptr;
    std::string sql_;
    bool writes_ = false;
    bool kept_ = false;      // given back to the keep, not finalized
    uint64_t keepEpoch_ = 0;  // the keep it came from
    std::unique_lock<std::recursive_mutex> writeLock_;
};

// The first column of the first row: SQLITE_ROW with *value set (0 for a
// NULL column), SQLITE_DONE without a row, SQLITE_TOOBIG for a cut-off
// text, or SQLite's error code.
int DlnaDBQueryInt64(const DlnaSql &sql, int64_t *value);
int DlnaDBQueryInt64Bound(size_t size, const std::string &sql, DlnaDBValues values, int64_t *value);

// Test seam: called with the text of every statement before it runs; a
// non-zero SQLite code makes that statement fail with it, unrun. An empty
// function removes the hook.
using DlnaDBFaultHook = std::function<int(const char *sql)>;
void DlnaDBSetFaultHook(DlnaDBFaultHook hook);
