// The content database's lock, which the media server shares: it guards
// the database connection's writes and the server's handle (its counters
// and change lists, which every write reports into).
//
// Recursive. Writers take it around each write and hold it across the
// common savepoint or a write batch, so one writer runs at a time; readers
// on the server's connection take it while they read.
#pragma once

#include <mutex>

extern std::recursive_mutex gMetaDataMutex;
