// Number and date converters over any text (SOAP arguments reach them).
#include <cstdlib>
#include <string>

#include "core/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);  // terminated
    const char *t = text.c_str();
    DlnaConvAscToSInt(t);
    DlnaConvAscToUInt(t);
    DlnaValidateDate(t);
    DlnaGetDlnaDay(t);
    DlnaValidateThumbnailURI(t);
    // Bounded copy of the raw bytes: reads no further than its limit.
    std::free(ZEMStrndup(reinterpret_cast<const char *>(data), size));
    return 0;
}
