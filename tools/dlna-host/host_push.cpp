// The host program's commands for the application's own media: push
// records of each kind, remove them, and photo albums.
//
//   dms-push KIND key=value...   one record (blanks and "%" as %20, %25)
//   dms-push-file KIND FILE      records from a file: key=value lines
//                                (the value is the rest of the line), "--"
//                                between records, "#" comment lines
//   dms-del ID...                DlnaApiDmsDelMediaFiles
//   dms-del-type TYPE ID...      DlnaApiDmsDelMediaFilesOfType
//   dms-album-add / -del TITLE   photo albums (title decoded as above)
//
// KIND: photo, music, video, channel, epg, download, pvr. Keys are the
// record's field names without their type prefix, in lower case
// ("id", "title", "channelnr", "filepath", ...); a recording takes
// "description=LANG|TITLE|TEXT" once per description.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "commands.h"
#include "dlna_api.h"
#include "output.h"

namespace host {

namespace {

// Turns each "%" followed by two hex digits into one byte: "a%20b" becomes "a b" and "50%25"
// becomes "50%". A "%" without two such digits after it, as in "5%" or "%zz", is kept as it
// stands, so a malformed escape is never an error.
std::string Decode(const std::string &word) {
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        char *end = nullptr;
        // i + 1 is at most word.size(), which substr accepts, so at the last character this gives
        // an empty string, not an exception.
        std::string hex = word.substr(i + 1, 2);
        // The -1 marks "no escape here"; the test below then fails before it looks at end, which
        // is still null in that case.
        long value = word[i] == '%' && hex.size() == 2 ? std::strtol(hex.c_str(), &end, 16) : -1;
        // end must have passed both characters, otherwise "%2x" would be taken as the byte 2.
        if (value >= 0 && end == hex.c_str() + 2) {
            out += static_cast<char>(value);
            // Skips the two digits; the loop's own ++i steps over the "%".
            i += 2;
        } else {
            out += word[i];
        }
    }
    return out;
}

// The texts and descriptions the records point into.
struct Store {
    // A deque, because push_back leaves its existing elements where they are. A vector would move
    // the strings as it grew, and short ones keep their characters inside the string object, so
    // DlnaStrings already handed out would dangle.
    std::deque<std::string> texts;
    // One inner vector for each recording that has descriptions; the last one belongs to the
    // record being filled.
    std::deque<std::vector<DlnaPVRDesInfo>> descriptions;
    // Copies value into the store and returns a view of that copy, usable only while the Store
    // lives. The length leaves out the terminating null, and an empty value still gets a non-null
    // pointer, with length 0.
    DlnaString Text(const std::string &value) {
        texts.push_back(value);
        return DlnaString{reinterpret_cast<uint8_t *>(&texts.back()[0]), static_cast<uint32_t>(value.size())};
    }
};

// Ties a key to the code that stores its value in a record of type R. The setters are captureless
// lambdas, which convert to plain function pointers, and each table ends with a null key that
// stops the search in PushAs.
template <typename R>
struct Field {
    const char *key;
    void (*set)(R &record, Store &store, const std::string &value);
};

// A repeated text key overwrites the member, so the last value wins; the earlier copy just stays
// in the store.
#define TEXT(R, key, member) {key, [](R &r, Store &s, const std::string &v) { r.member = s.Text(v); }}
// Reads decimal digits and casts to the member's own type, so one macro serves both the ul and ull
// members. Text that doesn't start with a number gives 0.
#define NUM(R, key, member) \
    {key, [](R &r, Store &, const std::string &v) { r.member = static_cast<decltype(r.member)>(std::strtoull(v.c_str(), nullptr, 10)); }}

using Photo = DlnaDmsPhotoMediaInfo;
// Keys are matched exactly, case included. A new member needs only one more entry ahead of the
// null pair.
const Field<Photo> kPhoto[] = {
    NUM(Photo, "id", ulId), TEXT(Photo, "title", stTitle), TEXT(Photo, "mimetype", stMimeType),
    NUM(Photo, "width", ulWidth), NUM(Photo, "height", ulHeight), NUM(Photo, "size", ullSize),
    TEXT(Photo, "photouri", stPhotoURI), TEXT(Photo, "datetaken", stDateTaken), TEXT(Photo, "date", stDate),
    TEXT(Photo, "description", stDescription), TEXT(Photo, "album", stAlbum), {nullptr, nullptr}};
using Music = DlnaDmsMusicMediaInfo;
const Field<Music> kMusic[] = {
    NUM(Music, "id", ulId), TEXT(Music, "title", stTitle), TEXT(Music, "mimetype", stMimeType),
    TEXT(Music, "musicuri", stMusicURI), NUM(Music, "size", ullSize), TEXT(Music, "duration", stDuration),
    TEXT(Music, "dateadded", stDateAdded), TEXT(Music, "album", stAlbum), TEXT(Music, "genre", stGenre),
    TEXT(Music, "artist", stArtist), {nullptr, nullptr}};
using Video = DlnaDmsVideoMediaInfo;
const Field<Video> kVideo[] = {
    NUM(Video, "id", ulId), TEXT(Video, "title", stTitle), TEXT(Video, "mimetype", stMimeType),
    TEXT(Video, "videouri", stVideoURI), NUM(Video, "size", ullSize), TEXT(Video, "duration", stDuration),
    TEXT(Video, "datetaken", stDateTaken), TEXT(Video, "genre", stGenre), {nullptr, nullptr}};
using Channel = DlnaDmsVideoChannelMediaInfo;
const Field<Channel> kChannel[] = {
    NUM(Channel, "id", ulId), NUM(Channel, "channelnr", ulChannelNr), TEXT(Channel, "channelname", stChannelName),
    NUM(Channel, "channelgroupid", ulChannelGroupId), TEXT(Channel, "channelgroupname", stChannelGroupName),
    TEXT(Channel, "channelicon", stChannelIcon), NUM(Channel, "channelidtype", ulChannelIdType),
    NUM(Channel, "rescontentsource", ulResContentSource), NUM(Channel, "resprogramrating", ulResProgramRating),
    NUM(Channel, "recordable", ulRecordable), TEXT(Channel, "price", stPrice),
    TEXT(Channel, "pricecurrency", stPriceCurrency), {nullptr, nullptr}};
using Epg = DlnaDmsVideoEPGMediaInfo;
// "description" is plain text here; only the pvr table splits it at the bars.
const Field<Epg> kEpg[] = {
    NUM(Epg, "id", ulId), TEXT(Epg, "title", stTitle), NUM(Epg, "channelnr", ulChannelNr),
    TEXT(Epg, "channelname", stChannelName), TEXT(Epg, "programtitle", stProgramTitle),
    TEXT(Epg, "programid", stProgramId), TEXT(Epg, "scheduledstarttime", stScheduledStartTime),
    TEXT(Epg, "scheduledendtime", stScheduledEndTime), NUM(Epg, "resplaystate", ulResPlayState),
    NUM(Epg, "channelidtype", ulChannelIdType), TEXT(Epg, "description", stDescription),
    TEXT(Epg, "epgprovidername", stEpgProviderName), NUM(Epg, "rescontentsource", ulResContentSource),
    NUM(Epg, "recordable", ulRecordable), TEXT(Epg, "genre", stGenre), TEXT(Epg, "actor", stActor),
    TEXT(Epg, "director", stDirector), TEXT(Epg, "language", stLanguage), {nullptr, nullptr}};
using Download = DlnaDmsDownloadMediaInfo;
const Field<Download> kDownload[] = {
    NUM(Download, "id", ulId), TEXT(Download, "filepath", stFilePath), NUM(Download, "size", ullSize),
    TEXT(Download, "duration", stDuration), TEXT(Download, "mimetype", stMimeType), NUM(Download, "bitrate", ulBitrate),
    TEXT(Download, "xdmrtype", stXDMRType), TEXT(Download, "programtitle", stProgramTitle),
    TEXT(Download, "appmetadata", stAppMetadata), TEXT(Download, "xcontentid", stXContentId),
    TEXT(Download, "xdatetime", stXDatetime), {nullptr, nullptr}};
using Pvr = DlnaDmsPVRMediaInfo;
const Field<Pvr> kPvr[] = {
    NUM(Pvr, "id", ulId), TEXT(Pvr, "title", stTitle), TEXT(Pvr, "filepath", stFilePath), NUM(Pvr, "size", ullSize),
    TEXT(Pvr, "duration", stDuration), TEXT(Pvr, "mimetype", stMimeType), NUM(Pvr, "bitrate", ulBitrate),
    TEXT(Pvr, "scheduleid", stScheduleId), TEXT(Pvr, "recordtype", stRecordType),
    TEXT(Pvr, "channelkey", stChannelKey), TEXT(Pvr, "createtime", stCreateTime), TEXT(Pvr, "starttime", stStartTime),
    TEXT(Pvr, "endtime", stEndTime), NUM(Pvr, "contentsource", ulContentSource),
    NUM(Pvr, "contenttype", ulContentType), NUM(Pvr, "state", ulState),
    {"description",
     [](Pvr &r, Store &s, const std::string &v) {
         // A count of 0 means this is the record's first description, so it gets a vector of its
         // own. This relies on records starting out zeroed and being filled one after another.
         if (r.ulDescriptionCount == 0) s.descriptions.emplace_back();
         // Only the first two bars separate: "en|News|Late|extra" gives "en", "News" and
         // "Late|extra". With a bar missing, the parts after it are empty: "en|News" has b at
         // npos, and substr cuts the oversized length down to the end of the string.
         size_t a = v.find('|'), b = a == std::string::npos ? a : v.find('|', a + 1);
         std::string parts[3] = {v.substr(0, a), a == std::string::npos ? "" : v.substr(a + 1, b - a - 1),
                                 b == std::string::npos ? "" : v.substr(b + 1)};
         s.descriptions.back().push_back({s.Text(parts[0]), s.Text(parts[1]), s.Text(parts[2])});
         // Set again after every push_back, since the inner vector may have moved its elements.
         // The texts they point to stay put in the deque.
         r.pstDescriptions = s.descriptions.back().data();
         r.ulDescriptionCount = static_cast<uint32_t>(s.descriptions.back().size());
     }},
    {nullptr, nullptr}};
#undef TEXT
#undef NUM

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The records of one kind from their key=value pairs; false for an
// unknown key.
template <typename R>
int PushAs(uint32_t type, const Field<R> *fields, const std::vector<Pairs> &records) {
    // Must outlive the API call below, as the records hold pointers into it; they are gone once
    // this function returns.
    Store store;
    // R{} zeroes the members no key sets. The vector gets its full size at once, so records don't
    // move while they are filled.
    std::vector<R> out(records.size(), R{});
    for (size_t i = 0; i < records.size(); ++i) {
        for (const auto &kv : records[i]) {
            // Linear search that ends at the match or at the null key.
            const Field<R> *f = fields;
            while (f->key && kv.first != f->key) ++f;
            if (!f->key) {
                PrintLine("ERR unknown key " + kv.first);
                // Returns before the API call, so one unknown key in any record means none of the
                // batch is pushed.
                return DLNA_RET_INVALID_PARAM;
            }
            f->set(out[i], store, kv.second);
        }
    }
    return DlnaApiDmsAddMediaFiles(type, static_cast<uint32_t>(out.size()), out.data());
}

// Picks the item type and field table for a kind. R is deduced from the table, and PushAs doesn't
// check that the type constant belongs to it, so the two have to be kept in step here.
int Push(const std::string &kind, const std::vector<Pairs> &records) {
    if (records.empty()) return DLNA_RET_INVALID_PARAM;
    if (kind == "photo") return PushAs(DLNA_DMS_ITEM_TYPE_PHOTO, kPhoto, records);
    if (kind == "music") return PushAs(DLNA_DMS_ITEM_TYPE_MUSIC, kMusic, records);
    if (kind == "video") return PushAs(DLNA_DMS_ITEM_TYPE_VIDEO, kVideo, records);
    if (kind == "channel") return PushAs(DLNA_DMS_ITEM_TYPE_VIDEOBROADCAST, kChannel, records);
    if (kind == "epg") return PushAs(DLNA_DMS_ITEM_TYPE_EPG, kEpg, records);
    if (kind == "download") return PushAs(DLNA_DMS_ITEM_TYPE_DOWNLOAD, kDownload, records);
    if (kind == "pvr") return PushAs(DLNA_DMS_ITEM_TYPE_PVR, kPvr, records);
    PrintLine("ERR unknown kind " + kind);
    return DLNA_RET_INVALID_PARAM;
}

// Cuts at the first "=", so the value may contain more of them: "title=a=b" gives "title" and
// "a=b". An empty value is accepted, an empty key is not.
bool Split(const std::string &line, Pairs *pairs) {
    size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    pairs->emplace_back(line.substr(0, eq), line.substr(eq + 1));
    return true;
}

// Each word is decoded before it is split, so "title=My%20Cat" sets the title to "My Cat". The
// words together form a single record, even when only KIND is given.
int PushArgs(const std::vector<std::string> &a) {
    if (a.empty()) return DLNA_RET_INVALID_PARAM;
    Pairs pairs;
    for (size_t i = 1; i < a.size(); ++i)
        if (!Split(Decode(a[i]), &pairs)) return DLNA_RET_INVALID_PARAM;
    return Push(a[0], {pairs});
}

int PushFile(const std::vector<std::string> &a) {
    if (a.size() < 2) return DLNA_RET_INVALID_PARAM;
    // Only the file name is decoded; lines in the file are taken literally, so "%20" there stays
    // as three characters.
    std::ifstream in(Decode(a[1]));
    if (!in) return DLNA_RET_INVALID_PARAM;
    std::vector<Pairs> records(1);
    for (std::string line; std::getline(in, line);) {
        // Accepts files with CRLF line ends; otherwise the "\r" would end up in the value and "--"
        // would not match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line == "--") {
            // Opens a new record only when the current one has pairs, so leading or doubled "--"
            // lines add no empty records.
            if (!records.back().empty()) records.emplace_back();
            continue;
        }
        // A malformed line gives up the whole file; nothing has been pushed at this point.
        if (!Split(line, &records.back())) return DLNA_RET_INVALID_PARAM;
    }
    // Only the last record can be empty, after a closing "--" or in a file without pairs. In the
    // second case the list becomes empty and Push refuses it.
    if (records.back().empty()) records.pop_back();
    return Push(a[0], records);
}

// Parses the words from index from onwards, keeping order and duplicates; the list is empty when
// there are none that far.
std::vector<int32_t> Ids(const std::vector<std::string> &a, size_t from) {
    std::vector<int32_t> ids;
    for (size_t i = from; i < a.size(); ++i) ids.push_back(static_cast<int32_t>(std::strtol(a[i].c_str(), nullptr, 10)));
    return ids;
}

int Album(const std::vector<std::string> &a, bool add) {
    if (a.empty()) return DLNA_RET_INVALID_PARAM;
    std::string title = Decode(a[0]);
    DlnaDmsCatalogInfo info{};
    // info points into title, which therefore has to stay alive and unchanged until the call below
    // returns.
    info.stTitle = DlnaString{reinterpret_cast<uint8_t *>(&title[0]), static_cast<uint32_t>(title.size())};
    return add ? DlnaApiDmsAddLogicalContainer(DLNA_DMS_CONTAINER_TYPE_PHOTOALBUM, &info, nullptr)
               : DlnaApiDmsDelLogicalContainer(DLNA_DMS_CONTAINER_TYPE_PHOTOALBUM, &info);
}

const Command kCommands[] = {
    {"dms-push", "dms-push KIND key=value...", PushArgs},
    {"dms-push-file", "dms-push-file KIND FILE", PushFile},
    {"dms-del", "dms-del ID...",
     [](const std::vector<std::string> &a) {
         std::vector<int32_t> ids = Ids(a, 0);
         // An empty list goes to the API as count 0 with a null pointer.
         return DlnaApiDmsDelMediaFiles(static_cast<uint32_t>(ids.size()), ids.empty() ? nullptr : ids.data());
     }},
    {"dms-del-type", "dms-del-type TYPE ID...",
     [](const std::vector<std::string> &a) {
         std::vector<int32_t> ids = Ids(a, 1);
         // Ids copes with an empty argument list, but a[0] would not, hence the check; the type is
         // then 0.
         uint32_t type = a.empty() ? 0 : static_cast<uint32_t>(std::strtoul(a[0].c_str(), nullptr, 10));
         return DlnaApiDmsDelMediaFilesOfType(type, static_cast<uint32_t>(ids.size()),
                                              ids.empty() ? nullptr : ids.data());
     }},
    {"dms-album-add", "dms-album-add TITLE", [](const std::vector<std::string> &a) { return Album(a, true); }},
    {"dms-album-del", "dms-album-del TITLE", [](const std::vector<std::string> &a) { return Album(a, false); }},
    {nullptr, nullptr, nullptr},
};

// Registers the table during static initialisation; the comma expression drops AddCommands' result
// and yields true. It stands below kCommands because variables in one source file are initialised
// in order.
const bool g_added = (AddCommands(kCommands), true);

}  // namespace

}  // namespace host
