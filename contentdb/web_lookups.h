// Small lookups for the web server and the application API: what file or
// stream lies behind an object id or an extension-row id, its protocolInfo
// parts, the object of an application id, and the URLs the server serves.
// Every returned text is a heap copy (malloc) that the caller frees.
//
// The web server serves only what a peer may see: the resource, thumbnail,
// lyric and subtitle lookups answer for shared objects only.
#pragma once

#include <cstdint>
#include <string>

struct DlnaWebMediaSource;

// Virtual directories of the URLs that the content database writes.
constexpr const char *DLNA_VDIR_LYRIC = "/upnp/service/lyric";
constexpr const char *DLNA_VDIR_SUBTITLE = "/upnp/service/subtitle";
constexpr const char *DLNA_VDIR_CHANNEL = "/upnp/service/channel";
constexpr const char *DLNA_VDIR_PVR = "/upnp/service/pvr";
constexpr const char *DLNA_VDIR_EPG = "/upnp/service/epg";

// Buffer of DlnaCreateItemUrl.
constexpr size_t DLNA_ITEM_URL_LEN = 1024;

// "http://" + the SDK's server address + ":" + its port + dir + "/" + id.
std::string DlnaDBServerUrl(const char *dir, int32_t id);

// The file path or URL of a shared object: VideoURI, PhotoURI, MusicURI,
// a channel's or EPG item's VideoUri, a recording's or download's
// FilePath. NULL for an unshared object, another kind or no value. With
// stream, a download, recording or EPG item also presets the application
// stream: its media id (the record's Id) and kind (0 download, 1 PVR, 2 EPG).
char *DlnaDBGetItemUri(uint32_t objectId, DlnaWebMediaSource *stream);
// ThumbnailsURI of a shared video, photo or music item, or NULL.
char *DlnaDBGetItemThumbnailUri(uint32_t objectId);
// The stored protocolInfo of a video, photo, music item, recording,
// download or channel (shared or not), or NULL.
char *DlnaDBGetItemMimeType(uint32_t objectId);

// "http-get:*:MIME:FOURTH": MIME (empty for a text with no ':' after it),
// or NULL for NULL, a text without ':' or one of another form.
char *DlnaDBMimeGetProtoContentType(const char *protocolInfo);
// The text after the last ':', or NULL for NULL or a text without ':'.
char *DlnaDBMimeGetProfileType(const char *protocolInfo);

// What an extension row's URL serves.
enum DlnaDBExtendUse : uint32_t {
    DLNA_DB_EXTEND_LYRIC = 0,    // a music item's lyric file
    DLNA_DB_EXTEND_SUBTITLE = 1  // a video item's subtitle file
};
// The local file behind a lyric or subtitle URL (the last path segment is
// the row id): the row's file path when the row is a lyric (subtitle) row
// of an existing, shared music (video) item; else NULL.
char *DlnaDBGetItemSubTitleOrLyricUri(int32_t extendRowId, DlnaDBExtendUse use);

// The object of an application id: 0 with *objectId, 1 when no row
// matches or the query fails. mediaType picks the media-type names tested:
// 0-2 Music, Photo, Video; 3-5 Epg, Channel, Pvr; 6-7 Download, Pvr; any
// other value the id alone.
uint32_t DlnaDBGetObjectIDFromRelationTable(uint32_t mediaType, int32_t externalId, uint32_t *objectId);

// The URL of an application stream into url (DLNA_ITEM_URL_LEN bytes):
// item type 3 channel, 4 PVR, 5 EPG: 0, or 1 when it does not fit. Types
// 0-2 answer 1 and type 6 answers 0, both without writing; others 1.
uint32_t DlnaCreateItemUrl(uint32_t itemType, uint32_t objectId, char *url);
