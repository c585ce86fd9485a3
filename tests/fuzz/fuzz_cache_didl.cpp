// The DIDL-Lite of a Browse or Search answer as the content cache reads it
// into records: every class of the class table, texts, numbers and
// resources. The page never has more entries than NumberReturned.
//   input: NumberReturned (decimal), '\n', the Result text
#include <cstdlib>
#include <string>

#include "controller/cache_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string input(reinterpret_cast<const char *>(data), size);
    size_t eol = input.find('\n');
    if (eol == std::string::npos || eol > 10) return 0;
    const uint32_t returned = static_cast<uint32_t>(std::strtoul(input.substr(0, eol).c_str(), nullptr, 10));
    std::string didl = input.substr(eol + 1);
    DlnaDmcCacheMediaInfoResult *result = nullptr;
    int32_t ret = DlnaDmcCacheParseResultText(7, didl.c_str(), returned, &result);
    if ((ret == 0) != (result != nullptr)) __builtin_trap();
    if (result && result->ulCount > returned) __builtin_trap();
    DlnaDmcCacheFreeMediaInfoResult(&result);
    return 0;
}
