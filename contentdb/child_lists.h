// The children of a container as one read saw them: their ids in the
// order of the pages (see readers.h), read once and kept while the
// database does not change.
//
// A kept list answers for as long as the write generation of the
// connection (DlnaDBWriteGeneration) stays where it was when the list was
// read: any write, also one rolled back, drops every kept list. So the
// count of a container is the size of its list and a page is a slice of
// it, and a peer paging through an unchanging container meets each object
// once. Lists are kept for a few dozen containers and a bounded number of
// ids, the least recently used dropped first.
//
// Callers hold gMetaDataMutex, as every reader does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct DlnaDBChildList {
    bool bObjectFound = false;     // the container has its row in DLNAObjectTable
    bool bContainerFound = false;  // and in DLNAContainerALLTable
    std::vector<int32_t> ids;      // its children, in page order
};
using DlnaDBChildListPtr = std::shared_ptr<const DlnaDBChildList>;

// The children of containerId now: a kept list, or one read now (and
// kept). NULL when a statement failed (logged).
DlnaDBChildListPtr DlnaDBChildListOf(int32_t containerId);
// A kept list alone, or NULL.
DlnaDBChildListPtr DlnaDBKeptChildListOf(int32_t containerId);

// Reads beside the writer (contentdb/read_connections.h) find lists kept
// for the generation they began at; what they read is kept only once the
// read is known to have seen that state. Begin before such a read, then
// keep or drop what it read (under gMetaDataMutex).
void DlnaDBBeginPendingChildLists(uint64_t generation);
void DlnaDBKeepPendingChildLists();
void DlnaDBDropPendingChildLists();

// Drops every kept list (the database closes).
void DlnaDBForgetChildLists();

// The limits of what is kept, and how much is (for tests and benchmarks).
constexpr size_t DLNA_DB_KEPT_LISTS = 48;
constexpr size_t DLNA_DB_KEPT_IDS = 1u << 20;
struct DlnaDBChildListStats {
    size_t lists, ids;
    uint64_t reads;  // lists read from the database so far
};
DlnaDBChildListStats DlnaDBChildListUsage();
