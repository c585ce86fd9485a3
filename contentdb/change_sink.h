// What the writers report into: the media server's ObjectId and
// SystemUpdateID counters, its list of changed classes and LastDel. They
// live in the server's handle; the server installs this table (see
// server/dms_handle.cpp), so the database never reaches up for the handle.
//
// Every function is called under gMetaDataMutex.
#pragma once

#include <cstdint>

struct DlnaDBChangeSink {
    // Whether the server has its handle, and whether it runs.
    bool (*present)();
    bool (*running)();
    // Raise the counter by one and return the new value.
    uint32_t (*stepObjectId)();
    uint32_t (*stepSystemUpdateId)();
    uint32_t (*systemUpdateId)();
    // Records a changed class for the next event: 0, or 1.
    uint32_t (*recordClass)(const char *upnpClass);
    // Appends a LastDel pair: 0, or 1 (nothing appended); dropLastDel takes
    // the last appended pair back.
    uint32_t (*appendLastDel)(uint32_t objectId, uint32_t updateId);
    void (*dropLastDel)();
};

// nullptr removes it.
void DlnaDBSetChangeSink(const DlnaDBChangeSink *sink);
// The installed sink while the server has its handle, else nullptr: the
// writers then fail ("DMS is not init").
const DlnaDBChangeSink *DlnaDBChanges();
