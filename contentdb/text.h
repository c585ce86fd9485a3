// Text helpers of the content database's writers. Stored texts stay raw:
// the escaper is for the one place where XML is written.
#pragma once

#include <cstdint>

// src without its leading and trailing blanks (' ' only) into dst, cut to
// dstSize - 1 bytes; NULL or blanks only give "".
void DlnaStringTrim(char *dst, int32_t dstSize, const char *src);
// src with < > & " ' written as XML entities: 0; 1 when the result and its
// terminator do not fit dstSize bytes (dst untouched). A NULL src writes
// nothing and answers 0.
uint32_t DlnaConvertSpecialCharacterToXMLFormat(char *dst, int32_t dstSize, const char *src);
