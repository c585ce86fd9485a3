// Range headers of media GETs as the web front reads them, over a body of
// a given size: an asked and satisfiable range lies within the body, and
// a plain "bytes=a-b" inside it is taken as it stands.
//   input: body size (decimal), '\n', the header's value
#include <cstdlib>
#include <string>

#include "core/webfront_internal.h"

namespace {

// "bytes=A-B" with A and B of 1 to 18 digits: true with their values.
bool PlainRange(const std::string &header, uint64_t *a, uint64_t *b) {
    const std::string prefix = "bytes=";
    if (header.compare(0, prefix.size(), prefix) != 0) return false;
    size_t dash = header.find('-', prefix.size());
    if (dash == std::string::npos) return false;
    auto digits = [](const std::string &text, uint64_t *value) {
        if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        *value = std::strtoull(text.c_str(), nullptr, 10);
        return true;
    };
    return digits(header.substr(prefix.size(), dash - prefix.size()), a) && digits(header.substr(dash + 1), b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string input(reinterpret_cast<const char *>(data), size);
    size_t eol = input.find('\n');
    if (eol == std::string::npos || eol > 20) return 0;
    uint64_t bodySize = std::strtoull(input.substr(0, eol).c_str(), nullptr, 10);
    std::string header = input.substr(eol + 1);
    webfront::Range range = webfront::ParseRange(header.c_str(), bodySize);
    if (range.asked && range.satisfiable && !(range.first <= range.last && range.last < bodySize)) __builtin_trap();
    if (!range.asked && !range.satisfiable) __builtin_trap();
    uint64_t a = 0, b = 0;
    if (PlainRange(header, &a, &b) && a <= b && b < bodySize &&
        !(range.asked && range.satisfiable && range.first == a && range.last == b))
        __builtin_trap();
    return 0;
}
