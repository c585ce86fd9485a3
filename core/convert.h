// Conversions shared by the action handlers and the control points: decimal
// texts to integers with the stack's error values, date checks and day
// numbers, thumbnail names, RenderingControl channel names, bounded copies.
#pragma once

#include <cstddef>
#include <cstdint>

// Error values of the conversions: a missing argument or a text that is not
// a number in range. (The largest value itself is therefore ambiguous.)
constexpr int32_t kDlnaInvalidSInt = 0x7FFFFFFF;
constexpr uint32_t kDlnaInvalidUInt = 0xFFFFFFFFu;

// Leading blanks, tabs, CR and LF are skipped; then an optional sign (signed
// form only) and at least one decimal digit up to the end of the text.
// Anything else, or a value outside the type's range, gives the error value.
int32_t DlnaConvAscToSInt(const char *text);
uint32_t DlnaConvAscToUInt(const char *text);

// "YYYY-MM[-DD]" (empty parts between dashes are skipped): 0 when the year
// is at least 1000, the month 1..12 and the day (0 = none) within the
// month, with leap years; else 1.
int32_t DlnaValidateDate(const char *date);

// 365 * year + 30 * month + day - 365030: orders dates, nothing more. 0 for
// a text that is not such a date.
int32_t DlnaGetDlnaDay(const char *date);

// 0 when the extension (after the last '.') is jpg, jpeg, jpe or png in any
// case; else 1.
int32_t DlnaValidateThumbnailURI(const char *path);

// Heap (malloc) copy of at most maxLen bytes of text, terminated; reads no
// further than maxLen. nullptr for a NULL text or out of memory.
char *ZEMStrndup(const char *text, size_t maxLen);

// Heap copy of the name of a RenderingControl channel 0..13 ("B" .. "T"),
// nullptr for another number.
char *DlnaGetChannelString(int32_t channel);
