// The column map of every record kind.
#include "contentdb/record_layout.h"

#include <cstring>
#include <vector>

#include "contentdb/db.h"
#include "contentdb/statement.h"
#include "core/log.h"

namespace {

using T = DlnaDBFieldType;

// These spellings are compared as well as stored: DlnaDBKindOfName matches kSbVideo and kBroadcast
// byte for byte against its videoTarget argument. Changing a letter in either one would turn the
// rows of that kind into Neither.
constexpr const char *kObj = "DLNAObjectTable";
constexpr const char *kBase = "DLNAObjectBasePropertiesTable";
constexpr const char *kCont = "DLNAContainerALLTable";
constexpr const char *kSbVideo = "DLNASingleBoxVideoItemTable";
constexpr const char *kSbImage = "DLNASingleBoxImageItemTable";
constexpr const char *kAudio = "DLNAAudioItemTable";
constexpr const char *kSbAudio = "DLNASingleBoxAudioItemTable";
constexpr const char *kGenre = "DLNAGenreContainerTable";
constexpr const char *kPerson = "DLNAPersonContainerTable";
constexpr const char *kAlbum = "DLNAAlbumContainerTable";
constexpr const char *kBroadcast = "DLNAVideoBroadcastItemTable";
constexpr const char *kEpg = "DLNAEpgItemTable";
constexpr const char *kGroup = "DLNAChannelGroupTable";
constexpr const char *kEpgCont = "DLNAEpgContainerTable";
constexpr const char *kDownload = "DLNADownloadItemTable";
constexpr const char *kPvr = "DLNAPVRItemTable";

// Buffer sizes of the one-object read.
constexpr uint16_t kShort = 256;
// A cap travels in a uint16_t, so no buffer size above 65535 can be expressed, and 0 is reserved
// for a text that is kept whole.
constexpr uint16_t kLong = 1024;

// Builds one map entry. The paths argument comes last here so that it can default to both reads,
// although the struct stores it before cap.
DlnaDBField F(const char *table, const char *name, int column, T type, uint16_t cap, size_t offset,
              uint8_t paths = DLNA_DB_READ_BOTH) {
    // The braces fill DlnaDBField by position, so this order must follow the order of its members.
    // The cast is required because braces reject an implicit narrowing from int to int16_t, which
    // holds every column number used below as well as the -1 of the lists.
    return DlnaDBField{table, name, static_cast<int16_t>(column), type, paths, cap, offset};
}

// The type is given without its scope (Int32 becomes T::Int32), and the offset is computed from
// the record and member, so moving a member inside its record needs no change here. Entries made
// this way take part in both reads; one that belongs to a single read has to call F directly, as
// SimpleFields does.
#define FIELD(R, member, table, name, column, type, cap) F(table, name, column, T::type, cap, offsetof(R, member))

// The fields every record has, wherever its record puts them.
template <typename R>
std::vector<DlnaDBField> Common() {
    // This is a template because offsetof needs the concrete record: the same member may sit at a
    // different offset in each one, while the column numbers stay the same. Columns 3 and 4 fill
    // no field.
    return {
        FIELD(R, iObjectId, kObj, "ObjectId", 0, Int32, 0),
        FIELD(R, iParentId, kObj, "ParentId", 1, Int32, 0),
        FIELD(R, iReferenceID, kObj, "ReferenceID", 2, Int32, 0),
        FIELD(R, stTitle, kBase, "Title", 5, Text, kLong),
        FIELD(R, stClass, kBase, "Class", 6, Text, kLong),
        FIELD(R, iRestricted, kBase, "Restricted", 7, Int32, 0),
        FIELD(R, iUploadInprogress, kBase, "UploadInprogress", 8, Int32, 0),
        FIELD(R, iIsShared, kBase, "IsShared", 9, Int32, 0),
    };
}

// Containers also carry their own counters (the one-object read puts the
// children count in ChildCount).
template <typename R>
std::vector<DlnaDBField> ContainerCommon() {
    // The eight common fields come first and the three counters follow, so each container kind
    // starts with the same eleven entries in the same order.
    std::vector<DlnaDBField> fields = Common<R>();
    fields.push_back(FIELD(R, ulObjectUpdateId, kCont, "ObjectUpdateId", 15, UInt32, 0));
    fields.push_back(FIELD(R, ulContainerUpdateId, kCont, "ContainerUpdateId", 16, UInt32, 0));
    fields.push_back(FIELD(R, ulChildCount, kCont, "ChildCount", 17, UInt32, 0));
    return fields;
}

// Takes head by value so that the temporary from Common or ContainerCommon can be moved in,
// extended in place and moved out again. The entries of rest are copied, since an initializer_list
// gives only const access to them.
std::vector<DlnaDBField> Join(std::vector<DlnaDBField> head, std::initializer_list<DlnaDBField> rest) {
    head.insert(head.end(), rest.begin(), rest.end());
    return head;
}

using Photo = DlnaImageItemMetaData;
using Music = DlnaAudioItemMetaData;
using Video = DlnaVideoItemMetaData;
using Epg = DlnaEpgItemMetaData;
using Channel = DlnaChannelItemMetaData;
using Download = DlnaDownloadItemMetaData;
using Pvr = DlnaPVRItemMetaData;
using Group = DlnaChannelGroupContainerMetaData;
using EpgCont = DlnaEpgContainerMetaData;
using Genre = DlnaGenreContainerMetaData;
using Person = DlnaPersonContainerMetaData;
using Album = DlnaAlbumContainerMetaData;
using Simple = DlnaSimpleContainerMetaData;

// clang-format off
const std::vector<DlnaDBField> &PhotoFields() {
    // Like the other field lists, this one is built on the first call and lives until the program
    // ends. DlnaDBLayoutOfKind keeps a raw pointer to its elements, so it has to stay static and
    // unchanged. Columns 43 to 51 follow the ObjectId at 42, which makes up the ten columns that
    // the kKinds row declares for kSbImage.
    static const std::vector<DlnaDBField> fields = Join(Common<Photo>(), {
        FIELD(Photo, stMimeType, kSbImage, "MimeType", 43, Text, kLong),
        FIELD(Photo, iWidth, kSbImage, "Width", 44, Int32, 0),
        FIELD(Photo, iHeight, kSbImage, "Height", 45, Int32, 0),
        FIELD(Photo, llSize, kSbImage, "Size", 46, Int64, 0),
        FIELD(Photo, stPhotoURI, kSbImage, "PhotoURI", 47, Text, kLong),
        FIELD(Photo, stDateTaken, kSbImage, "DateTaken", 48, Text, kShort),
        FIELD(Photo, stAlbum, kSbImage, "Album", 49, Text, kShort),
        FIELD(Photo, stThumbnailsURI, kSbImage, "ThumbnailsURI", 50, Text, kLong),
        FIELD(Photo, iColorDepth, kSbImage, "ColorDepth", 51, Int32, 0),
    });
    return fields;
}

const std::vector<DlnaDBField> &MusicFields() {
    // The only list here that draws on two tables of its own. Genre lies in the kAudio block,
    // columns 52 to 57, and everything else in the kSbAudio block, 58 to 75, so the kKinds row
    // names both. A row view with no span over the first block would read Genre as NULL.
    static const std::vector<DlnaDBField> fields = Join(Common<Music>(), {
        FIELD(Music, stGenre, kAudio, "Genre", 54, Text, kShort),
        FIELD(Music, stMimeType, kSbAudio, "MimeType", 59, Text, kLong),
        FIELD(Music, stMusicURI, kSbAudio, "MusicURI", 60, Text, kLong),
        FIELD(Music, llSize, kSbAudio, "Size", 61, Int64, 0),
        FIELD(Music, stDuration, kSbAudio, "Duration", 62, Text, kShort),
        FIELD(Music, stDateAdded, kSbAudio, "DateAdded", 63, Text, kShort),
        FIELD(Music, stThumbnailsURI, kSbAudio, "ThumbnailsURI", 64, Text, kLong),
        FIELD(Music, stAlbum, kSbAudio, "Album", 65, Text, kShort),
        FIELD(Music, stLyricURI, kSbAudio, "LyricURI", 66, Text, kLong),
        FIELD(Music, stArtist, kSbAudio, "Artist", 67, Text, kShort),
        FIELD(Music, stDateModified, kSbAudio, "DateModified", 68, Text, kShort),
        FIELD(Music, stYear, kSbAudio, "Year", 69, Text, kShort),
        FIELD(Music, stCopyright, kSbAudio, "Copyright", 70, Text, kShort),
        FIELD(Music, stComposer, kSbAudio, "Composer", 71, Text, kShort),
        FIELD(Music, iBitrate, kSbAudio, "Bitrate", 72, Int32, 0),
        FIELD(Music, stSampleRate, kSbAudio, "SampleRate", 73, Text, kShort),
        FIELD(Music, iNrAudioChannels, kSbAudio, "NrAudioChannels", 74, Int32, 0),
        FIELD(Music, stEntertainmentURI, kSbAudio, "EntertainmentURI", 75, Text, kLong),
    });
    return fields;
}

const std::vector<DlnaDBField> &VideoFields() {
    // Columns 30 to 41 follow the ObjectId at 29. The subtitle entry has neither table nor column:
    // its type alone tells what it is, and its -1 lies outside any span that starts at 0 or above,
    // so code walking the list must look at the type before it asks a row view for the column.
    static const std::vector<DlnaDBField> fields = Join(Common<Video>(), {
        FIELD(Video, stVideoURI, kSbVideo, "VideoURI", 30, Text, kLong),
        FIELD(Video, llSize, kSbVideo, "Size", 31, Int64, 0),
        FIELD(Video, iWidth, kSbVideo, "Width", 32, Int32, 0),
        FIELD(Video, iHeight, kSbVideo, "Height", 33, Int32, 0),
        FIELD(Video, stDuration, kSbVideo, "Duration", 34, Text, kShort),
        FIELD(Video, stDateTaken, kSbVideo, "DateTaken", 35, Text, kShort),
        FIELD(Video, stThumbnailsURI, kSbVideo, "ThumbnailsURI", 36, Text, kLong),
        FIELD(Video, stAlbum, kSbVideo, "Album", 37, Text, kShort),
        FIELD(Video, stMimeType, kSbVideo, "MimeType", 38, Text, kLong),
        FIELD(Video, iBitrate, kSbVideo, "Bitrate", 39, Int32, 0),
        FIELD(Video, iColorDepth, kSbVideo, "ColorDepth", 40, Int32, 0),
        FIELD(Video, iNrAudioChannels, kSbVideo, "NrAudioChannels", 41, Int32, 0),
        FIELD(Video, pstSubTitles, nullptr, nullptr, -1, SubTitles, 0),
    });
    return fields;
}

// Application streams and files are served through the paths and URLs
// stored here: those are never cut (a cut path names another file).
const std::vector<DlnaDBField> &EpgFields() {
    // Id and ChannelId change form on the way: a stored text "42" becomes the number 42 in iId,
    // and a stored integer 7 becomes the text "7" in stChannelId. Using plain Int32 or Text there
    // would no longer describe the conversion. Column 120 belongs to the block 103 to 131 but
    // fills no field.
    static const std::vector<DlnaDBField> fields = Join(Common<Epg>(), {
        FIELD(Epg, iId, kEpg, "Id", 104, IntOfText, 0),
        FIELD(Epg, iChannelNr, kEpg, "ChannelNr", 105, Int32, 0),
        FIELD(Epg, stChannelName, kEpg, "ChannelName", 106, Text, kShort),
        FIELD(Epg, stChannelId, kEpg, "ChannelId", 107, TextOfInt, 0),
        FIELD(Epg, stChannelIdType, kEpg, "ChannelIdTYPE", 108, Text, kShort),
        FIELD(Epg, stProgramTitle, kEpg, "ProgramTitle", 109, Text, kShort),
        FIELD(Epg, stProgramId, kEpg, "ProgramId", 110, Text, kShort),
        FIELD(Epg, iResContentSource, kEpg, "ResContentSource", 111, Int32, 0),
        FIELD(Epg, iResProgramRating, kEpg, "ResProgramRating", 112, Int32, 0),
        FIELD(Epg, iResPlayState, kEpg, "ResPlayState", 113, Int32, 0),
        FIELD(Epg, stVideoUri, kEpg, "VideoUri", 114, Text, kLong),
        FIELD(Epg, stMimeType, kEpg, "MimeType", 115, Text, kShort),
        FIELD(Epg, iRecordable, kEpg, "Recordable", 116, Int32, 0),
        FIELD(Epg, stScheduledStartTime, kEpg, "ScheduledStartTime", 117, Text, kShort),
        FIELD(Epg, stScheduledEndTime, kEpg, "ScheduledEndTime", 118, Text, kShort),
        FIELD(Epg, stDescription, kEpg, "Description", 119, Text, kShort),
        FIELD(Epg, stEpgProviderName, kEpg, "EpgProviderName", 121, Text, kShort),
        FIELD(Epg, stResIPTVContentId, kEpg, "ResIPTVContentId", 122, Text, kShort),
        FIELD(Epg, stResIPTVUserId, kEpg, "ResIPTVUserId", 123, Text, kShort),
        FIELD(Epg, stGenre, kEpg, "Genre", 124, Text, kShort),
        FIELD(Epg, stArtist, kEpg, "Artist", 125, Text, kShort),
        FIELD(Epg, stActor, kEpg, "Actor", 126, Text, kShort),
        FIELD(Epg, stDirector, kEpg, "Director", 127, Text, kShort),
        FIELD(Epg, stPublisher, kEpg, "Publisher", 128, Text, kShort),
        FIELD(Epg, stLanguage, kEpg, "Language", 129, Text, kShort),
        FIELD(Epg, stPrice, kEpg, "Price", 130, Text, kShort),
        FIELD(Epg, stPriceCurrency, kEpg, "PriceCurrency", 131, Text, kShort),
    });
    return fields;
}

const std::vector<DlnaDBField> &ChannelFields() {
    // Id and ChannelId are converted as in EpgFields. The block runs from 86 to 102, and column 95
    // in it fills no field, so the numbers must not be closed up to look consecutive.
    static const std::vector<DlnaDBField> fields = Join(
        Common<Channel>(), {
                               FIELD(Channel, iId, kBroadcast, "Id", 87, IntOfText, 0),
                               FIELD(Channel, iChannelNr, kBroadcast, "ChannelNr", 88, Int32, 0),
                               FIELD(Channel, stChannelName, kBroadcast, "ChannelName", 89, Text, kShort),
                               FIELD(Channel, stChannelIcon, kBroadcast, "ChannelIcon", 90, Text, kLong),
                               FIELD(Channel, stChannelId, kBroadcast, "ChannelId", 91, TextOfInt, 0),
                               FIELD(Channel, stChannelIdType, kBroadcast, "ChannelIdType", 92, Text, kShort),
                               FIELD(Channel, stVideoUri, kBroadcast, "VideoUri", 93, Text, kLong),
                               FIELD(Channel, stMimeType, kBroadcast, "MimeType", 94, Text, kShort),
                               FIELD(Channel, iResContentSource, kBroadcast, "ResContentSource", 96, Int32, 0),
                               FIELD(Channel, iResProgramRating, kBroadcast, "ResProgramRating", 97, Int32, 0),
                               FIELD(Channel, iRecordable, kBroadcast, "Recordable", 98, Int32, 0),
                               FIELD(Channel, stResIPTVContentId, kBroadcast, "ResIPTVContentId", 99, Text, kShort),
                               FIELD(Channel, stResIPTVUserId, kBroadcast, "ResIPTVUserId", 100, Text, kShort),
                               FIELD(Channel, stPrice, kBroadcast, "Price", 101, Text, kShort),
                               FIELD(Channel, stPriceCurrency, kBroadcast, "PriceCurrency", 102, Text, kShort),
                           });
    return fields;
}

const std::vector<DlnaDBField> &DownloadFields() {
    // Id is read as a plain integer here, unlike the IntOfText of EPG items and channels. Columns
    // 143 to 155 follow the ObjectId at 142.
    static const std::vector<DlnaDBField> fields = Join(Common<Download>(), {
        FIELD(Download, iId, kDownload, "Id", 143, Int32, 0),
        FIELD(Download, stAppMetadata, kDownload, "AppMetadata", 144, Text, kShort),
        FIELD(Download, stProgramTitle, kDownload, "ProgramTitle", 145, Text, kShort),
        FIELD(Download, stXDMRType, kDownload, "XDMRType", 146, Text, kShort),
        FIELD(Download, stFilePath, kDownload, "FilePath", 147, Text, kLong),
        FIELD(Download, llSize, kDownload, "Size", 148, Int64, 0),
        FIELD(Download, iBitrate, kDownload, "Bitrate", 149, Int32, 0),
        FIELD(Download, stDuration, kDownload, "Duration", 150, Text, kShort),
        FIELD(Download, stMimeType, kDownload, "MimeType", 151, Text, kShort),
        FIELD(Download, stXContentId, kDownload, "XContentId", 152, Text, kShort),
        FIELD(Download, stXDatetime, kDownload, "XDatetime", 153, Text, kShort),
        FIELD(Download, stXUserId, kDownload, "XUserId", 154, Text, kShort),
        FIELD(Download, stXProgramRating, kDownload, "XProgramRating", 155, Text, kShort),
    });
    return fields;
}

const std::vector<DlnaDBField> &PvrFields() {
    // The texts that come from kPvr have cap 0, so they are kept whole in the one-object read too;
    // only Title and Class from the common fields have a limit. State at 176 is the highest column
    // of the map, and the one-statement constructor of DlnaDBRowView covers exactly 0 to 176. A
    // column added after it needs a larger count there, or it would read as NULL.
    static const std::vector<DlnaDBField> fields = Join(Common<Pvr>(), {
        FIELD(Pvr, iId, kPvr, "Id", 157, Int32, 0),
        FIELD(Pvr, stFilePath, kPvr, "FilePath", 158, Text, 0),
        FIELD(Pvr, llSize, kPvr, "Size", 159, Int64, 0),
        FIELD(Pvr, stDuration, kPvr, "Duration", 160, Text, 0),
        FIELD(Pvr, stMimeType, kPvr, "MimeType", 161, Text, 0),
        FIELD(Pvr, iBitrate, kPvr, "Bitrate", 162, Int32, 0),
        FIELD(Pvr, stScheduleId, kPvr, "ScheduleId", 163, Text, 0),
        FIELD(Pvr, stRecordType, kPvr, "RecordType", 164, Text, 0),
        FIELD(Pvr, stChannelKey, kPvr, "ChannelKey", 165, Text, 0),
        FIELD(Pvr, stParentScheduleId, kPvr, "ParentScheduleId", 166, Text, 0),
        FIELD(Pvr, stCreateTime, kPvr, "CreateTime", 167, Text, 0),
        FIELD(Pvr, stStartTime, kPvr, "StartTime", 168, Text, 0),
        FIELD(Pvr, stEndTime, kPvr, "EndTime", 169, Text, 0),
        FIELD(Pvr, iContentSource, kPvr, "ContentSource", 170, Int32, 0),
        FIELD(Pvr, stContentId, kPvr, "ContentId", 171, Text, 0),
        FIELD(Pvr, stUserId, kPvr, "UserId", 172, Text, 0),
        FIELD(Pvr, stProgramRating, kPvr, "ProgramRating", 173, Text, 0),
        FIELD(Pvr, iContentType, kPvr, "ContentType", 174, Int32, 0),
        FIELD(Pvr, stExtendInfo, kPvr, "ExtendInfo", 175, Text, 0),
        FIELD(Pvr, iState, kPvr, "State", 176, Int32, 0),
        FIELD(Pvr, pstDescriptions, nullptr, nullptr, -1, Descriptions, 0),
    });
    return fields;
}

const std::vector<DlnaDBField> &GroupFields() {
    // Four fields at 133 to 136 come after the eleven container fields; the ObjectId at 132 is
    // part of the block but is not mapped, because iObjectId is already filled from column 0.
    static const std::vector<DlnaDBField> fields =
        Join(ContainerCommon<Group>(),
             {
                 FIELD(Group, iChannelGroupId, kGroup, "ChannelGroupId", 133, Int32, 0),
                 FIELD(Group, stChannelGroupName, kGroup, "ChannelGroupName", 134, Text, kShort),
                 FIELD(Group, stChannelGroupNameId, kGroup, "ChannelGroupNameId", 135, Text, kShort),
                 FIELD(Group, stDlnaContainerType, kGroup, "DlnaContainerType", 136, Text, kShort),
             });
    return fields;
}

const std::vector<DlnaDBField> &EpgContainerFields() {
    // ChannelId is an integer column written out as text, as it is for EPG items, so that both
    // records hold the channel id in the same form.
    static const std::vector<DlnaDBField> fields = Join(
        ContainerCommon<EpgCont>(), {
                                        FIELD(EpgCont, iChannelNr, kEpgCont, "ChannelNr", 138, Int32, 0),
                                        FIELD(EpgCont, stChannelName, kEpgCont, "ChannelName", 139, Text, kShort),
                                        FIELD(EpgCont, stChannelId, kEpgCont, "ChannelId", 140, TextOfInt, 0),
                                        FIELD(EpgCont, stChannelIdType, kEpgCont, "ChannelIdType", 141, Text, kShort),
                                    });
    return fields;
}

const std::vector<DlnaDBField> &GenreFields() {
    // Both texts use the long limit, whereas the Genre of a music item has the short one: the cap
    // belongs to the field of a record and not to the name of a column.
    static const std::vector<DlnaDBField> fields = Join(ContainerCommon<Genre>(), {
        FIELD(Genre, stGenre, kGenre, "Genre", 77, Text, kLong),
        FIELD(Genre, stDescription, kGenre, "Description", 78, Text, kLong),
    });
    return fields;
}

const std::vector<DlnaDBField> &PersonFields() {
    // Columns 80 and 81 follow the ObjectId at 79. They are two separate fields with different
    // limits, 256 bytes for the language and 1024 for the genre.
    static const std::vector<DlnaDBField> fields = Join(ContainerCommon<Person>(), {
        FIELD(Person, stLanguage, kPerson, "Language", 80, Text, kShort),
        FIELD(Person, stGenre, kPerson, "Genre", 81, Text, kLong),
    });
    return fields;
}

// A stored "2009-05-01" gives 2009, because SQLite converts the leading digits and stops at the
// first character that is not part of the number; a text without leading digits gives 0. The block
// spans 82 to 85, and column 85 fills no field.
const std::vector<DlnaDBField> &AlbumFields() {
    // Date is a text; SQLite's integer reading of it gives its year.
    static const std::vector<DlnaDBField> fields = Join(ContainerCommon<Album>(), {
        FIELD(Album, iDate, kAlbum, "Date", 83, Int32, 0),
        FIELD(Album, stDescription, kAlbum, "Description", 84, Text, kLong),
    });
    return fields;
}

const std::vector<DlnaDBField> &SimpleFields() {
    // A simple container has no table of its own, so its one extra field comes from the container
    // table shared by all container kinds. It goes through F directly because FIELD cannot pass a
    // read path: the port is marked for the one-object read alone, and the paged read is not meant
    // to fill it.
    static const std::vector<DlnaDBField> fields =
        Join(ContainerCommon<Simple>(),
             {
                 F(kCont, "ConnectedPort", 20, T::Text, kShort, offsetof(Simple, stConnectedPort), DLNA_DB_READ_ONE),
             });
    return fields;
}

// clang-format on

#undef FIELD

// One row ties a kind to its name, its record size, its own tables and its field list. The rows
// hold just constants and addresses, and the field lists themselves are built later, when they are
// first asked for.
struct KindRow {
    uint32_t kind;
    // This is not always the name of a table listed in the same row: a photo is selected by
    // "DLNAImageItemTable" but read from kSbImage. Two rows share "DLNAVideoItemTable", so the
    // name alone does not identify a kind.
    const char *kindName;
    size_t size;
    bool container;
    // Each entry gives a first column and a count that includes the ObjectId, so {kSbVideo, 29,
    // 13} covers 29 to 41. A column mapped outside its block would not be found through a span
    // made from these numbers. An empty entry has a null name.
    DlnaDBKindTable tables[2];
    // A function rather than a list, so that kKinds does not depend on the order in which global
    // objects are constructed.
    const std::vector<DlnaDBField> &(*fields)();
};

// clang-format off
const KindRow kKinds[] = {
    {DLNA_DB_OBJ_PHOTO_ITEM, "DLNAImageItemTable", sizeof(Photo), false, {{kSbImage, 42, 10}, {}}, PhotoFields},
    {DLNA_DB_OBJ_MUSIC_ITEM, "DLNAAudioItemTable", sizeof(Music), false, {{kAudio, 52, 6}, {kSbAudio, 58, 18}}, MusicFields},
    {DLNA_DB_OBJ_VIDEO_ITEM, "DLNAVideoItemTable", sizeof(Video), false, {{kSbVideo, 29, 13}, {}}, VideoFields},
    {DLNA_DB_OBJ_EPG_ITEM, "DLNAEpgItemTable", sizeof(Epg), false, {{kEpg, 103, 29}, {}}, EpgFields},
    {DLNA_DB_OBJ_CHANNEL_ITEM, "DLNAVideoItemTable", sizeof(Channel), false, {{kBroadcast, 86, 17}, {}}, ChannelFields},
    {DLNA_DB_OBJ_CHANNEL_GROUP, "DLNAChannelGroupTable", sizeof(Group), true, {{kGroup, 132, 5}, {}}, GroupFields},
    {DLNA_DB_OBJ_EPG_CONTAINER, "DLNAEpgContainerTable", sizeof(EpgCont), true, {{kEpgCont, 137, 5}, {}}, EpgContainerFields},
    {DLNA_DB_OBJ_GENRE_CONTAINER, "DLNAGenreContainerTable", sizeof(Genre), true, {{kGenre, 76, 3}, {}}, GenreFields},
    {DLNA_DB_OBJ_PERSON_CONTAINER, "DLNAPersonContainerTable", sizeof(Person), true, {{kPerson, 79, 3}, {}}, PersonFields},
    {DLNA_DB_OBJ_ALBUM_CONTAINER, "DLNAAlbumContainerTable", sizeof(Album), true, {{kAlbum, 82, 4}, {}}, AlbumFields},
    {DLNA_DB_OBJ_SIMPLE_CONTAINER, "NO_TABLE", sizeof(Simple), true, {{}, {}}, SimpleFields},
    {DLNA_DB_OBJ_DOWNLOAD_ITEM, "DLNADownloadItemTable", sizeof(Download), false, {{kDownload, 142, 14}, {}}, DownloadFields},
    {DLNA_DB_OBJ_PVR_ITEM, "DLNAPVRItemTable", sizeof(Pvr), false, {{kPvr, 156, 21}, {}}, PvrFields},
};
// clang-format on

}  // namespace

// Returns a pointer into a table that is built once and never changed afterwards, so callers may
// keep it and must not free it.
const DlnaDBKindLayout *DlnaDBLayoutOfKind(uint32_t kind) {
    // The language runs this initializer once even when several threads make the first call
    // together. No pointer to an element leaves the function before the vector is complete, so its
    // growth inside the lambda cannot invalidate one.
    static const std::vector<DlnaDBKindLayout> layouts = [] {
        std::vector<DlnaDBKindLayout> out;
        for (const KindRow &row : kKinds) {
            // This has to be a reference. A copy would die at the end of the loop pass, and the
            // pointer stored in the layout would be left dangling.
            const std::vector<DlnaDBField> &fields = row.fields();
            // Filled by position, so the order must match DlnaDBKindLayout. The array of tables is
            // copied element by element because a built-in array cannot initialize another one.
            out.push_back(DlnaDBKindLayout{row.kind,
                                           row.kindName,
                                           row.size,
                                           row.container,
                                           {row.tables[0], row.tables[1]},
                                           fields.data(),
                                           fields.size()});
        }
        return out;
    }();
    // Kind values are compared and not used as an index, so they need not be consecutive or follow
    // the order of kKinds.
    for (const DlnaDBKindLayout &layout : layouts)
        if (layout.kind == kind)
            return &layout;
    return nullptr;
}

// Writes *kind only when the result is Kind; for Neither and Unknown the caller's value stays as
// it was. Names are compared exactly, including upper and lower case.
DlnaDBKindMatch DlnaDBKindOfName(const char *kindName, const char *videoTarget, uint32_t *kind) {
    if (!kindName)
        return DlnaDBKindMatch::Unknown;
    // This name must be settled before the search below, which would stop at the video row and
    // never reach the channel row. With videoTarget "DLNAVideoBroadcastItemTable" the result is a
    // channel item; with a null or different target it is Neither, which tells a known name with
    // an undecided kind from a name that is not known.
    if (strcmp(kindName, "DLNAVideoItemTable") == 0) {
        if (videoTarget && strcmp(videoTarget, kSbVideo) == 0)
            *kind = DLNA_DB_OBJ_VIDEO_ITEM;
        else if (videoTarget && strcmp(videoTarget, kBroadcast) == 0)
            *kind = DLNA_DB_OBJ_CHANNEL_ITEM;
        else
            return DlnaDBKindMatch::Neither;
        return DlnaDBKindMatch::Kind;
    }
    // Apart from the video name handled above, each name occurs once in kKinds, so the first match
    // is the only one. "NO_TABLE" is matched like the rest and gives the simple container.
    for (const KindRow &row : kKinds)
        if (strcmp(kindName, row.kindName) == 0) {
            *kind = row.kind;
            return DlnaDBKindMatch::Kind;
        }
    return DlnaDBKindMatch::Unknown;
}

size_t DlnaDBUtf8CutLength(const char *text, size_t length, size_t limit) {
    // Besides returning short texts whole, this guarantees limit < length from here on, so that
    // reading text[limit] stays inside the text.
    if (length <= limit)
        return length;
    // Bytes of the form 10xxxxxx, 0x80 to 0xBF, continue a UTF-8 sequence; lead bytes and ASCII
    // never have that form.
    auto continuation = [&](size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    // text[cut] is the first byte left out: a continuation byte there means
    // the cut splits a sequence of at most four bytes.
    size_t cut = limit;
    // Three steps are enough, since a sequence has at most three continuation bytes after its lead
    // byte. For the bytes 61 E2 82 AC with limit 3, the cut moves from AC at 3 to 82 at 2 and then
    // to E2 at 1, so the result is 1 and the split character is dropped as a whole.
    for (int back = 0; back < 3 && cut > 0 && continuation(cut); ++back)
        --cut;
    return continuation(cut) ? limit : cut;  // not UTF-8: a plain cut
}

// The view keeps the address of the statement and not a copy, so the statement must outlive the
// view. Values are fetched when asked for, which means they follow the row the statement currently
// stands on.
void DlnaDBRowView::Add(int first, int count, const DlnaDBStmt &stmt, int at) {
    // There is room for four spans. One added beyond that is ignored, and its columns then read as
    // not covered.
    if (count_ < sizeof spans_ / sizeof spans_[0])
        spans_[count_++] = Span{first, count, &stmt, at};
}

// Translates a wide-join column to a column of the statement behind it. With a span of first 58,
// count 18 and at 0, column 60 becomes local column 2. On a miss *local is left alone and the
// result is null.
const DlnaDBRowView::Span *DlnaDBRowView::Find(int column, int *local) const {
    // Spans are searched in the order they were added, so where two overlap the earlier one
    // supplies the column.
    for (size_t i = 0; i < count_; ++i)
        if (column >= spans_[i].first && column < spans_[i].first + spans_[i].count) {
            *local = spans_[i].at + (column - spans_[i].first);
            return &spans_[i];
        }
    return nullptr;
}

bool DlnaDBRowView::IsNull(int column) const {
    int local = 0;
    const Span *span = Find(column, &local);
    // The test for a missing span must come first, because it is what keeps the null pointer from
    // being followed.
    return !span || span->stmt->IsNull(local);
}

// A column outside every span gives 0, the same as a stored 0; a caller that needs to tell them
// apart has to ask IsNull.
int32_t DlnaDBRowView::Int(int column) const {
    int local = 0;
    const Span *span = Find(column, &local);
    return span ? span->stmt->Int(local) : 0;
}

// For columns such as the file sizes, which are mapped as Int64 and may not fit in 32 bits.
// Uncovered columns give 0 here too.
int64_t DlnaDBRowView::Int64(int column) const {
    int local = 0;
    const Span *span = Find(column, &local);
    return span ? span->stmt->Int64(local) : 0;
}

const char *DlnaDBRowView::Text(int column) const {
    int local = 0;
    const Span *span = Find(column, &local);
    // An uncovered column and a NULL one both end as a null pointer, so callers need one check for
    // either. An empty text is not NULL and does not take that path.
    return span && !span->stmt->IsNull(local) ? span->stmt->Text(local) : nullptr;
}

bool DlnaDBReadsAllowed() {
    if (DlnaDBBackendIsSqlite())
        return true;
    // With no open database the answer is a silent false. The pointer is tested before the type is
    // read from it, and the message is limited to an open database whose type is not 1.
    if (gDlnaDB && gDlnaDB->ulBackendType != 1)
        DLNA_LLOGE("Non Supported DB type or Invalid Input  DB type given: %d",
                   static_cast<int32_t>(gDlnaDB->ulBackendType));
    return false;
}
