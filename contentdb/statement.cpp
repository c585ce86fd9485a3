// Building and running the content database's statements.
#include "contentdb/statement.h"

#include <atomic>
#include <cstdio>
#include <vector>

#include "contentdb/db.h"
#include "core/log.h"
#include "dlna_types.h"
#include "server/dms_handle.h"

namespace {

std::mutex g_hookMutex;
DlnaDBFaultHook g_hook;
std::atomic<bool> g_hookSet{false};

// The injected code for this statement, or 0.
int InjectedFault(const char *sql) {
    if (!g_hookSet.load(std::memory_order_acquire))
        return SQLITE_OK;
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return g_hook ? g_hook(sql) : SQLITE_OK;
}

void LogCutOff() { DLNA_LLOGE("input buffer is not enough or output error is encountered"); }

}  // namespace

DlnaSql::DlnaSql(size_t size, const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    *this = Formatv(size, fmt, args);
    va_end(args);
}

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
    Finalize();
    sqlite3 *connection = connection_ ? connection_ : DlnaDBConnection();
    if (!connection || !sql)
        return SQLITE_MISUSE;
    sql_ = sql;
    int rc = InjectedFault(sql);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(connection, sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK || !stmt_) {
        if (rc == SQLITE_OK)
            rc = SQLITE_ERROR;  // an empty text compiles to nothing
        DLNA_LLOGE("Failed to Execute Query:%s - Error Code: %d", sql, rc);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return rc;
    }
    if (!sqlite3_stmt_readonly(stmt_))
        writeLock_ = std::unique_lock<std::recursive_mutex>(gMetaDataMutex);
    return SQLITE_OK;
}

int DlnaDBStmt::Step() {
    if (!stmt_)
        return SQLITE_MISUSE;
    int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        DLNA_LLOGE("Failed to Execute Query:%s - SQLite Error: %s and Error Code: %d", sql_.c_str(),
                   sqlite3_errmsg(sqlite3_db_handle(stmt_)), rc);
    return rc;
}

void DlnaDBStmt::Finalize() {
    if (stmt_) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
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

bool DlnaDBStmt::IsNull(int column) const { return !stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

int32_t DlnaDBStmt::Int(int column) const { return stmt_ ? sqlite3_column_int(stmt_, column) : 0; }

int64_t DlnaDBStmt::Int64(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }

const char *DlnaDBStmt::Text(int column) const {
    return stmt_ ? reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column)) : nullptr;
}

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

void DlnaDBSetFaultHook(DlnaDBFaultHook hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hook = std::move(hook);
    g_hookSet.store(static_cast<bool>(g_hook), std::memory_order_release);
}
