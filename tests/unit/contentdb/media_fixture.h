// Music and video records for the writers, rows of the kinds whose writers
// live elsewhere, and readers of the result records.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "contentdb/add_context.h"
#include "contentdb/readers.h"
#include "contentdb/results.h"
#include "contentdb/writers_media.h"
#include "tests/unit/contentdb/fixture.h"

namespace contentdb_test {

// A music record whose texts live as long as it does.
struct Music {
    // The default of 1 is the application id that the ID relation row is keyed by. A test that
    // pushes several records must give each its own id, or the second push is refused as a
    // duplicate.
    uint32_t id = 1;
    std::string title = "Song", mime = "http-get:*:audio/mpeg:DLNA.ORG_PN=MP3", uri = "/media/music/song.mp3";
    uint64_t size = 4000000;
    std::string duration = "0:03:30.000", dateAdded = "2015-06-07", dateModified = "2015-06-08", description = "a song",
                thumbnail = "/media/music/cover.jpg", album = "Album", genre = "Pop", artist = "Artist",
                publisher = "Label", language = "en", lyric = "", year = "2015", copyright = "(c) Label",
                composer = "Composer", sampleRate = "44100", entertainment = "";
    uint32_t bitrate = 320000, channels = 2;
    // Backing store of the pointer that Info() returns, so the record has to outlive the add call.
    DlnaDmsMusicMediaInfo info{};

    // Rebuilds the whole record on each call, so a field changed between two adds is picked up by
    // the next one. The returned pointer is the same each time, and a second call overwrites what
    // the first one filled in.
    const DlnaDmsMusicMediaInfo *Info() {
        // Filled by position: the order has to follow DlnaDmsMusicMediaInfo and not the fields
        // above. For instance, bitrate stands between composer and sampleRate here, though it is
        // declared after both.
        info = DlnaDmsMusicMediaInfo{id,
                                     Str(title),
                                     Str(mime),
                                     Str(uri),
                                     size,
                                     Str(duration),
                                     Str(dateAdded),
                                     Str(dateModified),
                                     Str(description),
                                     Str(thumbnail),
                                     Str(album),
                                     Str(genre),
                                     Str(artist),
                                     Str(publisher),
                                     Str(language),
                                     Str(lyric),
                                     Str(year),
                                     Str(copyright),
                                     Str(composer),
                                     bitrate,
                                     Str(sampleRate),
                                     channels,
                                     Str(entertainment)};
        return &info;
    }
};

// A video record; subtitles are (language, path) pairs.
struct Video {
    uint32_t id = 1;
    std::string title = "Film", mime = "http-get:*:video/mp4:DLNA.ORG_PN=AVC_MP4_MP_SD", uri = "/media/video/film.mp4",
                genre = "Drama";
    uint64_t size = 700000000;
    std::string duration = "1:30:00.000";
    uint32_t width = 1920, height = 1080;
    std::string dateTaken = "2016-01-02", description = "a film", thumbnail = "/media/video/film.jpg", album = "Films",
                actor = "Actor", director = "Director", publisher = "Studio", language = "fr";
    // Empty by default, which Info() hands over as a null array with a count of 0.
    std::vector<std::pair<std::string, std::string>> subtitles;
    uint32_t bitrate = 5000000, colorDepth = 24, channels = 6;
    // Holds the array that info points to; it is a member so that the array outlives the Info()
    // call.
    std::vector<DlnaDmsSubTitleInfo> subs;
    DlnaDmsVideoMediaInfo info{};

    const DlnaDmsVideoMediaInfo *Info() {
        // Without this a second Info() call would append the same subtitles again and double the
        // count.
        subs.clear();
        // Taken by reference, so Str gets the strings of the vector and not those of a loop copy.
        // The order is turned round: the pair ("en", "/a.srt") becomes an entry with the path
        // first and the language second.
        for (auto &s : subtitles)
            subs.push_back(DlnaDmsSubTitleInfo{Str(s.second), Str(s.first)});
        // Built after the loop, because subs may move its storage while it grows and data() is
        // final only now. The initializers go by position here too.
        info = DlnaDmsVideoMediaInfo{id,
                                     Str(title),
                                     Str(mime),
                                     Str(uri),
                                     Str(genre),
                                     size,
                                     Str(duration),
                                     width,
                                     height,
                                     Str(dateTaken),
                                     Str(description),
                                     Str(thumbnail),
                                     Str(album),
                                     Str(actor),
                                     Str(director),
                                     Str(publisher),
                                     Str(language),
                                     subs.empty() ? nullptr : subs.data(),
                                     static_cast<uint32_t>(subs.size()),
                                     bitrate,
                                     colorDepth,
                                     channels};
        return &info;
    }
};

// Common path of AddMusic and AddVideo: it packs the arguments into the words where the writers
// look for them and lets the rule choose the writer. Word 0 is the file name, word 5 the record,
// and the context has its own named word.
inline uint32_t AddMedia(uint32_t rule, uint32_t parent, const char *fileName, const void *record,
                         const DlnaDBAddContext *context, uint32_t *objectId) {
    // Zeroed first, so that the words not set below read as null or 0.
    DlnaDBRecordItem item{};
    item.astWord[0].pcText = fileName;
    item.astWord[5].pvRecord = record;
    // A null context stands for a push by the application, while a scan passes one; LyricOfAScan
    // and Duplicates show how the writer's behaviour differs between the two.
    item.astWord[DLNA_DB_WORD_CONTEXT].pvRecord = context;
    return AddWithItem(rule, parent, &item, objectId);
}

// Takes the record by pointer because Info() writes to it. A caller that does not need the new
// ObjectId leaves objectId null.
inline uint32_t AddMusic(uint32_t parent, const char *fileName, Music *music, uint32_t *objectId = nullptr,
                         const DlnaDBAddContext *context = nullptr) {
    return AddMedia(DLNA_DB_RULE_MUSIC_ITEM, parent, fileName, music->Info(), context, objectId);
}

inline uint32_t AddVideo(uint32_t parent, const char *fileName, Video *video, uint32_t *objectId = nullptr,
                         const DlnaDBAddContext *context = nullptr) {
    return AddMedia(DLNA_DB_RULE_VIDEO_ITEM, parent, fileName, video->Info(), context, objectId);
}

// A scan's subtitle list whose texts live as long as it does.
struct ScanSubtitles {
    std::vector<std::pair<std::string, std::string>> files;  // language, path
    std::vector<DlnaDmsSubTitleNode> nodes;
    DlnaDmsSubTitleList list{};

    // Links the files into a list in their given order. Two files give nodes[0] pointing to
    // nodes[1], nodes[1] pointing to null, and a list of first node, last node and the count 2. No
    // files give two null pointers and 0.
    const DlnaDmsSubTitleList *List() {
        // Sized in full before any link is made: growing the vector inside the loop could move the
        // nodes and leave the earlier next pointers dangling.
        nodes.assign(files.size(), DlnaDmsSubTitleNode{});
        for (size_t i = 0; i < files.size(); ++i)
            nodes[i] = DlnaDmsSubTitleNode{Str(files[i].first), Str(files[i].second),
                                           i + 1 < files.size() ? &nodes[i + 1] : nullptr};
        list = DlnaDmsSubTitleList{nodes.empty() ? nullptr : &nodes.front(), nodes.empty() ? nullptr : &nodes.back(),
                                   static_cast<uint32_t>(nodes.size())};
        return &list;
    }
};

// Reports a failure without ending the test, so the statements after it still run. The message
// stays null if SQLite refuses the call before it has an error text, for example without a
// connection, hence the "?".
inline void Exec(const std::string &sql) {
    char *message = nullptr;
    if (sqlite3_exec(DlnaDBConnection(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
        ADD_FAILURE() << sql << ": " << (message ? message : "?");
    sqlite3_free(message);
}

// Rows of an item whose writer lives elsewhere: object, base and items rows
// with the kind table, then the caller's kind rows.
inline void InsertItemRows(int id, int parent, const std::string &title, const std::string &upnpClass,
                           const std::string &kindTable) {
    // The object row goes first because the other two refer to it by foreign key. The -1 marks an
    // object that is no reference. Texts are pasted between single quotes, so they must contain
    // none themselves. The parent's ChildCount is left as it was.
    const std::string i = std::to_string(id);
    Exec("INSERT INTO DLNAObjectTable VALUES(" + i + "," + std::to_string(parent) + ",-1,'DLNAItemsALLTable')");
    Exec("INSERT INTO DLNAObjectBasePropertiesTable VALUES(" + i + ",'" + title + "','" + upnpClass + "',0,0,1)");
    Exec("INSERT INTO DLNAItemsALLTable VALUES(" + i + ",7,1,'" + kindTable + "')");
}

// A record text as a string ("<NULL>" for none).
inline std::string Text(const DlnaDBText &text) {
    // Copies by length and so does not rely on a terminating zero. An empty text with a non-null
    // buffer gives "", which keeps it apart from "<NULL>".
    return text.pcBuf ? std::string(text.pcBuf, text.ulLen) : std::string("<NULL>");
}

// Entries that free themselves.
struct EntryPtr {
    DlnaDBResult *entry = nullptr;
    // Two steps in this order: DlnaDBFreeResult needs the entry still there, and free() then
    // releases the entry itself. Since each EntryPtr frees what it holds, hand it on by pointer,
    // as ReadOne does.
    ~EntryPtr() {
        if (entry) {
            DlnaDBFreeResult(entry);
            free(entry);
        }
    }
    DlnaDBResult *operator->() const { return entry; }
    template <typename R>
    R *As() const {
        // An unchecked cast: the caller has to name the record type that belongs to the entry's
        // kind.
        return static_cast<R *>(DlnaDBRecordOf(entry));
    }
};

// Writes over the held pointer without freeing it first, so use a fresh EntryPtr for each read.
inline uint32_t ReadOne(uint32_t objectId, EntryPtr *out) {
    return DlnaDBGetMetadata(objectId, &out->entry);
}

// The ObjectIds and titles of a page, in order.
inline std::vector<std::string> PageTitles(const DlnaDBChildrenPage &page) {
    // Gets one string per returned entry. An entry without a record adds a placeholder instead of
    // being skipped, so that an index in this vector is also the index in the page.
    std::vector<std::string> titles;
    for (uint32_t i = 0; i < page.ulReturned; ++i) {
        DlnaDBCommonFields common{};
        if (DlnaDBGetCommonFields(&page.entries[i], &common))
            titles.push_back(Text(*common.pstTitle));
        else
            titles.push_back("<no record>");
    }
    return titles;
}

}  // namespace contentdb_test
