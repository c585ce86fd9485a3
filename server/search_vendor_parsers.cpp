// Older parsers of the criteria texts this product's controller sends.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/log.h"
#include "server/search_criteria.h"

namespace {

// The EPG and channel parsers compare this beginning byte for byte, so blanks and quotes must
// agree too.
constexpr const char *kEpgClass = "upnp:class derivedfrom \"object.item.epgItem\"";
constexpr const char *kChannelClass = "upnp:class derivedfrom \"object.item.videoItem.videoBroadcast\"";
constexpr size_t kMaxText = 255;

// Returns the failure code, so that a parser can log and leave in one statement.
int32_t Invalid(const char *why = "Invalid search criteria.") {
    DLNA_LOGE("%s", why);
    return 1;
}

// "[a,b]" after from: true with the two texts, each under 256 characters.
bool Bracket(const std::string &text, size_t from, std::string *a, std::string *b) {
    // Each search starts where the one before it ended, and a miss is handed on as npos, so the
    // single test of close covers all three. "[5,9]" gives "5" and "9"; empty parts pass here and
    // are left to the caller.
    size_t open = text.find('[', from);
    size_t comma = open == std::string::npos ? open : text.find(',', open);
    size_t close = comma == std::string::npos ? comma : text.find(']', comma);
    if (close == std::string::npos)
        return false;
    *a = text.substr(open + 1, comma - open - 1);
    *b = text.substr(comma + 1, close - comma - 1);
    return a->size() <= kMaxText && b->size() <= kMaxText;
}

// A decimal text (digits only, not empty) as a u32.
bool Number(const std::string &text, uint32_t *value) {
    // checkNumberValid accepts an empty text, so emptiness is tested here first.
    if (text.empty() || text.size() > kMaxText || checkNumberValid(text.c_str()) != 0)
        return false;
    *value = static_cast<uint32_t>(strtoul(text.c_str(), nullptr, 10));
    return true;
}

}  // namespace

int32_t DlnaDmsParseObjUpdtIdSearchStr(const char *text, uint32_t *low, uint32_t *high, uint32_t *kind) {
    if (!text || !low || !high || !kind)
        return Invalid();
    static const struct {
        const char *condition;
        uint32_t kind;
    } kConditions[] = {
        {"upnp:class derivedfrom \"object.item.audioItem\" and @refID exists false", 1},
        {"upnp:class derivedfrom \"object.item.imageItem\" and @refID exists false", 3},
        {"upnp:class = \"object.item.videoItem\" and @refID exist false", 5},
        {"(upnp:class derivedfrom \"object.item.videoItem\") and @refID exist false", 7},
        {"upnp:class derivedfrom \"object.item.imageItem\" or upnp:class derivedfrom \"object.item.videoItem\"", 9},
    };
    const std::string all(text);
    // The first "(" and the last ")" enclose the condition, so one that has brackets of its own
    // needs a further pair around it, and no ")" may follow in the range.
    size_t open = all.find('('), close = all.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close <= open || close - open - 1 > kMaxText)
        return Invalid();
    const std::string inner = all.substr(open + 1, close - open - 1);
    uint32_t found = 0;
    // The whole inner text must equal one of the conditions, blanks included. No kind is 0, so 0
    // can stand for not found.
    for (const auto &c : kConditions)
        if (inner == c.condition)
            found = c.kind;
    if (found == 0)
        return Invalid("Invalid search criteria: unknown class condition.");
    // The search starts behind the closing bracket. The name has 19 characters, so the colon is
    // expected at at + 19 and the range is looked for from at + 20.
    size_t at = all.find("upnp:objectUpdateID", close);
    std::string a, b;
    // *low may already be written when the upper bound fails; *kind is set on success only.
    if (at == std::string::npos || all.compare(at + 19, 1, ":") != 0 || !Bracket(all, at + 20, &a, &b) ||
        !Number(a, low) || !Number(b, high))
        return Invalid("Invalid search criteria: no objectUpdateID range.");
    *kind = found;
    return 0;
}

int32_t DlnaDmsParseEpgSeachParam(const char *text, uint32_t *channel, char **start, char **end, uint32_t *kind) {
    if (!text || !channel || !start || !end || !kind || strncmp(text, kEpgClass, strlen(kEpgClass)) != 0)
        return Invalid();
    const std::string all(text);
    std::string a, b;
    if (!Bracket(all, strlen(kEpgClass), &a, &b))
        return Invalid("Invalid search criteria: no time range.");
    // The class text holds no "=", so the first one comes after it. The offset 3 skips the sign, a
    // blank and the opening quote: in '= "12"' it lands on the 1, and the last quote of the text
    // ends the number.
    size_t equals = all.find('=');
    size_t quote = all.rfind('"');
    // A quote before equals + 3 would make the length of the substring wrap, so it is refused
    // first.
    if (equals == std::string::npos || quote == std::string::npos || quote < equals + 3 ||
        !Number(all.substr(equals + 3, quote - equals - 3), channel))
        return Invalid("Invalid search criteria: no channel number.");
    *start = strdup(a.c_str());
    *end = strdup(b.c_str());
    // One copy may have succeeded, so both are freed, which does nothing for a null, and both are
    // reset to leave the caller no dangling pointer.
    if (!*start || !*end) {
        free(*start);
        free(*end);
        *start = *end = nullptr;
        return Invalid("Malloc failure.");
    }
    *kind = 12;
    return 0;
}

int32_t DlnaDmsParseChannelObjUpdtIdSearch(const char *text, uint32_t *low, uint32_t *high, uint32_t *kind) {
    if (!text || !low || !high || !kind || strncmp(text, kChannelClass, strlen(kChannelClass)) != 0)
        return Invalid();
    std::string a, b;
    // The search for "[" begins right after the class condition, and whatever stands between the
    // two is skipped unread.
    if (!Bracket(text, strlen(kChannelClass), &a, &b) || !Number(a, low) || !Number(b, high))
        return Invalid("Invalid search criteria: no objectUpdateID range.");
    *kind = 11;
    return 0;
}
