// The Filter argument of Browse and Search as filter bits. The bits belong
// to the one request they were parsed for: nothing here is remembered.
#include <cstring>
#include <string>

#include "core/log.h"
#include "server/cds_browse.h"
#include "server/didl_writer.h"

namespace {

struct FilterToken {
    const char *text;
    uint32_t bits;
};

const FilterToken kTokens[] = {
    {"res", DLNA_FILTER_RES},
    {"res@protocolInfo", DLNA_FILTER_RES_PROTOCOL},
    {"res@size", DLNA_FILTER_RES_SIZE},
    {"@searchable", DLNA_FILTER_SEARCHABLE},
    {"@childCount", DLNA_FILTER_CHILD_COUNT},
    {"*", DLNA_FILTER_ALL},
};

bool Match(const char *token, size_t length, uint32_t *bits) {
    for (const FilterToken &t : kTokens) {
        if (std::strlen(t.text) == length && std::memcmp(t.text, token, length) == 0) {
            *bits |= t.bits;
            return true;
        }
    }
    return false;
}

}  // namespace

uint32_t DlnaDmsValidateFilterValue(const char *token, uint32_t *bits) {
    if (!token || !bits) return 0;
    return Match(token, std::strlen(token), bits) ? 1 : 0;
}

void DlnaDmsSetCommaFilterSupport(const char *filter, uint32_t *bits) {
    if (!filter || !bits) return;
    bool recognised = false;
    for (const char *p = filter; *p;) {
        const char *comma = std::strchr(p, ',');
        size_t length = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
        if (length > 0 && Match(p, length, bits)) recognised = true;
        p += length;
        if (*p == ',') ++p;
    }
    if (!recognised) DLNA_LOGI("Filter Value is not Valid");
}

void DlnaDmsSetFilterSupport(const char *filter, uint32_t *bits) {
    if (!filter || !bits) return;
    if (std::strchr(filter, ','))
        DlnaDmsSetCommaFilterSupport(filter, bits);
    else
        DlnaDmsValidateFilterValue(filter, bits);
}

uint32_t DlnaDmsParseFilter(const char *filter) {
    uint32_t bits = 0;
    DlnaDmsSetFilterSupport(filter, &bits);
    return bits;
}
