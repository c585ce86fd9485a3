// Reads saved Browse pages of real servers into the controller's content
// cache and prints, as JSON lines, what the parser made of each page and
// what the cache database gives back for every parent afterwards.
//
//   cache_pages DBDIR LIST
//     LIST: one page a line, "<device id>\t<NumberReturned>\t<file>" (the
//     file holds the Result text). DBDIR: where the cache database goes.
//
// Lines: {"page":file,"ret":code,"entries":[object...]} per page, then
// {"device":id,"stored":[object...],"total":n} per device; an object is
// {"type","id","parent","title","class","res","size"}.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "controller/cache_db.h"

namespace {

// Bytes count as unsigned here: were they signed, UTF-8 bytes from 0x80 up would be negative, pass
// the test below 0x20 and be escaped one by one. As it is they go out unchanged, so the line is
// valid UTF-8 only if the text was.
std::string Json(const std::string &text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The length decides where the text ends, not a terminator; a null buffer reads as empty text.
std::string S(const DlnaString &s) {
    return s.pucBuf ? std::string(reinterpret_cast<const char *>(s.pucBuf), s.ulLen) : std::string();
}

// The media type picks the struct that pvMediaInfo is cast to. For an item without media info only
// the type is printed and *parent keeps the caller's value.
std::string Object(const DlnaDmcCacheMediaInfo &e, std::string *parent) {
    std::ostringstream out;
    out << "{\"type\":" << e.ulMediaType;
    if (e.ulMediaType == DLNA_DMC_MEDIA_TYPE_CONTAINER) {
        auto *c = static_cast<const DlnaDmcContainerInfo *>(e.pvMediaInfo);
        *parent = S(c->stParentId);
        out << ",\"id\":" << Json(S(c->stId)) << ",\"parent\":" << Json(*parent) << ",\"title\":" << Json(S(c->stTitle))
            << ",\"class\":" << Json(S(c->stClass)) << ",\"res\":\"\",\"size\":0";
    } else if (e.pvMediaInfo) {
        auto *h = static_cast<const DlnaDmcBaseItemInfo *>(e.pvMediaInfo);
        *parent = S(h->stParentId);
        out << ",\"id\":" << Json(S(h->stId)) << ",\"parent\":" << Json(*parent) << ",\"title\":" << Json(S(h->stTitle))
            << ",\"class\":" << Json(S(h->stClass)) << ",\"res\":" << Json(S(h->stResUri)) << ",\"size\":" << h->ullSize;
    }
    out << "}";
    return out.str();
}

// A null result gives "[]". An item without media info adds an empty parent to the set, which main
// passes over when it reads the cache back.
std::string Objects(const DlnaDmcCacheMediaInfoResult *r, std::set<std::string> *parents) {
    std::string out = "[";
    for (uint32_t i = 0; r && i < r->ulCount; ++i) {
        std::string parent;
        if (i) out += ",";
        out += Object(r->pstMediaInfo[i], &parent);
        if (parents) parents->insert(parent);
    }
    return out + "]";
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "usage: cache_pages DBDIR LIST\n";
        return 2;
    }
    std::string dir = std::string(argv[1]) + "/";
    // Points into dir, which has to stay alive and unchanged while path is in use.
    DlnaString path{reinterpret_cast<unsigned char *>(&dir[0]), static_cast<uint32_t>(dir.size())};
    if (DlnaDmcCacheCreateDB(&path) != 0) return 1;
    g_ulMaxCacheCount = 512000;
    // Ordered containers: devices and parents are read back in sorted order, whatever the order of
    // the list, and a parent seen on several pages is queried once.
    std::map<uint32_t, std::set<std::string>> parents;
    std::ifstream list(argv[2]);
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        uint32_t device = 0, returned = 0;
        std::string file;
        // Blank or malformed lines are skipped. The file name is the rest of the line, so it may
        // contain spaces.
        if (!(fields >> device >> returned) || !std::getline(fields >> std::ws, file)) continue;
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        DlnaDmcCacheMediaInfoResult *result = nullptr;
        const int32_t ret = DlnaDmcCacheParseResultText(device, text.c_str(), returned, &result);
        // parents[device] makes an entry even for a page without objects, so that device still
        // gets its closing line. Whatever result exists is added, also when ret reports an error;
        // -2 stands for no result.
        std::cout << "{\"page\":" << Json(file) << ",\"ret\":" << ret << ",\"entries\":" << Objects(result, &parents[device])
                  << ",\"add\":" << (result ? DlnaDmcCacheAddItemsByDeviceAndType(device, result) : -2) << "}\n";
        DlnaDmcCacheFreeMediaInfoResult(&result);
    }
    for (const auto &device : parents) {
        std::string stored = "[";
        uint64_t total = 0;
        for (const std::string &parent : device.second) {
            // With 250 children the starts 0, 100 and 200 return 100, 100 and 50, and the short
            // page ends the loop. With exactly 200, a third request is needed to find the end.
            for (uint32_t start = 0;; start += 100) {
                DlnaDmcCacheBrowseParam request{};
                // Set elements are const and the request takes a non-const pointer, hence a copy.
                std::string id = parent;
                request.stObjectId = {reinterpret_cast<unsigned char *>(&id[0]), static_cast<uint32_t>(id.size())};
                request.ulAscending = 1;
                request.ulStartIndex = start;
                request.ulRequestedCount = 100;
                DlnaDmcCacheMediaInfoResult *result = nullptr;
                if (id.empty() || DlnaDmcCacheGetMediaFromDB(device.first, &request, &result) != 0 || !result) break;
                const uint32_t count = result->ulCount;
                // Taken from the first page only, or a parent read in three pages would count
                // three times.
                if (start == 0) total += result->ulTotalMatches;
                std::string page = Objects(result, nullptr);
                // Drops the page's own brackets, so "[{..},{..}]" joins the device's single array.
                // An empty page is left out, as it would leave a stray comma.
                if (count) stored += (stored.size() > 1 ? "," : "") + page.substr(1, page.size() - 2);
                DlnaDmcCacheFreeMediaInfoResult(&result);
                if (count < 100) break;
            }
        }
        std::cout << "{\"device\":" << device.first << ",\"stored\":" << stored << "],\"total\":" << total << "}\n";
    }
    DlnaDmcCacheDestroyDB();
    return 0;
}
