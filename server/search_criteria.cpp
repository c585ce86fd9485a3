// SearchCriteria into the SQL condition over the search view, and
// SortCriteria into the sort keys.
#include "server/search_criteria.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "core/log.h"

namespace {

constexpr size_t kMaxValue = 255;   // a text value or joined list
constexpr size_t kMaxDigits = 256;  // an objectUpdateID bound
constexpr const char *kQuote = "\"";

// strchr also finds the terminating zero of its list, so a zero byte has to be ruled out
// separately.
bool IsDelimiter(unsigned char c) { return std::strchr("()=[],\"", c) != nullptr && c != '\0'; }
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Printable ASCII and the bytes of UTF-8 characters (titles are UTF-8).
bool IsWordByte(unsigned char c) { return (c >= 32 && c <= 126) || c >= 0x80; }

// An empty text passes, so callers that need a number test for emptiness themselves.
bool IsDigits(const std::string &text) {
    for (unsigned char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The tokens from *index: true when they are exactly the given ones.
bool Expect(const DlnaSearchTokens &tokens, size_t at, std::initializer_list<const char *> expected) {
    for (const char *want : expected) {
        // The bound is tested before each access, so a list that ends too early simply does not
        // match. Tokens after the expected ones are allowed.
        if (at >= tokens.size() || tokens[at] != want)
            return false;
        ++at;
    }
    return true;
}

// How many tokens follow the one at index.
size_t Following(const DlnaSearchTokens &tokens, size_t index) {
    // Without the test the unsigned subtraction would wrap to a huge count for an index at or past
    // the end. Five tokens and index 0 give 4.
    return index + 1 < tokens.size() ? tokens.size() - index - 1 : 0;
}

// A quoted value: Q V Q at at; true with *value.
bool QuotedWord(const DlnaSearchTokens &tokens, size_t at, std::string *value) {
    // Exactly one token may stand between the quotes. An empty value puts the closing quote at at
    // + 1 and fails, and a value with a blank inside arrives as several tokens and fails too.
    if (at + 2 >= tokens.size() || tokens[at] != kQuote || tokens[at + 2] != kQuote || tokens[at + 1] == kQuote)
        return false;
    *value = tokens[at + 1];
    return value->size() <= kMaxValue;
}

// A pattern that matches texts beginning with prefix (then suffix, itself
// a pattern), with LIKE's wildcards in prefix taken literally: the SQL
// literal, to be followed by " escape '\'".
std::string LikePrefix(const std::string &prefix, const char *suffix) {
    std::string pattern;
    for (char c : prefix) {
        // The backslash is escaped as well, since it is the escape character itself. Prefix "50%"
        // with suffix "%" becomes '50\%%': a literal percent sign, then the wildcard.
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return DlnaDmsSqlText(pattern + suffix);
}
// SQLite's LIKE has no escape character unless one is named, so each pattern from LikePrefix needs
// this clause after it.
constexpr const char *kEscape = " escape '\\'";

// The tokens of a bracketed list from the "(" at *index up to the closing
// ")" (or, with toLast, the last token, which must be ")"), joined; it must
// be decimal integers separated by commas. *index stands after the ")".
bool IntegerList(const DlnaSearchTokens &tokens, size_t *index, bool toLast, std::string *list) {
    size_t at = *index;
    if (at >= tokens.size() || tokens[at] != "(")
        return false;
    size_t close = at + 1;
    if (toLast) {
        // at is below tokens.size() here, so the list is not empty and the subtraction cannot
        // wrap. In this mode the list has to end the whole criteria, as a ")" inside it fails the
        // character check below.
        close = tokens.size() - 1;
        if (close <= at || tokens[close] != ")")
            return false;
    } else {
        while (close < tokens.size() && tokens[close] != ")")
            ++close;
        if (close >= tokens.size())
            return false;
    }
    list->clear();
    for (size_t i = at + 1; i < close; ++i)
        *list += tokens[i];
    if (list->empty() || list->size() > kMaxValue)
        return false;
    // Starting at false refuses a leading comma, and clearing it at each comma refuses two in a
    // row. "1,2" passes, while ",1" and "1,,2" fail. The text goes into the SQL unquoted, so this
    // check is what keeps other characters out.
    bool digit = false;  // the last character was a digit
    for (char c : *list) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == ',' && digit) {
            digit = false;
        } else {
            return false;
        }
    }
    // A trailing comma, as in "1,", leaves digit false.
    if (!digit)
        return false;
    *index = close + 1;
    return true;
}

// Digit strings compared as numbers.
bool NotBelow(const std::string &high, const std::string &low) {
    // Leading zeros would spoil the comparison by length. A text of zeros becomes "0".
    auto strip = [](const std::string &s) {
        size_t first = s.find_first_not_of('0');
        return first == std::string::npos ? std::string("0") : s.substr(first);
    };
    std::string h = strip(high), l = strip(low);
    // Without leading zeros the longer number is the larger, and at equal length text order is
    // number order. So "100" is not below "0099", and no bound is too long for an integer type.
    return h.size() != l.size() ? h.size() > l.size() : h >= l;
}

// "<prop> [ A , B ]" from index: true with A and B (one token each).
bool Range(const DlnaSearchTokens &tokens, size_t index, std::string *a, std::string *b) {
    // The last token needed is the "]" at index + 5, so this one bound covers the accesses that
    // follow it.
    if (index + 5 >= tokens.size() || tokens[index + 1] != "[" || tokens[index + 3] != "," || tokens[index + 5] != "]")
        return false;
    *a = tokens[index + 2];
    *b = tokens[index + 4];
    return a->size() <= kMaxValue && b->size() <= kMaxValue;
}

// An equality of a text column with "<prop> = Q V Q"; with fewer tokens
// the form writes nothing and consumes its first token.
int32_t TextEquality(const char *column, const DlnaSearchTokens &tokens, size_t *index, std::string *fragment) {
    // A complete form has four tokens after its name: "=", quote, value, quote. column goes into
    // the SQL as it stands, so it must be a fixed name and never request text.
    if (Following(tokens, *index) < 4) {
        ++*index;
        return 0;
    }
    std::string value;
    if (tokens[*index + 1] != "=" || !QuotedWord(tokens, *index + 2, &value))
        return 1;
    *fragment = std::string(column) + " = " + DlnaDmsSqlText(value);
    *index += 5;
    return 0;
}

// Pairs the token that starts a form with the translator that reads it.
struct Form {
    const char *token;
    DlnaSearchTranslator translate;
};

// Names are compared whole and with their case. Two of them end in a colon because "[" is a token
// of its own: "upnp:objectUpdateID:[1,5]" is split right after the colon.
const Form kForms[] = {
    {"upnp:class", upnpClassProc},
    {"@refID", upnpRefIdProc},
    {"playstate", upnpPlayStateProc},
    {"upnp:objectUpdateID:", upnpObjectUpdateIdProc},
    {"upnp:channelNr", upnpChannelNr},
    {"upnp:scheduledStartTime:", upnpScheduledStartTimeProc},
    {"upnp:Keywords", upnpKeyWordsProc},
    {"upnp:ScheduleStatus", upnpScheduleStatussProc},
    {"upnp:ScheduleTime", upnpScheduleTimeProc},
    {"upnp:ParentScheduleId", upnpParentScheduleIdProc},
    {"upnp:ScheduleId", upnpScheduledIdProc},
    {"upnp:ContentId", upnpContentIdProc},
};

// The classes accepted after "="; "derivedfrom" takes any text that begins with "object" instead.
const char *const kEqualClasses[] = {
    "object.item.audioItem", "object.item.imageItem", "object.item.videoItem",
    "object.item.videoItem.movie", "object.item.epgItem", "object.item.videoItem.videoBroadcast",
    "object.item.pvr", "object.item.download", "object.container", "object",
};

}  // namespace

std::string DlnaDmsSqlText(const std::string &value) {
    // %q doubles the inner single quotes and the format adds the outer ones: it's becomes 'it''s'.
    // The buffer belongs to SQLite and goes back through sqlite3_free.
    char *quoted = sqlite3_mprintf("'%q'", value.c_str());
    if (!quoted)
        throw std::bad_alloc();
    std::string out(quoted);
    sqlite3_free(quoted);
    return out;
}

// ---- Tokens ----

bool DlnaDmsSearchTokenize(const char *text, DlnaSearchTokens *tokens) {
    tokens->clear();
    if (!text)
        return false;
    // Read as unsigned, because UTF-8 bytes from 0x80 up would be negative where char is signed
    // and would fail the range tests.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (*p) {
        if (IsBlank(*p)) {
            ++p;
            continue;
        }
        // Tested after blanks are skipped and before a token is added, so 256 tokens followed by
        // blanks still pass. On failure the tokens found so far stay in the list.
        if (static_cast<int32_t>(tokens->size()) >= DLNA_SEARCH_MAX_TOKENS) {
            DLNA_LOGE("Invalid search criteria: more than %d tokens", DLNA_SEARCH_MAX_TOKENS);
            return false;
        }
        if (IsDelimiter(*p)) {
            tokens->emplace_back(1, static_cast<char>(*p++));
            continue;
        }
        if (!IsWordByte(*p)) {
            DLNA_LOGE("Invalid search criteria: control character 0x%02x", *p);
            return false;
        }
        const unsigned char *start = p;
        // A space lies in the range of IsWordByte, so IsBlank is what ends a word there.
        // @refID="x" gives five tokens: @refID, =, a quote, x and a quote.
        while (*p && IsWordByte(*p) && !IsDelimiter(*p) && !IsBlank(*p))
            ++p;
        tokens->emplace_back(reinterpret_cast<const char *>(start), p - start);
    }
    return true;
}

// tokens must have room for DLNA_SEARCH_MAX_TOKENS pointers. On success the caller owns the copies
// and releases each with free().
int32_t str_token(const char *text, char **tokens, int32_t *count) {
    if (!tokens || !count)
        return 1;
    *count = 0;
    DlnaSearchTokens list;
    if (!DlnaDmsSearchTokenize(text, &list))
        return 1;
    for (const std::string &token : list) {
        char *copy = strdup(token.c_str());
        if (!copy) {
            // *count has grown with each copy stored, so it tells exactly which entries to free.
            for (int32_t i = 0; i < *count; ++i) {
                free(tokens[i]);
                tokens[i] = nullptr;
            }
            *count = 0;
            return 1;
        }
        tokens[(*count)++] = copy;
    }
    return 0;
}

// ---- Translators ----

int32_t upnpClassProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment) {
    size_t at = *index;
    std::string cls;
    // The quoted value is read before the operator is looked at, as both forms share the layout
    // name, operator, quote, value, quote.
    if (at + 1 >= tokens.size() || !QuotedWord(tokens, at + 2, &cls))
        return 1;
    if (tokens[at + 1] == "=") {
        bool known = false;
        for (const char *c : kEqualClasses)
            known = known || cls == c;
        if (!known)
            return 1;
        *fragment = "class = " + DlnaDmsSqlText(cls);
    } else if (tokens[at + 1] == "derivedfrom") {
        // A value shorter than "object" compares as different and is refused as well.
        // "object.item" gives class like 'object.item%' with the escape clause.
        if (cls.compare(0, 6, "object") != 0)
            return 1;
        *fragment = "class like " + LikePrefix(cls, "%") + kEscape;
    } else {
        return 1;
    }
    *index = at + 5;
    return 0;
}

// *index must be below tokens.size(), as the token is read without a test. The blanks around an
// operator separate it from the bracketed fragments on either side.
int32_t upnpOperatorProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment) {
    const std::string &token = tokens[*index];
    if (token == "(" || token == ")")
        *fragment = token;
    else if (token == "and" || token == "or")
        *fragment = " " + token + " ";
    else
        return 1;
    ++*index;
    return 0;
}

// The truth value stands without quotes here, so the form is three tokens long. An absent
// reference is stored as -1.
int32_t upnpRefIdProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment) {
    if (Expect(tokens, *index, {"@refID", "exists", "false"})) {
        *fragment = "ReferenceId = -1";
    } else if (Expect(tokens, *index, {"@refID", "exists", "true"})) {
        *fragment = "ReferenceId != -1";
    } else {
        return 1;
    }
    *index += 3;
    return 0;
}

// The two state names must match with their case; another state fails the whole criteria.
int32_t upnpPlayStateProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment) {
    if (Expect(tokens, *index, {"playstate", "=", kQuote, "Playing", kQuote})) {
        *fragment = "ResPlayState = 1";
    } else if (Expect(tokens, *index, {"playstate", "=", kQuote, "Next", kQuote})) {
        *fragment = "ResPlayState = 2";
    } else {
        return 1;
    }
    *index += 5;
    return 0;
}

int32_t upnpObjectUpdateIdProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment) {
    std::string low, high;
    // The bounds enter the SQL as bare numbers, hence the digit checks. A range whose upper bound
    // is below the lower one, such as [9,5], is refused, while [5,5] passes.
    if (!Range(tokens, *index, &low, &high) || low.empty() || high.empty() || low.size() > kMaxDigits ||
        high.size() > kMaxDigits || !IsDigits(low) || !IsDigits(high) || !NotBelow(high, low))
        return 1;
    *fragment = "ObjectUpdateId >= " + low + " and ObjectUpdateId <= " + high;
    *index += 6;
    return 0;
}

int32_t upnpChannelNr(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment) {
    std::string number;
    if (*index + 1 >= tokens.size() || tokens[*index + 1] != "=" || !QuotedWord(tokens, *index + 2, &number) ||
        number.empty() || !IsDigits(number))
        return 1;
    // strtol sets errno on overflow but does not clear it on success, so an older error would be
    // taken for a failure here.
    errno = 0;
    long value = strtol(number.c_str(), nullptr, 10);
    // Where long has 64 bits, values above INT32_MAX raise no error and need this test. The number
    // is printed anew into the SQL, so "007" becomes 7.
    if (errno != 0 || value > INT32_MAX)
        return 1;
    *fragment = "ChannelNr = " + std::to_string(value);
    *index += 5;
    return 0;
}

// The bounds are arbitrary texts and not checked for digits or order, so they go in as quoted
// literals.
int32_t upnpScheduledStartTimeProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment) {
    std::string from, to;
    if (!Range(tokens, *index, &from, &to))
        return 1;
    *fragment = "ScheduledStartTime >= " + DlnaDmsSqlText(from) + " and ScheduledStartTime <= " + DlnaDmsSqlText(to);
    *index += 6;
    return 0;
}

int32_t upnpKeyWordsProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment) {
    size_t at = *index;
    std::string keyword;
    // An empty keyword turns the title pattern into '%', which matches any title that is not null.
    if (Following(tokens, at) < 4) {
        ++at;  // nothing to read: an empty keyword
    } else {
        if (tokens[at + 1] != "=" || !QuotedWord(tokens, at + 2, &keyword))
            return 1;
        at += 5;
    }
    bool matchType = false, exact = false, classes = false;
    std::string list;
    // MatchType is optional, and ClassId is looked for only behind it. The six tokens are: and,
    // MatchType, =, quote, number, quote.
    if (Expect(tokens, at, {"and", "MatchType", "="})) {
        std::string m;
        if (!QuotedWord(tokens, at + 3, &m))
            return 1;
        matchType = true;
        // A text that is not a number reads as 0 and so means a match on the beginning of the
        // title.
        exact = strtol(m.c_str(), nullptr, 10) == 1;
        at += 6;
        // IntegerList is called with toLast, so nothing may follow the ClassId list.
        if (Expect(tokens, at, {"and", "ClassId", "in"})) {
            at += 3;
            if (!IntegerList(tokens, &at, true, &list))
                return 1;
            classes = true;
        }
    }
    const std::string startsWith = "upper(Title) like upper(" + LikePrefix(keyword, "%") + ")" + kEscape;
    // For keyword abc the exact form matches abc.mp3 and abc, but not abcd.mp3. Its two
    // alternatives stand in their own brackets, because "and" binds tighter than "or" and the
    // MediaType test would otherwise apply to the second one alone.
    if (matchType && exact) {
        // The keyword as a name without its extension, or the whole title.
        std::string title = "(upper(Title) like upper(" + LikePrefix(keyword, ".%") + ")" + kEscape +
                            " or upper(Title) = upper(" + DlnaDmsSqlText(keyword) + "))";
        *fragment = classes ? title + " and MediaType in (" + list + ")" : title;
    } else if (classes) {
        *fragment = startsWith + " and MediaType in (" + list + ")";
    } else {
        *fragment = "upper(Title) like " + LikePrefix(keyword, "%") + kEscape;
    }
    *index = at;
    return 0;
}

int32_t upnpScheduleStatussProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment) {
    size_t at = *index;
    if (Following(tokens, at) < 5) {
        *fragment = "State in()";
        *index = at + 1;
        return 0;
    }
    if (tokens[at + 1] != "in")
        return 1;
    // The list ends at the first ")", so further conditions may follow it. "in (1,2)" gives State
    // in(1,2).
    at += 2;
    std::string states;
    if (!IntegerList(tokens, &at, false, &states))
        return 1;
    *fragment = "State in(" + states + ")";
    // The RecordType part needs six tokens: and RecordType in ( L ).
    if (tokens.size() - at >= 6 && Expect(tokens, at, {"and", "RecordType", "in"})) {
        // Once these three words are met the list must be well formed; a bad one fails the whole
        // form, although the states were already read.
        at += 3;
        std::string types;
        if (!IntegerList(tokens, &at, false, &types))
            return 1;
        // Stored as text; the view's column has no affinity to convert it.
        *fragment += " and CAST(RecordType AS INTEGER) in (" + types + ")";
    }
    *index = at;
    return 0;
}

int32_t upnpScheduleTimeProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment) {
    if (Following(tokens, *index) < 6) {
        ++*index;
        return 0;
    }
    std::string from, to;
    // Range expects a name before its "[", and "between" takes that place, hence the index of the
    // second token. With the name the form is seven tokens long.
    if (tokens[*index + 1] != "between" || !Range(tokens, *index + 1, &from, &to))
        return 1;
    *fragment = "ScheduledStartTime>=" + DlnaDmsSqlText(from) + " and ScheduledEndTime<=" + DlnaDmsSqlText(to);
    *index += 7;
    return 0;
}

int32_t upnpParentScheduleIdProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment) {
    return TextEquality("ParentScheduleId", tokens, index, fragment);
}

int32_t upnpScheduledIdProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment) {
    return TextEquality("ScheduleId", tokens, index, fragment);
}

int32_t upnpContentIdProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment) {
    return TextEquality("ContentId", tokens, index, fragment);
}

// ---- The condition ----

bool DlnaDmsSearchWhere(const DlnaSearchTokens &tokens, std::string *where) {
    where->clear();
    // Brackets and operators must stand where an expression has them:
    // operand (operator operand)*, an operand being a fragment or a
    // bracketed expression.
    bool wantOperand = true;
    // Brackets open at this point; it must never fall below 0 and must end at 0.
    int depth = 0;
    size_t index = 0;
    while (index < tokens.size()) {
        const std::string &token = tokens[index];
        const bool open = token == "(", close = token == ")", op = token == "and" || token == "or";
        if (open || close || op) {
            // "(" may stand where an operand is due, while ")" and the operators need one just
            // finished. This refuses "()", "and" at the start and ")" right after an operator.
            if (open ? !wantOperand : wantOperand)
                return false;
            if (open) ++depth;
            if (close && --depth < 0)
                return false;
            // The brackets leave wantOperand as it is: after "(" an operand is still due, after
            // ")" the bracketed expression counts as one.
            if (op) wantOperand = true;
            std::string text;
            // The result needs no test, as the token is known to be one of the four that are
            // accepted. The call also advances index.
            upnpOperatorProc(tokens, &index, &text);
            *where += text;
            continue;
        }
        DlnaSearchTranslator translate = nullptr;
        for (const Form &form : kForms)
            if (token == form.token)
                translate = form.translate;
        // Two forms in a row without an operator between them are refused here.
        if (!translate || !wantOperand) {
            DLNA_LOGE("Invalid search criteria: unexpected token %.64s", token.c_str());
            return false;
        }
        std::string fragment;
        const size_t before = index;
        // A translator that succeeded without advancing index would keep this loop running for
        // ever, so that counts as a failure.
        if (translate(tokens, &index, &fragment) != 0 || index <= before) {
            DLNA_LOGE("Invalid search criteria at %.64s", token.c_str());
            return false;
        }
        // wantOperand stays set, so an operator, a ")" or the end of the criteria right after such
        // a form is refused.
        if (fragment.empty())
            continue;  // a form too short to say anything
        *where += "(" + fragment + ")";
        wantOperand = false;
        if (where->size() >= DLNA_SEARCH_WHERE_LEN)
            return false;
    }
    if (tokens.empty())
        return true;
    // An operator at the end leaves wantOperand set, and an open bracket leaves depth above 0. The
    // size is tested again because brackets and operators are added without a test. A full
    // example: upnp:class = "object" and @refID exists false gives (class = 'object') and
    // (ReferenceId = -1).
    return !wantOperand && depth == 0 && where->size() < DLNA_SEARCH_WHERE_LEN;
}

int32_t formatSearchCriteriaInWhere(char **tokens, int32_t count, char *where) {
    if (!where || count < 0 || (count > 0 && !tokens))
        return 1;
    where[0] = '\0';
    DlnaSearchTokens list;
    for (int32_t i = 0; i < count; ++i) {
        if (!tokens[i])
            return 1;
        list.emplace_back(tokens[i]);
    }
    std::string text;
    if (!DlnaDmsSearchWhere(list, &text))
        return 1;
    // The text is shorter than DLNA_SEARCH_WHERE_LEN by the last test of DlnaDmsSearchWhere, so it
    // fits with its terminating zero.
    memcpy(where, text.c_str(), text.size() + 1);
    return 0;
}

int32_t DlnaDmsParseSearchCriteria(const char *criteria, char *where) {
    if (!where)
        return 1;
    where[0] = '\0';
    DlnaSearchTokens tokens;
    std::string text;
    // A null criteria fails in the tokenizer, while an empty or blank one succeeds with an empty
    // condition. On failure where holds an empty text.
    if (!DlnaDmsSearchTokenize(criteria, &tokens) || !DlnaDmsSearchWhere(tokens, &text))
        return 1;
    memcpy(where, text.c_str(), text.size() + 1);
    return 0;
}

// ---- Sort ----

int32_t DlnaDmsParseSortCriteria(const char *sortCriteria, DlnaDmsSortCriteria *out) {
    // *out is set to date, descending, before the key is read, so it holds that order after an
    // unsupported key too. The fields are date, title, channel number and ascending: "+dc:title"
    // gives 0, 1, 0, 1.
    if (!out)
        return 1;
    *out = DlnaDmsSortCriteria{1, 0, 0, 0};
    if (!sortCriteria || !*sortCriteria)
        return 0;
    const char *key = sortCriteria;
    uint32_t ascending = 0;
    if (*key == '+' || *key == '-') {
        ascending = *key == '+' ? 1 : 0;
        ++key;
    }
    if (strcmp(key, "dc:date") == 0) {
        *out = DlnaDmsSortCriteria{1, 0, 0, ascending};
    } else if (strcmp(key, "dc:title") == 0) {
        *out = DlnaDmsSortCriteria{0, 1, 0, ascending};
    } else if (strcmp(key, "upnp:channelNr") == 0) {
        *out = DlnaDmsSortCriteria{0, 0, 1, ascending};
    } else {
        DLNA_LOGE("Unsupported sort criteria: %.64s", sortCriteria);
        return 1;
    }
    return 0;
}

// ---- Small helpers ----

int32_t add(char **array, int32_t *count, char *item) {
    // array needs room for DLNA_SEARCH_MAX_TOKENS entries. The pointer itself is stored, not a
    // copy of its text, so item must live as long as the array uses it.
    if (!array || !count || *count > DLNA_SEARCH_MAX_TOKENS - 1)
        return 1;
    array[(*count)++] = item;
    return 0;
}

int32_t checkNumberValid(const char *text) {
    if (!text || strlen(text) > kMaxDigits)
        return 1;
    return IsDigits(text) ? 0 : 1;
}

// A sum of exactly 255 still fits and gives 0.
int32_t checkBufferLength(size_t a, size_t b) { return a + b > kMaxValue ? 1 : 0; }

int32_t checkArrayLength(size_t a, size_t b) { return a <= b ? 1 : 0; }
