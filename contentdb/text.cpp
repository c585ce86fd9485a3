// Text helpers of the writers.
#include "contentdb/text.h"

#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "dlna_types.h"
#include "platform/upnpext/upnpext.h"

// Blanks are dropped before the cut, so they use up no room: with dstSize 4, "  abcd " becomes
// "abc". dst must not overlap src, because dst[0] is cleared before src is measured.
void DlnaStringTrim(char *dst, int32_t dstSize, const char *src) {
    if (!dst || dstSize < 1)
        return;
    dst[0] = '\0';
    if (!src)
        return;
    size_t begin = 0, end = strlen(src);
    while (begin < end && src[begin] == ' ')
        ++begin;
    while (end > begin && src[end - 1] == ' ')
        --end;
    size_t length = end - begin;
    if (length > static_cast<size_t>(dstSize) - 1)
        length = static_cast<size_t>(dstSize) - 1;
    memcpy(dst, src + begin, length);
    dst[length] = '\0';
}

uint32_t DlnaConvertSpecialCharacterToXMLFormat(char *dst, int32_t dstSize, const char *src) {
    if (!src) {
        DLNA_LLOGI("input is NULL ");
        return DLNA_RET_SUCCESS;
    }
    if (!dst || dstSize < 1)
        return DLNA_RET_FAILURE;
    char *escaped = sdk::ixmlDoXMLEscaping(src);
    if (!escaped)
        return DLNA_RET_FAILURE;
    size_t length = strlen(escaped);
    uint32_t ret = DLNA_RET_SUCCESS;
    // length leaves out the terminator, so equality is already too long: "&" becomes the five
    // characters "&amp;" and needs a dstSize of 6. An escaped text is never cut, since that could
    // split an entity.
    if (length >= static_cast<size_t>(dstSize)) {
        DLNA_LLOGE("resultLength is over size ");
        ret = DLNA_RET_FAILURE;
    } else {
        memcpy(dst, escaped, length + 1);
    }
    free(escaped);
    return ret;
}
