// Text helpers of the scanner: extensions and the MIME table, XML escapes,
// the UTF-8 check of tags, and the stand-alone file filter.
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/config.h"
#include "core/log.h"
#include "server/scanner.h"

// The result points into name, so it must not outlive it. "a.tar.gz" gives "gz", a name that ends
// in a dot gives an empty text, and one without a dot gives null.
const char *DlnaGetExtension(const char *name) {
    if (!name)
        return nullptr;
    const char *dot = strrchr(name, '.');
    return dot ? dot + 1 : nullptr;
}

bool DlnaCheckMimeTypeInDms(const char *extension, DlnaDmsMimeRow *row) {
    if (!extension || !row)
        return false;
    // The shared pointer keeps the table alive while found points into it.
    std::shared_ptr<const DlnaMimeTable> table = DlnaDmsMimeTypeListSnapshot();
    const DlnaDmsMimeType *found = table ? table->FindByExtension(extension) : nullptr;
    // A row that lacks its class or protocol info counts as unknown, and *row is then left
    // untouched.
    if (!found || !found->pcUpnpClass || !found->pcProtocolInfo)
        return false;
    row->extension = found->pcExtension;
    row->upnpClass = found->pcUpnpClass;
    row->protocolInfo = found->pcProtocolInfo;
    return true;
}

// 0 means found and 1 means unknown, the reverse of the bool above. Case is ignored.
uint32_t DlnaCheckMimeType(const char *protocolInfo) {
    if (!protocolInfo)
        return 1;
    std::shared_ptr<const DlnaMimeTable> table = DlnaDmsMimeTypeListSnapshot();
    if (!table)
        return 1;
    // The table has no count here: a row with a null extension ends it.
    for (const DlnaDmsMimeType *row = table->Rows(); row->pcExtension; ++row)
        if (row->pcProtocolInfo && strcasecmp(row->pcProtocolInfo, protocolInfo) == 0)
            return 0;
    return 1;
}

const char *get_xmlconvert(char c) {
    static const struct {
        char c;
        const char *escape;
    } kEscapes[] = {{'"', "&quot;"}, {'&', "&amp;"},  {'\'', "&apos;"}, {'<', "&lt;"},
                    {'>', "&gt;"},   {'\n', "&#xA;"}, {'\r', "&#xD;"},  {'\t', "&#x9;"}};
    for (const auto &e : kEscapes)
        if (e.c == c)
            return e.escape;
    return nullptr;
}

// Null also means that nothing needed escaping, so the caller then goes on with its own text.
// "a&b" gives a heap copy "a&amp;b", to be released with free().
char *convert_xml(const char *text) {
    if (!text)
        return nullptr;
    std::string out;
    bool changed = false;
    for (const char *p = text; *p; ++p) {
        const char *escape = get_xmlconvert(*p);
        if (escape) {
            out += escape;
            changed = true;
        } else {
            out += *p;
        }
    }
    return changed ? strdup(out.c_str()) : nullptr;
}

uint32_t DlnaDmsIsUTF8(const unsigned char *text, uint32_t length) {
    // Tested before the pointer, so a null text of length 0 passes as valid.
    if (length == 0)
        return 1;
    if (!text)
        return 0;
    // Continuation bytes still owed by the last lead byte: C3 sets it to 1 and a following A9
    // brings it back to 0.
    uint32_t due = 0;
    for (uint32_t i = 0; i < length; ++i) {
        unsigned char c = text[i];
        if (c < 0x80)
            continue;
        if (due > 0) {
            if ((c & 0xC0) != 0x80)
                return 0;
            --due;
            continue;
        }
        if (c >= 0xC0 && c <= 0xDF)
            due = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            due = 2;
        else if (c >= 0xF0 && c <= 0xF7)
            due = 3;
        else if (c >= 0xF8 && c <= 0xFB)
            due = 4;
        else if (c >= 0xFC && c <= 0xFD)
            due = 5;
        else if (c >= 0xFE)
            due = 4;
        else
            return 0;  // a continuation byte cannot lead
    }
    // A text cut off inside a character still owes bytes and fails.
    return due == 0 ? 1 : 0;
}

uint32_t DlnaDmsCheckFileExist(const char *path) { return path && access(path, F_OK) == 0 ? 1 : 0; }

// Answers 1 or -1, never 0, so the result must not be tested as a truth value. The cover names are
// matched with their case and anywhere in the path, the extension without regard to case.
int32_t DlnaDmsFilterShareFile(const char *path) {
    if (!path || strstr(path, "Folder.jpg") || strstr(path, "AlbumArtSmall.jpg"))
        return -1;
    if (strstr(path, "AlbumArt_{") && (strstr(path, "_Large.jpg") || strstr(path, "_Small.jpg")))
        return -1;
    const char *extension = DlnaGetExtension(path);
    if (!extension)
        return -1;
    static const char *const kMedia[] = {"jpg", "png", "gif", "bmp", "jpeg", "mp3", "wma", "amr",
                                         "ogg", "aac", "m4a", "mp4", "3gp", "3g2", "wmv"};
    for (const char *known : kMedia)
        if (strcasecmp(extension, known) == 0)
            return 1;
    return -1;
}
