/*
 * Translates between application ids and ObjectIds through the relation table: one query lists the
 * objects stored for an id, the other finds the id behind an object. Both take gMetaDataMutex
 * before preparing their statement and hold it until they return; it is recursive, so a caller
 * that already owns it may call them. The name table supplies the spelling that the media-type
 * filter compares with.
 */
#include "contentdb/relation_lookup.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>

#include "contentdb/db.h"
#include "contentdb/db_lock.h"
#include "contentdb/statement.h"
#include "dlna_types.h"

uint32_t DlnaDBObjectsOfAppId(int32_t appId, const char *mediaType, std::vector<uint32_t> *objectIds) {
    objectIds->clear();
    const std::string id = std::to_string(appId);  // the column holds decimal text
    const char *table = DlnaDBNameOf(DLNA_TBL_ID_RELATION);
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDBStmt stmt;
    int rc = mediaType
                 ? stmt.PrepareBound(DLNA_SQL_LEN,
                                     DlnaDBStatementText("SELECT ObjectId FROM %q WHERE Id = ? AND MediaType = ? "
                                                         "ORDER BY ObjectId",
                                                         table),
                                     {id, mediaType})
                 : stmt.PrepareBound(DLNA_SQL_LEN,
                                     DlnaDBStatementText("SELECT ObjectId FROM %q WHERE Id = ? ORDER BY ObjectId", table),
                                     {id});
    if (rc != SQLITE_OK)
        return DLNA_RET_FAILURE;
    // Stepping ends either at the end of the rows or on an error, and only rc tells which. After
    // an error the list may already hold some ids, so it is usable only when success is returned.
    while ((rc = stmt.Step()) == SQLITE_ROW)
        objectIds->push_back(static_cast<uint32_t>(stmt.Int64(0)));
    return rc == SQLITE_DONE ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
}

const char *DlnaDBMediaTypeName(uint32_t enMediaType) {
    // The position is the media type number, so the null at 4 must stay to keep "Epg" at 5.
    static const char *const kNames[] = {"Photo", "Music", "Video", "Channel", nullptr, "Epg", "Download", "Pvr"};
    return enMediaType < sizeof kNames / sizeof kNames[0] ? kNames[enMediaType] : nullptr;
}

uint32_t DlnaDBMapPeerObjectToAppId(int32_t objectId, uint32_t *appId) {
    const char *objects = DlnaDBNameOf(DLNA_TBL_OBJECT), *base = DlnaDBNameOf(DLNA_TBL_BASE_PROPERTIES),
               *relation = DlnaDBNameOf(DLNA_TBL_ID_RELATION);
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDBStmt stmt;
    // A ReferenceID of -1 selects the relation row by the object's own ObjectId, and any other
    // value selects it by that ReferenceID.
    if (stmt.PrepareBound(
            DLNA_SQL_LEN,
            DlnaDBStatementText("SELECT R.Id FROM %q O, %q P, %q R WHERE O.ObjectId = ? AND P.ObjectId = O.ObjectId "
                                "AND P.IsShared = 1 AND R.ObjectId = (CASE WHEN O.ReferenceID = -1 THEN O.ObjectId "
                                "ELSE O.ReferenceID END)",
                                objects, base, relation),
            {objectId}) != SQLITE_OK ||
        stmt.Step() != SQLITE_ROW || !stmt.Text(0))
        return DLNA_RET_FAILURE;
    char *end = nullptr;
    long long id = strtoll(stmt.Text(0), &end, 10);
    // Text left after the number, as in "12x", is refused. The range spans signed and unsigned
    // words: "-5" is accepted and becomes 4294967291.
    if (!end || *end != '\0' || id < INT32_MIN || id > UINT32_MAX)
        return DLNA_RET_FAILURE;
    *appId = static_cast<uint32_t>(id);  // stored as the decimal text of a signed word
    return DLNA_RET_SUCCESS;
}
