// Read connections beside the writer, and the consistent read.
#include "contentdb/read_connections.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <string>
#include <vector>

#include "contentdb/child_lists.h"
#include "contentdb/db.h"
#include "contentdb/db_lock.h"
#include "contentdb/statement.h"
#include "core/log.h"
#include "dlna_types.h"

namespace {

// A reader never waits long for the file: it reads again the old way.
constexpr int kReaderBusyMs = 50;
// Each reader keeps the pages of a large container's pages (a default
// cache of 2 MiB thrashes on the pages of 100 music tracks).
constexpr const char *kReaderCacheSize = "PRAGMA cache_size = -4096";
// How long a close waits for the reads under way (one page each).
constexpr std::chrono::seconds kCloseWait{5};

void CloseReader(sqlite3 *connection) {
    DlnaDBFinalizeKeptStatements(connection);
    if (sqlite3_close(connection) != SQLITE_OK)
        sqlite3_close_v2(connection);
}

// Read-only connections to the open file, each used by one thread at a time.
class ReadPool {
public:
    void Open(const char *path) {
        std::lock_guard<std::mutex> lock(mutex_);
        path_ = path;
        open_ = true;
        ++epoch_;
    }

    // Closes the idle connections and waits (a while) for those in use:
    // the file returns to its journal mode only once no connection but the
    // server's has it open.
    void Close() {
        std::vector<sqlite3 *> idle;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = false;
            ++epoch_;
            idle.swap(idle_);
            outstanding_ += count_ - static_cast<int>(idle.size());
            count_ = 0;  // the next epoch's connections count afresh
        }
        for (sqlite3 *connection : idle)
            CloseReader(connection);
        std::unique_lock<std::mutex> lock(mutex_);
        if (!given_.wait_for(lock, kCloseWait, [this] { return outstanding_ == 0; }))
            DLNA_LLOGW("%d read connections still in use at close", outstanding_);
    }

    // A free connection, or NULL (none open, or all in use).
    sqlite3 *Lease(uint64_t *epoch) {
        std::string path;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!open_)
                return nullptr;
            *epoch = epoch_;
            if (!idle_.empty()) {
                sqlite3 *connection = idle_.back();  // the warmest
                idle_.pop_back();
                return connection;
            }
            if (count_ >= DLNA_DB_READ_CONNECTIONS)
                return nullptr;
            ++count_;
            path = path_;
        }
        sqlite3 *connection = nullptr;
        if (sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
                SQLITE_OK ||
            sqlite3_busy_timeout(connection, kReaderBusyMs) != SQLITE_OK ||
            sqlite3_exec(connection, kReaderCacheSize, nullptr, nullptr, nullptr) != SQLITE_OK) {
            DLNA_LLOGW("no read connection to [%s]: %s", path.c_str(),
                       connection ? sqlite3_errmsg(connection) : "out of memory");
            sqlite3_close(connection);
            Forget(*epoch);
            return nullptr;
        }
        return connection;
    }

    void Give(sqlite3 *connection, uint64_t epoch) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (open_ && epoch == epoch_) {
                idle_.push_back(connection);
                return;
            }
        }
        CloseReader(connection);  // its database was closed meanwhile
        Forget(epoch);
    }

private:
    // A connection of that epoch is gone.
    void Forget(uint64_t epoch) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (epoch == epoch_) {
            --count_;
        } else if (--outstanding_ == 0) {
            given_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable given_;
    std::string path_;
    bool open_ = false;
    uint64_t epoch_ = 0;
    int count_ = 0;        // connections of this epoch, idle or in use
    int outstanding_ = 0;  // connections of closed epochs still in use
    std::vector<sqlite3 *> idle_;
};

ReadPool &Pool() {
    static ReadPool *pool = new ReadPool;  // outlives every static user
    return *pool;
}

thread_local sqlite3 *t_reader = nullptr;
thread_local bool t_readFailed = false;  // a statement failed beside the writer

std::atomic<uint64_t> g_beside{0}, g_again{0}, g_locked{0};

// This thread reads on a leased connection for its lifetime.
class Beside {
public:
    Beside(sqlite3 *connection, uint64_t epoch) : connection_(connection), epoch_(epoch) {
        t_reader = connection;
        t_readFailed = false;
    }
    ~Beside() {
        t_reader = nullptr;
        Pool().Give(connection_, epoch_);
    }
    Beside(const Beside &) = delete;
    Beside &operator=(const Beside &) = delete;

private:
    sqlite3 *connection_;
    uint64_t epoch_;
};

// The server's connection, when no transaction is open on it and the
// caller holds gMetaDataMutex; else NULL.
sqlite3 *IdleServerConnection() {
    sqlite3 *connection = DlnaDBConnection();
    return connection && sqlite3_get_autocommit(connection) ? connection : nullptr;
}

}  // namespace

void DlnaDBOpenReadConnections(const char *path) {
    if (path)
        Pool().Open(path);
}

void DlnaDBCloseReadConnections() { Pool().Close(); }

sqlite3 *DlnaDBReadingConnection() { return t_reader ? t_reader : DlnaDBConnection(); }

bool DlnaDBReadingBeside() { return t_reader != nullptr; }

void DlnaDBNoteReadFailure() {
    if (t_reader)
        t_readFailed = true;
}

DlnaDBReadLock::DlnaDBReadLock() {
    if (!t_reader)
        lock_ = std::unique_lock<std::recursive_mutex>(gMetaDataMutex);
}

uint32_t DlnaDBConsistentRead(const std::function<uint32_t()> &read, const std::function<void()> &atSameState) {
    sqlite3 *server = nullptr;
    uint64_t generation = 0;
    if (!t_reader) {
        // Before a connection is leased: one queued behind gMetaDataMutex
        // would hold up a close that holds the mutex.
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        if ((server = IdleServerConnection()))
            generation = DlnaDBWriteGeneration(server);
    }
    uint64_t epoch = 0;
    // Without a server connection at rest (a transaction is open) the file
    // is not what the read will be checked against.
    if (sqlite3 *reader = server ? Pool().Lease(&epoch) : nullptr) {
        uint32_t ret;
        {
            Beside beside(reader, epoch);
            DlnaDBBeginPendingChildLists(generation);
            ret = read();
        }
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        if (!t_readFailed && IdleServerConnection() == server && DlnaDBWriteGeneration(server) == generation) {
            DlnaDBKeepPendingChildLists();
            if (atSameState)
                atSameState();
            ++g_beside;
            return ret;
        }
        DlnaDBDropPendingChildLists();
        ++g_again;
        ret = read();
        if (atSameState)
            atSameState();
        return ret;
    }
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    ++g_locked;
    uint32_t ret = read();
    if (atSameState)
        atSameState();
    return ret;
}

DlnaDBReadStats DlnaDBReadUsage() { return DlnaDBReadStats{g_beside.load(), g_again.load(), g_locked.load()}; }
