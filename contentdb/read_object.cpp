// The one-object read: the object's own rows (object, describing base row,
// items or container row) in one small statement, then the rows of its
// kind in another, read through the column map of the wide join. Two small
// statements cost a fraction of the wide join's preparation.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "contentdb/db.h"
#include "contentdb/db_lock.h"
#include "contentdb/read_connections.h"
#include "contentdb/readers.h"
#include "contentdb/record_layout.h"
#include "contentdb/wide_join_sql.h"
#include "core/log.h"
#include "dlna_types.h"

namespace {

// Columns of the head statement: wide-join columns 0-20, then 28.
constexpr int kHeadColumns = 21;
// Position of that last column in the head statement's own result. ReadOne enters it in the row
// view as column 28, so code working on the view uses wide-join numbers throughout.
constexpr int kHeadVideoTarget = 21;

constexpr int kColReferenceId = 2;
constexpr int kColTargetTable = 3;
// Id of the base row that describes the object, NULL when the LEFT JOIN found none. ReadOne also
// uses it as the id to look up in the kind's tables.
constexpr int kColBaseObjectId = 4;
constexpr int kColItemsObjectId = 10;
constexpr int kColItemsKind = 13;
constexpr int kColContainerObjectId = 14;
constexpr int kColContainerKind = 19;
constexpr int kColVideoTarget = 28;

// Photo columns that must hold a value.
constexpr int kPhotoMandatory[] = {43, 47, 48, 49, 50};

// Containers and the kinds not named here yield false, and FindKind then refuses a reference to
// them.
bool ReferenceCanShow(uint32_t kind) {
    return kind == DLNA_DB_OBJ_VIDEO_ITEM || kind == DLNA_DB_OBJ_CHANNEL_ITEM || kind == DLNA_DB_OBJ_MUSIC_ITEM ||
           kind == DLNA_DB_OBJ_PHOTO_ITEM || kind == DLNA_DB_OBJ_EPG_ITEM;
}

// The kind of the object: true with *kind, or false (logged) when the
// object is not whole or cannot be shown.
bool FindKind(const DlnaDBRowView &row, int32_t objectId, uint32_t *kind) {
    // Works on the head statement's columns alone, because the kind it finds decides which tables
    // the second statement reads. *kind may be used only after true.
    const char *objectTable = DlnaDBNameOf(DLNA_TBL_OBJECT);
    const char *target = row.Text(kColTargetTable);
    if (!target) {
        DLNA_LLOGE("Object with id %d is Not Present in the %s Table Returned OR TargetTableType is NULL!!", objectId,
                   objectTable);
        return false;
    }
    const char *kindName = nullptr;
    // The target table's name decides which joined row must exist and which column names the kind;
    // a name other than these two ends the read.
    if (strcmp(target, DlnaDBNameOf(DLNA_TBL_ITEMS_ALL)) == 0) {
        if (row.IsNull(kColItemsObjectId)) {
            DLNA_LLOGE("Object with id %d is Not Present in the %s Table Returned !!", objectId, target);
            return false;
        }
        kindName = row.Text(kColItemsKind);
    } else if (strcmp(target, DlnaDBNameOf(DLNA_TBL_CONTAINER_ALL)) == 0) {
        if (row.IsNull(kColContainerObjectId)) {
            DLNA_LLOGE("Object with id %d is Not Present in the %s Table Returned !!", objectId, target);
            return false;
        }
        kindName = row.Text(kColContainerKind);
    } else {
        DLNA_LLOGE("Invalid  Target_Table_Type: %sin Oblect_All table remove entry manually", target);
        return false;
    }
    // -1 marks an object that is no reference. With any other value a missing base row is logged
    // against the reference id instead of the object's own.
    int32_t reference = row.Int(kColReferenceId);
    if (row.IsNull(kColBaseObjectId)) {
        if (reference != -1)
            DLNA_LLOGE("Object with ReferenceID %d is Not Present in the %s Table Returned !!", reference, objectTable);
        else
            DLNA_LLOGE("Object with id %d is Not Present in the %s Table Returned !!", objectId,
                       DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES));
        return false;
    }
    if (DlnaDBKindOfName(kindName, row.Text(kColVideoTarget), kind) != DlnaDBKindMatch::Kind) {
        DLNA_LLOGE("DlnaFindObjectMetaDataType in invalid.");
        return false;
    }
    // Only items of these kinds are shown through a reference.
    if (reference != -1 && !ReferenceCanShow(*kind)) {
        DLNA_LLOGE("Object with ReferenceID %d is Not Present in the %s Table Returned !!", reference, objectTable);
        return false;
    }
    return true;
}

// Columns 43 to 50 are not among the head's columns, so this may run only after the kind's rows
// have been added to the view.
bool PhotoComplete(const DlnaDBRowView &row, int32_t objectId) {
    for (int column : kPhotoMandatory)
        if (row.IsNull(column)) {
            DLNA_LLOGE("Object with id %d is Not Present in the %s Table Returned OR any mandatory column is NULL !!",
                       objectId, DlnaDBNameOf(DLNA_TBL_SB_IMAGE_ITEM));
            return false;
        }
    return true;
}

// Only logs: an empty id does not fail the read. Column 104 is checked for an EPG item, 87 for a
// channel item, and other kinds return at once.
void LogEmptyApplicationId(const DlnaDBRowView &row, uint32_t kind) {
    int column = kind == DLNA_DB_OBJ_EPG_ITEM ? 104 : kind == DLNA_DB_OBJ_CHANNEL_ITEM ? 87 : -1;
    if (column < 0)
        return;
    const char *id = row.Text(column);
    if (!id || !*id)
        DLNA_LLOGE("Get product Id error!acId = %s", id ? id : "");
}

}  // namespace

namespace {

// The statements of the one-object read, with a '?' for each id.
const std::string &HeadText() {
    // Built on the first call and shared afterwards. ReadOne binds the id to the '?', while
    // DlnaDBObjectHeadSql writes it into the text.
    static const std::string text = "SELECT " DLNA_DB_HEAD_COLUMNS
                                    " FROM DLNAObjectTable B LEFT JOIN" DLNA_DB_DESCRIBING_BASE_ROW DLNA_DB_HEAD_JOINS
                                    " WHERE B.ObjectId = ?";
    return text;
}

// The target's rows of the kind's tables; "" for a kind without tables.
std::string KindText(const DlnaDBKindLayout *layout) {
    if (!layout || !layout->tables[0].name)
        return std::string();
    if (!layout->tables[1].name)
        return DlnaDBStatementText("SELECT * FROM %q WHERE ObjectId = ?", layout->tables[0].name);
    // Both tables must hold the id, or the statement yields no row and ReadOne fails. T1's columns
    // come before T2's, which ReadOne relies on when it maps the second table.
    return DlnaDBStatementText("SELECT * FROM %q T1, %q T2 WHERE T1.ObjectId = ? AND T2.ObjectId = ?",
                               layout->tables[0].name, layout->tables[1].name);
}

// text with each '?' written as id.
DlnaSql WithId(const std::string &text, int32_t id) {
    // Every '?' is replaced, wherever it stands, so the text may contain it only as an id
    // placeholder. With id 42, "T1.ObjectId = ? AND T2.ObjectId = ?" gets 42 in both places.
    std::string out;
    const std::string digits = std::to_string(id);
    for (char c : text)
        out += c == '?' ? digits : std::string(1, c);
    // Passed through "%s" so that a percent sign in the text is not taken as a format.
    return DlnaSql(DLNA_SQL_LEN, "%s", out.c_str());
}

}  // namespace

DlnaSql DlnaDBObjectHeadSql(int32_t objectId) { return WithId(HeadText(), objectId); }

DlnaSql DlnaDBObjectKindSql(uint32_t kind, int32_t targetId) {
    const std::string text = KindText(DlnaDBLayoutOfKind(kind));
    // A kind without a layout or without tables gives a plain "SELECT 42" for target 42, the
    // counterpart of the "SELECT ?" in PrepareKindRows.
    return text.empty() ? DlnaSql(DLNA_SQL_LEN, "SELECT %d", targetId) : WithId(text, targetId);
}

namespace {

// The target's rows of the kind (one statement; a kind without tables
// reads the id alone).
int PrepareKindRows(const DlnaDBKindLayout &layout, int32_t target, DlnaDBStmt *stmt) {
    const std::string text = KindText(&layout);
    // "SELECT ?" returns exactly one row, so ReadOne can demand SQLITE_ROW for such kinds too.
    if (text.empty())
        return stmt->PrepareBound(DLNA_SQL_LEN, "SELECT ?", {target});
    // One value per '?': the text for two tables has two of them.
    if (layout.tables[1].name)
        return stmt->PrepareBound(DLNA_SQL_LEN, text, {target, target});
    return stmt->PrepareBound(DLNA_SQL_LEN, text, {target});
}

// Sets *out only on success; the caller then owns the record.
uint32_t ReadOne(int32_t id, DlnaDBResult **out) {
    // Covers both statements, so under the mutex no other writer holding it gets between head and
    // kind rows. Beside the writer it takes nothing, and DlnaDBConsistentRead checks afterwards.
    // Declared first, it is released after the statements are destroyed.
    DlnaDBReadLock lock;
    DlnaDBStmt head;
    if (head.PrepareBound(DLNA_SQL_LEN, HeadText(), {id}) != SQLITE_OK)
        return DLNA_RET_FAILURE;
    int rc = head.Step();
    if (rc == SQLITE_DONE)
        DLNA_LLOGE("Object with id %d is Not Present in the %s Table Returned OR TargetTableType is NULL!!", id,
                   DlnaDBNameOf(DLNA_TBL_OBJECT));
    DlnaDBRowView row;
    // Arguments are the first wide-join column, the number of columns, the statement and its first
    // column: 0 to 20 map straight across, and 28 is read from head column 21.
    row.Add(0, kHeadColumns, head, 0);
    row.Add(kColVideoTarget, 1, head, kHeadVideoTarget);
    uint32_t kind = 0;
    // The test of rc comes first, so FindKind never looks at a statement that has no row.
    if (rc != SQLITE_ROW || !FindKind(row, id, &kind)) {
        DLNA_LLOGE("Finding MetaDataType or/and Allocating for Metadatype failed");
        return DLNA_RET_FAILURE;
    }
    const DlnaDBKindLayout *layout = DlnaDBLayoutOfKind(kind);
    // The kind's rows are its target's.
    const int32_t target = row.Int(kColBaseObjectId);
    DlnaDBStmt kindRows;
    if (!layout || PrepareKindRows(*layout, target, &kindRows) != SQLITE_OK)
        return DLNA_RET_FAILURE;
    if ((rc = kindRows.Step()) != SQLITE_ROW) {
        if (rc == SQLITE_DONE)
            DLNA_LLOGE("Object with id %d is Not Present in the %s Table Returned !!", target,
                       layout->tables[0].name ? layout->tables[0].name : layout->kindName);
        DLNA_LLOGE("Filling MetaData Contents for Object Failed");
        return DLNA_RET_FAILURE;
    }
    if (layout->tables[0].name)
        row.Add(layout->tables[0].first, layout->tables[0].count, kindRows, 0);
    // The second table starts where the first ends in the result: if the first has 5 columns, this
    // one is read from statement column 5.
    if (layout->tables[1].name)
        row.Add(layout->tables[1].first, layout->tables[1].count, kindRows, layout->tables[0].count);
    if (kind == DLNA_DB_OBJ_PHOTO_ITEM && !PhotoComplete(row, id)) {
        DLNA_LLOGE("Filling MetaData Contents for Object Failed");
        return DLNA_RET_FAILURE;
    }
    LogEmptyApplicationId(row, kind);

    // Zeroed, so that a fill that stops halfway leaves the fields it did not reach at zero for
    // DlnaDBFreeResult.
    auto *entry = static_cast<DlnaDBResult *>(calloc(1, sizeof(DlnaDBResult)));
    if (!entry) {
        DLNA_LLOGE("Failed to Allocate Memory while  Preparing Result For Query");
        return DLNA_RET_FAILURE;
    }
    uint32_t ret = DlnaDBFillRecordFromRow(row, *layout, true, entry);
    if (ret == DLNA_RET_SUCCESS && layout->container)
        ret = DlnaDBSetChildCount(id, *layout, entry);
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("Filling MetaData Contents for Object Failed");
        DlnaDBFreeResult(entry);
        // DlnaDBFreeResult releases what the record holds; the record itself came from calloc and
        // goes separately.
        free(entry);
        return DLNA_RET_FAILURE;
    }
    *out = entry;
    return DLNA_RET_SUCCESS;
}

}  // namespace

// On failure *out is left as it was; on success the caller takes over the record.
uint32_t DlnaDBGetMetadata(uint32_t objectId, DlnaDBResult **out) {
    if (!out || !DlnaDBReadsAllowed())
        return DLNA_RET_FAILURE;
    DlnaDBResultPtr entry;
    uint32_t ret = DlnaDBConsistentRead(
        [&] {
            DlnaDBResult *read = nullptr;
            // The lambda may run a second time under the lock; the record of the first run is
            // dropped here before the new read.
            entry.reset();
            uint32_t rc = ReadOne(static_cast<int32_t>(objectId), &read);
            // After a failed ReadOne, read is still NULL and entry stays empty.
            entry.reset(read);
            return rc;
        },
        {});
    if (ret == DLNA_RET_SUCCESS)
        *out = entry.release();
    return ret;
}
