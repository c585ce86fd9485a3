// ContentDirectory Browse: the parsed request, the filter bits, and the
// page answer that Search shares.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "contentdb/results.h"
#include "core/dispatch.h"

struct DlnaHeapTextFree {
    void operator()(char *text) const { std::free(text); }
};
using DlnaHeapText = std::unique_ptr<char, DlnaHeapTextFree>;

// A Browse request as read from its arguments.
struct DlnaDmsBrowseInParam {
    int32_t iObjectID = 0;            // 0x7FFFFFFF for a text that is no number
    DlnaHeapText pcBrowseFlag;
    DlnaHeapText pcFilter;            // NULL when the argument is absent
    uint32_t ulStartingIndex = 0;
    uint32_t ulRequestedCount = 0;
    DlnaHeapText pcSortCriteria;      // read, never used: children come in title order
};

// ---- Filter ----

// The filter bits of a Filter text (server/didl_writer.h): "*", or tokens
// separated by "," compared exactly; unknown tokens add nothing; NULL is 0.
uint32_t DlnaDmsParseFilter(const char *filter);
// The same into *bits (ORed): a text with a comma is split, another one
// taken as one token.
void DlnaDmsSetFilterSupport(const char *filter, uint32_t *bits);
void DlnaDmsSetCommaFilterSupport(const char *filter, uint32_t *bits);
// 1 when token is one of the six filter tokens (its bits ORed into *bits).
uint32_t DlnaDmsValidateFilterValue(const char *token, uint32_t *bits);

// ---- Browse ----

// 0 with *out and *bits; 1 with the error set (402, 600 or 601).
int32_t DlnaDmsParseBrowseRequest(DlnaActionInfo *info, DlnaDmsBrowseInParam *out, uint32_t *bits);
int32_t DlnaDmsBrowseMetaData(DlnaActionInfo *info, const DlnaDmsBrowseInParam &in, uint32_t bits);
int32_t DlnaDmsBrowseDirectChildren(DlnaActionInfo *info, const DlnaDmsBrowseInParam &in, uint32_t bits);

// 0 when the entry holds exactly one record of a kind from 15 to 31.
uint32_t DlnaValidateMetadataQueryResult(const DlnaDBResult *entry);

// ---- The answer (Browse and Search) ----

// The DIDL-Lite of count entries, then Result, NumberReturned (the objects
// written), TotalMatches and, when given, UpdateID. 0; 1 with the error set.
int32_t DlnaDmsAnswerPage(DlnaActionInfo *info, const DlnaDBResult *entries, uint32_t count, uint32_t total,
                          uint32_t bits, std::optional<uint32_t> updateId);
// As above with UpdateID read now (left out when the server stopped).
int32_t DlnaDBFillChildrenMetadata(DlnaActionInfo *info, uint32_t count, uint32_t total, uint32_t bits,
                                   const DlnaDBResult *entries);
// The answer while sharing is off: no object, "0", "0", SystemUpdateID.
int32_t DlnaDmsDisabledShareBrowse(DlnaActionInfo *info);
// Whether sharing is on; nullopt without a server handle.
std::optional<bool> DlnaDmsSharingOn();
// SystemUpdateID of the running server, read under gMetaDataMutex.
std::optional<uint32_t> DlnaDmsCurrentUpdateId();
