// Id lists read in one pass, so that the statement is finished before the
// caller changes the rows it read.
#include "contentdb/id_list.h"

bool DlnaDBQueryIds(const DlnaSql &sql, std::vector<int32_t> *ids) {
    ids->clear();
    DlnaDBStmt stmt;
    if (stmt.Prepare(sql) != SQLITE_OK)
        return false;
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW)
        ids->push_back(stmt.Int(0));
    return rc == SQLITE_DONE;
}

bool DlnaDBQueryIdPairs(const DlnaSql &sql, std::vector<std::pair<int32_t, int32_t>> *pairs) {
    pairs->clear();
    DlnaDBStmt stmt;
    if (stmt.Prepare(sql) != SQLITE_OK)
        return false;
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW)
        pairs->emplace_back(stmt.Int(0), stmt.Int(1));
    return rc == SQLITE_DONE;
}
