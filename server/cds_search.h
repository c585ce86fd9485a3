// ContentDirectory Search: the parsed request and the answer helpers.
#pragma once

#include <cstdint>

#include "core/dispatch.h"
#include "server/cds_browse.h"

// A Search request as read from its arguments.
struct DlnaDmsSearchInParam {
    int32_t iContainerID = 0;   // 0x7FFFFFFF for a text that is no number
    DlnaHeapText pcSearchCriteria;
    DlnaHeapText pcFilter;      // NULL when the argument is absent
    uint32_t ulStartingIndex = 0;
    uint32_t ulRequestedCount = 0;
    DlnaHeapText pcSortCriteria;  // NULL when the argument is absent
};

// 0 with *out and *bits; 1 with 402 set (StartingIndex, RequestedCount,
// SearchCriteria or ContainerID missing or unreadable).
int32_t DlnaDmsParseSearchRequest(DlnaActionInfo *info, DlnaDmsSearchInParam *out, uint32_t *bits);

// A Search answer from a list of object ids, each read and checked as
// BrowseMetadata does (701 for an unknown or unshared object, 720 for an
// unusable one): NumberReturned = objects written, TotalMatches = total.
// 0, or 1 with the error set.
int32_t DlnaDmsCreateSearchMetadata(DlnaActionInfo *info, const uint32_t *ids, uint32_t count, uint32_t bits,
                                    uint32_t total);
