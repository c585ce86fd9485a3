// Kept child lists: read once per container and database state.
#include "contentdb/child_lists.h"

#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "contentdb/db.h"
#include "contentdb/read_connections.h"
#include "contentdb/readers.h"
#include "contentdb/statement.h"
#include "core/log.h"

namespace {

bool ReadList(int32_t containerId, DlnaDBChildList *list) {
    int inObjects = DlnaDBRowExists(DLNA_TBL_OBJECT, containerId);
    int inContainers = DlnaDBRowExists(DLNA_TBL_CONTAINER_ALL, containerId);
    if ((inObjects != SQLITE_ROW && inObjects != SQLITE_DONE) ||
        (inContainers != SQLITE_ROW && inContainers != SQLITE_DONE))
        return false;
    list->bObjectFound = inObjects == SQLITE_ROW;
    list->bContainerFound = inContainers == SQLITE_ROW;
    DlnaDBStmt stmt;
    if (stmt.Prepare(DlnaDBChildIdsSql(containerId, UINT32_MAX, 0)) != SQLITE_OK)
        return false;
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW)
        list->ids.push_back(stmt.Int(0));
    return rc == SQLITE_DONE;
}

// The kept lists of one write generation, most recently used first.
class ListKeep {
public:
    DlnaDBChildListPtr Find(uint64_t generation, int32_t containerId) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (generation < generation_)
            return nullptr;  // a reader that began before the last write
        if (generation > generation_) {
            Clear();
            generation_ = generation;
            return nullptr;
        }
        auto found = index_.find(containerId);
        if (found == index_.end())
            return nullptr;
        order_.splice(order_.begin(), order_, found->second);
        return found->second->second;
    }

    // A list read at that generation; kept while it is the current one.
    void Keep(uint64_t generation, bool unchanged, int32_t containerId, DlnaDBChildListPtr list) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++reads_;
        if (!unchanged || generation < generation_ || list->ids.size() > DLNA_DB_KEPT_IDS)
            return;
        if (generation > generation_) {
            Clear();
            generation_ = generation;
        }
        if (index_.count(containerId))
            return;
        ids_ += list->ids.size();
        order_.emplace_front(containerId, std::move(list));
        index_[containerId] = order_.begin();
        while (order_.size() > DLNA_DB_KEPT_LISTS || ids_ > DLNA_DB_KEPT_IDS) {
            ids_ -= order_.back().second->ids.size();
            index_.erase(order_.back().first);
            order_.pop_back();
        }
    }

    void Forget() {
        std::lock_guard<std::mutex> lock(mutex_);
        Clear();
        generation_ = 0;
    }

    DlnaDBChildListStats Usage() {
        std::lock_guard<std::mutex> lock(mutex_);
        return DlnaDBChildListStats{order_.size(), ids_, reads_};
    }

private:
    void Clear() {
        order_.clear();
        index_.clear();
        ids_ = 0;
    }

    using Entry = std::pair<int32_t, DlnaDBChildListPtr>;
    std::mutex mutex_;
    uint64_t generation_ = 0;
    std::list<Entry> order_;
    std::unordered_map<int32_t, std::list<Entry>::iterator> index_;
    size_t ids_ = 0;
    uint64_t reads_ = 0;
};

ListKeep &Lists() {
    static ListKeep *keep = new ListKeep;  // outlives every static user
    return *keep;
}

// What this thread's read beside the writer read, and the generation it
// began at.
struct Pending {
    uint64_t generation = 0;
    std::vector<std::pair<int32_t, DlnaDBChildListPtr>> lists;
};
thread_local Pending t_pending;

}  // namespace

DlnaDBChildListPtr DlnaDBChildListOf(int32_t containerId) {
    const bool beside = DlnaDBReadingBeside();
    sqlite3 *connection = beside ? nullptr : DlnaDBConnection();
    if (!beside && !connection)
        return nullptr;
    const uint64_t generation = beside ? t_pending.generation : DlnaDBWriteGeneration(connection);
    if (DlnaDBChildListPtr kept = Lists().Find(generation, containerId))
        return kept;
    auto list = std::make_shared<DlnaDBChildList>();
    if (!ReadList(containerId, list.get()))
        return nullptr;
    if (beside) {
        t_pending.lists.emplace_back(containerId, list);
        return list;
    }
    // Reads move no counter: a generation that moved meanwhile means a
    // write ran beside the read, and the list is used but not kept.
    Lists().Keep(generation, DlnaDBWriteGeneration(connection) == generation, containerId, list);
    return list;
}

DlnaDBChildListPtr DlnaDBKeptChildListOf(int32_t containerId) {
    if (DlnaDBReadingBeside())
        return Lists().Find(t_pending.generation, containerId);
    sqlite3 *connection = DlnaDBConnection();
    return connection ? Lists().Find(DlnaDBWriteGeneration(connection), containerId) : nullptr;
}

void DlnaDBBeginPendingChildLists(uint64_t generation) {
    t_pending.generation = generation;
    t_pending.lists.clear();
}

void DlnaDBKeepPendingChildLists() {
    for (auto &read : t_pending.lists)
        Lists().Keep(t_pending.generation, true, read.first, std::move(read.second));
    t_pending.lists.clear();
}

void DlnaDBDropPendingChildLists() { t_pending.lists.clear(); }

void DlnaDBForgetChildLists() { Lists().Forget(); }

DlnaDBChildListStats DlnaDBChildListUsage() { return Lists().Usage(); }
