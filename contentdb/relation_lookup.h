// The objects that carry an application id. The relation table keys a row
// by (id, media type): one application id may name a photo and a channel
// at once, so a lookup by id alone can find more than one object.
#pragma once

#include <cstdint>
#include <vector>

// The ObjectIds stored for the application id under mediaType ("Photo",
// "Music", "Video", "Channel", "Epg", "Download", "Pvr"), or under any
// media type for NULL, in ObjectId order: 0 (also for none), 1 when the
// query fails.
uint32_t DlnaDBObjectsOfAppId(int32_t appId, const char *mediaType, std::vector<uint32_t> *objectIds);

// The relation rows' media-type name of a media type of
// DlnaApiDmsAddMediaFiles, or NULL for one without items of its own (4) or
// above 7.
const char *DlnaDBMediaTypeName(uint32_t enMediaType);

// The application id of an object a peer names (X_UpdateItem): the
// object must exist and be shared; a reference (an "All" or album entry)
// stands for the item it refers to. 0 with *appId, 1 otherwise (no object,
// unshared, no application id, or a failed query).
uint32_t DlnaDBMapPeerObjectToAppId(int32_t objectId, uint32_t *appId);
