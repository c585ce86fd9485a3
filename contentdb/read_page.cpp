// The wide join: every object row of a page joined with each table that can
// hold its data, one statement per page, and the row loop that turns its
// rows into result entries.
#include <algorithm>
#include <memory>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "contentdb/db.h"
#include "contentdb/db_lock.h"
#include "contentdb/read_connections.h"
#include "contentdb/readers.h"
#include "contentdb/record_layout.h"
#include "contentdb/wide_join_sql.h"
#include "core/log.h"
#include "dlna_types.h"

// Kind rows are the target's: a reference has none of its own (a
// container reference's own container row is passed over for its
// target's). One key per table: with "IN (A.ObjectId, A.ReferenceID)" each
// joined table would double the probes of every table after it.
#define DLNA_DB_JOIN_ON_OBJECT_OR_TARGET(table) " LEFT JOIN " table " ON " table ".ObjectId = " DLNA_DB_TARGET_OF("A")

const char *const DLNA_DB_WIDE_JOIN_TAIL =
    "LEFT JOIN DLNAItemsALLTable ON A.ObjectId = DLNAItemsALLTable.ObjectId" DLNA_DB_JOIN_ON_OBJECT_OR_TARGET(
        "DLNAContainerALLTable") DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAVideoItemTable")
        DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNASingleBoxVideoItemTable")
            DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNASingleBoxImageItemTable")
                DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAAudioItemTable")
                    DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNASingleBoxAudioItemTable")
                        DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAGenreContainerTable")
                            DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAPersonContainerTable")
                                DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAAlbumContainerTable")
                                    DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAVideoBroadcastItemTable")
                                        DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAEpgItemTable")
                                            DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAChannelGroupTable")
                                                DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAEpgContainerTable")
                                                    DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNADownloadItemTable")
                                                        DLNA_DB_JOIN_ON_OBJECT_OR_TARGET("DLNAPVRItemTable");

namespace {

// The object rows with the base row that describes them (the target's for
// a reference). CROSS JOIN keeps DLNAObjectTable outermost: a container's
// children are found through the ParentId index, each base row by its key.
#define DLNA_DB_CHILDREN_OF_PARENT(parent)                           \
    " FROM DLNAObjectTable B CROSS JOIN" DLNA_DB_DESCRIBING_BASE_ROW \
    " WHERE B.ParentId = " parent " "                                \
    "AND C.IsShared = 1"
#define DLNA_DB_CHILDREN_OF DLNA_DB_CHILDREN_OF_PARENT("%d")
#define DLNA_DB_TITLE_ORDER " ORDER BY C.Title, B.ObjectId"

// Column numbers of the wide join that the loop reads itself.
constexpr int kColObjectId = 0;
constexpr int kColTargetTable = 3;
constexpr int kColItemsKind = 13;
constexpr int kColContainerKind = 19;
constexpr int kColVideoTarget = 28;

// The kind name of the current row, or NULL.
const char *KindNameOf(const DlnaDBRowView &row) {
    const char *name = row.Text(kColTargetTable);
    if (!name)
        return nullptr;
    if (strcmp(name, "DLNAItemsALLTable") == 0)
        return row.Text(kColItemsKind);
    if (strcmp(name, "DLNAContainerALLTable") == 0)
        return row.Text(kColContainerKind);
    return name;
}

}  // namespace

DlnaSql DlnaDBChildrenCountSql(int32_t containerId) {
    return DlnaSql(DLNA_SQL_LEN, "SELECT COUNT(*)" DLNA_DB_CHILDREN_OF, containerId);
}

int DlnaDBQueryChildrenCount(int32_t containerId, int64_t *count) {
    static const std::string sql = "SELECT COUNT(*)" DLNA_DB_CHILDREN_OF_PARENT("?");
    return DlnaDBQueryInt64Bound(DLNA_SQL_LEN, sql, {containerId}, count);
}

DlnaSql DlnaDBChildIdsSql(int32_t containerId, uint32_t limit, uint32_t offset) {
    return DlnaSql(DLNA_SQL_LEN, "SELECT B.ObjectId" DLNA_DB_CHILDREN_OF DLNA_DB_TITLE_ORDER " LIMIT %u OFFSET %u",
                   containerId, limit, offset);
}

DlnaSql DlnaDBChildrenPageSql(int32_t containerId, uint32_t limit, uint32_t offset) {
    return DlnaSql(DLNA_SQL_PAGE_LEN,
                   "SELECT * FROM (SELECT " DLNA_DB_OBJECT_COLUMNS DLNA_DB_CHILDREN_OF DLNA_DB_TITLE_ORDER
                   " LIMIT %u OFFSET %u) AS A %s ORDER BY A.Title, A.ObjectId;",
                   containerId, limit, offset, DLNA_DB_WIDE_JOIN_TAIL);
}

namespace {

enum class RowFill { Filled, Skipped, Failed };

// The layout of a page row's kind: *fill is Skipped for a video row that
// names no kind (nothing to show), Failed for an unknown kind (logged).
const DlnaDBKindLayout *LayoutOfRow(const DlnaDBRowView &row, RowFill *fill) {
    uint32_t kind = 0;
    DlnaDBKindMatch match = DlnaDBKindOfName(KindNameOf(row), row.Text(kColVideoTarget), &kind);
    if (match == DlnaDBKindMatch::Neither) {
        *fill = RowFill::Skipped;
        return nullptr;
    }
    const DlnaDBKindLayout *layout = match == DlnaDBKindMatch::Kind ? DlnaDBLayoutOfKind(kind) : nullptr;
    if (!layout) {
        DLNA_LLOGE("DlnaFindObjectMetaDataType in invalid.");
        *fill = RowFill::Failed;
    }
    return layout;
}

// Fills entry from the current row of a page statement; *ret holds the
// failure's code.
RowFill FillFromRow(const DlnaDBStmt &stmt, DlnaDBResult *entry, uint32_t *ret) {
    const DlnaDBRowView row(stmt);
    RowFill fill = RowFill::Filled;
    const DlnaDBKindLayout *layout = LayoutOfRow(row, &fill);
    if (!layout) {
        if (fill == RowFill::Failed)
            *ret = DLNA_RET_FAILURE;
        return fill;
    }
    *ret = DlnaDBFillRecordFromRow(row, *layout, false, entry);
    return *ret == DLNA_RET_SUCCESS ? RowFill::Filled : RowFill::Failed;
}

// Columns of a page's head statement: wide-join columns 0-20, then 28.
constexpr int kHeadColumns = 21;
constexpr int kHeadVideoTarget = 21;

std::string IdPlaces() {
    std::string places;
    for (uint32_t i = 0; i < DLNA_DB_MAX_PAGE; ++i)
        places += i ? ",?" : "?";
    return places;
}

// The own rows of up to DLNA_DB_MAX_PAGE objects given by id (unused places
// bound NULL) that are shared children of the last bound id, by ObjectId.
const std::string &PageHeadSql() {
    // Unary + keeps the ParentId index out: the ids find their rows.
    static const std::string sql = "SELECT " DLNA_DB_HEAD_COLUMNS
                                   " FROM DLNAObjectTable B CROSS JOIN" DLNA_DB_DESCRIBING_BASE_ROW DLNA_DB_HEAD_JOINS
                                   " WHERE B.ObjectId IN (" +
                                   IdPlaces() + ") AND +B.ParentId = ? AND C.IsShared = 1 ORDER BY B.ObjectId";
    return sql;
}

// The same for shared objects wherever they stand: the last bound value is
// NULL and the parent test drops out.
const std::string &PageHeadAnywhereSql() {
    static const std::string sql = "SELECT " DLNA_DB_HEAD_COLUMNS
                                   " FROM DLNAObjectTable B CROSS JOIN" DLNA_DB_DESCRIBING_BASE_ROW DLNA_DB_HEAD_JOINS
                                   " WHERE B.ObjectId IN (" +
                                   IdPlaces() + ") AND ? IS NULL AND C.IsShared = 1 ORDER BY B.ObjectId";
    return sql;
}

// The rows of a kind's tables for the same objects, by ObjectId: the id,
// then each table's columns (NULL where it holds no row of the target), as
// the wide join's LEFT JOINs give them.
std::string PageKindSql(const DlnaDBKindLayout &layout) {
    std::string columns = "SELECT B.ObjectId", joins;
    for (int i = 0; i < 2 && layout.tables[i].name; ++i) {
        const std::string alias = "T" + std::to_string(i + 1);
        columns += ", " + alias + ".*";
        joins += std::string(" LEFT JOIN ") + layout.tables[i].name + " " + alias + " ON " + alias +
                 ".ObjectId = " DLNA_DB_TARGET_OF("B");
    }
    return columns + " FROM DLNAObjectTable B" + joins + " WHERE B.ObjectId IN (" + IdPlaces() + ") ORDER BY B.ObjectId";
}

// One kind's rows of a page, walked beside the head rows (both by ObjectId).
struct KindRows {
    const DlnaDBKindLayout *layout = nullptr;
    DlnaDBStmt stmt;
    int rc = SQLITE_DONE;
};

// The kind rows of the head's object: spans added to row, true; false for
// a failed statement.
bool AddKindRows(const DlnaDBKindLayout &layout, int32_t objectId, const std::vector<DlnaDBValue> &ids,
                 std::vector<std::unique_ptr<KindRows>> *kinds, DlnaDBRowView *row) {
    if (!layout.tables[0].name)
        return true;  // a kind without tables of its own
    KindRows *rows = nullptr;
    for (auto &k : *kinds)
        if (k->layout == &layout)
            rows = k.get();
    if (!rows) {
        kinds->push_back(std::make_unique<KindRows>());
        rows = kinds->back().get();
        rows->layout = &layout;
        if (rows->stmt.PrepareBound(DLNA_SQL_VIEW_LEN, PageKindSql(layout), ids.data(), DLNA_DB_MAX_PAGE) !=
            SQLITE_OK)
            return false;
        rows->rc = rows->stmt.Step();
    }
    while (rows->rc == SQLITE_ROW && rows->stmt.Int(0) < objectId)
        rows->rc = rows->stmt.Step();
    if (rows->rc != SQLITE_ROW && rows->rc != SQLITE_DONE)
        return false;
    if (rows->rc == SQLITE_ROW && rows->stmt.Int(0) == objectId) {
        row->Add(layout.tables[0].first, layout.tables[0].count, rows->stmt, 1);
        if (layout.tables[1].name)
            row->Add(layout.tables[1].first, layout.tables[1].count, rows->stmt, 1 + layout.tables[0].count);
    }
    return true;
}

// Reads the objects ids[0..count) (count at most DLNA_DB_MAX_PAGE), each
// into slots[i] of its id: their own rows in one statement, the rows of
// each kind met in one more, walked side by side. A failure stops it;
// what was allocated stays in the slots.
uint32_t ReadChunk(const int32_t *parentId, const int32_t *ids, uint32_t count, DlnaDBResult *slots) {
    std::vector<DlnaDBValue> values;
    std::vector<std::pair<int32_t, uint32_t>> where;  // id, slot; sorted by id
    values.reserve(DLNA_DB_MAX_PAGE + 1);
    where.reserve(count);
    for (uint32_t i = 0; i < DLNA_DB_MAX_PAGE; ++i) {
        if (i < count) {
            values.emplace_back(ids[i]);
            where.emplace_back(ids[i], i);
        } else {
            values.emplace_back(static_cast<const char *>(nullptr));  // NULL matches nothing
        }
    }
    if (parentId)
        values.emplace_back(*parentId);
    else
        values.emplace_back(static_cast<const char *>(nullptr));
    std::sort(where.begin(), where.end());
    DlnaDBStmt head;
    int rc = head.PrepareBound(DLNA_SQL_VIEW_LEN, parentId ? PageHeadSql() : PageHeadAnywhereSql(), values.data(),
                               values.size());
    if (rc != SQLITE_OK)
        return static_cast<uint32_t>(rc);
    std::vector<std::unique_ptr<KindRows>> kinds;
    while ((rc = head.Step()) == SQLITE_ROW) {
        const int32_t objectId = head.Int(kColObjectId);
        auto at = std::lower_bound(where.begin(), where.end(), std::make_pair(objectId, 0u));
        if (at == where.end() || at->first != objectId || slots[at->second].ppvRecords)
            continue;  // one entry per object
        DlnaDBRowView row;
        row.Add(0, kHeadColumns, head, 0);
        row.Add(kColVideoTarget, 1, head, kHeadVideoTarget);
        RowFill fill = RowFill::Filled;
        const DlnaDBKindLayout *layout = LayoutOfRow(row, &fill);
        if (!layout) {
            if (fill == RowFill::Skipped)
                continue;
            return DLNA_RET_FAILURE;
        }
        if (!AddKindRows(*layout, objectId, values, &kinds, &row))
            return DLNA_RET_FAILURE;
        uint32_t ret = DlnaDBFillRecordFromRow(row, *layout, false, &slots[at->second]);
        if (ret == DLNA_RET_SUCCESS && layout->container)
            ret = DlnaDBSetChildCount(objectId, *layout, &slots[at->second]);
        if (ret != DLNA_RET_SUCCESS)
            return ret;
    }
    return rc == SQLITE_DONE ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
}

}  // namespace

const std::string &DlnaDBPageHeadSql() { return PageHeadSql(); }

std::string DlnaDBPageKindSql(uint32_t kind) {
    const DlnaDBKindLayout *layout = DlnaDBLayoutOfKind(kind);
    return layout && layout->tables[0].name ? PageKindSql(*layout) : std::string();
}

namespace {

uint32_t ReadByIds(const int32_t *parentId, const int32_t *ids, uint32_t count, DlnaDBResult *entries,
                   uint32_t *filled) {
    *filled = 0;
    if (count > 0 && (!ids || !entries))
        return DLNA_RET_FAILURE;
    DlnaDBReadLock lock;
    DlnaDBResult slots[DLNA_DB_MAX_PAGE];
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(count - done, DLNA_DB_MAX_PAGE);
        std::fill(slots, slots + n, DlnaDBResult{});
        uint32_t ret = ReadChunk(parentId, ids + done, n, slots);
        // In the order of the ids; rows of no kind to show leave no entry.
        for (uint32_t i = 0; i < n; ++i)
            if (slots[i].ppvRecords)
                entries[(*filled)++] = slots[i];
        if (ret != DLNA_RET_SUCCESS)
            return ret;
        done += n;
    }
    return DLNA_RET_SUCCESS;
}

}  // namespace

uint32_t DlnaDBGetMetadataByIds(int32_t parentId, const int32_t *ids, uint32_t count, DlnaDBResult *entries,
                                uint32_t *filled) {
    return ReadByIds(&parentId, ids, count, entries, filled);
}

uint32_t DlnaDBGetSharedMetadataByIds(const int32_t *ids, uint32_t count, DlnaDBResult *entries, uint32_t *filled) {
    return ReadByIds(nullptr, ids, count, entries, filled);
}

uint32_t DlnaDBGetMetadataBySql(const char *sql, DlnaDBResult *entries, uint32_t capacity, uint32_t *filled) {
    uint32_t count = 0;
    if (filled)
        *filled = 0;
    if (!sql || !entries || strlen(sql) >= DLNA_SQL_PAGE_LEN) {
        DLNA_LLOGE("input buffer is not enough or output error is encountered");
        return DLNA_RET_FAILURE;
    }
    DlnaDBReadLock lock;
    DlnaDBStmt stmt;
    int rc = stmt.Prepare(sql);
    if (rc != SQLITE_OK)
        return static_cast<uint32_t>(rc);
    uint32_t ret = DLNA_RET_SUCCESS;
    int32_t previous = 0;
    while (count < capacity && (rc = stmt.Step()) == SQLITE_ROW) {
        // One entry per object, should a statement meet one twice (the OR
        // join of a search page, for a reference with a base row of its own).
        int32_t objectId = stmt.Int(kColObjectId);
        if (count > 0 && objectId == previous)
            continue;
        RowFill fill = FillFromRow(stmt, &entries[count], &ret);
        if (fill == RowFill::Skipped)
            continue;
        if (fill == RowFill::Failed) {
            // What was allocated stays with the entry for the caller's free.
            if (entries[count].ppvRecords)
                ++count;
            break;
        }
        previous = objectId;
        ++count;
    }
    if (ret == DLNA_RET_SUCCESS && rc != SQLITE_ROW && rc != SQLITE_DONE)
        ret = DLNA_RET_FAILURE;
    if (filled)
        *filled = count;
    return ret;
}
