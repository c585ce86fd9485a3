// Search counts, sorted id lists and small object queries. Each read holds
// the reader's lock of the server's connection (see read_connections.h).
#include "contentdb/search_lists.h"

#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "contentdb/add_context.h"
#include "contentdb/db.h"
#include "contentdb/db_lock.h"
#include "contentdb/read_connections.h"
#include "contentdb/readers.h"
#include "contentdb/record_layout.h"
#include "contentdb/statement.h"
#include "contentdb/wide_join_sql.h"
#include "core/log.h"
#include "dlna_types.h"

namespace {

// Applies to DlnaDmsDBSearchNSortData, both as the size of a request for 0 ids and as the ceiling
// for larger requests: 0 and 500 both become 100, while 30 stays 30. The page reads further down
// don't use it.
constexpr uint32_t kMaxSearchIds = 100;
// Every search statement: the relation, at most DLNA_DB_SEARCH_WHERE_MAX
// characters of condition and the sort fit.
constexpr size_t kSearchSqlLen = DLNA_SQL_VIEW_LEN * 4;
// Compared in two ways below: DlnaDmsCheckForObjectExist wants the whole class to be equal, while
// DlnaDmsDBGetObjUpdateId accepts it as a prefix, so subclasses of containers count there.
constexpr const char *kContainerClass = "object.container";

// The ORDER BY text of the first applicable sort key, or NULL. ObjectId
// breaks ties, so that consecutive pages neither repeat nor skip a row.
const char *SortOrder(const DlnaDmsSortCriteria &sort) {
    struct Key {
        // A pointer to member lets one loop test each flag. The order of the table rows is the
        // priority of the keys, so moving a row changes which sort wins when several flags are
        // set.
        uint32_t DlnaDmsSortCriteria::*flag;
        const char *ascending;
        const char *descending;
    };
    static const Key kKeys[] = {
        {&DlnaDmsSortCriteria::ByDate, "DlnaDay ASC, ObjectId ASC", "DlnaDay DESC, ObjectId DESC"},
        {&DlnaDmsSortCriteria::ByTitle, "Title ASC, ObjectId ASC", "Title DESC, ObjectId DESC"},
        {&DlnaDmsSortCriteria::ByChannelNr, "ChannelNr ASC, ObjectId ASC", "ChannelNr DESC, ObjectId DESC"},
    };
    for (const Key &key : kKeys) {
        // A flag counts when it is exactly 1. With ByDate = 0, ByTitle = 1, ByChannelNr = 1 and
        // Ascending = 0, the date row is skipped and the title row returns "Title DESC, ObjectId
        // DESC".
        if (sort.*key.flag != 1)
            continue;
        if (sort.Ascending == 1)
            return key.ascending;
        if (sort.Ascending == 0)
            return key.descending;
    }
    // Reached when no flag is 1, or when Ascending is neither 0 nor 1, since then no row can
    // return. Callers treat NULL as a refused sort and don't fall back to an unsorted query.
    return nullptr;
}

// A text column of the one row of sql as a heap copy, or NULL.
char *QueryTextCopy(const DlnaSql &sql, size_t maxLen) {
    // The text of a column belongs to the statement and ends with it, so it is copied before stmt
    // goes out of scope. The caller releases the copy with free(). NULL stands alike for a failed
    // statement, a missing row and a NULL column, and text past maxLen bytes is cut off.
    DlnaDBStmt stmt;
    if (stmt.Prepare(sql) != SQLITE_OK || stmt.Step() != SQLITE_ROW)
        return nullptr;
    const char *text = stmt.Text(0);
    return text ? strndup(text, maxLen) : nullptr;
}

// "FROM ... WHERE ..." of the shared matches of where; false for an empty
// condition or one past DLNA_DB_SEARCH_WHERE_MAX.
bool SearchFrom(const char *where, std::string *from) {
    // The length is counted in bytes: a condition of 1023 bytes passes and one of 1024 is refused
    // before any SQL is built.
    if (!where || !*where || strlen(where) > DLNA_DB_SEARCH_WHERE_MAX) {
        DLNA_LLOGE("Search condition refused (empty or longer than %zu)", DLNA_DB_SEARCH_WHERE_MAX);
        return false;
    }
    // An empty relation is a failure too. The alias V given to the relation is the one IdQuery
    // selects from, so the two must change together.
    const std::string relation = DlnaDBSearchRelation(where);
    if (relation.empty())
        return false;
    *from = " FROM (" + relation + ") V";
    return true;
}

// The sorted ids of every match (limit < 0: all of them).
std::string IdQuery(const std::string &from, const char *order, int64_t startIndex, int64_t limit) {
    std::string sql = "SELECT V.ObjectId" + from + " ORDER BY " + order;
    // A limit of 20 with startIndex 40 appends " LIMIT 20 OFFSET 40". A negative limit drops the
    // whole clause, and startIndex with it, so a caller with a fixed-size buffer must not let a
    // negative count through.
    if (limit >= 0)
        sql += " LIMIT " + std::to_string(limit) + " OFFSET " + std::to_string(startIndex);
    return sql;
}

}  // namespace

uint32_t DlnaDmsDBSearchTotalMatch(const char *where, uint32_t *total) {
    if (!total)
        return DLNA_RET_FAILURE;
    *total = 0;
    std::string from;
    if (!SearchFrom(where, &from))
        return DLNA_RET_FAILURE;
    DlnaDBReadLock lock;
    // Asked with the lock already held, because an answer obtained earlier could be out of date by
    // the time the query runs.
    if (!DlnaDBReadsAllowed())
        return DLNA_RET_FAILURE;
    DlnaSql sql(kSearchSqlLen, "SELECT COUNT(*)%s", from.c_str());
    DLNA_LLOGI("The DlnaDmsDBSearchTotalMatchQuery is %s", sql.c_str());
    int64_t count = 0;
    int rc = DlnaDBQueryInt64(sql, &count);
    // COUNT(*) yields one row even when nothing matches, so a result without a row is an error and
    // not a count of zero.
    if (rc == SQLITE_DONE)
        DLNA_LLOGE("Failed to Get the Count of Items Matching Search Criteria from Table");
    if (rc != SQLITE_ROW)
        return DLNA_RET_FAILURE;
    *total = static_cast<uint32_t>(count);
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDBSearchIdQuery(const DlnaDmsSortCriteria *sort, const char *where, int32_t startIndex, int32_t count,
                             std::string *out) {
    const char *order = sort ? SortOrder(*sort) : nullptr;
    std::string from;
    if (!order || !out || !SearchFrom(where, &from))
        return DLNA_RET_FAILURE;
    // The finished query goes in as an argument of "%s" and not as the format itself, since a LIKE
    // pattern in the condition may hold percent signs.
    DlnaSql sql(kSearchSqlLen, "%s", IdQuery(from, order, startIndex, count).c_str());
    if (!sql.Ok())
        return DLNA_RET_FAILURE;
    *out = sql.str();
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsDBSearchNSortData(uint32_t **ids, uint32_t *idCount, const DlnaDmsSortCriteria *sort,
                                  const char *where, int32_t startIndex, uint32_t requestedCount) {
    if (!ids || !idCount)
        return DLNA_RET_FAILURE;
    *ids = nullptr;
    *idCount = 0;
    // 0 asks for as many as one answer may carry.
    uint32_t capped = (requestedCount == 0 || requestedCount > kMaxSearchIds) ? kMaxSearchIds : requestedCount;
    std::string query;
    // The cast can't overflow, as capped is between 1 and 100 here. Being positive, it also makes
    // IdQuery add a LIMIT.
    if (DlnaDBSearchIdQuery(sort, where, startIndex, static_cast<int32_t>(capped), &query) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    DlnaDBReadLock lock;
    if (!DlnaDBReadsAllowed())
        return DLNA_RET_FAILURE;
    DlnaDBStmt stmt;
    if (stmt.Prepare(query.c_str()) != SQLITE_OK)
        return DLNA_RET_FAILURE;
    // Allocated with calloc because the caller releases it with free(). A search without matches
    // still succeeds and hands over this block with a count of 0, so it has to be freed then too.
    auto *list = static_cast<uint32_t *>(calloc(capped, sizeof(uint32_t)));
    if (!list) {
        DLNA_LLOGE("malloc fialed ");
        return DLNA_RET_FAILURE;
    }
    uint32_t n = 0;
    int rc = SQLITE_DONE;
    // The room is tested before the step, so the loop ends at a full list without asking for
    // another row, and rc is then still SQLITE_ROW.
    while (n < capped && (rc = stmt.Step()) == SQLITE_ROW)
        list[n++] = static_cast<uint32_t>(stmt.Int(0));
    // A full list is complete whatever rc says; a shorter one is complete only if the query ran to
    // its end. With capped = 100, 37 rows followed by SQLITE_DONE are returned, but 37 rows
    // followed by an error are freed and reported as a failure.
    if (n < capped && rc != SQLITE_DONE) {
        DLNA_LLOGE("Failed to Get the obj id  from table");
        free(list);
        return DLNA_RET_FAILURE;
    }
    DLNA_LLOGI("Query execution finished ");
    *ids = list;
    *idCount = n;
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDBGetSearchMetadata(const DlnaDmsSortCriteria *sort, const char *where, int32_t startIndex,
                                 int32_t count, DlnaDBResult *entries, uint32_t *returned) {
    if (returned)
        *returned = 0;
    if (!DlnaDBBackendIsSqlite() || !entries)
        return DLNA_RET_FAILURE;
    // Must come before the query is built: a negative count would make IdQuery leave out the
    // LIMIT, and every match would then be written into entries, which has room for count.
    if (count <= 0)
        return sort && SortOrder(*sort) ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
    std::string query;
    if (DlnaDBSearchIdQuery(sort, where, startIndex, count, &query) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    // Held until the return, so one lock spans both the id query and the reading of the objects.
    DlnaDBReadLock lock;
    DlnaDBStmt stmt;
    if (stmt.Prepare(query.c_str()) != SQLITE_OK)
        return DLNA_RET_FAILURE;
    std::vector<int32_t> ids;
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW)
        ids.push_back(stmt.Int(0));
    if (rc != SQLITE_DONE)
        return DLNA_RET_FAILURE;
    uint32_t filled = 0;
    // The ids are passed in sort order, which is the order entries are filled in. At most count
    // ids arrive here because of the LIMIT.
    uint32_t ret = DlnaDBGetSharedMetadataByIds(ids.data(), static_cast<uint32_t>(ids.size()), entries, &filled);
    // Reported before ret is looked at, so the caller learns how many entries were filled even
    // when the read failed.
    if (returned)
        *returned = filled;
    if (ret != DLNA_RET_SUCCESS)
        DLNA_LLOGE("DlnaDBGetMetadataBySql fail");
    return ret;
}

// ---- Search pages over kept lists ----

namespace {

struct SearchList {
    // Shared as const once it is built, so several readers can use one list without a lock of
    // their own.
    std::vector<int32_t> ids;  // every match, in sort order
};
using SearchListPtr = std::shared_ptr<const SearchList>;

// Kept lists of one write generation, most recently used first.
class SearchKeep {
public:
    SearchListPtr Find(uint64_t generation, const std::string &key) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Another generation is just a miss. The lists are left in place here; Keep drops them
        // when a list of a different generation comes in.
        if (generation != generation_)
            return nullptr;
        for (auto it = order_.begin(); it != order_.end(); ++it) {
            if (it->first == key) {
                // Moves the node to the front without copying it, which makes it the last to be
                // evicted. The returned shared_ptr keeps the list alive for the reader even if it
                // is evicted or forgotten meanwhile.
                order_.splice(order_.begin(), order_, it);
                return order_.front().second;
            }
        }
        return nullptr;
    }

    void Keep(uint64_t generation, const std::string &key, SearchListPtr list) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Counted before the checks below, so lists that are too large or already present are
        // included: the figure is reads from the database, not lists kept.
        ++reads_;
        // A list over the limit on its own would push out all the others and then itself.
        if (list->ids.size() > DLNA_DB_KEPT_SEARCH_IDS)
            return;
        if (generation != generation_) {
            Clear();
            generation_ = generation;
        }
        // Two readers can miss the same key and both read it. The first list stays, and its ids
        // are not added to ids_ twice.
        for (const auto &entry : order_)
            if (entry.first == key)
                return;
        ids_ += list->ids.size();
        order_.emplace_front(key, std::move(list));
        // Evicts from the back, the least recently used end. With 1,000,000 ids kept, a new list
        // of 100,000 makes 1,100,000, above the limit of 1,048,576, so old lists go until the sum
        // fits. The new list at the front survives, because it fits by itself.
        while (order_.size() > DLNA_DB_KEPT_SEARCHES || ids_ > DLNA_DB_KEPT_SEARCH_IDS) {
            ids_ -= order_.back().second->ids.size();
            order_.pop_back();
        }
    }

    void Forget() {
        std::lock_guard<std::mutex> lock(mutex_);
        Clear();
        generation_ = 0;
    }

    DlnaDBSearchListStats Usage() {
        std::lock_guard<std::mutex> lock(mutex_);
        return DlnaDBSearchListStats{order_.size(), ids_, reads_};
    }

private:
    // The caller must already hold mutex_. It is not recursive, so locking it again here would
    // deadlock.
    void Clear() {
        order_.clear();
        ids_ = 0;
    }

    std::mutex mutex_;
    uint64_t generation_ = 0;
    std::list<std::pair<std::string, SearchListPtr>> order_;
    // Sum of the list sizes in order_; each insertion and removal has to adjust it, or the limit
    // on ids stops working.
    size_t ids_ = 0;
    // Runs on over Forget and over changes of generation.
    uint64_t reads_ = 0;
};

SearchKeep &Keep() {
    static SearchKeep *keep = new SearchKeep;  // outlives every static user
    return *keep;
}

// Uses the server's own connection, so it is called under the lock that protects that handle.
// Without a connection the generation is 0.
uint64_t ServerGeneration() {
    sqlite3 *connection = DlnaDBConnection();
    return connection ? DlnaDBWriteGeneration(connection) : 0;
}

// One search page as a read: the list (kept, or read now on the reading
// connection), then the page's objects.
struct SearchRead {
    // The caller sets key, from, order and startGeneration once; Run sets the remaining fields
    // anew each time, so the same object can be run again.
    std::string key, from;
    const char *order = nullptr;
    uint64_t startGeneration = 0;  // the state before the read began
    SearchListPtr list;
    bool fresh = false;            // read now, not kept
    uint64_t keptGeneration = 0;   // the generation a kept list was found for

    uint32_t Run(uint32_t startIndex, uint32_t requestedCount, DlnaDBSearchPage *page) {
        // Clears what an earlier run left behind, so that a repeated read doesn't mix two states
        // in one page.
        page->ulTotal = 0;
        page->ulReturned = 0;
        page->entries.Clear();
        list.reset();
        fresh = false;
        // Beside the writer the state is the one the read began at;
        // under the lock it is the server's now.
        keptGeneration = DlnaDBReadingBeside() ? startGeneration : ServerGeneration();
        list = Keep().Find(keptGeneration, key);
        if (!list) {
            // Rows are gathered in a local list that becomes the member after SQLITE_DONE, so a
            // partly read list is never taken for the full set of matches.
            auto read = std::make_shared<SearchList>();
            DlnaDBStmt stmt;
            if (stmt.Prepare(DlnaSql(kSearchSqlLen, "%s", IdQuery(from, order, 0, -1).c_str())) != SQLITE_OK)
                return DLNA_RET_FAILURE;
            int rc;
            while ((rc = stmt.Step()) == SQLITE_ROW)
                read->ids.push_back(stmt.Int(0));
            if (rc != SQLITE_DONE)
                return DLNA_RET_FAILURE;
            list = std::move(read);
            // Run doesn't store the list itself. The caller does that in atState, where the
            // generation it belongs to is known.
            fresh = true;
        }
        page->ulTotal = static_cast<uint32_t>(list->ids.size());
        uint32_t n = DlnaDBPageSize(page->ulTotal, startIndex, requestedCount);
        page->entries.Reset(n);
        if (n == 0)
            return DLNA_RET_SUCCESS;
        // Relies on DlnaDBPageSize keeping startIndex + n within the list: with 45 matches and
        // startIndex 40, a request for 20 may give at most 5.
        return DlnaDBGetSharedMetadataByIds(list->ids.data() + startIndex, n, page->entries.data(), &page->ulReturned);
    }
};

}  // namespace

uint32_t DlnaDBGetSearchPage(const DlnaDmsSortCriteria *sort, const char *where, uint32_t startIndex,
                             uint32_t requestedCount, DlnaDBSearchPage *page,
                             const std::function<void()> &atSameState) {
    if (!page)
        return DLNA_RET_FAILURE;
    page->ulTotal = 0;
    page->ulReturned = 0;
    page->entries.Clear();
    SearchRead search;
    search.order = sort ? SortOrder(*sort) : nullptr;
    if (!search.order || !SearchFrom(where, &search.from))
        return DLNA_RET_FAILURE;
    // The sort texts contain no line break, so the first one ends the sort part and different
    // pairs of sort and condition can't share a key. where is not null here, as SearchFrom has
    // accepted it.
    search.key = std::string(search.order) + "\n" + where;
    {
        // The handle is freed under gMetaDataMutex when the server stops.
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        if (!DlnaDBReadsAllowed())
            return DLNA_RET_FAILURE;
        // Taken before the read starts, as Run needs it to look up a kept list when it reads
        // beside the writer.
        search.startGeneration = ServerGeneration();
    }
    bool stale = false;
    auto atState = [&] {
        // Under gMetaDataMutex, with the database in the state the read saw.
        const uint64_t now = ServerGeneration();
        // A fresh list came from the state the database is in now, so it can be stored under that
        // generation. A kept list has to be compared: found for generation 7 while the server is
        // at 8, it may not match the objects read, and the page is stale.
        if (search.fresh)
            Keep().Keep(now, search.key, search.list);
        else
            stale = search.keptGeneration != now;  // a kept list of another state
        // Skipped for a stale page, since the callback must see the state the page shows; the
        // second read below calls it instead.
        if (!stale && atSameState)
            atSameState();
    };
    uint32_t ret = DlnaDBConsistentRead([&] { return search.Run(startIndex, requestedCount, page); }, atState);
    if (!stale)
        return ret;
    // Read it again under the lock: no write can fall between list and page.
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (!DlnaDBReadsAllowed())
        return DLNA_RET_FAILURE;
    // Has to be reset, because atState leaves stale alone for a fresh list and would otherwise
    // skip the callback.
    stale = false;
    ret = search.Run(startIndex, requestedCount, page);
    atState();
    return ret;
}

DlnaDBSearchListStats DlnaDBSearchListUsage() { return Keep().Usage(); }

void DlnaDBForgetSearchLists() { Keep().Forget(); }

int32_t DlnaDmsCheckForObjectExist(int32_t objectId) {
    DlnaDBReadLock lock;
    if (!DlnaDBBackendIsSqlite())
        return DLNA_RET_FAILURE;
    char *cls = QueryTextCopy(DlnaSql(DLNA_SQL_LEN, "SELECT Class FROM %q WHERE ObjectId = %d",
                                      DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES), objectId),
                              255);
    if (!cls) {
        DLNA_LLOGE("Object with id %d is Not Present in the %s Table Returned !!", objectId,
                   DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES));
        return DLNA_RET_FAILURE;
    }
    // The whole class must match, so "object.container.storageFolder" gets the same result as a
    // missing object.
    bool isPlainContainer = strcmp(cls, kContainerClass) == 0;
    free(cls);
    if (!isPlainContainer) {
        DLNA_LLOGE("Input CDS id is not container  !!");
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsDBGetObjUpdateId(int32_t objectId, uint32_t *updateId, uint32_t *isReference, uint32_t *isItem) {
    if (!updateId || !isReference || !isItem)
        return DLNA_RET_FAILURE;
    DlnaDBReadLock lock;
    int64_t reference = 0;
    if (DlnaDBQueryInt64(DlnaSql(DLNA_SQL_LEN, "SELECT ReferenceID FROM %q WHERE ObjectId = %d",
                                 DlnaDBNameOf(DLNA_TBL_OBJECT), objectId),
                         &reference) != SQLITE_ROW) {
        DLNA_LLOGW("Object with refid  is not Present in the %s Table", DlnaDBNameOf(DLNA_TBL_OBJECT));
        return DLNA_RET_FAILURE;
    }
    // A reference ends here with success, and neither *updateId nor *isItem is written.
    if (reference > 0) {
        DLNA_LLOGV("Input objetct is a reference object");
        *isReference = 1;
        return DLNA_RET_SUCCESS;
    }
    char *cls = QueryTextCopy(DlnaSql(DLNA_SQL_LEN, "SELECT Class FROM %q WHERE ObjectId = %d",
                                      DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES), objectId),
                              255);
    if (!cls) {
        DLNA_LLOGE("Object with id %d is not Present in the %s Table", objectId,
                   DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES));
        return DLNA_RET_FAILURE;
    }
    // Compares the prefix, so "object.container.album" is a container as well. The outcome sets
    // *isItem and also picks the table that ObjectUpdateId is read from.
    bool container = strncmp(cls, kContainerClass, strlen(kContainerClass)) == 0;
    free(cls);
    *isItem = container ? 0 : 1;
    int64_t value = 0;
    if (DlnaDBQueryInt64(DlnaSql(DLNA_SQL_LEN, "SELECT ObjectUpdateId FROM %q WHERE ObjectId = %d",
                                 DlnaDBNameOf(container ? DLNA_TBL_CONTAINER_ALL : DLNA_TBL_ITEMS_ALL), objectId),
                         &value) != SQLITE_ROW)
        return DLNA_RET_FAILURE;
    *updateId = static_cast<uint32_t>(value);
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsDBMapObjectIdToSingleBoxId(int32_t objectId, uint32_t *externalId) {
    DLNA_LLOGE("DlnaDmsDBMapObjectIdToSingleBoxId invoke uiObjectId =%d  ", objectId);
    if (!externalId || gbSharedDirInvk.load())
        return DLNA_RET_FAILURE;
    DlnaDBReadLock lock;
    if (!DlnaDBReadsAllowed())
        return DLNA_RET_FAILURE;
    DlnaDBStmt stmt;
    if (stmt.Prepare(DlnaSql(DLNA_SQL_LEN, "SELECT Id FROM %q WHERE ObjectId = %d",
                             DlnaDBNameOf(DLNA_TBL_ID_RELATION), objectId)) != SQLITE_OK)
        return DLNA_RET_FAILURE;
    // A NULL Id is treated like a missing row, as there would be no text to convert. The
    // conversion keeps the bits of a negative id: "-5" becomes 4294967291.
    if (stmt.Step() != SQLITE_ROW || !stmt.Text(0)) {
        DLNA_LLOGE("Sqlite Execution of Statement ");
        return DLNA_RET_FAILURE;
    }
    // The Id is the decimal text of the application's id as a signed word.
    *externalId = static_cast<uint32_t>(strtoll(stmt.Text(0), nullptr, 10));
    return DLNA_RET_SUCCESS;
}

char *DlnaDmsDBGetDateBasedOnItemType(const char *upnpClass, int32_t objectId) {
    if (!upnpClass)
        return nullptr;
    // The defaults serve every class not named below. Classes are compared in full, so a subclass
    // of the video class also ends up with DateAdded from this table.
    const char *column = "DateAdded";
    uint32_t table = DLNA_TBL_SB_AUDIO_ITEM;
    if (strcmp(upnpClass, "object.item.imageItem.photo") == 0) {
        column = "DateTaken";
        table = DLNA_TBL_SB_IMAGE_ITEM;
    } else if (strcmp(upnpClass, "object.item.videoItem") == 0) {
        column = "DateTaken";
        table = DLNA_TBL_SB_VIDEO_ITEM;
    }
    DlnaDBReadLock lock;
    // The column can go in through plain %s because it is one of the two literals above. The copy
    // passes to the caller, who frees it.
    char *date = QueryTextCopy(
        DlnaSql(DLNA_SQL_LEN, "SELECT %s FROM %q WHERE ObjectId = %d", column, DlnaDBNameOf(table), objectId), 255);
    if (!date)
        DLNA_LLOGE("Failed to Get the date info from table");
    return date;
}
