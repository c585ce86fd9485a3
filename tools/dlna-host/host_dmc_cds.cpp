// The host program's commands for the controller's ContentDirectory calls
// to a tracked server, out-values printed as one "DMC-OUT <call> ..." line.
//
//   dmc-browse ID OBJECTID START COUNT [FLAG [SORT]]      (FLAG default BrowseDirectChildren)
//   dmc-search ID CONTAINERID START COUNT CRITERIA...
//   dmc-searchcaps ID   dmc-create ID CONTAINERID ELEMENTS...   dmc-destroy ID OBJECTID
//   dmc-move ID OBJECTID NEWPARENTID
//   dmc-import ID SOURCE DEST   dmc-export ID SOURCE DEST   dmc-progress ID TRANSFERID
//   dmc-stoptransfer ID TRANSFERID
//   dmc-addalbum ID NAME   dmc-delalbum ID NAME   dmc-renamealbum ID NAME NEWNAME
//   dmc-albumitems ID NAME INOUT OBJECTID...
//   dmc-tuner ID MEDIAID URITYPE STREAMTYPE SIGNALTYPE
// The host's own local files, published as private files of its server:
//   local-url PATH                              -> "LOCAL-URL <url>"
//   dmc-play-local ID INSTANCE PATH   dmc-next-local ID INSTANCE PATH   (also print "LOCAL-URL <url>")
//   dmc-upload-local ID CONTAINERID PATH ELEMENTS...  -> "DMC-OUT upload <TransferID> <url>"
#include <cstdlib>
#include <string>
#include <vector>

#include "call_args.h"
#include "commands.h"
#include "dlna_api.h"
#include "output.h"

namespace host {

namespace {

using namespace call_args;

// Takes unsigned values. A negative int32_t would be widened first, so -1 would print as
// 18446744073709551615; signed results go through std::to_string directly.
std::string N(uint64_t n) { return std::to_string(n); }

// Browse and search take the same parameters in the same places, so one function fills them for
// both. Only the meaning of the sixth parameter differs: the browse flag for one, the search
// criteria for the other.
int Page(const Args &a, bool search) {
    // The filter "*" asks for all properties. Search sends an empty sort order, because its
    // criteria use up the rest of the line and leave no room for a further argument.
    std::string id = S(a, 1), filter = "*", sort = search ? "" : S(a, 5);
    // "dmc-browse 1 0 0 10" has four arguments, so the flag falls back to BrowseDirectChildren; a
    // fifth argument, such as BrowseMetadata, replaces it.
    std::string second = search ? Rest(a, 4) : (a.size() > 4 ? a[4] : "BrowseDirectChildren");
    DlnaString idText = Counted(id), filterText = Counted(filter), secondText = Counted(second), sortText = Counted(sort);
    DlnaString result{nullptr, 0};
    uint32_t returned = 0, total = 0, updateId = 0;
    int ret = search ? DlnaApiDmcSearch(U(a, 0), &idText, U(a, 2), U(a, 3), &filterText, &secondText, &sortText,
                                        &result, &returned, &total, &updateId)
                     : DlnaApiDmcBrowse(U(a, 0), &idText, U(a, 2), U(a, 3), &filterText, &secondText, &sortText,
                                        &result, &returned, &total, &updateId);
    // The line gives the number of objects in this answer, the total number of matches, the update
    // id and then the result document, quoted. With START 0, COUNT 10 and 25 children, a server
    // would normally report 10 and 25.
    if (ret == 0) Out(search ? "search" : "browse", N(returned) + " " + N(total) + " " + N(updateId) + " " + Q(Text(result)));
    Free(&result);
    return ret;
}

// Import and export both start a transfer and return its id at once in id. The printed number is
// what dmc-progress and dmc-stoptransfer take as TRANSFERID.
int Transfer(const Args &a, bool import) {
    std::string source = S(a, 1), destination = S(a, 2);
    DlnaString s = Counted(source), d = Counted(destination);
    uint32_t id = 0;
    int ret = import ? DlnaApiDmcImportResource(U(a, 0), &s, &d, &id) : DlnaApiDmcExportResource(U(a, 0), &s, &d, &id);
    if (ret == 0) Out(import ? "import" : "export", N(id));
    return ret;
}

// Sets a local file as the current or the next media of a renderer. Unlike the plain URI commands,
// these take the instance from the command line as their second argument.
int PlayLocal(const Args &a, bool next) {
    std::string path = S(a, 2);
    DlnaString text = Counted(path);
    // Starts as an empty string, so that the test of the first character below tells whether the
    // call wrote a URL. There is room for 1024 characters and the closing zero.
    char url[1025] = "";
    int ret = next ? DlnaApiDmcSetNextPrivateAVTransportURI(U(a, 0), U(a, 1), &text, url)
                   : DlnaApiDmcSetPrivateAVTransportURI(U(a, 0), U(a, 1), &text, url);
    // Depends on the buffer and not on ret, so a URL that was produced before the call failed is
    // still printed.
    if (url[0]) PrintLine(std::string("LOCAL-URL ") + url);
    return ret;
}

const Command kCommands[] = {
    {"dmc-browse", "dmc-browse ID OBJECTID START COUNT [FLAG [SORT]]", [](const Args &a) { return Page(a, false); }},
    {"dmc-search", "dmc-search ID CONTAINERID START COUNT CRITERIA...", [](const Args &a) { return Page(a, true); }},
    {"dmc-searchcaps", "dmc-searchcaps ID",
     [](const Args &a) {
         // Starts as null so that the release below also works when the call fails before it sets
         // the text.
         DlnaString caps{nullptr, 0};
         int ret = DlnaApiDmcGetSearchCapabilities(U(a, 0), &caps);
         if (ret == 0) Out("searchcaps", Q(Text(caps)));
         Free(&caps);
         return ret;
     }},
    {"dmc-create", "dmc-create ID CONTAINERID ELEMENTS...",
     [](const Args &a) {
         std::string container = S(a, 1), elements = Rest(a, 2);
         // c and e are inputs that refer to the local strings and are not freed here; id and
         // result are filled by the call and are freed on both outcomes.
         DlnaString c = Counted(container), e = Counted(elements), id{nullptr, 0}, result{nullptr, 0};
         int ret = DlnaApiDmcCreateObject(U(a, 0), &c, &e, &id, &result);
         if (ret == 0) Out("create", Q(Text(id)) + " " + Q(Text(result)));
         Free(&id);
         Free(&result);
         return ret;
     }},
    {"dmc-destroy", "dmc-destroy ID OBJECTID",
     [](const Args &a) {
         std::string object = S(a, 1);
         DlnaString o = Counted(object);
         return DlnaApiDmcDestroyObject(U(a, 0), &o);
     }},
    {"dmc-move", "dmc-move ID OBJECTID NEWPARENTID",
     [](const Args &a) {
         std::string object = S(a, 1), parent = S(a, 2);
         // Only moved is an out-value and gets released. It is printed because a server may give
         // the object a new id when it moves, and later commands need that one.
         DlnaString o = Counted(object), p = Counted(parent), moved{nullptr, 0};
         int ret = DlnaApiDmcMoveObject(U(a, 0), &o, &p, &moved);
         if (ret == 0) Out("move", Q(Text(moved)));
         Free(&moved);
         return ret;
     }},
    {"dmc-import", "dmc-import ID SOURCE DEST", [](const Args &a) { return Transfer(a, true); }},
    {"dmc-export", "dmc-export ID SOURCE DEST", [](const Args &a) { return Transfer(a, false); }},
    {"dmc-progress", "dmc-progress ID TRANSFERID",
     [](const Args &a) {
         // The three progress values come back as texts, not numbers, which is why they are
         // printed quoted and each has to be released.
         DlnaString status{nullptr, 0}, length{nullptr, 0}, total{nullptr, 0};
         int ret = DlnaApiDmcGetTransferProgress(U(a, 0), U(a, 1), &status, &length, &total);
         if (ret == 0) Out("progress", Q(Text(status)) + " " + Q(Text(length)) + " " + Q(Text(total)));
         Free(&status);
         Free(&length);
         Free(&total);
         return ret;
     }},
    {"dmc-stoptransfer", "dmc-stoptransfer ID TRANSFERID",
     [](const Args &a) { return DlnaApiDmcStopTransferResource(U(a, 0), U(a, 1)); }},
    {"dmc-addalbum", "dmc-addalbum ID NAME",
     [](const Args &a) { return DlnaApiDmcAddContainer(U(a, 0), Rest(a, 1).c_str()); }},
    {"dmc-delalbum", "dmc-delalbum ID NAME",
     [](const Args &a) { return DlnaApiDmcDelContainer(U(a, 0), Rest(a, 1).c_str()); }},
    {"dmc-renamealbum", "dmc-renamealbum ID NAME NEWNAME",
     [](const Args &a) { return DlnaApiDmcUpdateContainer(U(a, 0), S(a, 1).c_str(), S(a, 2).c_str()); }},
    {"dmc-albumitems", "dmc-albumitems ID NAME INOUT OBJECTID...",
     [](const Args &a) {
         // The object ids begin at the fourth argument, after ID, NAME and INOUT. "dmc-albumitems
         // 1 Trip 1 20 21" gives the ids 20 and 21 and a count of 2; with no ids the count is 0
         // and the data pointer may be null.
         std::vector<uint32_t> ids;
         for (size_t i = 3; i < a.size(); ++i) ids.push_back(U(a, i));
         // The text behind c_str() lives until the end of the whole return expression, so the name
         // is valid throughout the call.
         return DlnaApiDmcUpdateItem(U(a, 0), S(a, 1).c_str(), ids.data(), static_cast<uint32_t>(ids.size()),
                                     static_cast<int32_t>(std::strtol(S(a, 2).c_str(), nullptr, 10)));
     }},
    {"dmc-tuner", "dmc-tuner ID MEDIAID URITYPE STREAMTYPE SIGNALTYPE",
     [](const Args &a) {
         // Filled by position: the command's arguments have to stay in the order of the
         // structure's fields.
         DlnaTVMediaInfo media{U(a, 1), U(a, 2), U(a, 3), U(a, 4)};
         uint32_t status = 0;
         int32_t code = 0;
         int ret = DlnaApiDmcQueryTunerUsability(U(a, 0), 0, &media, &status, &code);
         // code is signed and may be negative, so it does not go through N.
         if (ret == 0) Out("tuner", N(status) + " " + std::to_string(code));
         return ret;
     }},
    {"local-url", "local-url PATH",
     [](const Args &a) {
         // The path is argument 0 here, as this command addresses no device and therefore has no
         // ID in front.
         std::string path = S(a, 0);
         DlnaString text = Counted(path), url{nullptr, 0};
         int ret = DlnaApiGetLocalFileURI(&text, &url);
         if (ret == 0) PrintLine("LOCAL-URL " + Text(url));
         Free(&url);
         return ret;
     }},
    {"dmc-play-local", "dmc-play-local ID INSTANCE PATH", [](const Args &a) { return PlayLocal(a, false); }},
    {"dmc-next-local", "dmc-next-local ID INSTANCE PATH", [](const Args &a) { return PlayLocal(a, true); }},
    {"dmc-upload-local", "dmc-upload-local ID CONTAINERID PATH ELEMENTS...",
     [](const Args &a) {
         // ELEMENTS takes the rest of the line from the fourth argument on, so it has to stay
         // last; container and path are single arguments.
         std::string container = S(a, 1), path = S(a, 2), elements = Rest(a, 3);
         DlnaString c = Counted(container), p = Counted(path), e = Counted(elements);
         uint32_t transferId = 0;
         char url[1025] = "";
         // The path comes before the device id in this call, the reverse of the other local file
         // calls. The transfer id and the URL are printed on success only.
         int ret = DlnaApiDmcUploadLocalFile(&p, U(a, 0), &c, &e, &transferId, url);
         if (ret == 0) Out("upload", N(transferId) + " " + url);
         return ret;
     }},
    {nullptr, nullptr, nullptr},
};

// Registers this table during static initialisation. The names kCommands and g_added can be reused
// in each command file because they sit in an unnamed namespace.
const bool g_added = (AddCommands(kCommands), true);

}  // namespace

}  // namespace host
