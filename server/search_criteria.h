// SearchCriteria and SortCriteria of ContentDirectory Search: the token
// list, the translation of the accepted forms into the SQL condition over
// the search view (contentdb/search_lists.h), and the sort keys.
//
// The condition never carries a request value unquoted: texts go through
// DlnaDmsSqlText (single quotes doubled), numbers and lists are checked to
// be decimal digits first. Every fragment stands in brackets, so that the
// peer's "and" and "or" keep their meaning, and nothing is ever cut: a
// value or a condition that does not fit fails the translation (708).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "contentdb/search_lists.h"

constexpr int32_t DLNA_SEARCH_MAX_TOKENS = 256;
constexpr size_t DLNA_SEARCH_FRAGMENT_LEN = 256;  // a fragment: at most 255 characters
constexpr size_t DLNA_SEARCH_WHERE_LEN = 1024;    // the condition: at most 1023

using DlnaSearchTokens = std::vector<std::string>;

// ---- Tokens ----

// Blanks and tabs (also line ends) separate tokens; "(", ")", "=", "[",
// "]", "," and the double quote are tokens of their own; a run of other
// printable characters (bytes of UTF-8 characters included) is one token.
// false for a control character or more than 256 tokens.
bool DlnaDmsSearchTokenize(const char *text, DlnaSearchTokens *tokens);
// The same into tokens[0..255] (heap texts): 0 with *count; 1 after
// freeing every token made.
int32_t str_token(const char *text, char **tokens, int32_t *count);

// ---- Translation ----

// The condition of a token list: true with *where (an empty list gives an
// empty condition); false for a token that starts no form, a form that is
// incomplete or malformed, brackets or operators out of place, or a value
// or condition past its size.
bool DlnaDmsSearchWhere(const DlnaSearchTokens &tokens, std::string *where);
// The same into where (DLNA_SEARCH_WHERE_LEN bytes): 0 or 1.
int32_t formatSearchCriteriaInWhere(char **tokens, int32_t count, char *where);
// Tokenizer and translation: 0 with where filled, 1 for any failure.
int32_t DlnaDmsParseSearchCriteria(const char *criteria, char *where);

// The translators, one per form, named by the token that starts it. Each
// reads the tokens from *index, advances it past those of its form and
// appends its fragment (unbracketed; some forms write none): 0 or 1.
using DlnaSearchTranslator = int32_t (*)(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment);
int32_t upnpClassProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment);
int32_t upnpRefIdProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment);
// "(", ")", "and", "or": the bracket, or the operator between blanks.
int32_t upnpOperatorProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment);
int32_t upnpPlayStateProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment);
int32_t upnpObjectUpdateIdProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment);
int32_t upnpChannelNr(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment);
int32_t upnpScheduledStartTimeProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment);
int32_t upnpKeyWordsProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment);
int32_t upnpScheduleStatussProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment);
int32_t upnpScheduleTimeProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment);
int32_t upnpParentScheduleIdProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment);
int32_t upnpScheduledIdProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment);
int32_t upnpContentIdProc(const DlnaSearchTokens &tokens, size_t *index, std::string *fragment);

// A text as an SQL literal: in single quotes, each inner one doubled. The
// one way a request text enters the condition.
std::string DlnaDmsSqlText(const std::string &value);

// ---- Sort ----

// One key: absent or empty, "dc:date", "dc:title", "upnp:channelNr", each
// with "-" (descending, also without a sign) or "+" (ascending). 0, or 1
// for anything else (also lists).
int32_t DlnaDmsParseSortCriteria(const char *sortCriteria, DlnaDmsSortCriteria *out);

// ---- Small helpers of the search code ----

// Appends item while *count is at most 255 (0); 1 otherwise.
int32_t add(char **array, int32_t *count, char *item);
// 0 for a text of decimal digits (an empty one too) of at most 256
// characters, else 1.
int32_t checkNumberValid(const char *text);
// 1 when the two lengths add up to more than 255.
int32_t checkBufferLength(size_t a, size_t b);
// 1 when a <= b.
int32_t checkArrayLength(size_t a, size_t b);

// ---- Older parsers of the controller's criteria texts ----
//
// Nothing calls them; each answers 0, or 1 with "Invalid search criteria."
// (or a more precise line) logged.

// "(<class condition>) ... upnp:objectUpdateID:[low,high]": the text
// between the first "(" and the last ")" is one of five class conditions,
// which gives *kind (1 audio, 3 image, 5 and 7 video, 9 image or video).
int32_t DlnaDmsParseObjUpdtIdSearchStr(const char *text, uint32_t *low, uint32_t *high, uint32_t *kind);
// The EPG class condition, then "[start,end]" and the channel number of
// '= "N"'; *kind 12. start and end: heap texts (free()).
int32_t DlnaDmsParseEpgSeachParam(const char *text, uint32_t *channel, char **start, char **end, uint32_t *kind);
// The channel class condition, then "[low,high]"; *kind 11.
int32_t DlnaDmsParseChannelObjUpdtIdSearch(const char *text, uint32_t *low, uint32_t *high, uint32_t *kind);
