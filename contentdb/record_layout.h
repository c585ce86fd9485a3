// How the metadata records are filled: for every object kind, which column
// of the wide join (contentdb/wide_join.h) fills which field of its record.
// Both reads, the one-object read and the paged read, fill records through
// these tables, so a field comes from the same column on both paths; the
// frees walk the same tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "contentdb/results.h"

class DlnaDBStmt;

enum class DlnaDBFieldType : uint8_t {
    Int32,
    UInt32,
    Int64,
    Text,
    IntOfText,    // a text column read as its decimal value
    TextOfInt,    // an integer column written as decimal text
    SubTitles,    // the subtitle list of the target object (no column)
    Descriptions  // the description list of the target object (no column)
};

// Which read fills a field.
enum DlnaDBReadPath : uint8_t { DLNA_DB_READ_PAGE = 1, DLNA_DB_READ_ONE = 2, DLNA_DB_READ_BOTH = 3 };

struct DlnaDBField {
    const char *table;  // where the column comes from (for checks of the map)
    const char *name;   // the column's name in that table
    int16_t column;     // in the wide join; -1 for the lists
    DlnaDBFieldType type;
    uint8_t paths;  // DlnaDBReadPath bits
    uint16_t cap;   // one-object read: text buffer bytes, 0 = whole text
    size_t offset;  // in the record
};

// A table of a kind's own data and where its columns stand in the wide
// join (its ObjectId first).
struct DlnaDBKindTable {
    const char *name;  // NULL: none
    int16_t first;
    int16_t count;
};

struct DlnaDBKindLayout {
    uint32_t kind;
    const char *kindName;  // the TargetTableType that selects it
    size_t recordSize;
    bool container;
    DlnaDBKindTable tables[2];  // the rows the one-object read needs
    const DlnaDBField *fields;
    size_t fieldCount;
};

// Where a reader finds the columns of the wide join: the whole join from
// one statement, or spans of it from the smaller statements of the
// one-object read. A column no span covers reads as NULL.
class DlnaDBRowView {
public:
    DlnaDBRowView() = default;
    explicit DlnaDBRowView(const DlnaDBStmt &stmt) { Add(0, 177, stmt, 0); }
    // Wide-join columns [first, first + count) are the statement's columns
    // from at on.
    void Add(int first, int count, const DlnaDBStmt &stmt, int at);

    bool IsNull(int column) const;
    int32_t Int(int column) const;
    int64_t Int64(int column) const;
    const char *Text(int column) const;  // NULL for a NULL column

private:
    struct Span {
        int first, count;
        const DlnaDBStmt *stmt;
        int at;
    };
    const Span *Find(int column, int *local) const;
    Span spans_[4] = {};
    size_t count_ = 0;
};

// The layout of a kind, or NULL for a kind without a record.
const DlnaDBKindLayout *DlnaDBLayoutOfKind(uint32_t kind);

// The kind that a kind name selects. "DLNAVideoItemTable" is decided by
// videoTarget (the TargetTableType of the video item row).
enum class DlnaDBKindMatch { Kind, Neither, Unknown };
DlnaDBKindMatch DlnaDBKindOfName(const char *kindName, const char *videoTarget, uint32_t *kind);

// Fills entry with a new record of layout from the current row: the fields of the given path. oneObject cuts texts to
// their buffers and reads the one-object fields. 0, or 1001 when memory runs out (the entry then holds what was
// allocated; free it with DlnaDBFreeResult).
uint32_t DlnaDBFillRecordFromRow(const DlnaDBRowView &row, const DlnaDBKindLayout &layout, bool oneObject,
                                 DlnaDBResult *entry);

// Sets the ChildCount field of a container's record to the count of its
// children as the pages list them (DlnaDBGetDirectChildCount), not the
// stored one, which still counts unshared children: 0, or 1.
uint32_t DlnaDBSetChildCount(int32_t objectId, const DlnaDBKindLayout &layout, DlnaDBResult *entry);

// Whether reads may run: a database open with the SQLite backend (another
// backend type than 1 is logged).
bool DlnaDBReadsAllowed();

// Length of the longest prefix of text (length bytes) of at most limit
// bytes that does not end inside a UTF-8 sequence.
size_t DlnaDBUtf8CutLength(const char *text, size_t length, size_t limit);

// Extension lists of an object (subtitles of a video, descriptions of a
// recording): all its rows of the extension table in row order. 0 with
// the list (NULL and 0 when there are none), or 1 (nothing handed out).
uint32_t DlnaGetSubTitle(uint32_t targetId, DlnaDmsSubTitleInfo **list, uint32_t *count);
uint32_t DlnaGetPVRDesList(uint32_t targetId, DlnaPVRDesInfo **list, uint32_t *count);
void DlnaDBFreeSubTitles(DlnaDmsSubTitleInfo *list, uint32_t count);
void DlnaDBFreeDescriptions(DlnaPVRDesInfo *list, uint32_t count);
