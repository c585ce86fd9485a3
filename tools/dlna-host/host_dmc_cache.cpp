// The host program's commands for the controller's content cache. A read
// prints "DMC-OUT <call> <count> <total>" and then one line per object:
// "DMC-CACHE <media type> <id> <parent id> <title> <device id>" (texts quoted).
//
//   cache-children ID PARENTID START COUNT [SORTKEYS]
//   cache-search ID KEYWORD MATCHTYPE START COUNT [MEDIATYPE...]   (kind 0)
//   cache-search-id ID KIND(3-5) TEXT START COUNT
//   cache-status ID   cache-action ID   cache-start ID   cache-listen [off]
// The media-change listener prints "CB DLNA_DMC_CACHE_MEDIA_CHANGE <id> <detail>".
#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"
#include "dlna_api.h"
#include "output.h"

namespace host {

namespace {

using Args = std::vector<std::string>;

uint32_t U(const Args &a, size_t i) {
    return i < a.size() ? static_cast<uint32_t>(std::strtoul(a[i].c_str(), nullptr, 10)) : 0;
}
int32_t I(const Args &a, size_t i) {
    return i < a.size() ? static_cast<int32_t>(std::strtol(a[i].c_str(), nullptr, 10)) : 0;
}
std::string S(const Args &a, size_t i) { return i < a.size() ? a[i] : std::string(); }
// Borrows the string's buffer without copying: the string must outlive the result and keep its
// size. The non-const reference also stops a temporary from being passed, which is why the
// handlers name their strings first.
DlnaString Counted(std::string &s) {
    return DlnaString{reinterpret_cast<unsigned char *>(s.data()), static_cast<uint32_t>(s.size())};
}
// The counted bytes are copied into a temporary string because Quote needs a closing zero byte;
// the temporary lives until the return expression is finished.
std::string T(const DlnaString &s) {
    return Quote(s.pucBuf ? std::string(reinterpret_cast<const char *>(s.pucBuf), s.ulLen).c_str() : "");
}

// The first number is how many entries this result holds, the second the total matches reported
// with it. A null result prints "0 0". Entries without a record are skipped, so fewer object lines
// than the count may follow.
void PrintResult(const char *call, DlnaDmcCacheMediaInfoResult *result) {
    PrintLine(std::string("DMC-OUT ") + call + " " + std::to_string(result ? result->ulCount : 0) + " " +
              std::to_string(result ? result->ulTotalMatches : 0));
    for (uint32_t i = 0; result && i < result->ulCount; ++i) {
        const DlnaDmcCacheMediaInfo &e = result->pstMediaInfo[i];
        if (!e.pvMediaInfo) continue;
        std::string line = "DMC-CACHE " + std::to_string(e.ulMediaType) + " ";
        // The media type decides how the untyped record may be read: containers have their own
        // struct, and other types are read through the base item struct. The cast must match the
        // type, as nothing else checks it.
        if (e.ulMediaType == DLNA_DMC_MEDIA_TYPE_CONTAINER) {
            const auto *c = static_cast<const DlnaDmcContainerInfo *>(e.pvMediaInfo);
            line += T(c->stId) + " " + T(c->stParentId) + " " + T(c->stTitle) + " " + std::to_string(c->ulDeviceId);
        } else {
            const auto *b = static_cast<const DlnaDmcBaseItemInfo *>(e.pvMediaInfo);
            line += T(b->stId) + " " + T(b->stParentId) + " " + T(b->stTitle) + " " + std::to_string(b->ulDeviceId);
        }
        PrintLine(line);
    }
}

void MediaChange(uint32_t id, uint32_t detail) {
    PrintCallback("DLNA_DMC_CACHE_MEDIA_CHANGE", std::to_string(id) + " " + std::to_string(detail));
}

// Shared by both search commands, which therefore both print as "cache-search". The word at index
// "at" is the start and the next one the count. What data must point to depends on kind: a keyword
// struct for 0, a counted text in cache-search-id.
int Search(uint32_t id, uint32_t kind, void *data, const Args &a, size_t at) {
    DlnaDmcCacheMediaInfoResult *result = nullptr;
    int ret = DlnaApiDmcCacheSearch(id, kind, data, I(a, at), I(a, at + 1), &result);
    if (ret == 0) PrintResult("cache-search", result);
    // Runs after failures too; result starts as null, so the pointer handed over is defined on
    // either path.
    DlnaDmcCacheFreeMediaInfoResult(&result);
    return ret;
}

const Command kCommands[] = {
    {"cache-children", "cache-children ID PARENTID START COUNT [SORTKEYS]",
     [](const Args &a) {
         std::string parent = S(a, 1), sort = S(a, 4);
         DlnaString p = Counted(parent), s = Counted(sort);
         DlnaDmcCacheMediaInfoResult *result = nullptr;
         int ret = DlnaApiDmcCacheGetChildren(U(a, 0), &p, 0, &s, I(a, 2), U(a, 3), &result);
         if (ret == 0) PrintResult("cache-children", result);
         DlnaDmcCacheFreeMediaInfoResult(&result);
         return ret;
     }},
    {"cache-search", "cache-search ID KEYWORD MATCHTYPE START COUNT [MEDIATYPE...]",
     [](const Args &a) {
         std::string keyword = S(a, 1);
         std::vector<uint32_t> types;
         // Media types begin at the sixth word: "7 abc 0 0 20 2 3" searches server 7 from 0 for 20
         // entries with types 2 and 3. With none given, a null pointer and a count of 0 are
         // passed.
         for (size_t i = 5; i < a.size(); ++i) types.push_back(U(a, i));
         DlnaDmcCacheKeywordSearch data{keyword.data(), static_cast<uint32_t>(keyword.size()), U(a, 2),
                                        types.empty() ? nullptr : types.data(), static_cast<uint32_t>(types.size())};
         return Search(U(a, 0), 0, &data, a, 3);
     }},
    {"cache-search-id", "cache-search-id ID KIND(3-5) TEXT START COUNT",
     [](const Args &a) {
         std::string text = S(a, 2);
         DlnaString data = Counted(text);
         return Search(U(a, 0), U(a, 1), &data, a, 3);
     }},
    {"cache-status", "cache-status ID",
     [](const Args &a) {
         uint32_t status = 0;
         int ret = DlnaApiDmcGetCacheStatus(U(a, 0), &status);
         if (ret == 0) PrintLine("DMC-OUT cache-status " + std::to_string(status));
         return ret;
     }},
    {"cache-action", "cache-action ID",
     [](const Args &a) {
         // Printed as a signed number, so this starting value shows as -1 if the call succeeds
         // without changing it.
         uint32_t action = 0xFFFFFFFFu;
         int ret = DlnaApiDmcGetCacheAction(U(a, 0), &action);
         if (ret == 0) PrintLine("DMC-OUT cache-action " + std::to_string(static_cast<int32_t>(action)));
         return ret;
     }},
    {"cache-start", "cache-start ID", [](const Args &a) { return DlnaApiDmcStartCacheTask(U(a, 0)); }},
    {"cache-listen", "cache-listen [off]",
     [](const Args &a) { return DlnaApiDmcCacheSetMediaChangeListener(S(a, 0) == "off" ? nullptr : &MediaChange); }},
    {nullptr, nullptr, nullptr},
};

const bool g_added = (AddCommands(kCommands), true);

}  // namespace

}  // namespace host
