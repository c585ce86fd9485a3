// Reads beside the writer.
//
// The server's one connection carries every write and the common
// savepoint; a read on it must hold gMetaDataMutex so that it never meets
// another thread's half-written savepoint, and so the reads of all peers
// queue behind each other and behind every write. With the file in WAL
// mode, connections of their own opened read-only on the same file see
// only what was committed, and read while the writer writes.
//
// DlnaDBConsistentRead runs a read on such a connection without
// gMetaDataMutex, then takes the mutex and checks that no write ran beside
// it (the write counter of the statement helper did not move) and that no
// transaction is open on the server's connection: the read then saw the
// state that the server's connection holds now, and it stands. Otherwise
// (and when no read connection is free) it runs again the old way, under
// gMetaDataMutex on the server's connection. A read during which a
// statement failed beside the writer also runs again the old way, so that
// such a failure is the server's own; a read that answers a failure of
// its own (no such object) stands like any other.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <mutex>

// The database file was opened in WAL mode: reads may run beside the
// writer on connections of their own to path (opened on first use, at
// most DLNA_DB_READ_CONNECTIONS at once, each with a page cache of up to
// 4 MiB).
void DlnaDBOpenReadConnections(const char *path);
// Closes the read connections, waiting a few seconds for those in use
// (each closes when given back). Before the server's connection closes.
void DlnaDBCloseReadConnections();
constexpr int DLNA_DB_READ_CONNECTIONS = 8;

// The connection that statements without one of their own run on: the
// read connection of this thread's DlnaDBConsistentRead, else the server's.
sqlite3 *DlnaDBReadingConnection();
// Whether this thread is reading beside the writer now.
bool DlnaDBReadingBeside();

// gMetaDataMutex for a reader: taken, unless the thread reads beside the
// writer (then the consistent read checks afterwards instead).
class DlnaDBReadLock {
public:
    DlnaDBReadLock();
    DlnaDBReadLock(const DlnaDBReadLock &) = delete;
    DlnaDBReadLock &operator=(const DlnaDBReadLock &) = delete;

private:
    std::unique_lock<std::recursive_mutex> lock_;
};

// A statement failed (on whatever connection): a read beside the writer
// during which one failed runs again the old way.
void DlnaDBNoteReadFailure();

// Runs read so that what it reads is one state of the database: beside
// the writer when that works out, else under gMetaDataMutex on the
// server's connection. atSameState (may be empty) runs under
// gMetaDataMutex at a moment when the database is in the state that read
// saw (to read server state that goes with it, as the UpdateID). read may
// run twice: it must set its results afresh each time. Its result.
uint32_t DlnaDBConsistentRead(const std::function<uint32_t()> &read, const std::function<void()> &atSameState);

// Counters of the consistent reads (for tests and benchmarks).
struct DlnaDBReadStats {
    uint64_t beside;  // reads that stood beside the writer
    uint64_t again;   // reads run again under the lock
    uint64_t locked;  // reads that went under the lock at once
};
DlnaDBReadStats DlnaDBReadUsage();
