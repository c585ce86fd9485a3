// Numbers at the start of a peer's text, read the way the C scanning
// conversions ("%d", "%u", "%f") read them: leading white space skipped, an
// optional sign, characters after the number ignored. Unlike those, a value
// outside the type's range is refused instead of wrapping or being
// undefined: "-1" is no unsigned number, 4294967296 no 32-bit one.
#pragma once

#include <cstdint>

enum class DlnaDmrNumber { kOk, kNoNumber, kOutOfRange };

DlnaDmrNumber DlnaDmrReadLeadingNumber(const char *text, int32_t *value);
DlnaDmrNumber DlnaDmrReadLeadingNumber(const char *text, uint32_t *value);
// Finite values only (no "inf", no "nan").
DlnaDmrNumber DlnaDmrReadLeadingNumber(const char *text, float *value);
