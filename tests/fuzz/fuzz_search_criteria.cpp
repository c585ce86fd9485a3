// SearchCriteria and SortCriteria of ContentDirectory Search as the server
// reads them: the token list, the SQL condition built from it and the sort
// key. Besides memory faults, the target stops when the condition lets
// request text out of its quotes: outside its literals a condition holds
// only column names, the builder's own words, decimal numbers, operators
// and balanced brackets, and the search statement made from it prepares
// on the real schema as one read-only statement.
//   input: SortCriteria, '\n', SearchCriteria
#include <sqlite3.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "contentdb/db.h"
#include "contentdb/search_lists.h"
#include "core/config.h"
#include "server/search_criteria.h"

namespace {

std::string g_dir;

void RemoveDatabase() {
    DlnaDestroyDB();
    std::string file = g_dir + "/" + DLNA_DB_FILE_NAME;
    unlink(file.c_str());
    rmdir(g_dir.c_str());
}

// The search view's columns (lower case).
std::set<std::string> ViewColumns() {
    std::set<std::string> columns;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(DlnaDBConnection(), "PRAGMA table_info(DLNASearchItemsObjectView)", -1, &stmt, nullptr) !=
        SQLITE_OK)
        __builtin_trap();
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string name = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
        for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        columns.insert(name);
    }
    sqlite3_finalize(stmt);
    if (columns.empty()) __builtin_trap();
    return columns;
}

// A content database of the real schema in a directory of its own.
const std::set<std::string> &OpenDatabase() {
    static const std::set<std::string> columns = [] {
        char pattern[] = "/tmp/fuzz-search-XXXXXX";
        if (!mkdtemp(pattern)) __builtin_trap();
        g_dir = pattern;
        free(g_stDlnaStackConfig.pcAppPath);
        g_stDlnaStackConfig.pcAppPath = strdup(g_dir.c_str());
        g_stDlnaStackConfig.DBMode = 1;
        std::string file = g_dir + "/" + DLNA_DB_FILE_NAME;
        if (DlnaCreateDB(file.c_str(), DLNA_DB_BACKEND_SQLITE) != 0) __builtin_trap();
        atexit(RemoveDatabase);
        return ViewColumns();
    }();
    return columns;
}

// The words the builder writes outside literals besides column names.
const std::set<std::string> kSqlWords = {"and", "or", "like", "escape", "in", "upper", "cast", "as", "integer"};

// Walks the condition as SQL's lexer does ('' inside a literal is a quote)
// and checks what stands outside the literals.
void CheckOutsideLiterals(const std::string &where, const std::set<std::string> &columns) {
    int depth = 0;
    for (size_t i = 0; i < where.size();) {
        unsigned char c = where[i];
        if (c == '\'') {
            size_t j = i + 1;
            for (;; ++j) {
                if (j >= where.size()) __builtin_trap();  // unterminated literal
                if (where[j] == '\'') {
                    if (j + 1 < where.size() && where[j + 1] == '\'') {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            i = j + 1;
        } else if (std::isalpha(c) || c == '_') {
            size_t j = i;
            std::string word;
            while (j < where.size() && (std::isalnum(static_cast<unsigned char>(where[j])) || where[j] == '_'))
                word += static_cast<char>(std::tolower(static_cast<unsigned char>(where[j++])));
            if (!kSqlWords.count(word) && !columns.count(word)) __builtin_trap();
            i = j;
        } else if (std::isdigit(c)) {
            while (i < where.size() && std::isdigit(static_cast<unsigned char>(where[i]))) ++i;
            if (i < where.size() && (std::isalpha(static_cast<unsigned char>(where[i])) || where[i] == '_'))
                __builtin_trap();
        } else if (c == '(' || c == ')') {
            depth += c == '(' ? 1 : -1;
            if (depth < 0) __builtin_trap();
            ++i;
        } else if (std::strchr(" =<>,", c)) {
            ++i;
        } else if (c == '-' && i + 1 < where.size() && std::isdigit(static_cast<unsigned char>(where[i + 1]))) {
            ++i;  // a negative number the builder writes ("ReferenceId = -1")
        } else {
            __builtin_trap();  // ';', '-', '/', '"' and the like have no place here
        }
    }
    if (depth != 0) __builtin_trap();
}

// The statement of a search page prepares as one read-only statement.
void CheckStatement(const std::string &where, const DlnaDmsSortCriteria &sort) {
    std::string query;
    if (DlnaDBSearchIdQuery(&sort, where.c_str(), 0, 10, &query) != 0) return;
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(DlnaDBConnection(), query.c_str(), -1, &stmt, &tail) != SQLITE_OK) {
        // A column the view lacks is a condition Search answers with an
        // error, not text out of its quotes.
        if (std::strncmp(sqlite3_errmsg(DlnaDBConnection()), "no such column", 14) != 0) __builtin_trap();
        return;
    }
    bool whole = tail && *tail == '\0';
    bool readOnly = sqlite3_stmt_readonly(stmt) != 0;
    sqlite3_finalize(stmt);
    if (!whole || !readOnly) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::set<std::string> &columns = OpenDatabase();
    std::string input(reinterpret_cast<const char *>(data), size);
    size_t eol = input.find('\n');
    if (eol == std::string::npos) return 0;
    std::string sortText = input.substr(0, eol);
    std::string criteria = input.substr(eol + 1);
    if (criteria.find('\0') != std::string::npos) return 0;  // a SOAP argument holds none

    DlnaDmsSortCriteria sort{};
    if (DlnaDmsParseSortCriteria(sortText.c_str(), &sort) != 0) sort = DlnaDmsSortCriteria{1, 0, 0, 0};

    DlnaSearchTokens tokens;
    std::string where;
    bool built = DlnaDmsSearchTokenize(criteria.c_str(), &tokens) && DlnaDmsSearchWhere(tokens, &where);
    // The C form of the same translation agrees.
    char cWhere[DLNA_SEARCH_WHERE_LEN];
    int32_t cResult = DlnaDmsParseSearchCriteria(criteria.c_str(), cWhere);
    if ((cResult == 0) != built || (built && where != cWhere)) __builtin_trap();
    if (!built) return 0;
    if (where.size() >= DLNA_SEARCH_WHERE_LEN) __builtin_trap();
    CheckOutsideLiterals(where, columns);
    if (!where.empty()) CheckStatement(where, sort);
    return 0;
}
