// Building and running the content database's statements.
#include "contentdb/statement.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "contentdb/db.h"
#include "contentdb/db_lock.h"
#include "contentdb/read_connections.h"
#include "core/log.h"
#include "dlna_types.h"

namespace {

// Runs SQL in two ways. Formatted text is built by DlnaSql, refused when it may have been cut, and
// then executed or compiled for a single use. Bound text keeps its ? marks, so PrepareBound can
// take a compiled statement from a keep for the connection, and Finalize gives it back. Writes on
// both ways hold gMetaDataMutex and move a counter that readers can compare. A fault hook can put
// an error code in place of a statement's run.
std::mutex g_hookMutex;
DlnaDBFaultHook g_hook;
// Lets statements skip the mutex while no hook is set. The flag is stored after g_hook with
// release order, so a thread that sees it true also finds the hook.
std::atomic<bool> g_hookSet{false};

// The injected code for this statement, or 0.
int InjectedFault(const char *sql) {
    if (!g_hookSet.load(std::memory_order_acquire))
        return SQLITE_OK;
    // The hook runs with this mutex held, so it must not run statements through these helpers or
    // set another hook; either would lock the same mutex twice.
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return g_hook ? g_hook(sql) : SQLITE_OK;
}

void LogCutOff() { DLNA_LLOGE("input buffer is not enough or output error is encountered"); }

std::atomic<uint64_t> g_helperWrites{0};

// Moves the write counter on before a write and again after it, so that a
// reader beside the writer that read the counter in between also sees it
// move (see DlnaDBHelperWrites).
class WriteNote {
public:
    WriteNote() { Note(); }
    ~WriteNote() { Note(); }
    WriteNote(const WriteNote &) = delete;
    WriteNote &operator=(const WriteNote &) = delete;

private:
    static void Note() { g_helperWrites.fetch_add(1, std::memory_order_acq_rel); }
};

// The text of a bound statement with its values, as the formatted form
// wrote it (sqlite3_free it), or NULL.
char *ExpandedText(sqlite3_stmt *stmt) { return stmt ? sqlite3_expanded_sql(stmt) : nullptr; }

// Whether the formatted form of sql with these values would have fitted a
// buffer of size bytes: one character less than the buffer is cut off.
bool FormattedFits(size_t size, const std::string &sql, const DlnaDBValue *values, size_t count) {
    // "SELECT ?" has 8 characters; with the value 42 the length is 8 - 1 + 2 = 9. That fits a size
    // of 11 but not 10, the same limit that Formatv applies. The min keeps the subtraction from
    // wrapping below zero.
    size_t length = sql.size() - std::min(sql.size(), count);  // each '?' gives way to its value
    for (size_t i = 0; i < count; ++i)
        length += values[i].FormattedLength();
    return size >= 2 && length < size - 1;
}

// Prepared statements kept per connection, by text. A statement is taken
// out while in use, so two users never share one; each connection's keep
// has an epoch, so that a statement given back after its connection was
// closed (and another opened at the same address) is finalized instead.
class StatementKeep {
public:
    // A kept statement of that text, or NULL (prepare one).
    sqlite3_stmt *Take(sqlite3 *connection, const std::string &sql, uint64_t *epoch) {
        std::lock_guard<std::mutex> lock(mutex_);
        Keep &keep = keeps_[connection];
        // 0 marks a connection with no entry yet; numbering starts at 1. The epoch is handed out
        // even when nothing is kept, because the caller needs it to give back the statement it
        // then prepares.
        if (keep.epoch == 0)
            keep.epoch = ++lastEpoch_;
        *epoch = keep.epoch;
        auto found = keep.idle.find(sql);
        if (found == keep.idle.end() || found->second.empty())
            return nullptr;
        sqlite3_stmt *stmt = found->second.back();
        found->second.pop_back();
        --keep.count;
        return stmt;
    }

    // Keeps a statement for its next use, or finalizes it.
    void Give(sqlite3_stmt *stmt, const std::string &sql, uint64_t epoch) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto keep = keeps_.find(sqlite3_db_handle(stmt));
            // A fifth idle copy of one text, or a statement beyond 512 for the connection, is
            // finalized, which keeps the keep bounded. A forgotten connection has no entry or a
            // newer epoch, so its late statements end there too.
            if (keep != keeps_.end() && keep->second.epoch == epoch && keep->second.count < kMostKept) {
                std::vector<sqlite3_stmt *> &idle = keep->second.idle[sql];
                if (idle.size() < kMostPerText) {
                    idle.push_back(stmt);
                    ++keep->second.count;
                    return;
                }
            }
        }
        sqlite3_finalize(stmt);
    }

    // Has to run before the connection is closed, since sqlite3_close refuses while statements
    // remain. The entry is moved out under the lock and finalized after it. Statements in use are
    // not in idle; Give finalizes them when they come back.
    void Forget(sqlite3 *connection) {
        Keep keep;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto found = keeps_.find(connection);
            if (found == keeps_.end())
                return;
            keep = std::move(found->second);
            keeps_.erase(found);
        }
        for (auto &text : keep.idle)
            for (sqlite3_stmt *stmt : text.second)
                sqlite3_finalize(stmt);
    }

    size_t Count(sqlite3 *connection) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = keeps_.find(connection);
        return found == keeps_.end() ? 0 : found->second.count;
    }

private:
    // Nested users of one text are rare; a few copies suffice.
    static constexpr size_t kMostPerText = 4;
    static constexpr size_t kMostKept = 512;
    struct Keep {
        uint64_t epoch = 0;
        size_t count = 0;
        std::unordered_map<std::string, std::vector<sqlite3_stmt *>> idle;
    };
    std::mutex mutex_;
    uint64_t lastEpoch_ = 0;
    std::unordered_map<sqlite3 *, Keep> keeps_;
};

StatementKeep &KeptStatements() {
    static StatementKeep *keep = new StatementKeep;  // outlives every static user
    return *keep;
}

bool Bind(sqlite3_stmt *stmt, const DlnaDBValue *values, size_t count) {
    // Parameters left without a value would silently read as NULL, so the counts must agree.
    if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(count))
        return false;
    for (size_t i = 0; i < count; ++i) {
        const DlnaDBValue &value = values[i];
        const int index = static_cast<int>(i) + 1;
        // SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it copy the text, so the
        // caller's value need not outlive this call.
        int rc = !value.IsText() ? sqlite3_bind_int64(stmt, index, value.Int())
                 : value.Text()  ? sqlite3_bind_text(stmt, index, value.Text(), -1, SQLITE_TRANSIENT)
                                 : sqlite3_bind_null(stmt, index);
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

}  // namespace

// Counts what the value would take as SQL text. -15 gives 3; it's gives 7, two for the outer
// quotes and five for the text with its quote doubled. snprintf with no buffer returns the length
// without writing.
size_t DlnaDBValue::FormattedLength() const {
    if (!isText_)
        return static_cast<size_t>(snprintf(nullptr, 0, "%lld", static_cast<long long>(int_)));
    if (!text_)
        return 4;  // NULL
    size_t length = 2;  // the quotes
    for (const char *c = text_; *c; ++c)
        length += *c == '\'' ? 2 : 1;
    return length;
}

uint64_t DlnaDBHelperWrites() { return g_helperWrites.load(std::memory_order_acquire); }

// The change count belongs to one connection, so compare only values taken from the same one.
uint64_t DlnaDBWriteGeneration(sqlite3 *connection) {
    // Both counters only grow, so their sum moves whenever either does.
    uint64_t changes = connection ? static_cast<uint64_t>(sqlite3_total_changes64(connection)) : 0;
    return DlnaDBHelperWrites() + changes;
}

void DlnaDBFinalizeKeptStatements(sqlite3 *connection) {
    if (connection)
        KeptStatements().Forget(connection);
}

size_t DlnaDBKeptStatementCount(sqlite3 *connection) { return KeptStatements().Count(connection); }

DlnaSql::DlnaSql(size_t size, const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    *this = Formatv(size, fmt, args);
    va_end(args);
}

// A refused text comes back with Ok() false, which callers test before SQLite sees it. With size
// 10 the buffer holds 9 characters; a text of 9 may be whole or cut and is refused, so 8 is the
// longest that passes.
DlnaSql DlnaSql::Formatv(size_t size, const char *fmt, va_list args) {
    DlnaSql sql;
    if (size < 2 || size > static_cast<size_t>(INT32_MAX)) {
        LogCutOff();
        return sql;
    }
    std::vector<char> buf(size, '\0');
    sqlite3_vsnprintf(static_cast<int>(size), buf.data(), fmt, args);
    std::string text(buf.data());
    // A text that reaches the last byte but one may have been cut.
    if (text.size() >= size - 1) {
        LogCutOff();
        return sql;
    }
    sql.text_ = std::move(text);
    sql.ok_ = true;
    return sql;
}

// Fills in names and leaves each ? for PrepareBound; a text that does not fit gives an empty
// string.
std::string DlnaDBStatementText(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    DlnaSql sql = DlnaSql::Formatv(DLNA_SQL_PAGE_LEN, fmt, args);
    va_end(args);
    return sql.Ok() ? sql.str() : std::string();
}

int DlnaDBExecSqlCallback(void *, int columnCount, char **values, char **names) {
    printf("In CallBack\n");
    for (int i = 0; i < columnCount; ++i)
        printf("%s = %s\n", names[i], values[i] ? values[i] : "NULL");
    printf("\n");
    return 0;
}

uint32_t DlnaDBExecOn(sqlite3 *connection, const char *sql) {
    if (!connection || !sql)
        return DLNA_RET_FAILURE;
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    // Made after the lock, so it is destroyed first and the closing count happens while the lock
    // is still held.
    WriteNote note;
    int rc = InjectedFault(sql);
    char *message = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(connection, sql, DlnaDBExecSqlCallback, nullptr, &message);
    if (rc != SQLITE_OK) {
        DLNA_LLOGE("Failed to Execute Query:%s - SQLite Error: %s and Error Code: %d", sql,
                   message ? message : sqlite3_errstr(rc), rc);
        sqlite3_free(message);
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDBExec(const DlnaSql &sql) {
    if (!sql.Ok())
        return DLNA_RET_FAILURE;
    return DlnaDBExecOn(DlnaDBConnection(), sql.c_str());
}

uint32_t DlnaDBExecf(size_t size, const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    DlnaSql sql = DlnaSql::Formatv(size, fmt, args);
    va_end(args);
    return DlnaDBExec(sql);
}

int DlnaDBStmt::Prepare(const DlnaSql &sql) {
    if (!sql.Ok())
        return SQLITE_TOOBIG;
    return Prepare(sql.c_str());
}

int DlnaDBStmt::Prepare(const char *sql) {
    // Ends an earlier statement first and drops its write lock, so one object can prepare
    // repeatedly.
    Finalize();
    sqlite3 *connection = connection_ ? connection_ : DlnaDBReadingConnection();
    if (!connection || !sql)
        return SQLITE_MISUSE;
    sql_ = sql;
    int rc = InjectedFault(sql);
    sqlite3_stmt *stmt = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(connection, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK || !stmt) {
        if (rc == SQLITE_OK)
            rc = SQLITE_ERROR;  // an empty text compiles to nothing
        DLNA_LLOGE("Failed to Execute Query:%s - Error Code: %d", sql, rc);
        sqlite3_finalize(stmt);
        DlnaDBNoteReadFailure();
        return rc;
    }
    return Adopt(stmt);
}

int DlnaDBStmt::Adopt(sqlite3_stmt *stmt) {
    stmt_ = stmt;
    writes_ = !sqlite3_stmt_readonly(stmt_);
    // A writing statement holds the mutex from here to Finalize, across its steps; a reading one
    // takes no lock here.
    if (writes_)
        writeLock_ = std::unique_lock<std::recursive_mutex>(gMetaDataMutex);
    return SQLITE_OK;
}

int DlnaDBStmt::PrepareBound(size_t size, const std::string &sql, const DlnaDBValue *values, size_t count) {
    Finalize();
    sqlite3 *connection = connection_ ? connection_ : DlnaDBReadingConnection();
    if (!connection)
        return SQLITE_MISUSE;
    // Checked before a statement is taken from the keep, so a refusal has nothing to give back.
    if (!FormattedFits(size, sql, values, count)) {
        LogCutOff();
        return SQLITE_TOOBIG;
    }
    uint64_t epoch = 0;
    sqlite3_stmt *stmt = KeptStatements().Take(connection, sql, &epoch);
    int rc = SQLITE_OK;
    if (!stmt && (rc = sqlite3_prepare_v2(connection, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr)) !=
                     SQLITE_OK) {
        DLNA_LLOGE("Failed to Execute Query:%s - Error Code: %d", sql.c_str(), rc);
        sqlite3_finalize(stmt);
        DlnaDBNoteReadFailure();
        return rc;
    }
    if (!stmt) {
        DLNA_LLOGE("Failed to Execute Query:%s - Error Code: %d", sql.c_str(), SQLITE_ERROR);
        return SQLITE_ERROR;
    }
    sql_ = sql;
    kept_ = true;
    keepEpoch_ = epoch;
    stmt_ = stmt;  // from here Finalize gives it back
    if (!Bind(stmt, values, count)) {
        DLNA_LLOGE("Failed to Execute Query:%s - Error Code: %d", sql.c_str(), SQLITE_RANGE);
        Finalize();
        return SQLITE_RANGE;
    }
    // Expanding the text costs an allocation, so it is done for a hook alone, which then sees the
    // values in place as on the formatted way.
    if (g_hookSet.load(std::memory_order_acquire)) {
        char *text = ExpandedText(stmt);
        rc = InjectedFault(text ? text : sql.c_str());
        if (rc != SQLITE_OK)
            DLNA_LLOGE("Failed to Execute Query:%s - Error Code: %d", text ? text : sql.c_str(), rc);
        sqlite3_free(text);
        if (rc != SQLITE_OK) {
            Finalize();
            return rc;
        }
    }
    return Adopt(stmt);
}

int DlnaDBStmt::Step() {
    if (!stmt_)
        return SQLITE_MISUSE;
    int rc;
    if (writes_) {
        WriteNote note;
        rc = sqlite3_step(stmt_);
    } else {
        rc = sqlite3_step(stmt_);
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        char *text = kept_ ? ExpandedText(stmt_) : nullptr;
        DLNA_LLOGE("Failed to Execute Query:%s - SQLite Error: %s and Error Code: %d", text ? text : sql_.c_str(),
                   sqlite3_errmsg(sqlite3_db_handle(stmt_)), rc);
        sqlite3_free(text);
        DlnaDBNoteReadFailure();
    }
    return rc;
}

void DlnaDBStmt::Finalize() {
    if (stmt_ && kept_) {
        // Reset ends a read left halfway; otherwise the idle statement would keep its read
        // transaction open. Clearing the bindings frees the copied texts.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        KeptStatements().Give(stmt_, sql_, keepEpoch_);
    } else if (stmt_) {
        sqlite3_finalize(stmt_);
    }
    stmt_ = nullptr;
    kept_ = false;
    writes_ = false;
    // The lock goes last, once the statement is finished. Unlocking a lock that is not held would
    // throw, hence the test.
    if (writeLock_.owns_lock())
        writeLock_.unlock();
    writeLock_ = std::unique_lock<std::recursive_mutex>();
}

bool DlnaDBStmt::BindText(int index, const char *text) {
    return stmt_ && sqlite3_bind_text(stmt_, index, text, -1, SQLITE_TRANSIENT) == SQLITE_OK;
}

bool DlnaDBStmt::BindInt64(int index, int64_t value) {
    return stmt_ && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
}

// NULL reads as 0 through Int and Int64, so a caller that must tell them apart asks here. Columns
// count from 0, unlike bind indexes.
bool DlnaDBStmt::IsNull(int column) const { return !stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

int32_t DlnaDBStmt::Int(int column) const { return stmt_ ? sqlite3_column_int(stmt_, column) : 0; }

int64_t DlnaDBStmt::Int64(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }

// The pointer belongs to the statement and must be copied before its next step or Finalize.
const char *DlnaDBStmt::Text(int column) const {
    return stmt_ ? reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column)) : nullptr;
}

// Returns the code of the step: SQLITE_ROW with *value set, SQLITE_DONE for no row with *value
// left as it was, else an error. A NULL column gives 0.
int DlnaDBQueryInt64(const DlnaSql &sql, int64_t *value) {
    DlnaDBStmt stmt;
    int rc = stmt.Prepare(sql);
    if (rc != SQLITE_OK)
        return rc;
    rc = stmt.Step();
    if (rc == SQLITE_ROW && value)
        *value = stmt.Int64(0);
    return rc;
}

int DlnaDBQueryInt64Bound(size_t size, const std::string &sql, DlnaDBValues values, int64_t *value) {
    DlnaDBStmt stmt;
    int rc = stmt.PrepareBound(size, sql, values);
    if (rc != SQLITE_OK)
        return rc;
    rc = stmt.Step();
    if (rc == SQLITE_ROW && value)
        *value = stmt.Int64(0);
    return rc;
}

uint32_t DlnaDBExecBound(size_t size, const std::string &sql, DlnaDBValues values) {
    if (!DlnaDBConnection())
        return DLNA_RET_FAILURE;
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDBStmt stmt;
    if (stmt.PrepareBound(size, sql, values) != SQLITE_OK)
        return DLNA_RET_FAILURE;  // logged
    int rc;
    // Rows are stepped over and dropped; only SQLITE_DONE shows that the statement ran to its end.
    while ((rc = stmt.Step()) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;  // a failed step is logged
}

void DlnaDBSetFaultHook(DlnaDBFaultHook hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hook = std::move(hook);
    // An empty hook turns the flag off, and statements skip the mutex again.
    g_hookSet.store(static_cast<bool>(g_hook), std::memory_order_release);
}
