// DIDL-Lite of the media server: the document root, one writer per object
// kind of the content database (Browse, Search), and the writers of the
// in-memory entries (private files, CreateObject).
//
// Every writer appends to one string buffer; the caller writes the root
// start tag before the objects and the end tag after them. Texts reach the
// writers raw (as stored) and are escaped here, exactly once, for element
// text and attribute values alike. The finished document travels as the
// value of a SOAP argument, which the SDK escapes once more as SOAP
// requires: never escape it a second time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "contentdb/results.h"
#include "core/strbuf.h"

struct DlnaDmsSubTitleList;

// Filter bits of one request (Browse, Search): parsed from its Filter text
// and handed down; they never outlive the request.
enum DlnaDmsFilterBit : uint32_t {
    DLNA_FILTER_RES = 1,             // "res"
    DLNA_FILTER_RES_PROTOCOL = 2,    // "res@protocolInfo"
    DLNA_FILTER_RES_SIZE = 4,        // "res@size"
    DLNA_FILTER_SEARCHABLE = 8,      // "@searchable"
    DLNA_FILTER_CHILD_COUNT = 16,    // "@childCount"
    DLNA_FILTER_ALL = 1 | 4 | 8 | 16 // "*"
};

// What all objects of one answer share, read once per request: the
// server's address and port ("http://IP:PORT"), the reset token of the
// resource URLs and the filter bits.
struct DlnaDidlContext {
    std::string base;
    uint32_t token = 0;
    uint32_t bits = 0;
};
DlnaDidlContext DlnaDidlMakeContext(uint32_t filterBits);

// The root element with the DIDL-Lite, dc, upnp, dlna and korvex namespaces.
void DlnaDidlAppendRootStart(DlnaStrBuff *buf);
void DlnaDidlAppendRootEnd(DlnaStrBuff *buf);

// Writes the entry's object with the writer of its kind: true, or false
// (nothing written, logged) for a kind without a writer or an entry
// without a record.
bool DlnaDidlWriteObject(DlnaStrBuff *buf, const DlnaDBResult *entry, const DlnaDidlContext &context);
// The same with a context of its own (one object); always 0.
uint32_t DlnaFillObjectBrowseMetadata(DlnaStrBuff *buf, const DlnaDBResult *entry, uint32_t filterBits);

// ---- In-memory entries ----

// One in-memory item (a private file, an upload entry). Texts may be NULL
// (left out); the caller keeps them alive during the call.
struct DlnaDmsDidlItemInfo {
    int32_t iObjectId;
    int32_t iParentId;
    const char *pcRestricted;
    const char *pcClass;
    const char *pcTitle;
    const char *pcProtocolInfo;
    uint64_t ullSize;
    const char *pcUrl;                      // relative URL text ("7.jpg") or an absolute URL
    DlnaString stLyricPath;                 // only its length is tested
    const DlnaDmsSubTitleList *pstSubTitles;
};

// The item of an in-memory entry: with importFlag the res carries the
// importUri and is empty; localFlag selects "/upnp/service/local" for the
// served URL.
void DlnaDmsDidlAddItem(DlnaStrBuff *buf, const DlnaDmsDidlItemInfo *item, uint32_t filterBits, uint32_t importFlag,
                        uint32_t localFlag, uint32_t itemUpdatedId);
// The item that CreateObject made: always a res with the importUri; extra
// (may be NULL) becomes its content after one blank.
void DlnaDmsDidlAddImportItem(DlnaStrBuff *buf, const DlnaDmsDidlItemInfo *item, const char *extra,
                              uint32_t itemUpdatedId);

struct DlnaDmsDidlContainerInfo {
    int32_t iObjectId;
    int32_t iParentId;
    int32_t iChildCount;        // written with bit 16 when not negative
    const char *pcRestricted;
    const char *pcSearchable;   // written with bit 8 when present
    const char *pcTitle;
    const char *pcClass;
    uint64_t ullStorageUsed;
};
void DlnaDmsDidlAddContainer(DlnaStrBuff *buf, const DlnaDmsDidlContainerInfo *container, uint32_t filterBits);

// ---- Text ----

// Appends n bytes of raw text as XML 1.0 character data: & < > " ' as
// entities, tab, LF and CR as character references (attribute values keep
// them); other C0 controls dropped, as are U+FFFE
// and U+FFFF; a byte that starts no valid UTF-8 sequence becomes U+FFFD,
// and a sequence cut off by the end of the text is dropped.
void DlnaDidlAppendEscaped(DlnaStrBuff *buf, const char *text, size_t n);
// A stored date as ISO 8601 wants it: "Y-M-D" with an optional "Th:m:s"
// (as the scanner stores it, "2026-12-29T12:1:15") comes out zero-padded
// ("2026-12-29T12:01:15"); any other text comes out as it is.
std::string DlnaDidlIsoDate(const char *text, size_t n);
// The longest prefix of text, at most maxBytes, that does not end inside
// a UTF-8 sequence: for cutting texts to a buffer.
size_t DlnaUtf8CutLength(const char *text, size_t length, size_t maxBytes);
