/*
 * Reads the number at the start of a C string with std::from_chars, so the result does not depend
 * on the locale. The two integer readers share one template, which parses sign and magnitude apart
 * and then checks the range of the target type. The float reader has a path of its own, since
 * from_chars handles its minus sign. *value is written only when the result is kOk, and a null
 * text counts as no number.
 */
#include "renderer/dmr_numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Skips white space and one sign; *negative tells which.
const char *SkipToDigits(const char *text, bool *negative) {
    while (IsSpace(*text))
        ++text;
    *negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    return text;
}

// Sign and magnitude of the leading integer.
DlnaDmrNumber ReadMagnitude(const char *text, bool *negative, uint64_t *magnitude) {
    if (!text)
        return DlnaDmrNumber::kNoNumber;
    const char *digits = SkipToDigits(text, negative);
    // from_chars takes no sign for an unsigned type, so a second one, as in "--5", leaves end at
    // digits: no number. Digits beyond 64 bits still move end, and only ec tells them apart.
    auto [end, ec] = std::from_chars(digits, digits + std::strlen(digits), *magnitude);
    if (end == digits)
        return DlnaDmrNumber::kNoNumber;
    return ec == std::errc::result_out_of_range ? DlnaDmrNumber::kOutOfRange : DlnaDmrNumber::kOk;
}

template <typename T>
DlnaDmrNumber ReadInteger(const char *text, T *value) {
    bool negative = false;
    uint64_t magnitude = 0;
    DlnaDmrNumber rc = ReadMagnitude(text, &negative, &magnitude);
    if (rc != DlnaDmrNumber::kOk)
        return rc;
    // Both types fit into int64_t, so anything beyond it is out of range too.
    if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return DlnaDmrNumber::kOutOfRange;
    // " -42abc" arrives as magnitude 42 and becomes -42: in range for int32_t, below the minimum
    // of uint32_t. "-0" is 0 for both.
    int64_t signedValue = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (signedValue < std::numeric_limits<T>::min() || signedValue > std::numeric_limits<T>::max())
        return DlnaDmrNumber::kOutOfRange;
    *value = static_cast<T>(signedValue);
    return DlnaDmrNumber::kOk;
}

}  // namespace

DlnaDmrNumber DlnaDmrReadLeadingNumber(const char *text, int32_t *value) { return ReadInteger(text, value); }

DlnaDmrNumber DlnaDmrReadLeadingNumber(const char *text, uint32_t *value) { return ReadInteger(text, value); }

DlnaDmrNumber DlnaDmrReadLeadingNumber(const char *text, float *value) {
    if (!text)
        return DlnaDmrNumber::kNoNumber;
    while (IsSpace(*text))
        ++text;
    // from_chars takes a '-' itself but no '+'.
    if (*text == '+') {
        ++text;
        // Without this check "+-5" would be read as -5.
        if (*text == '-')
            return DlnaDmrNumber::kNoNumber;
    }
    float parsed = 0;
    auto [end, ec] = std::from_chars(text, text + std::strlen(text), parsed, std::chars_format::general);
    if (end == text)
        return DlnaDmrNumber::kNoNumber;
    // "1e39" is too large for a float and sets ec; "inf" parses without an error and is caught by
    // isfinite.
    if (ec == std::errc::result_out_of_range || !std::isfinite(parsed))
        return DlnaDmrNumber::kOutOfRange;
    *value = parsed;
    return DlnaDmrNumber::kOk;
}
