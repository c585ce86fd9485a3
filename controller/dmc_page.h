// Browse and Search pages for the controller's own users (the content
// cache's jobs, partial updates and live reads): the answer's Result handed
// over as the DIDL-Lite document it was checked with, so that a page is
// parsed once, not again from its text.
#pragma once

#include <cstdint>
#include <string>

#include "core/ixml_owners.h"

struct DlnaDmcPage {
    DlnaXmlDoc didl;
    uint32_t numberReturned = 0;
    uint32_t totalMatches = 0;
    uint32_t updateId = 0;
};

// Browse (search false: ObjectID id, BrowseFlag what) or Search (ContainerID
// id, SearchCriteria what) of one page. DLNA_RET_SUCCESS with *page filled,
// DLNA_RET_INVALID_PARAM, DLNA_RET_NOT_STARTED, or DLNA_RET_FAILURE (no
// answer, not the action's own, or a Result that is not DIDL-Lite).
int32_t DlnaDmcPageCall(uint32_t deviceId, bool search, const std::string &id, const std::string &what,
                        uint32_t start, uint32_t count, const std::string &filter, const std::string &sort,
                        DlnaDmcPage *page);
