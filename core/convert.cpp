#include "core/convert.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "core/log.h"

namespace {

bool IsLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

enum class ParseResult { kOk, kEmpty, kBadChar, kOverflow };

// Digits up to the end of text into *value; stops accumulating past limit
// (which is reported as an overflow once the text is known to be digits).
ParseResult ParseDigits(const char *text, uint64_t limit, uint64_t *value) {
    if (*text == '\0') return ParseResult::kEmpty;
    uint64_t result = 0;
    bool overflow = false;
    for (const char *p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return ParseResult::kBadChar;
        if (!overflow) {
            result = result * 10 + static_cast<uint64_t>(*p - '0');
            overflow = result > limit;
        }
    }
    *value = result;
    return overflow ? ParseResult::kOverflow : ParseResult::kOk;
}

void LogParseError(ParseResult result, const char *text) {
    switch (result) {
    case ParseResult::kEmpty: DLNA_LOGE("Invalid Data received in string: %s", text); break;
    case ParseResult::kBadChar: DLNA_LOGE("Invalid DataType received in string: %s", text); break;
    case ParseResult::kOverflow: DLNA_LOGE("DataType OverFlowed while converting string: %s", text); break;
    case ParseResult::kOk: break;
    }
}

const char *SkipBlanks(const char *text) {
    while (IsLeadingBlank(*text)) ++text;
    return text;
}

// The dash-separated numbers of a date text; parts beyond the third are
// only counted.
struct DateParts {
    int64_t value[3] = {0, 0, 0};
    size_t count = 0;
};

// The leading decimal number of a part (0 when it starts otherwise), held
// far below the int64 range so that day arithmetic cannot overflow.
int64_t LeadingNumber(std::string_view part) {
    size_t i = 0;
    while (i < part.size() && IsLeadingBlank(part[i])) ++i;
    if (i < part.size() && part[i] == '+') ++i;
    constexpr int64_t kCeiling = 1000000000000LL;
    int64_t value = 0;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i) {
        value = value * 10 + (part[i] - '0');
        if (value > kCeiling) value = kCeiling;
    }
    return value;
}

DateParts SplitDate(std::string_view text) {
    DateParts parts;
    while (!text.empty()) {
        size_t dash = text.find('-');
        std::string_view part = text.substr(0, dash);
        if (!part.empty()) {
            if (parts.count < 3) parts.value[parts.count] = LeadingNumber(part);
            ++parts.count;
        }
        if (dash == std::string_view::npos) break;
        text.remove_prefix(dash + 1);
    }
    return parts;
}

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int64_t DaysInMonth(int64_t year, int64_t month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

int32_t DlnaConvAscToSInt(const char *text) {
    if (!text) {
        DLNA_LOGE("Invalid Parameter has been Passed to DlnaConvAscToSInt\r\n");
        return kDlnaInvalidSInt;
    }
    const char *p = SkipBlanks(text);
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    // |INT32_MIN| is one more than INT32_MAX.
    uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    uint64_t magnitude = 0;
    ParseResult result = ParseDigits(p, limit, &magnitude);
    if (result != ParseResult::kOk) {
        LogParseError(result, text);
        return kDlnaInvalidSInt;
    }
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
}

uint32_t DlnaConvAscToUInt(const char *text) {
    if (!text) {
        DLNA_LOGE("Invalid Parameter has been Passed to DlnaConvAscToUInt\r\n");
        return kDlnaInvalidUInt;
    }
    uint64_t value = 0;
    ParseResult result = ParseDigits(SkipBlanks(text), UINT32_MAX, &value);
    if (result != ParseResult::kOk) {
        LogParseError(result, text);
        return kDlnaInvalidUInt;
    }
    return static_cast<uint32_t>(value);
}

int32_t DlnaValidateDate(const char *date) {
    if (!date) {
        DLNA_LOGE("Input param is null ");
        return 1;
    }
    DateParts parts = SplitDate(date);
    int64_t year = parts.value[0], month = parts.value[1], day = parts.value[2];
    if (parts.count == 0 || year < 1000) {
        DLNA_LOGE("Year is invalid ");
        return 1;
    }
    if (parts.count > 3) {
        DLNA_LOGE("Date has more than three parts ");
        return 1;
    }
    if (month < 1 || month > 12) {
        DLNA_LOGE("Mon is invalid ");
        return 1;
    }
    if (day > DaysInMonth(year, month)) {
        DLNA_LOGE("day is invalid ");
        return 1;
    }
    return 0;
}

int32_t DlnaGetDlnaDay(const char *date) {
    if (!date) {
        DLNA_LOGE("Invalid Parameter has been Passed to DlnaGetDlnaDay\r\n");
        return 0;
    }
    DateParts parts = SplitDate(date);
    int64_t year = parts.value[0], month = parts.value[1], day = parts.value[2];
    if (parts.count > 3 || year < 1000 || month < 1 || month > 12 || day > 31) return 0;
    int64_t number = 365 * year + 30 * month + day - 365030;
    // A year so large that the number leaves the i32 range is no date.
    if (number > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<int32_t>(number);
}

int32_t DlnaValidateThumbnailURI(const char *path) {
    if (!path) {
        DLNA_LOGE("Invalid Parameter has been Passed to DlnaValidateThumbnailURI\r\n");
        return 1;
    }
    static const char *const kImageExtensions[] = {"jpg", "jpeg", "jpe", "png"};
    if (const char *dot = std::strrchr(path, '.')) {
        for (const char *ext : kImageExtensions)
            if (strcasecmp(dot + 1, ext) == 0) return 0;
    }
    DLNA_LOGW("file extension is other thanjpeg and png ");
    return 1;
}

char *ZEMStrndup(const char *text, size_t maxLen) {
    if (!text) {
        DLNA_LOGE("NULL is being passed as source string");
        return nullptr;
    }
    size_t n = strnlen(text, maxLen);
    auto *copy = static_cast<char *>(std::malloc(n + 1));
    if (!copy) {
        DLNA_LOGE("Malloc failed in ZEMStrndup");
        return nullptr;
    }
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

char *DlnaGetChannelString(int32_t channel) {
    static const char *const kChannelNames[] = {"B",  "CF", "LF", "LFC", "LFE", "LS", "Master",
                                                "RF", "RFC", "RS", "SD",  "SL",  "SR", "T"};
    constexpr int32_t kCount = sizeof kChannelNames / sizeof kChannelNames[0];
    if (channel < 0 || channel >= kCount) {
        DLNA_LOGE("Invalid channel value = %d", channel);
        return nullptr;
    }
    return strdup(kChannelNames[channel]);
}
