// The host program's sharing commands: share and unshare directories,
// report changes inside them, restrict what peers see, tune the pacing.
// (The --share directories are shared by the server's role file.)
//
// Arguments are split at blanks; write a blank or "%" inside a path as
// %20 or %25 (any %XX is decoded).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"
#include "dlna_api.h"

namespace host {

namespace {

// Replaces %XX by the byte it names and copies everything else. "My%20Music" becomes "My Music";
// in "100%" fewer than two characters follow the sign, and in "%zz" strtol stops early, so both
// stay as typed. The result is not scanned again: "%2520" gives "%20", not a blank.
std::string Decode(const std::string &word) {
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '%' && i + 2 < word.size()) {
            char hex[3] = {word[i + 1], word[i + 2], '\0'};
            char *end = nullptr;
            long value = std::strtol(hex, &end, 16);
            if (end == hex + 2) {
                out += static_cast<char>(value);
                i += 2;
                continue;
            }
        }
        out += word[i];
    }
    return out;
}

// Takes the first word only, which is why a blank in the path has to be typed as %20. The length
// passed on leaves out the terminator.
int Share(const std::vector<std::string> &a) {
    if (a.empty()) return DLNA_RET_INVALID_PARAM;
    std::string dir = Decode(a[0]);
    return DlnaApiDmsAddSharedDir(reinterpret_cast<const uint8_t *>(dir.c_str()), static_cast<uint32_t>(dir.size()));
}

int Unshare(const std::vector<std::string> &a) {
    if (a.empty()) return DLNA_RET_INVALID_PARAM;
    std::string dir = Decode(a[0]);
    return DlnaApiDmsDelSharedDir(dir.c_str(), static_cast<uint32_t>(dir.size()));
}

// update-shared add|delete files|dir DIR [NAME...]
int UpdateShared(const std::vector<std::string> &a) {
    if (a.size() < 3) return DLNA_RET_INVALID_PARAM;
    // A word that is neither choice becomes 99 and is still sent, so the library's answer decides
    // the result of the command; the same goes for the scope.
    uint32_t operation = a[0] == "add" ? DLNA_DMS_UPDATE_ADD : a[0] == "delete" ? DLNA_DMS_UPDATE_DELETE : 99;
    uint32_t scope = a[1] == "files" ? DLNA_DMS_UPDATE_SCOPE_FILES : a[1] == "dir" ? DLNA_DMS_UPDATE_SCOPE_DIR : 99;
    std::string dir = Decode(a[2]);
    std::vector<std::string> names;
    // All names are decoded before the first pointer is taken below. Adding to this vector later
    // could move its strings and leave the entries of texts dangling.
    for (size_t i = 3; i < a.size(); ++i) names.push_back(Decode(a[i]));
    std::vector<DlnaString> texts;
    for (std::string &n : names)
        texts.push_back(DlnaString{reinterpret_cast<unsigned char *>(&n[0]), static_cast<uint32_t>(n.size())});
    // The record only points into dir, names and texts, which live until the call returns. For
    // "update-shared add files /media a.mp4 b.mp4" it holds the directory length 6 and a count of
    // 2; without names the list is null and the count 0.
    DlnaDmsUpdateFileInfo record{operation, scope, &dir[0], static_cast<uint32_t>(dir.size()),
                                 texts.empty() ? nullptr : texts.data(), static_cast<uint32_t>(texts.size())};
    return DlnaApiDmsUpdateSharedFiles(&record, 1);
}

// restrict DIR...
int Restrict(const std::vector<std::string> &a) {
    std::vector<std::string> dirs;
    for (const std::string &word : a) dirs.push_back(Decode(word));
    std::vector<char *> list;
    // These entries carry no length, so the callee depends on the zero byte that std::string keeps
    // behind its text. As above, dirs must be complete before its strings are pointed to.
    for (std::string &d : dirs) list.push_back(&d[0]);
    return DlnaApiDmsRestrictItemsToClients(list.empty() ? nullptr : list.data(), static_cast<uint32_t>(list.size()));
}

int ShareParams(const std::vector<std::string> &a) {
    // Both numbers are required; a word that is not a number is passed on as 0.
    if (a.size() < 2) return DLNA_RET_INVALID_PARAM;
    return DlnaApiSetAddShareDirParams(static_cast<uint32_t>(std::strtoul(a[0].c_str(), nullptr, 10)),
                                       static_cast<uint32_t>(std::strtoul(a[1].c_str(), nullptr, 10)));
}

const Command kCommands[] = {
    {"share", "share DIR", Share},
    {"unshare", "unshare DIR", Unshare},
    {"update-shared", "update-shared add|delete files|dir DIR [NAME...]", UpdateShared},
    {"restrict", "restrict DIR...", Restrict},
    {"share-params", "share-params LIMIT DELAY_MS", ShareParams},
    {nullptr, nullptr, nullptr},
};

const bool g_added = (AddCommands(kCommands), true);

}  // namespace

}  // namespace host
