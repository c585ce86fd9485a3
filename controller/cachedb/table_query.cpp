// Queries by example, counts, inserts, deletes and transactions.
#include <cstdio>

#include "controller/cachedb/table.h"
#include "core/log.h"

namespace {

// Statements kept per database; texts vary with the length of IN lists.
constexpr size_t kKeptMax = 64;

// Shared entry check of the row functions. Since closing sets the connection to null, calls after
// a close end here with 1.
bool ValidTable(const DlnaDatabase *db, uint32_t tableIndex) {
    return db && db->connection && tableIndex < db->tables.size() && db->tables[tableIndex].pcName;
}

// SQLite numbers parameters from 1, so values[0] goes to index 1. More values than '?' makes a
// bind call fail, while a '?' left without a value reads as NULL.
bool Bind(sqlite3_stmt *stmt, const std::vector<DlnaBoundValue> &values) {
    for (size_t i = 0; i < values.size(); ++i) {
        const DlnaBoundValue &v = values[i];
        const int index = static_cast<int>(i + 1);
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's values need not outlive the
        // call.
        const int rc = v.bIsNull ? sqlite3_bind_null(stmt, index)
                       : v.bIsText ? sqlite3_bind_text(stmt, index, v.sText.data(), static_cast<int>(v.sText.size()),
                                                     SQLITE_TRANSIENT)
                                 : sqlite3_bind_int64(stmt, index, v.lValue);
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

void LogFailure(DlnaDatabase *db, const std::string &sql, int rc) {
    DLNA_LLOGV("Failed to Execute SQL:%s - SQLite Error: %s and Error Code: %d \r\n",
               sql.c_str(), sqlite3_errmsg(db->connection), rc);
}

// Runs a statement without a result set: SQLite's result code.
int RunBound(DlnaDatabase *db, const DlnaSqlStatement &sql) {
    // The statement goes back to the keep on return, after the log call has read the connection's
    // error text.
    DlnaKeptStmt stmt(db, sql);
    if (!stmt.Ok()) return SQLITE_ERROR;
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) LogFailure(db, sql.text, rc);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Called by sqlite3_exec for each result row; a return value other than 0 would abort the
// remaining SQL.
int DlnaExecSqlCallback(void *, int columns, char **values, char **names) {
    std::printf("In CallBack\n");
    for (int i = 0; i < columns; ++i) std::printf("%s = %s\n", names[i], values[i] ? values[i] : "NULL");
    std::printf("\n");
    return 0;
}

// For texts that run once per transaction: sqlite3_exec parses them anew at each call and nothing
// enters the keep.
int32_t RunFixed(DlnaDatabase *db, const char *sql, const char *failure) {
    if (!db || !db->connection || DlnaExecSql(db->connection, sql) != SQLITE_OK) {
        DLNA_LLOGE("%s", failure);
        return 1;
    }
    return 0;
}

// A fixed statement run as often as objects are stored: kept, not parsed
// again each time.
int32_t RunKeptFixed(DlnaDatabase *db, std::string sql, const char *failure) {
    if (!db || !db->connection || RunBound(db, DlnaSqlStatement{std::move(sql), {}}) != SQLITE_OK) {
        DLNA_LLOGE("%s", failure);
        return 1;
    }
    return 0;
}

}  // namespace

// The text is copied because the destructor needs it as the key under which the statement goes
// back. The database object must outlive this one.
DlnaKeptStmt::DlnaKeptStmt(DlnaDatabase *db, const DlnaSqlStatement &statement) : db_(db), text_(statement.text) {
    if (!db_ || !db_->connection) return;
    {
        std::lock_guard<std::mutex> lock(db_->keptMutex);
        auto it = db_->kept.find(text_);
        if (it != db_->kept.end()) {
            stmt_ = it->second;
            // Taking the entry out of the map is what gives this user sole use of it. A second
            // thread with the same text finds none, prepares its own, and both go back later,
            // hence the multimap.
            db_->kept.erase(it);
        }
    }
    if (!stmt_) {
        // Runs outside keptMutex, so parsing doesn't hold up threads that want other statements.
        int rc = sqlite3_prepare_v2(db_->connection, text_.c_str(), static_cast<int>(text_.size()), &stmt_, nullptr);
        if (rc != SQLITE_OK) {
            DLNA_LLOGE("Failed to Execute Query %s - SQLite Error: %s", text_.c_str(), sqlite3_errmsg(db_->connection));
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            return;
        }
    }
    if (!Bind(stmt_, statement.values)) {
        DLNA_LLOGE("Failed to bind the values of %s", text_.c_str());
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

DlnaKeptStmt::~DlnaKeptStmt() {
    if (!stmt_) return;
    // An unfinished SELECT would keep its read lock on the database, so the statement is reset
    // before it is kept. A reset leaves bindings in place; clearing them frees the copied texts
    // and keeps old values out of the next use.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    std::lock_guard<std::mutex> lock(db_->keptMutex);
    // The database was closed while this statement was in use. Keeping it would leave it
    // unfinalized and the closed connection's memory in place.
    if (!db_->connection) {
        sqlite3_finalize(stmt_);
        return;
    }
    // A full keep gives up another statement rather than this one, which
    // was just used: reads with IN lists of many lengths must not crowd
    // out the statements every stored object runs.
    if (db_->kept.size() >= kKeptMax) {
        sqlite3_finalize(db_->kept.begin()->second);
        db_->kept.erase(db_->kept.begin());
    }
    db_->kept.emplace(std::move(text_), stmt_);
}

int32_t DlnaExecSql(sqlite3 *connection, const char *sql) {
    char *message = nullptr;
    int rc = sqlite3_exec(connection, sql, DlnaExecSqlCallback, nullptr, &message);
    if (rc != SQLITE_OK) {
        DLNA_LLOGV("Failed to Execute SQL:%s - SQLite Error: %s and Error Code: %d \r\n",
                   sql, message ? message : "", rc);
        // The message is allocated by SQLite and set when an error occurs, so it must be released
        // with sqlite3_free.
        sqlite3_free(message);
    }
    return rc;
}

int32_t DlnaQuery(const DlnaTableRow *example, uint32_t tableIndex, DlnaDatabase *db,
                  const DlnaQueryCondition *condition, DlnaQueryResult *out) {
    if (!out) return 1;
    // Emptied before any check, so a failing call never leaves rows of an earlier query in out.
    DlnaFreeResult(out);
    if (!ValidTable(db, tableIndex)) return 1;
    const DlnaTableConfig &table = db->tables[tableIndex];
    DlnaSqlStatement sql;
    if (DlnaBuildSqlByData(example, table, condition, "SELECT * FROM %s", &sql) != 0) return 1;
    DLNA_LLOGV("cQuery = %s", sql.text.c_str());
    DlnaKeptStmt stmt(db, sql);
    if (!stmt.Ok()) {
        DLNA_LLOGE("Failed to Execute Query");
        return 1;
    }
    const uint32_t capacity = condition && condition->ulLimit ? condition->ulLimit : kDlnaQueryDefaultRows;
    out->ulTableIndex = tableIndex;
    int rc = SQLITE_DONE;
    // The size is tested before the step: with a limit of 20 the loop ends after the 20th row with
    // rc still SQLITE_ROW. That is why the check below accepts both SQLITE_ROW and SQLITE_DONE.
    while (out->rows.size() < capacity && (rc = stmt.Step()) == SQLITE_ROW) {
        DlnaTableRow row(table.columns.size());
        for (size_t i = 0; i < table.columns.size(); ++i) {
            const DlnaColumnConfig &column = table.columns[i];
            // Cells follow the declaration order, while the result follows the order of SELECT *;
            // ulResultIndex maps one to the other.
            const int at = static_cast<int>(column.ulResultIndex);
            if (!column.bIsText) {
                // NULL reads as 0 here, and a NULL text leaves its cell empty, matching what
                // DlnaInsert stores for an empty text.
                row.cells[i].lValue = sqlite3_column_int64(stmt.get(), at);
            } else if (const unsigned char *text = sqlite3_column_text(stmt.get(), at)) {
                row.cells[i].sText.assign(reinterpret_cast<const char *>(text),
                                          static_cast<size_t>(sqlite3_column_bytes(stmt.get(), at)));
            }
        }
        out->rows.push_back(std::move(row));
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // An error part way through drops the rows read so far, so a caller never takes a partial
        // result for a full one.
        LogFailure(db, sql.text, rc);
        DlnaFreeResult(out);
        return 1;
    }
    return 0;
}

int32_t DlnaQueryCount(const DlnaTableRow *example, uint32_t tableIndex, DlnaDatabase *db,
                       const DlnaQueryCondition *condition, uint64_t *count) {
    *count = 0;
    if (!ValidTable(db, tableIndex)) return 1;
    // A count ignores the condition's sorting and paging.
    DlnaQueryCondition filters;
    // An offset of 20, for example, would skip the single row that count(*) returns.
    if (condition) filters.filters = condition->filters;
    DlnaSqlStatement sql;
    if (DlnaBuildSqlByData(example, db->tables[tableIndex], &filters, "SELECT count(*) FROM %s", &sql) != 0) return 1;
    DlnaKeptStmt stmt(db, sql);
    if (!stmt.Ok()) {
        DLNA_LLOGE("Failed to Execute Query Count");
        return 1;
    }
    int rc = stmt.Step();
    // count(*) yields a row even for an empty table, so SQLITE_DONE is a failure here too.
    if (rc != SQLITE_ROW) {
        LogFailure(db, sql.text, rc);
        return 1;
    }
    *count = static_cast<uint64_t>(sqlite3_column_int64(stmt.get(), 0));
    return 0;
}

// The VALUES list names no columns, so cells must match the table's columns in number and order. A
// row with an autoincrement id, an empty text and the integer 7 runs "INSERT INTO T VALUES(?,?,?)"
// with NULL, NULL and 7.
int32_t DlnaInsert(DlnaTableRow *row, uint32_t tableIndex, DlnaDatabase *db, bool *stored) {
    if (stored) *stored = false;
    if (!row || !ValidTable(db, tableIndex)) return 1;
    const DlnaTableConfig &table = db->tables[tableIndex];
    if (table.bIsView || row->cells.size() != table.columns.size()) return 1;
    DlnaSqlStatement sql;
    sql.text = "INSERT INTO ";
    sql.text += table.pcName;
    sql.text += " VALUES(";
    int autoColumn = -1;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const DlnaColumnConfig &column = table.columns[i];
        if (i) sql.text += ",";
        const DlnaCell &cell = row->cells[i];
        // One text per table (every value bound), so its statement is kept.
        sql.text += "?";
        if (column.bIsAutoIncrement) {
            autoColumn = static_cast<int>(i);
            // NULL in an INTEGER PRIMARY KEY makes SQLite choose the id; a value already in the
            // cell is ignored.
            sql.values.push_back(DlnaBoundValue::Null());
        } else if (column.bIsText && cell.sText.empty()) {
            // SQLite treats NULLs as distinct in a UNIQUE column, so many rows may lack the text,
            // whereas two empty strings would collide.
            sql.values.push_back(DlnaBoundValue::Null());
        } else {
            sql.values.push_back(column.bIsText ? DlnaBoundValue::Text(cell.sText) : DlnaBoundValue::Int(cell.lValue));
        }
    }
    sql.text += ")";
    int rc = RunBound(db, sql);
    // Cleared before the outcome is examined, so both the constraint and the error return leave 0
    // in the id cell.
    if (autoColumn >= 0) row->cells[autoColumn].lValue = 0;
    // The low byte holds the primary code, so extended codes match as well: 2067 (unique
    // violation) & 0xff is 19, SQLITE_CONSTRAINT.
    if ((rc & 0xff) == SQLITE_CONSTRAINT) return 0;
    if (rc != SQLITE_OK) {
        DLNA_LLOGE("DlnaInsert Failed!");
        return 1;
    }
    if (autoColumn >= 0) row->cells[autoColumn].lValue = sqlite3_last_insert_rowid(db->connection);
    if (stored) *stored = true;
    return 0;
}

int32_t DlnaDelete(const DlnaTableRow *example, uint32_t tableIndex, DlnaDatabase *db,
                   const DlnaQueryCondition *condition, uint64_t *deleted) {
    if (deleted) *deleted = 0;
    if (!ValidTable(db, tableIndex) || db->tables[tableIndex].bIsView) return 1;
    DlnaQueryCondition filters;
    // Sorting and limits are left out because SQLite accepts them on DELETE only when built with a
    // special option. A limit in the condition therefore doesn't restrict what is deleted.
    if (condition) filters.filters = condition->filters;
    DlnaSqlStatement sql;
    if (DlnaBuildSqlByData(example, db->tables[tableIndex], &filters, "DELETE FROM %s", &sql) != 0 ||
        RunBound(db, sql) != SQLITE_OK) {
        DLNA_LLOGE("DlnaDelete Failed!");
        return 1;
    }
    if (deleted) *deleted = static_cast<uint64_t>(sqlite3_changes(db->connection));
    return 0;
}

void DlnaFreeResult(DlnaQueryResult *result) {
    if (!result) return;
    result->rows.clear();
    // clear() alone keeps the vector's capacity; this asks for the memory back as well.
    result->rows.shrink_to_fit();
}

int32_t DlnaStartTransaction(DlnaDatabase *db) {
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not at
    // the first insert. SQLite refuses a BEGIN inside an open transaction; nested steps use
    // savepoints.
    return RunFixed(db, "BEGIN IMMEDIATE TRANSACTION;", "DlnaStartTransaction Failed");
}
int32_t DlnaCommitTransaction(DlnaDatabase *db) {
    return RunFixed(db, "COMMIT TRANSACTION", "DlnaCommitTransaction Failed");
}
int32_t DlnaRollbackTransaction(DlnaDatabase *db) {
    return RunFixed(db, "ROLLBACK TRANSACTION", "DlnaRollbackTransaction Failed");
}

int32_t DlnaSavepoint(DlnaDatabase *db, const char *name) {
    // The name becomes part of the text and so of the key in the keep: a few fixed names reuse
    // their statements, while changing names would fill it.
    return RunKeptFixed(db, std::string("SAVEPOINT ") + name, "DlnaSavepoint Failed");
}
int32_t DlnaReleaseSavepoint(DlnaDatabase *db, const char *name) {
    // Folds the changes into the enclosing transaction; they still vanish if that one is rolled
    // back.
    return RunKeptFixed(db, std::string("RELEASE SAVEPOINT ") + name, "DlnaReleaseSavepoint Failed");
}
int32_t DlnaRollbackToSavepoint(DlnaDatabase *db, const char *name) {
    // Undoes the changes made since the savepoint but leaves the savepoint itself open; it ends
    // with a release or with the transaction.
    return RunKeptFixed(db, std::string("ROLLBACK TO SAVEPOINT ") + name, "DlnaRollbackToSavepoint Failed");
}
