// The controller cache's own half of a caching job, without a network:
// pages of 100 music tracks as DIDL-Lite (shaped like minidlna's answers),
// parsed into cache records and added to a fresh cache database, the way
// a job stores each page it receives. Prints the mean milliseconds a page
// spends in the XML parse (the SDK's parser; a job's page call does it),
// in making the records of the document and in the addition, for each
// tenth of the run, so a cost that grows with the objects already cached
// shows.
//
//   dlna_bench_cache_add [OBJECTS] [DIR]     # default 200000, database in /dev/shm
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "controller/cache_db.h"
#include "core/ixml_owners.h"
#include "controller/cache_records.h"
#include "core/log.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One page: tracks first .. first + 99, 100 to a folder.
std::string Page(uint32_t first) {
    std::string didl =
        "<DIDL-Lite xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\" "
        "xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" xmlns:dlna=\"urn:schemas-dlna-org:metadata-1-0/\">\n";
    char item[1400];
    for (uint32_t i = first; i < first + 100; ++i) {
        std::snprintf(item, sizeof item,
                      "<item id=\"64$%X$%X\" parentID=\"64$%X\" restricted=\"1\"><dc:title>n_%06u</dc:title>"
                      "<upnp:class>object.item.audioItem.musicTrack</upnp:class><dc:creator>Unknown Artist</dc:creator>"
                      "<upnp:artist>Unknown Artist</upnp:artist><upnp:album>Unknown Album</upnp:album>"
                      "<upnp:genre>Unknown</upnp:genre><dc:date>2024-01-01T00:00:00</dc:date>"
                      "<res size=\"8673\" duration=\"0:00:01.044\" bitrate=\"16000\" sampleFrequency=\"44100\" "
                      "nrAudioChannels=\"1\" protocolInfo=\"http-get:*:audio/mpeg:DLNA.ORG_PN=MP3;DLNA.ORG_OP=01;"
                      "DLNA.ORG_CI=0;DLNA.ORG_FLAGS=01700000000000000000000000000000\">"
                      "http://169.254.100.2:8200/MediaItems/%u.mp3</res></item>\n",
                      i / 100, i % 100, i / 100, i, i + 64);
        didl += item;
    }
    return didl + "</DIDL-Lite>";
}

}  // namespace

int main(int argc, char **argv) {
    gulLogLevel = 0;
    const uint32_t objects = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 200000;
    std::string dir = argc > 2 ? argv[2] : "/dev/shm";
    char tmpl[4096];
    std::snprintf(tmpl, sizeof tmpl, "%s/cacheaddXXXXXX", dir.c_str());
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    dir = std::string(tmpl) + "/";
    DlnaString path{reinterpret_cast<unsigned char *>(&dir[0]), static_cast<uint32_t>(dir.size())};
    if (DlnaDmcCacheCreateDB(&path) != 0) return 1;
    g_ulMaxCacheCount = objects + 100;

    const uint32_t pages = (objects + 99) / 100, tenth = pages >= 10 ? pages / 10 : 1;
    Clock::duration xml{}, parse{}, add{}, xmlAll{}, parseAll{}, addAll{};
    std::printf("%10s %14s %16s %12s\n", "objects", "XML ms/page", "records ms/page", "add ms/page");
    for (uint32_t p = 0; p < pages; ++p) {
        const std::string text = Page(p * 100);
        DlnaDmcCacheMediaInfoResult *page = nullptr;
        auto t = Clock::now();
        IXML_Document *parsed = nullptr;
        if (ixmlParseBufferEx(text.c_str(), &parsed) != IXML_SUCCESS) return 1;
        DlnaXmlDoc doc(parsed);
        auto t0 = Clock::now();
        if (DlnaDmcCacheParseActionResponse(1, doc.get(), 100, &page) != 0) return 1;
        auto t1 = Clock::now();
        if (DlnaDmcCacheAddItemsByDeviceAndType(1, page) != 0) return 1;
        auto t2 = Clock::now();
        DlnaDmcCacheFreeMediaInfoResult(&page);
        xml += t0 - t;
        parse += t1 - t0;
        add += t2 - t1;
        if ((p + 1) % tenth == 0 || p + 1 == pages) {
            const uint32_t n = (p + 1) % tenth ? (p + 1) % tenth : tenth;
            std::printf("%10u %14.2f %16.2f %12.2f\n", (p + 1) * 100, Ms(xml) / n, Ms(parse) / n, Ms(add) / n);
            xmlAll += xml;
            parseAll += parse;
            addAll += add;
            xml = parse = add = {};
        }
    }
    uint32_t cached = 0;
    DlnaDmcCacheGetCachedCount(&cached);
    std::printf("%u objects cached; in all: XML %.1f s, records %.1f s, add %.1f s (%.1f us an object)\n", cached,
                Ms(xmlAll) / 1000, Ms(parseAll) / 1000, Ms(addAll) / 1000, Ms(addAll) * 1000 / objects);
    DlnaDmcCacheDestroyDB();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
