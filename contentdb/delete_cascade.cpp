// The delete cascade and the deletes built on it.
#include "contentdb/delete_cascade.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "contentdb/change_sink.h"
#include "contentdb/db.h"
#include "contentdb/db_lock.h"
#include "contentdb/id_list.h"
#include "contentdb/readers.h"
#include "contentdb/search_lists.h"
#include "contentdb/shared_dirs.h"
#include "contentdb/statement.h"
#include "contentdb/writers.h"
#include "core/lifecycle.h"
#include "core/log.h"

namespace {

// A savepoint also works inside a transaction that is already open, where BEGIN would fail. The
// recursive delete finishes the children first, so these savepoints follow one another and do not
// nest.
constexpr const char *kDeleteSavepoint = "ZEM_DLNA_DB_DELETE_OBJECT";
// Takes seven arguments in this order: objects, objects, base properties, parent id, objects, base
// properties, title. It has no ORDER BY, so among children with equal titles the one found is
// whichever row SQLite yields first.
constexpr const char *kTitleSql =
    "SELECT %q.ObjectId FROM %q , %q WHERE ParentId = %d AND %q.ObjectId = %q.ObjectId AND Title = '%q' ";

// A savepoint around one object's delete: rolled back unless released.
class DeleteSavepoint {
public:
    // When this fails open_ stays false, and the destructor leaves the connection alone.
    bool Open() {
        open_ = DlnaDBExecf(DLNA_SQL_LEN, "SAVEPOINT %q", kDeleteSavepoint) == DLNA_RET_SUCCESS;
        return open_;
    }
    // On failure open_ stays true, so the destructor still rolls the delete back.
    bool Release() {
        if (DlnaDBExecf(DLNA_SQL_LEN, "RELEASE SAVEPOINT %q", kDeleteSavepoint) != DLNA_RET_SUCCESS)
            return false;
        open_ = false;
        return true;
    }
    ~DeleteSavepoint() {
        if (!open_)
            return;
        // Rolling back to a savepoint undoes the changes but leaves the savepoint itself on
        // SQLite's stack; the release after it takes it off.
        DlnaDBExecf(DLNA_SQL_LEN, "ROLLBACK TRANSACTION TO SAVEPOINT %q", kDeleteSavepoint);
        DlnaDBExecf(DLNA_SQL_LEN, "RELEASE SAVEPOINT %q", kDeleteSavepoint);
    }

private:
    bool open_ = false;
};

// Only a row counts as success, so callers cannot tell an empty result from a failed query.
bool QueryOne(const DlnaSql &sql, int64_t *value) { return DlnaDBQueryInt64(sql, value) == SQLITE_ROW; }

// False when the object does not exist as well as when the query fails; *parent is then left
// unchanged.
bool ParentOf(int32_t objectId, int32_t *parent) {
    int64_t value = 0;
    if (!QueryOne(DlnaSql(DLNA_SQL_LEN, "SELECT ParentId FROM %q WHERE ObjectId = %d", DlnaDBNameOf(DLNA_TBL_OBJECT),
                          objectId),
                  &value))
        return false;
    *parent = static_cast<int32_t>(value);
    return true;
}

// COUNT(*) yields a row even without matches, so a childless object gives true with 0, and false
// means the query failed.
bool ChildCount(int32_t objectId, int64_t *count) {
    return QueryOne(DlnaSql(DLNA_SQL_LEN, "SELECT COUNT(*) FROM %q WHERE ParentId = %d", DlnaDBNameOf(DLNA_TBL_OBJECT),
                            objectId),
                    count);
}

// Collects the ids before the caller deletes anything, so no read is walking the rows while they
// disappear.
bool Children(int32_t objectId, std::vector<int32_t> *ids) {
    if (DlnaDBQueryIds(DlnaSql(DLNA_SQL_LEN, "SELECT ObjectId FROM %q WHERE ParentId = %d ORDER BY ObjectId",
                               DlnaDBNameOf(DLNA_TBL_OBJECT), objectId),
                       ids))
        return true;
    DLNA_LLOGE("Failed to get the child id from table");
    return false;
}

// A container lost one child: ChildCount -1, TotalDeletedChildCount +1.
bool CountRemoval(int32_t container) {
    // These are two separate updates. If the second fails the first has already been made, so this
    // must run inside the delete's savepoint.
    if (DlnaDBUpdateRecords(DLNA_DB_UPDATE_CHILD_COUNT, static_cast<uint32_t>(container), 0, 0) !=
        DLNA_RET_SUCCESS) {
        DLNA_LLOGE("Failed to Update in DB, childcount of folder id = %u.", static_cast<uint32_t>(container));
        return false;
    }
    if (DlnaDBUpdateRecords(DLNA_DB_UPDATE_DELETED_COUNT, static_cast<uint32_t>(container), 0, 1) !=
        DLNA_RET_SUCCESS) {
        DLNA_LLOGE("Failed to Update in DB, deleted childcount of folder id = %u.", static_cast<uint32_t>(container));
        return false;
    }
    return true;
}

// The column name is inserted as it is through %s, so pass only fixed names. Matching no row is a
// success, which is the usual outcome of the ReferenceID pass for an object without references.
bool DeleteObjectRows(const char *column, int32_t id) {
    if (DlnaDBExecf(DLNA_SQL_LEN, "DELETE FROM %q WHERE %s = %d", DlnaDBNameOf(DLNA_TBL_OBJECT), column, id) ==
        DLNA_RET_SUCCESS)
        return true;
    sqlite3 *connection = DlnaDBConnection();
    DLNA_LLOGE("Failed to DELETE the Record from Table with SQLite - SQLite Error: %s and Error Code: %d",
               sqlite3_errmsg(connection), sqlite3_errcode(connection));
    return false;
}

bool IsMusicCategory(int32_t id) {
    return id == DLNA_DB_AUDIO_ALBUM_ID || id == DLNA_DB_AUDIO_GENRE_ID || id == DLNA_DB_AUDIO_ARTIST_ID;
}

// Album, genre and artist containers among the given ones that lost their
// last child go as well, and their category container counts it.
bool PruneMusicCategories(const std::vector<int32_t> &touched) {
    // For example, a track's last reference leaves album 500: its parent is Audio_Album and 0
    // children are left, so row 500 goes and Audio_Album counts one removal. With one child left,
    // the album stays.
    for (int32_t container : touched) {
        int32_t category = 0;
        int64_t left = 0;
        // A container can be listed twice when it held two references to the same object. If the
        // first pass removed it, ParentOf fails on the second and it is skipped, so its category
        // is not counted down twice.
        if (!ParentOf(container, &category) || !IsMusicCategory(category))
            continue;
        if (!ChildCount(container, &left))
            return false;
        if (left > 0)
            continue;
        if (!DeleteObjectRows("ObjectId", container) || !CountRemoval(category))
            return false;
    }
    return true;
}

// What one delete needs to know before it changes anything.
struct DeletePlan {
    // Read in advance, because the object's row is gone by the time the counters of an emptied
    // parent are examined.
    int32_t parent = 0;
    // One pair for each reference, so a container holding two references to the object appears
    // twice.
    std::vector<std::pair<int32_t, int32_t>> references;  // {reference, its parent}
    uint32_t isReference = 0, isItem = 0;
    std::string upnpClass;                                // items that are no reference
};

// Only reads, and runs before the savepoint is opened, so a refused delete has nothing to roll
// back.
bool PlanDelete(int32_t objectId, DeletePlan *plan) {
    if (!ParentOf(objectId, &plan->parent)) {
        DLNA_LLOGE("Failed to Get the parent id  from table");
        return false;
    }
    int64_t children = 0;
    if (!ChildCount(objectId, &children))
        return false;
    if (children > 0) {
        // Its children would be left without a parent.
        DLNA_LLOGE("Object %d still has %lld children; not deleted", objectId, static_cast<long long>(children));
        return false;
    }
    if (!DlnaDBQueryIdPairs(DlnaSql(DLNA_SQL_LEN, "SELECT ObjectId, ParentId FROM %q WHERE ReferenceID = %d",
                                    DlnaDBNameOf(DLNA_TBL_OBJECT), objectId),
                            &plan->references)) {
        DLNA_LLOGE("Failed to Get the ref id  from table");
        return false;
    }
    // The update id is not used; the call is made for the two flags.
    uint32_t updateId = 0;
    if (DlnaDmsDBGetObjUpdateId(objectId, &updateId, &plan->isReference, &plan->isItem) != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("Failed to get object update id ");
        return false;
    }
    // The class is reported after the delete, when the cascade has already taken the base
    // properties row, so it is saved now. An item without a class fails the whole delete here.
    if (plan->isItem && !plan->isReference) {
        DlnaDBStmt stmt;
        if (stmt.Prepare(DlnaSql(DLNA_SQL_LEN, "SELECT Class FROM %q WHERE ObjectId = %d",
                                 DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES), objectId)) != SQLITE_OK ||
            stmt.Step() != SQLITE_ROW || !stmt.Text(0))
            return false;
        plan->upnpClass = stmt.Text(0);
    }
    return true;
}

// Must run inside an open savepoint, since it returns at the first failure and leaves earlier
// changes for the rollback. Pruning comes last because it counts the children that remain after
// the rows are gone.
bool DeleteRows(int32_t objectId, const DeletePlan &plan) {
    std::vector<int32_t> touched{plan.parent};
    if (!CountRemoval(plan.parent))
        return false;
    // Counts once for each reference: two references in one container lower its ChildCount by 2,
    // matching the two rows deleted below.
    for (const auto &ref : plan.references) {
        if (!CountRemoval(ref.second))
            return false;
        touched.push_back(ref.second);
    }
    // The schema's cascade takes the object's rows in every other table;
    // extension rows have no foreign key.
    return DeleteObjectRows("ObjectId", objectId) && DeleteObjectRows("ReferenceID", objectId) &&
           DlnaDBExecf(DLNA_SQL_LEN, "DELETE FROM %q WHERE ObjectId = %d", DlnaDBNameOf(DLNA_TBL_MEDIA_EXTEND_INFO),
                       objectId) == DLNA_RET_SUCCESS &&
           PruneMusicCategories(touched);
}

}  // namespace

// Deletes one childless object together with the references to it. The steps are plan, change rows
// under a savepoint, append the LastDel pair, release, and only then move the server's update id.
uint32_t DlnaDBDmsDeleteFile(int32_t objectId) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    const DlnaDBChangeSink *changes = DlnaDBChanges();
    if (!changes || !DlnaDBBackendIsSqlite()) {
        DLNA_LLOGE("DMS is not init.");
        return DLNA_RET_FAILURE;
    }
    DeletePlan plan;
    if (!PlanDelete(objectId, &plan))
        return DLNA_RET_FAILURE;
    // Declared after the lock and so destroyed before it: a rollback runs while the mutex is still
    // held.
    DeleteSavepoint savepoint;
    if (!savepoint.Open() || !DeleteRows(objectId, plan))
        return DLNA_RET_FAILURE;
    // Peers learn of deleted items (not of containers or references)
    // through LastDel: one pair with the update id the delete produced.
    bool reported = plan.isItem && !plan.isReference;
    // The update id is stepped only after the release, so the pair is given the coming value: at
    // 41 it carries 42. If the append fails, the early return rolls the rows back.
    if (reported && changes->appendLastDel(static_cast<uint32_t>(objectId), changes->systemUpdateId() + 1u) !=
                        DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    // The rollback covers only the database, so the pair already appended has to be taken back by
    // hand.
    if (!savepoint.Release()) {
        if (reported)
            changes->dropLastDel();
        return DLNA_RET_FAILURE;
    }
    // From here on the delete stands, so a failure to record the class is logged and does not
    // change the result.
    if (reported) {
        changes->stepSystemUpdateId();
        if (changes->recordClass(plan.upnpClass.c_str()) != DLNA_RET_SUCCESS)
            DLNA_LLOGE("Failed to updateSystemUpdateType = %s", plan.upnpClass.c_str());
    }
    return DLNA_RET_SUCCESS;
}

// Deletes a subtree depth first, because DlnaDBDmsDeleteFile refuses an object that still has
// children. Passing objectId as keepId empties the object but keeps it; -1 removes it too. Each
// object has its own savepoint, so a failure midway does not bring back those already deleted.
uint32_t DlnaDBHandleDeleteItemFromDB(int32_t objectId, int32_t keepId) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    std::vector<int32_t> children;
    if (!Children(objectId, &children))
        return DLNA_RET_FAILURE;
    uint32_t ret = DLNA_RET_SUCCESS;
    for (int32_t child : children) {
        // Checked before each child, so a stop takes effect between objects and leaves the
        // remaining ones whole.
        if (gbToStopDms.load()) {
            DLNA_LLOGW("Stop requested: object %d keeps some of its children", objectId);
            return DLNA_RET_FAILURE;
        }
        // A failed child does not stop its siblings from being deleted, but the failure is
        // remembered and this object then stays.
        if (DlnaDBHandleDeleteItemFromDB(child, keepId) != DLNA_RET_SUCCESS)
            ret = DLNA_RET_FAILURE;
    }
    if (ret != DLNA_RET_SUCCESS || objectId == keepId)
        return ret;
    // The delete of its last child may have taken a music category
    // container with it: then it is gone as asked.
    if (!children.empty() && DlnaDBRowExists(DLNA_TBL_OBJECT, objectId) == SQLITE_DONE)
        return DLNA_RET_SUCCESS;
    return DlnaDBDmsDeleteFile(objectId);
}

int32_t DlnaDmsDelShareDirFromDB(const char *dirPath) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    uint32_t folder = 0;
    // Also supplies the id of the folder at the end of the path, from which the deletion starts.
    if (DlnaDmsCheckDirExist(dirPath, &folder) != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("Specified dir path = %s is not existing DB,  ", dirPath ? dirPath : "(null)");
        return DLNA_RET_DIR_NOT_FOUND;
    }
    if (folder == DLNA_DB_FILE_SYSTEM_ID)  // never the container itself
        return DlnaDBHandleDeleteItemFromDB(static_cast<int32_t>(folder), static_cast<int32_t>(folder));
    int32_t parent = 0;
    // The parent is looked up before the delete, since afterwards the folder's row can no longer
    // tell it.
    if (!ParentOf(static_cast<int32_t>(folder), &parent) ||
        DlnaDBHandleDeleteItemFromDB(static_cast<int32_t>(folder), -1) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    // The folders of the path above the shared directory were made for it.
    if (DlnaDmsDelParentPhyContainerDB(static_cast<uint32_t>(parent)) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    return DLNA_RET_SUCCESS;
}

// With no title the folder is emptied and kept; with a title the child of that name goes with
// everything below it. The first argument is ignored.
uint32_t DlnaDBDmsHandleDeleteFiles(const char *, int32_t folderId, const char *title) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (!title)
        return DlnaDBHandleDeleteItemFromDB(folderId, folderId);
    const char *objects = DlnaDBNameOf(DLNA_TBL_OBJECT);
    const char *base = DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES);
    int64_t child = 0;
    DlnaSql sql(DLNA_SQL_LEN, kTitleSql, objects, objects, base, folderId, objects, base, title);
    // A title that matches no child ends here as a failure, the same as a query error.
    if (!QueryOne(sql, &child)) {
        DLNA_LLOGE("Failed to Execute Query:%s ", sql.c_str());
        return DLNA_RET_FAILURE;
    }
    return DlnaDBHandleDeleteItemFromDB(static_cast<int32_t>(child), -1);
}

uint32_t DlnaDBDelLogicalContainer(const DlnaDmsCatalogInfo *album) {
    if (!album || !album->stTitle.pucBuf)
        return DLNA_RET_FAILURE;
    // Copied by its stated length, so the buffer need not end in a null byte.
    std::string title(reinterpret_cast<const char *>(album->stTitle.pucBuf), album->stTitle.ulLen);
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    const char *objects = DlnaDBNameOf(DLNA_TBL_OBJECT);
    const char *base = DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES);
    int64_t albumId = 0;
    // The search covers only direct children of Photo_Album, so an equal title elsewhere in the
    // tree is not touched.
    if (!QueryOne(DlnaSql(DLNA_SQL_LEN,
                          "SELECT %q.ObjectId FROM %q, %q WHERE ParentId = %d AND %q.ObjectId = %q.ObjectId AND "
                          "Title= '%q'",
                          objects, objects, base, static_cast<int32_t>(DLNA_DB_PHOTO_ALBUM_ID), objects, base,
                          title.c_str()),
                  &albumId)) {
        DLNA_LLOGE("Object with title %s is not Present in the %s Table ", title.c_str(), base);
        return DLNA_RET_FAILURE;
    }
    std::vector<int32_t> children;
    if (!Children(static_cast<int32_t>(albumId), &children))
        return DLNA_RET_FAILURE;
    // Does not recurse: a child that has children of its own is refused, and the album then stays
    // with whatever is left in it.
    for (int32_t child : children) {
        if (DlnaDBDmsDeleteFile(child) != DLNA_RET_SUCCESS) {
            DLNA_LLOGE("Failed to Remove the child objectId: %d", child);
            return DLNA_RET_FAILURE;
        }
    }
    // The album is empty by now, as the delete requires. It still exists, because only music
    // categories are pruned with their last child.
    if (DlnaDBDmsDeleteFile(static_cast<int32_t>(albumId)) != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("Failed to Remove the objectId: %d", static_cast<int32_t>(albumId));
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}
